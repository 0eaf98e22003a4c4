/*
 * Builds the settings schema document from the registry, one object per entry in registry order.
 * Members common to all kinds are set first and the kind then adds its own, so a reader must look
 * at "type" before it expects "min", "choices" or "max_len".
 */
#include "settings/schema.h"

namespace navorin::settings {

Json setting_def_json(const SettingDef& def) {
  // The object map writes the members in ascending name order, as the document wants.
  Json e = Json::object();
  e["advanced"] = def.advanced;
  e["default"] = default_value(def);
  e["key"] = std::string(def.key);
  e["scope"] = std::string(scope_name(def.scope));
  e["since"] = def.since;
  e["type"] = std::string(kind_name(def.kind));
  // A boolean adds nothing; its case is there so that every kind listed here is handled by name.
  switch (def.kind) {
    case SettingKind::number:
      e["min"] = def.min;
      e["max"] = def.max;
      e["step"] = def.step;
      e["unit"] = std::string(def.unit);
      break;
    case SettingKind::choice: {
      Json choices = Json::array();
      for (auto c : def.choices) choices.push_back(std::string(c));
      e["choices"] = std::move(choices);
      break;
    }
    case SettingKind::text:
      e["max_len"] = def.max_len;
      break;
    case SettingKind::list:
      e["item"] = std::string(item_name(def.item));
      e["max_items"] = def.max_items;
      break;
    case SettingKind::boolean:
      break;
  }
  return e;
}

std::string schema_json() {
  std::string out = "{\"schema\":" + std::to_string(kSchemaDocumentVersion) + ",\"settings\":[";
  bool first = true;
  for (const auto& def : registry()) {
    // The comma goes before each entry but the first, so an empty registry still gives a valid
    // empty array.
    if (!first) out += ',';
    first = false;
    append_compact_json(out, setting_def_json(def));
  }
  out += "]}";
  return out;
}

}  // namespace navorin::settings
