// A scene written in QML (importing the Navorin module) put in a window of its own, at the
// window's size; not shown yet. Null, with the component's errors, when it does not build.
#pragma once

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <memory>

inline std::unique_ptr<QObject> sceneInWindow(QQmlEngine& engine, QQuickWindow& window, const QByteArray& qml,
                                              QSize size, QString* errors) {
  engine.addImportPath("qrc:/qt/qml");
  QQmlComponent component(&engine);
  component.setData(qml, QUrl());
  std::unique_ptr<QObject> root(component.create());
  auto* item = qobject_cast<QQuickItem*>(root.get());
  if (!item) {
    *errors = component.errorString();
    return nullptr;
  }
  item->setParentItem(window.contentItem());
  window.resize(size);
  return root;
}
