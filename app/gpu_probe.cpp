/*
 * Hooks a direct callback to the end of a frame, reads two OpenGL strings there and queues them as
 * one text to the window's thread.
 */
#include "gpu_probe.h"

#include <QMetaObject>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <memory>

// Runs on the render thread after each frame until it has read the graphics chip once.
void installGpuProbe(QQuickWindow* window) {
  auto done = std::make_shared<bool>(false);
  QObject::connect(
      window, &QQuickWindow::afterRendering, window,
      [window, done] {
        if (*done) return;
        QOpenGLContext* context = QOpenGLContext::currentContext();
        // The flag is still false here, so the next frame tries again.
        if (!context) return;
        *done = true;
        QOpenGLFunctions* gl = context->functions();
        auto text = [gl](GLenum name) {
          const auto* s = reinterpret_cast<const char*>(gl->glGetString(name));
          return s ? QString::fromLatin1(s) : QString();
        };
        QString gpu = text(GL_RENDERER) + QStringLiteral(", ") + text(GL_VERSION);
        // The property is set later, on the window's thread, not here.
        QMetaObject::invokeMethod(window, [window, gpu] { window->setProperty("gpu", gpu); }, Qt::QueuedConnection);
      },
      Qt::DirectConnection);
}

