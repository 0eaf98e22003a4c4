/*
 * Holds the settings table, built at compile time, and judges values against its rows. A caller
 * gets a row from registry or find_setting_def and passes it to default_value or validate_value,
 * which branch on the row's kind. Lists go on entry by entry to validate_connection or
 * validate_dashboard, and the latter checks each tile against its layout's grid. Each validator
 * returns nothing for an acceptable value, or the message for the first problem it meets. The
 * table is constant, so the rows handed out stay valid as long as the program runs.
 */
#include "settings/registry.h"

#include <charconv>
#include <cmath>

namespace navorin::settings {

namespace {

// Like the builders below, fills in only the fields its kind uses and leaves the rest at the
// defaults of SettingDef. The step is carried in the row but plays no part in validate_value, so
// 5.3 passes for a row from 0 to 200 with step 0.5.
constexpr SettingDef number(std::string_view key, Scope scope, std::string_view unit, double min, double max,
                            double step, double def, std::uint32_t since, bool advanced = false) {
  SettingDef d;
  d.key = key;
  d.kind = SettingKind::number;
  d.scope = scope;
  d.unit = unit;
  d.min = min;
  d.max = max;
  d.step = step;
  d.default_number = def;
  d.since = since;
  d.advanced = advanced;
  return d;
}

// The row keeps a view of choices, not a copy, so the array must live as long as the table, as the
// constants below do. The default must be spelled exactly like one of them, or it would fail
// validate_value.
constexpr SettingDef choice(std::string_view key, Scope scope, std::span<const std::string_view> choices,
                            std::string_view def, std::uint32_t since) {
  SettingDef d;
  d.key = key;
  d.kind = SettingKind::choice;
  d.scope = scope;
  d.choices = choices;
  d.default_text = def;
  d.since = since;
  return d;
}

constexpr SettingDef boolean(std::string_view key, Scope scope, bool def, std::uint32_t since,
                             bool advanced = false) {
  SettingDef d;
  d.key = key;
  d.kind = SettingKind::boolean;
  d.scope = scope;
  d.default_bool = def;
  d.since = since;
  d.advanced = advanced;
  return d;
}

// max_len counts characters, not bytes: with a limit of 200, a text of 200 two-byte letters passes
// although it takes 400 bytes.
constexpr SettingDef text(std::string_view key, Scope scope, std::uint32_t max_len, std::string_view def,
                          std::uint32_t since) {
  SettingDef d;
  d.key = key;
  d.kind = SettingKind::text;
  d.scope = scope;
  d.max_len = max_len;
  d.default_text = def;
  d.since = since;
  return d;
}

// The default stays JSON text because a Json array can't be part of a compile-time table;
// default_value parses it on each call.
constexpr SettingDef list(std::string_view key, Scope scope, ListItem item, std::uint32_t max_items,
                          std::string_view def_json, std::uint32_t since) {
  SettingDef d;
  d.key = key;
  d.kind = SettingKind::list;
  d.scope = scope;
  d.item = item;
  d.max_items = max_items;
  d.default_text = def_json;
  d.since = since;
  return d;
}

using S = Scope;
using sv = std::string_view;

// Stored values must match these spellings byte for byte, and a refusal lists them in this order.
constexpr std::array<sv, 3> kDepthUnits{"metres", "feet", "fathoms"};
constexpr std::array<sv, 3> kPalettes{"day", "dusk", "night"};
constexpr std::array<sv, 2> kOrientations{"north_up", "course_up"};
constexpr std::array<sv, 3> kWindModels{"best", "hrrr", "gfs"};
constexpr std::array<sv, 4> kWindStyles{"colors", "colors_barbs", "barbs", "off"};
constexpr std::array<sv, 2> kFuelUnits{"gallons", "liters"};
constexpr std::array<sv, 2> kTemperatureUnits{"fahrenheit", "celsius"};
constexpr std::array<sv, 3> kTimeFormats{"device", "24h", "12h"};
constexpr std::array<sv, 3> kSpeedUnits{"knots", "kmh", "mph"};

// Sized by its rows, so that a count that disagrees with them fails to compile rather than
// leave blank rows.
constexpr auto kRegistry = std::to_array<SettingDef>({
    number("boat.safety_depth", S::boat, "m", 0, 200, 0.5, 5, 1),
    number("boat.mast_height", S::boat, "m", 0, 60, 0.5, 0, 1),
    number("boat.cruise_speed", S::boat, "kn", 0.5, 60, 0.5, 5, 1),
    number("boat.fuel_per_hour", S::boat, "L/h", 0, 500, 0.5, 0, 1),
    boolean("boat.look_ahead", S::boat, true, 1),
    number("boat.look_ahead_minutes", S::boat, "min", 2, 60, 1, 12, 1, true),
    number("boat.track_spacing", S::boat, "m", 5, 500, 5, 20, 2, true),
    number("boat.look_ahead_width", S::boat, "m", 10, 1000, 10, 100, 1, true),
    choice("units.depth", S::user, kDepthUnits, "metres", 1),
    boolean("connections.usb_gps", S::device, true, 1),
    list("connections.list", S::boat, ListItem::connection, 16, R"([{"type":"usb_gps"},{"type":"gpsd"}])", 2),
    list("dashboards.list", S::boat, ListItem::dashboard, 20, "[]", 2),
    text("dashboards.shown", S::device, 16, "", 2),
    text("dashboards.remembered", S::boat, 20000, "{}", 2),
    text("anchor.watch", S::boat, 200, "", 2),
    number("anchor.radius", S::boat, "m", 5, 2000, 1, 30, 2),
    text("dashboards.views", S::device, 8000, "{}", 2),
    text("dashboards.offsets", S::device, 2000, "{}", 2),
    boolean("dashboards.signalk_names", S::device, false, 2),
    text("connections.boat_wifi", S::boat, 32, "", 2),
    boolean("connections.boat_wifi_asked", S::boat, false, 2),
    choice("display.palette", S::boat, kPalettes, "day", 1),
    number("display.brightness", S::device, "%", 10, 100, 10, 100, 1),
    boolean("display.show_zoom", S::device, false, 1, true),
    choice("map.orientation", S::device, kOrientations, "north_up", 1),
    number("display.time_return_minutes", S::device, "min", 1, 60, 1, 5, 1, true),
    boolean("map.tides", S::device, false, 1),
    boolean("map.ais", S::device, true, 2),
    boolean("alarms.ships", S::boat, true, 2),
    number("alarms.ships_distance", S::boat, "m", 50, 5556, 92.6, 926, 2),
    number("alarms.ships_minutes", S::boat, "min", 1, 60, 1, 12, 2),
    boolean("alarms.sound", S::device, true, 2),
    boolean("map.currents", S::device, false, 1),
    boolean("map.wind", S::device, false, 2),
    boolean("map.wind_drawn", S::device, true, 2),
    choice("map.wind_model", S::device, kWindModels, "hrrr", 2),
    choice("map.wind_style", S::device, kWindStyles, "colors", 2),
    boolean("app.notice_accepted", S::user, false, 1),
    text("nav.route", S::boat, 100000, "", 1),
    text("nav.route_leave", S::boat, 32, "", 1),
    text("nav.route_saved", S::boat, 300, "", 2),
    text("nav.markers", S::boat, 100000, "", 2),
    boolean("nav.route_following", S::boat, false, 1),
    text("files.folder", S::device, 1000, "", 2),
    text("map.last_view", S::device, 64, "", 1),
    choice("units.fuel", S::user, kFuelUnits, "gallons", 1),
    choice("units.temperature", S::user, kTemperatureUnits, "fahrenheit", 2),
    choice("units.time", S::user, kTimeFormats, "device", 2),
    choice("units.speed", S::user, kSpeedUnits, "knots", 1),
});
// registry() returns a span of exactly kSettingCount rows, so a row added or removed here needs
// that constant changed in registry.h as well.
static_assert(kRegistry.size() == kSettingCount, "kSettingCount must be the number of rows of kRegistry");

// Limits in messages: shortest round trip, never an exponent, no ".0" (0, 0.5, 200, 5556).
std::string plain_number(double v) {
  // A row's min and max must fit here when written out in full; the present ones need only a few
  // characters.
  std::array<char, 64> buf;
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed);
  return std::string(buf.data(), r.ptr);
}

bool is_text(const Json& v) { return v.is_string(); }
// Throws when v isn't a string, so callers test the type first. The reference points into v and
// must not outlive it.
const std::string& text_of(const Json& v) { return v.get_ref<const std::string&>(); }

// 1 to 16 bytes of a-z, 0-9 and "_".
bool valid_id(const Json& v) {
  if (!is_text(v)) return false;
  const auto& s = text_of(v);
  if (s.empty() || s.size() > 16) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

// Counts bytes, unlike the limits on text settings and dashboard names, which count characters.
bool text_at_most_bytes(const Json& v, size_t n) { return is_text(v) && text_of(v).size() <= n; }

bool valid_host(const Json& v) {
  // Trimming serves only to refuse a blank host; the length limit applies to the text with its
  // white space, and the value itself is left as it is.
  return text_at_most_bytes(v, 253) && !trim_white_space(text_of(v)).empty();
}

// A port must be a JSON integer: 0, 80.0 and "80" all fail.
bool valid_port(const Json& v) { return json_integer_in(v, 1, 65535).has_value(); }

// Present means the member exists; a null member is present and fails.
template <typename Check>
bool optional_ok(const Json& obj, const char* name, Check check) {
  auto it = obj.find(name);
  return it == obj.end() || check(*it);
}

// Tells a missing member (null pointer) from one whose value is JSON null (pointer to that value),
// so callers check the pointer first and then the type. The pointer leads into obj.
const Json* member(const Json& obj, const char* name) {
  auto it = obj.find(name);
  return it == obj.end() ? nullptr : &*it;
}

// Checks the members that the given type requires. {"type":"nmea0183_udp","id":"wind","port":2000}
// is complete, but with nmea0183_tcp it fails for want of a host. Types that aren't known here
// count as complete, which lets the default usb_gps and gpsd entries pass without an id.
bool connection_complete(const Json& item, std::string_view type) {
  bool tcp = type == "nmea0183_tcp" || type == "nmea2000_tcp";
  bool udp = type == "nmea0183_udp" || type == "nmea2000_udp";
  bool signalk = type == "signalk";
  if (!tcp && !udp && !signalk) return true;  // other types are not looked at further
  auto id = member(item, "id");
  auto port = member(item, "port");
  if (!id || !valid_id(*id) || !port || !valid_port(*port)) return false;
  if (tcp || signalk) {
    auto host = member(item, "host");
    if (!host || !valid_host(*host)) return false;
  }
  if (!optional_ok(item, "name", [](const Json& v) { return text_at_most_bytes(v, 40); })) return false;
  if (!optional_ok(item, "on", [](const Json& v) { return v.is_boolean(); })) return false;
  // These two are looked at for signalk only; on the other types they are ignored, whatever they
  // hold.
  if (signalk) {
    if (!optional_ok(item, "token", [](const Json& v) { return text_at_most_bytes(v, 4096); })) return false;
    if (!optional_ok(item, "client_id", [](const Json& v) { return text_at_most_bytes(v, 64); })) return false;
  }
  return true;
}

// JSON integer without sign or fraction.
std::optional<std::int64_t> whole(const Json* v) {
  // Taking a null pointer lets tile_fits pass the result of member straight in, so a missing
  // coordinate and an unusable one such as -1 or 3.0 fail alike.
  if (!v) return std::nullopt;
  return json_integer_in(*v, 0, INT64_MAX);
}

// Expects cols and rows from 1 to 400, as validate_dashboard makes sure. The tile is judged by
// itself, without regard to others it may overlap.
bool tile_fits(const Json& tile, std::int64_t cols, std::int64_t rows) {
  if (!tile.is_object()) return false;
  auto id = member(tile, "id");
  auto type = member(tile, "type");
  if (!id || !valid_id(*id)) return false;
  // The type is free text of 1 to 32 bytes; it isn't compared with any list of known tiles.
  if (!type || !is_text(*type) || text_of(*type).empty() || text_of(*type).size() > 32) return false;
  auto x = whole(member(tile, "x")), y = whole(member(tile, "y"));
  auto w = whole(member(tile, "w")), h = whole(member(tile, "h"));
  if (!x || !y || !w || !h || *w < 1 || *h < 1) return false;
  // Grid sizes are at most 400, so anything beyond cannot fit; this also keeps the sums small.
  if (*x > 400 || *y > 400 || *w > 400 || *h > 400) return false;
  // Positions count from 0, so a tile may end exactly at the edge: with 12 columns, x 8 and w 4
  // give 12 and fit, while x 9 and w 4 give 13 and don't.
  return *x + *w <= cols && *y + *h <= rows;
}

}  // namespace

std::span<const SettingDef, kSettingCount> registry() { return kRegistry; }

// The result points into the table itself, so it needs no freeing; an unknown key gives a null
// pointer.
const SettingDef* find_setting_def(std::string_view key) {
  for (const auto& d : kRegistry)
    if (d.key == key) return &d;
  return nullptr;
}

std::string_view scope_name(Scope scope) {
  // Without a default label, compilers that warn about unhandled enumerators point here when Scope
  // grows. The return after the switch covers values outside the enum.
  switch (scope) {
    case Scope::user: return "user";
    case Scope::boat: return "boat";
    case Scope::device: return "device";
  }
  return "user";
}

std::string_view kind_name(SettingKind kind) {
  switch (kind) {
    case SettingKind::number: return "number";
    // The name given out is "bool", not the enumerator's own spelling.
    case SettingKind::choice: return "choice";
    case SettingKind::boolean: return "bool";
    case SettingKind::text: return "text";
    case SettingKind::list: return "list";
  }
  return "bool";
}

// Anything but connection is named a dashboard, and validate_value splits the same way, so a third
// ListItem needs a branch in both places.
std::string_view item_name(ListItem item) { return item == ListItem::connection ? "connection" : "dashboard"; }

Json default_value(const SettingDef& def) {
  switch (def.kind) {
    case SettingKind::number: return Json(def.default_number);
    case SettingKind::boolean: return Json(def.default_bool);
    case SettingKind::choice:
    case SettingKind::text: return Json(std::string(def.default_text));
    case SettingKind::list: {
      auto v = parse_json(def.default_text);
      // A default that doesn't parse becomes JSON null, which validate_value would refuse as the
      // wrong type for a list.
      return v ? *v : Json();
    }
  }
  return Json();
}

// The type is tested before anything else in each case, since reading a value as the wrong type
// would throw.
std::optional<std::string> validate_value(const SettingDef& def, const Json& value) {
  static const std::string wrong_type = "has the wrong type";
  switch (def.kind) {
    case SettingKind::number: {
      // Integers pass as well as floating-point numbers, so both 5 and 5.0 suit a number setting.
      if (!value.is_number()) return wrong_type;
      double v = value.get<double>();
      // Both limits belong to the range; NaN and the infinities fall through to the message. For
      // boat.cruise_speed that reads "must be from 0.5 to 60 kn".
      if (std::isfinite(v) && def.min <= v && v <= def.max) return std::nullopt;
      return "must be from " + plain_number(def.min) + " to " + plain_number(def.max) + " " + std::string(def.unit);
    }
    case SettingKind::choice: {
      if (!value.is_string()) return wrong_type;
      // Case counts: "Day" is refused for display.palette with "must be one of day, dusk, night".
      for (auto c : def.choices)
        if (text_of(value) == c) return std::nullopt;
      std::string m = "must be one of ";
      for (size_t i = 0; i < def.choices.size(); ++i) {
        if (i) m += ", ";
        m += def.choices[i];
      }
      return m;
    }
    case SettingKind::boolean:
      if (!value.is_boolean()) return wrong_type;
      return std::nullopt;
    case SettingKind::text:
      if (!value.is_string()) return wrong_type;
      if (count_characters(text_of(value)) > def.max_len)
        return "must be at most " + std::to_string(def.max_len) + " characters";
      return std::nullopt;
    case SettingKind::list: {
      if (!value.is_array()) return wrong_type;
      // The size is checked first, so an overlong list is refused without looking at its entries.
      if (value.size() > def.max_items) return "must have at most " + std::to_string(def.max_items) + " entries";
      for (const auto& item : value) {
        // Entries are judged one by one and the first bad one decides the message; ids are not
        // compared between entries.
        auto m = def.item == ListItem::connection ? validate_connection(item) : validate_dashboard(item);
        if (m) return m;
      }
      return std::nullopt;
    }
  }
  return wrong_type;
}

std::optional<std::string> validate_connection(const Json& item) {
  if (!item.is_object()) return "each connection needs a type";
  auto type = member(item, "type");
  if (!type || !is_text(*type)) return "each connection needs a type";
  // Only the five types that connection_complete knows can fail there, so the message never
  // repeats an arbitrary type text.
  if (!connection_complete(item, text_of(*type)))
    return "has a " + text_of(*type) + " connection that isn't complete";
  return std::nullopt;
}

// Works from the outside in: id and name, then the layouts, each one's grid, and its tiles last,
// because a tile can be judged only once the grid size is known to be good.
std::optional<std::string> validate_dashboard(const Json& item) {
  if (!item.is_object()) return "has a dashboard without an id or a name";
  auto id = member(item, "id");
  auto name = member(item, "name");
  // The type test must stay ahead of text_of, which throws on anything but a string. A name of
  // white space alone counts as missing.
  bool name_ok = name && is_text(*name) && count_characters(text_of(*name)) <= 40 &&
                 !trim_white_space(text_of(*name)).empty();
  if (!id || !valid_id(*id) || !name_ok) return "has a dashboard without an id or a name";
  auto layouts = member(item, "layouts");
  // The array must be there but may be empty, and the same goes for the tiles of a layout.
  if (!layouts || !layouts->is_array()) return "has a dashboard without layouts";
  if (layouts->size() > 4) return "has a dashboard with more than 4 layouts";
  for (const auto& layout : *layouts) {
    if (!layout.is_object()) return "has a dashboard layout without a grid size";
    auto cols = member(layout, "cols"), rows = member(layout, "rows");
    // Only JSON integers from 1 to 400 count, so 12.0 is refused like a missing size. A failed
    // check leaves c or r empty, and both are read only after the test below.
    auto c = cols ? json_integer_in(*cols, 1, 400) : std::nullopt;
    auto r = rows ? json_integer_in(*rows, 1, 400) : std::nullopt;
    if (!c || !r) return "has a dashboard layout without a grid size";
    auto tiles = member(layout, "tiles");
    if (!tiles || !tiles->is_array()) return "has a dashboard layout without tiles";
    // Counted for each layout separately, so four full layouts may hold 256 tiles together.
    if (tiles->size() > 64) return "has a dashboard with more than 64 tiles";
    for (const auto& tile : *tiles)
      if (!tile_fits(tile, *c, *r)) return "has a dashboard tile that isn't complete or doesn't fit";
  }
  return std::nullopt;
}

}  // namespace navorin::settings
