// A bridge over a scripted core for QML tests: they set state documents (as text or from
// files), poll, set the answers the getters return, and read the commands the bridge sent,
// without a core or a data feed.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

class CoreBridge;
class ScriptedCore;

class ScriptedFeed : public QObject {
  Q_OBJECT
  Q_PROPERTY(CoreBridge* bridge READ bridge CONSTANT)

 public:
  explicit ScriptedFeed(QObject* parent = nullptr);
  ~ScriptedFeed() override;
  // Made at its first use, so that a schema set before then is the one the bridge reads.
  CoreBridge* bridge();

  Q_INVOKABLE void setState(const QString& json);
  // Reads the state document from a file; false (and the state unchanged) when it cannot be read.
  Q_INVOKABLE bool setStateFile(const QString& path);
  Q_INVOKABLE void setCoverage(const QString& geojson);
  Q_INVOKABLE void setVeil(const QString& geojson);
  Q_INVOKABLE void setTideStations(const QString& geojson);
  Q_INVOKABLE void setTracks(const QString& geojson);
  Q_INVOKABLE void setCurrentArrows(const QString& view, const QString& geojson);
  Q_INVOKABLE void setWindBarbs(const QString& view, const QString& geojson);
  // The settings schema document; it takes effect only before the bridge is first used.
  Q_INVOKABLE void setSchema(const QString& json);
  // The core's own settings schema document, as the real core answers it.
  Q_INVOKABLE QString coreSchema() const;
  // What timeZones() answers.
  Q_INVOKABLE void setTimeZones(const QString& json);
  // The wind speeds grid's bytes the getter returns: cols × rows cells of two bytes, each `value`.
  Q_INVOKABLE void setWindSpeeds(int cols, int rows, int value);
  Q_INVOKABLE void poll();

  // Every command text the bridge sent, in order.
  Q_INVOKABLE QStringList commands() const;
  // The commands sent, parsed, optionally only those whose "cmd" is the given one.
  Q_INVOKABLE QVariantList sent(const QString& cmd = QString()) const;
  Q_INVOKABLE void clearCommands();
  Q_INVOKABLE int tracksFetches() const;

  // The text of a file (for fixtures); empty when it cannot be read.
  Q_INVOKABLE QString readFile(const QString& path) const;
  // An environment variable, empty when unset (NAVORIN_SHARED_DATA for real test data).
  Q_INVOKABLE QString env(const QString& name) const;

 private:
  std::unique_ptr<ScriptedCore> owned_;  // ours until the bridge is made, then the bridge's
  ScriptedCore* core_;
  CoreBridge* bridge_ = nullptr;  // a child of this object
};
