// A bridge over a scripted core for QML tests: they set state documents, poll, and read the
// command texts the bridge sent, without a core or a data feed.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class CoreBridge;
class ScriptedCore;

class ScriptedFeed : public QObject {
  Q_OBJECT
  Q_PROPERTY(CoreBridge* bridge READ bridge CONSTANT)

 public:
  explicit ScriptedFeed(QObject* parent = nullptr);
  CoreBridge* bridge() const { return bridge_; }

  Q_INVOKABLE void setState(const QString& json);
  Q_INVOKABLE void setCoverage(const QString& geojson);
  Q_INVOKABLE void poll();
  Q_INVOKABLE QStringList commands() const;

 private:
  ScriptedCore* core_;   // owned by the bridge
  CoreBridge* bridge_;   // a child of this object
};
