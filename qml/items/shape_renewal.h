// Qt 6.4's shapes keep a pointer to the scene-graph node they drew into after they leave the
// window. Back in a window, a new node that the allocator puts at the old one's address looks
// like the same node: the software renderer then writes past the new node's empty list of paths
// (a crash), and a shape with nothing changed hands the new node nothing to draw. Placed in a
// subtree that leaves the window while out of sight, this changes the number of paths of every
// shape in the subtree once as it comes back, which makes the renderer fill the new node whole.
#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class ShapeRenewal : public QQuickItem {
  Q_OBJECT
  Q_PROPERTY(int renewals READ renewals NOTIFY renewed)
  QML_ELEMENT

 public:
  explicit ShapeRenewal(QQuickItem* parent = nullptr);
  // How many shapes were renewed since the subtree last came into a window (for tests).
  int renewals() const { return renewals_; }

 signals:
  void renewed();

 protected:
  void itemChange(ItemChange change, const ItemChangeData& data) override;
  void updatePolish() override;

 private:
  void renew(QQuickItem* shape);
  int renewals_ = 0;
  bool renewing_ = false;
};
