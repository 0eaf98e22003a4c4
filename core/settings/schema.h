// The settings schema document: every registry entry described for the settings page.
#pragma once

#include <string>

#include "settings/json_text.h"
#include "settings/registry.h"

namespace navorin::settings {

// One compact line: {"schema":2,"settings":[...one entry per key, in registry order...]}.
std::string schema_json();
Json setting_def_json(const SettingDef& def);

inline constexpr int kSchemaDocumentVersion = 2;

}  // namespace navorin::settings
