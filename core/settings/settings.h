// Settings store and registry: settings.db, the registry of keys with its checks, the schema
// document for the settings page, dashboards files, and the settings part of the core's state.
//
// The core keeps one `SettingsState` and one `connections::SignalkTokens` behind its state lock
// and calls, without holding the lock: `open_settings` for settings_open, `set_setting` for
// settings_set and for every module that saves a setting, `reset_setting` for settings_reset.
// The state document writes the "settings" section with `append_settings_section`.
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
