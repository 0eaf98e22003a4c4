#include "render_trim.h"

#include <QElapsedTimer>
#include <QObject>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRunnable>
#include <QSGRendererInterface>
#include <QTimer>
#include <QtGui/private/qrhi_p_p.h>
#include <QtQuick/private/qquickitem_p.h>
#include <QtQuick/private/qquickwindow_p.h>
#include <QtQuick/private/qsgrenderer_p.h>

#include <atomic>

namespace {

std::atomic<int> trims{0};
std::atomic<int> renewals{0};

// The pool is private to the RHI; an explicit instantiation may name a private member, which is
// the one standard way to reach it. The layout is that of the Qt the program is built with (the
// private headers are Qt's own, of the same version).
using Pool = QVarLengthArray<QRhiResourceUpdateBatch*, 4>;
Pool& updatePool(QRhiImplementation& impl);
template <Pool QRhiImplementation::*Member>
struct PoolAccess {
  friend Pool& updatePool(QRhiImplementation& impl) { return impl.*Member; }
};
template struct PoolAccess<&QRhiImplementation::resUpdPool>;

template <typename Visit>
void forReleasedBatches(QRhi* rhi, Visit visit) {
  // The pool is reached through one batch, taken and given back at once.
  QRhiResourceUpdateBatch* probe = rhi->nextResourceUpdateBatch();
  if (!probe) return;
  QRhiImplementation* impl = QRhiResourceUpdateBatchPrivate::get(probe)->rhi;
  probe->release();
  for (QRhiResourceUpdateBatch* u : updatePool(*impl)) {
    QRhiResourceUpdateBatchPrivate* d = QRhiResourceUpdateBatchPrivate::get(u);
    if (d->poolIndex < 0) visit(*d);  // only batches that no frame holds
  }
}

// Qt 6.4 keeps the operations of a released update batch for the next frame that takes it, each
// with the largest copy of vertex or uniform data it has ever held. Frames take the batches in
// turn, so every batch's list grows towards the largest uploads of any frame, slowly, for as
// long as the window lives. Dropping the lists at rest costs the next frame a few allocations.
void trimUpdateBatches(QRhi* rhi) {
  forReleasedBatches(rhi, [](QRhiResourceUpdateBatchPrivate& d) {
    d.activeBufferOpCount = 0;
    d.bufferOps.clear();
    d.activeTextureOpCount = 0;
    d.textureOps.clear();
  });
}

QRhi* rhiOf(QQuickWindow* window) {
  QSGRendererInterface* renderer = window->rendererInterface();
  return renderer ? static_cast<QRhi*>(renderer->getResource(window, QSGRendererInterface::RhiResource)) : nullptr;
}

// Qt 6.4's scene-graph renderer keeps every batch it has made in a pool, each with the largest
// vertex buffers it has needed, for the window's life. Run where the scene is synchronised (the
// render thread, the GUI thread waiting), before the window looks for its renderer: the item
// tree is taken off the old root, then the renderer and its root go, and the window makes a new
// renderer over the same item nodes, as at its first frame. A window that goes first deletes
// the job unrun; a second job before the frame finds no renderer and does nothing.
class Renewal : public QRunnable {
 public:
  explicit Renewal(QQuickWindow* window) : window_(window) {}
  void run() override {
    QQuickWindowPrivate* d = QQuickWindowPrivate::get(window_);
    if (!d->renderer || !rhiOf(window_)) return;  // Qt's software renderer is left as it is
    QSGNode* root = d->renderer->rootNode();
    QSGNode* items = QQuickItemPrivate::get(window_->contentItem())->itemNode();
    if (root && items->parent() == root) root->removeChildNode(items);
    delete d->renderer;
    d->renderer = nullptr;
    delete root;
    renewals.fetch_add(1);
  }

 private:
  QQuickWindow* window_;
};

// Trims once each time the window comes to rest: after it has drawn, and then drawn nothing for
// a second and a half. The trim runs on the render thread between frames and draws none.
class RenderTrim : public QObject {
  Q_OBJECT

 public:
  explicit RenderTrim(QQuickWindow* window) : QObject(window), window_(window) {
    clock_.start();
    connect(window, &QQuickWindow::frameSwapped, this, [this] {
      last_frame_ms_.store(clock_.elapsed());
      drawn_.store(true);
    }, Qt::DirectConnection);
    connect(&timer_, &QTimer::timeout, this, &RenderTrim::check);
    timer_.start(1000);
    // A page turn draws the whole window anew anyway: the renderer is made afresh with it.
    QQmlProperty page(window, QStringLiteral("page"));
    if (page.hasNotifySignal()) page.connectNotifySignal(this, SLOT(renew()));
  }

 public slots:
  void renew() {
    window_->scheduleRenderJob(new Renewal(window_), QQuickWindow::BeforeSynchronizingStage);
    window_->update();
  }

 private:
  void check() {
    if (!drawn_.load() || clock_.elapsed() - last_frame_ms_.load() < 1500) return;
    drawn_.store(false);
    QQuickWindow* window = window_;
    window_->scheduleRenderJob(QRunnable::create([window] {
                                 if (QRhi* rhi = rhiOf(window)) {
                                   trimUpdateBatches(rhi);
                                   trims.fetch_add(1);
                                 }
                               }),
                               QQuickWindow::NoStage);
  }

  QQuickWindow* window_;
  QTimer timer_;
  QElapsedTimer clock_;
  std::atomic<qint64> last_frame_ms_{0};
  std::atomic<bool> drawn_{false};
};

}  // namespace

void installRenderTrim(QQuickWindow* window) {
  if (window) new RenderTrim(window);
}

int keptUpdateOperations(QRhi* rhi) {
  qsizetype kept = 0;
  forReleasedBatches(rhi, [&kept](QRhiResourceUpdateBatchPrivate& d) { kept += d.bufferOps.size() + d.textureOps.size(); });
  return static_cast<int>(kept);
}

int renderTrims() { return trims.load(); }

int rendererRenewals() { return renewals.load(); }

#include "render_trim.moc"
