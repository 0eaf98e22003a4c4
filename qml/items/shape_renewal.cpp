#include "shape_renewal.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlListReference>

namespace {

constexpr const char* kSpareName = "navorinSparePath";

void shapesUnder(QQuickItem* item, QList<QQuickItem*>& out) {
  for (QQuickItem* child : item->childItems()) {
    if (child->inherits("QQuickShape")) out.append(child);
    shapesUnder(child, out);
  }
}

}  // namespace

ShapeRenewal::ShapeRenewal(QQuickItem* parent) : QQuickItem(parent) {}

void ShapeRenewal::itemChange(ItemChange change, const ItemChangeData& data) {
  QQuickItem::itemChange(change, data);
  // The subtree is still being moved here: the work waits for the window's next polish,
  // which comes before the scene graph takes the new nodes.
  if (change == ItemSceneChange && data.window && !renewing_) polish();
}

void ShapeRenewal::updatePolish() {
  QQuickItem* root = parentItem();
  if (!root) return;
  QList<QQuickItem*> shapes;
  if (root->inherits("QQuickShape")) shapes.append(root);
  shapesUnder(root, shapes);
  renewals_ = 0;
  // Emptying a shape's list moves its child items out and back, this one too if it lies there.
  renewing_ = true;
  for (QQuickItem* shape : shapes) renew(shape);
  renewing_ = false;
  emit renewed();
}

// One spare, empty path per shape goes in or out of its list: the count differs from the one
// the renderer last took, whichever way it went, and the spare draws nothing.
void ShapeRenewal::renew(QQuickItem* shape) {
  QQmlEngine* engine = qmlEngine(this);
  if (!engine) return;
  QQmlListReference paths(shape, "data");
  if (!paths.isValid() || !paths.canAppend() || !paths.canClear()) return;
  QObject* spare = shape->findChild<QObject*>(kSpareName, Qt::FindDirectChildrenOnly);
  if (!spare) {
    QQmlComponent component(engine);
    component.setData("import QtQuick.Shapes\nShapePath {}", QUrl());
    spare = component.create();
    if (!spare) return;
    spare->setObjectName(kSpareName);
    spare->setParent(shape);
  }
  QList<QObject*> kept;
  bool listed = false;
  for (qsizetype i = 0; i < paths.count(); ++i) {
    QObject* o = paths.at(i);
    if (o == spare) listed = true;
    else kept.append(o);
  }
  if (!listed) {
    paths.append(spare);
  } else {
    // The list can only be emptied and filled again; the order of what it held is kept.
    paths.clear();
    for (QObject* o : kept) paths.append(o);
  }
  shape->ensurePolished();
  ++renewals_;
}
