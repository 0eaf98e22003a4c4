#include "scripted_feed.h"

#include <memory>

#include "core_bridge.h"
#include "scripted_core.h"

ScriptedFeed::ScriptedFeed(QObject* parent) : QObject(parent) {
  auto core = std::make_unique<ScriptedCore>();
  core_ = core.get();
  bridge_ = new CoreBridge(std::move(core), this);
}

void ScriptedFeed::setState(const QString& json) { core_->state = json.toStdString(); }
void ScriptedFeed::setCoverage(const QString& geojson) { core_->coverage = geojson.toStdString(); }
void ScriptedFeed::poll() { bridge_->poll(); }

QStringList ScriptedFeed::commands() const {
  QStringList out;
  for (const auto& c : core_->commands) out.append(QString::fromStdString(c));
  return out;
}
