// What the scene graph keeps after its frames, given back: once the window comes to rest, and
// at each page turn.
#pragma once

class QQuickWindow;
class QRhi;

// Once the window has drawn and then shown no new frame for a while, the render thread drops
// the copies of uploaded data that Qt's released resource-update batches keep between frames.
// Nothing with Qt's software renderer, which has none. When the window has a "page" property,
// each change of it also makes the scene graph's renderer afresh, with none of the batches and
// buffers that the pages before needed.
void installRenderTrim(QQuickWindow* window);

// The operations that Qt's released update batches still keep (on the render thread only).
int keptUpdateOperations(QRhi* rhi);

// How many times the render thread has trimmed, and renewed the renderer (for tests).
int renderTrims();
int rendererRenewals();
