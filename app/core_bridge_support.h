// What CoreBridge's own source files share: the command object each invokable fills in.
// Private to the bridge; the user interface sees only core_bridge.h.
#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <cmath>
#include <cstdint>

#include "core_bridge.h"
#include "json_variant.h"

struct CoreBridge::Object {
  navorin::app::Json json = navorin::app::Json::object();
  explicit Object(const char* cmd) { json["cmd"] = cmd; }
  Object& text(const char* key, const QString& v) {
    json[key] = v.toStdString();
    return *this;
  }
  // Optional texts are left out when empty.
  Object& textIf(const char* key, const QString& v) {
    if (!v.isEmpty()) json[key] = v.toStdString();
    return *this;
  }
  Object& number(const char* key, double v) {
    json[key] = navorin::app::fromVariant(v);  // a non-finite number is no JSON number: the core refuses null
    return *this;
  }
  Object& integer(const char* key, int v) {
    json[key] = v;
    return *this;
  }
  // A marker's id, left out when there is none (0, or not a whole positive number).
  Object& idIf(const char* key, double v) {
    if (std::isfinite(v) && v >= 1 && v == std::floor(v)) json[key] = static_cast<std::uint64_t>(v);
    return *this;
  }
  Object& boolean(const char* key, bool v) {
    json[key] = v;
    return *this;
  }
  Object& array(const char* key, const QVariantList& v) {
    json[key] = navorin::app::fromVariant(QVariant(v));
    return *this;
  }
};

namespace core_bridge_support {
// A file URL's local path; empty for one that is not a local file.
inline QString localPath(const QUrl& url) { return url.isLocalFile() ? url.toLocalFile() : QString(); }
}  // namespace core_bridge_support
