// What the scene graph keeps after its frames, given back once the window comes to rest.
#pragma once

class QQuickWindow;
class QRhi;

// Once the window has drawn and then shown no new frame for a while, the render thread drops
// the copies of uploaded data that Qt's released resource-update batches keep between frames.
// Nothing with Qt's software renderer, which has none.
void installRenderTrim(QQuickWindow* window);

// The operations that Qt's released update batches still keep (on the render thread only).
int keptUpdateOperations(QRhi* rhi);

// How many times the render thread has trimmed (for tests).
int renderTrims();
