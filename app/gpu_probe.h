// Reads the graphics chip's name once, from the render thread's first OpenGL frame, into the
// window's "gpu" property.
#pragma once

class QQuickWindow;

void installGpuProbe(QQuickWindow* window);
