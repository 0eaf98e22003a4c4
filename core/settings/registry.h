// The fixed, ordered table of every setting the system knows, and the checks every stored
// value passes. Everything else about keys (the store, the schema document, the view) is
// driven by this one table.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "settings/json_text.h"

namespace navorin::settings {

enum class SettingKind { number, choice, boolean, text, list };
enum class ListItem { connection, dashboard };
enum class Scope { user, boat, device };

struct SettingDef {
  std::string_view key;
  SettingKind kind = SettingKind::boolean;
  Scope scope = Scope::user;
  // number
  double min = 0, max = 0, step = 0;
  std::string_view unit;
  // choice
  std::span<const std::string_view> choices;
  // text: largest number of characters
  std::uint32_t max_len = 0;
  // list
  ListItem item = ListItem::connection;
  std::uint32_t max_items = 0;
  // default: a number, a boolean, a text, or (lists) a JSON text parsed when needed
  double default_number = 0;
  bool default_bool = false;
  std::string_view default_text;
  std::uint32_t since = 1;
  bool advanced = false;
};

inline constexpr std::size_t kSettingCount = 49;

// The registry in its order.
std::span<const SettingDef, kSettingCount> registry();

// Exact byte comparison with each key in registry order.
const SettingDef* find_setting_def(std::string_view key);

std::string_view scope_name(Scope scope);
std::string_view kind_name(SettingKind kind);
std::string_view item_name(ListItem item);

// The default as a JSON value: a number default is floating-point (5 becomes 5.0).
Json default_value(const SettingDef& def);

// Nothing when the value may be stored; otherwise the message, without the key.
std::optional<std::string> validate_value(const SettingDef& def, const Json& value);
std::optional<std::string> validate_connection(const Json& item);
std::optional<std::string> validate_dashboard(const Json& item);

}  // namespace navorin::settings
