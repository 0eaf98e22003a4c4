// Settings store and registry: settings.db, the registry of keys with its checks, the schema
// document for the settings page, dashboards files, and the settings part of the core's state.
#pragma once

#include "settings/dashfile.h"
#include "settings/json_text.h"
#include "settings/registry.h"
#include "settings/schema.h"
#include "settings/state.h"
#include "settings/store.h"

namespace navorin::settings {

// The schema document for the core boundary: built afresh, no lock, never fails.
inline std::string settings_schema_json() { return schema_json(); }

}  // namespace navorin::settings
