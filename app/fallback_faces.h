// The fallback faces of the interface's marks, opened once for the window's life.
#pragma once

#include <QString>

// The marks the interface shows that its font may lack: the minus sign, arrows, ✕, ✓.
QString interfaceMarks();

// Lays the marks out in the application's font, plain and bold, on the calling thread (the
// GUI thread), and keeps the faces they were drawn from. Returns how many faces are kept.
int keepFallbackFaces();
