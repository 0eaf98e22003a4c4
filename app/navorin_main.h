#pragma once

// The whole program: options, folders, guard, core, window, hooks and the event loop.
int navorinMain(int argc, char* argv[]);
