#include "scripted_feed.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <memory>

#include "core_bridge.h"
#include "scripted_core.h"
#include "settings/settings.h"

ScriptedFeed::ScriptedFeed(QObject* parent)
    : QObject(parent), owned_(std::make_unique<ScriptedCore>()), core_(owned_.get()) {
  // The Settings page is built from the core's own schema, so the stand-in answers with it.
  core_->schema = navorin::settings::settings_schema_json();
}

// Defined here, where ScriptedCore is a complete type, as its deletion through the unique_ptr
// requires.
ScriptedFeed::~ScriptedFeed() = default;

CoreBridge* ScriptedFeed::bridge() {
  // Made once only: owned_ is empty after the move, so a second bridge would get no core.
  if (!bridge_) bridge_ = new CoreBridge(std::move(owned_), this);
  return bridge_;
}

void ScriptedFeed::setState(const QString& json) { core_->state = json.toStdString(); }

// When the file cannot be opened, the earlier state stays in place.
bool ScriptedFeed::setStateFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  core_->state = file.readAll().toStdString();
  return true;
}

void ScriptedFeed::setCoverage(const QString& geojson) { core_->coverage = geojson.toStdString(); }
void ScriptedFeed::setVeil(const QString& geojson) { core_->veil = geojson.toStdString(); }
void ScriptedFeed::setTideStations(const QString& geojson) { core_->tideStations = geojson.toStdString(); }
void ScriptedFeed::setTracks(const QString& geojson) { core_->tracks = geojson.toStdString(); }
void ScriptedFeed::setCurrentArrows(const QString& view, const QString& geojson) {
  core_->currentArrows[view.toStdString()] = geojson.toStdString();
}
void ScriptedFeed::setWindBarbs(const QString& view, const QString& geojson) {
  core_->windBarbs[view.toStdString()] = geojson.toStdString();
}
void ScriptedFeed::setWindSpeeds(int cols, int rows, int value) {
  // Two bytes for each cell, all of one value: 3 columns by 2 rows give 12 bytes. A negative count
  // is taken as 0 and gives an empty answer.
  core_->speeds.assign(static_cast<std::size_t>(std::max(0, cols) * std::max(0, rows) * 2), static_cast<char>(value));
}
void ScriptedFeed::setSchema(const QString& json) { core_->schema = json.toStdString(); }
QString ScriptedFeed::coreSchema() const { return QString::fromStdString(navorin::settings::settings_schema_json()); }
void ScriptedFeed::setTimeZones(const QString& json) { core_->timeZones = json.toStdString(); }
void ScriptedFeed::poll() { bridge()->poll(); }

QStringList ScriptedFeed::commands() const {
  QStringList out;
  for (const auto& c : core_->commands) out.append(QString::fromStdString(c));
  return out;
}

// An empty cmd returns every command, otherwise only those of that name, in the order they were
// taken.
QVariantList ScriptedFeed::sent(const QString& cmd) const {
  QVariantList out;
  for (const auto& c : core_->commands) {
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(c)).object();
    if (cmd.isEmpty() || o.value(QStringLiteral("cmd")).toString() == cmd) out.append(o.toVariantMap());
  }
  return out;
}

void ScriptedFeed::clearCommands() { core_->commands.clear(); }
int ScriptedFeed::tracksFetches() const { return core_->tracks_fetches; }

// An empty result can mean either an empty file or one that would not open.
QString ScriptedFeed::readFile(const QString& path) const {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

// The temporary byte array lives until the call ends, so the pointer stays valid; an unset
// variable reads as empty.
QString ScriptedFeed::env(const QString& name) const { return qEnvironmentVariable(name.toUtf8().constData()); }
