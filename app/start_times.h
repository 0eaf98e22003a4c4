// Where the time of a start goes: with NAVORIN_START_TIMES set, each step of the start and the
// window's first frame print "start-time <step> <seconds>" on standard error, in the
// monotonic clock's seconds, so that a benchmark can take them from its own start of the process.
#pragma once

class QQuickWindow;

void noteStartStep(const char* step);
// The first frame begun (synchronised) and the first frame swapped, told from the render thread.
void noteFirstFrame(QQuickWindow* window);
