/*
 * Checks the settings registry from the outside: its order and lookup, its default values, and the
 * exact message given for a refused value. Most tests are tables of JSON text that is parsed,
 * handed to a validator and compared with an expected message, where an empty message stands for
 * acceptance. Whole settings go through validate_value, while single connections and dashboards go
 * straight to validate_connection and validate_dashboard. The last test covers the JSON and white
 * space helpers.
 */
#include <gtest/gtest.h>

#include <set>

#include "settings/settings.h"

namespace navorin::settings {
namespace {

// The parse result is dereferenced unchecked, so every literal handed to it must be well-formed
// JSON, including the rows that a validator is meant to refuse.
Json J(std::string_view text) { return *parse_json(text); }

// Turns a validation into plain text: "" for an accepted value, otherwise the refusal message. An
// unknown key gives "?" after the recorded failure, which avoids a null dereference and lets the
// rest of a table run.
std::string check(std::string_view key, std::string_view value_json) {
  const SettingDef* def = find_setting_def(key);
  EXPECT_NE(def, nullptr) << key;
  if (!def) return "?";
  auto m = validate_value(*def, J(value_json));
  return m ? *m : "";
}

// The first and last keys are pinned so that a change at either end of the registry is noticed;
// the schema document lists its entries in the same order.
TEST(Registry, OrderAndLookup) {
  auto r = registry();
  EXPECT_EQ(r.front().key, "boat.safety_depth");
  EXPECT_EQ(r.back().key, "units.speed");
  std::set<std::string_view> keys;
  for (const auto& d : r) {
    EXPECT_TRUE(keys.insert(d.key).second) << d.key;
    // Compares addresses, not contents: the lookup has to return the registry's own entry, so a
    // pointer to a copy would fail here even with equal fields.
    EXPECT_EQ(find_setting_def(d.key), &d);
  }
  // Exact bytes: nothing is trimmed or folded.
  for (auto k : {"", "boat.safety_depth ", " boat.safety_depth", "Boat.safety_depth", "boat", "boat.safety_dept"})
    EXPECT_EQ(find_setting_def(k), nullptr) << k;
}

// A whole-number default must still be a float, because 5.0 and 5 give different compact text and
// json_exactly_equal treats them as different values.
TEST(Registry, DefaultsKeepNumbersFloating) {
  EXPECT_TRUE(default_value(*find_setting_def("boat.safety_depth")).is_number_float());
  EXPECT_EQ(compact_json(default_value(*find_setting_def("boat.safety_depth"))), "5.0");
  EXPECT_EQ(compact_json(default_value(*find_setting_def("alarms.ships_distance"))), "926.0");
  EXPECT_EQ(compact_json(default_value(*find_setting_def("connections.list"))),
            R"([{"type":"usb_gps"},{"type":"gpsd"}])");
  EXPECT_EQ(compact_json(default_value(*find_setting_def("dashboards.list"))), "[]");
  // The default is a text that holds {}, not an object, so its compact form has quotes around it.
  // In the same way map.last_view defaults to an empty text and not to null.
  EXPECT_EQ(compact_json(default_value(*find_setting_def("dashboards.views"))), R"("{}")");
  EXPECT_EQ(compact_json(default_value(*find_setting_def("map.last_view"))), R"("")");
  // Every default passes its own check.
  for (const auto& d : registry()) EXPECT_FALSE(validate_value(d, default_value(d))) << d.key;
}

// Every key: a value at its limit that passes, one just beyond it, and the message given.
struct LimitCase {
  const char* key;
  // Both values are JSON source. A text carries its own quotes inside the raw string, so true with
  // inner quotes is a text and fails a boolean key, while bare true passes.
  const char* accepted;
  const char* refused;
  const char* message;
};

// The two values of a row need not test the same end of a range: boat.mast_height accepts 60.0 at
// the top and refuses -0.5 at the bottom, while boat.look_ahead_minutes has 2 and 1.99 around its
// lower bound. On/off keys have no range, so theirs is refused for its JSON type, even when it is
// 1 or 0.
const LimitCase kLimits[] = {
    {"boat.safety_depth", "200", "200.5", "must be from 0 to 200 m"},
    {"boat.mast_height", "60.0", "-0.5", "must be from 0 to 60 m"},
    {"boat.cruise_speed", "0.5", "0.4", "must be from 0.5 to 60 kn"},
    {"boat.fuel_per_hour", "500", "500.01", "must be from 0 to 500 L/h"},
    {"boat.look_ahead", "false", "1", "has the wrong type"},
    {"boat.look_ahead_minutes", "2", "1.99", "must be from 2 to 60 min"},
    {"boat.track_spacing", "500", "4", "must be from 5 to 500 m"},
    {"boat.look_ahead_width", "1000", "1001", "must be from 10 to 1000 m"},
    {"units.depth", R"("fathoms")", R"("yards")", "must be one of metres, feet, fathoms"},
    {"connections.usb_gps", "false", R"("true")", "has the wrong type"},
    {"connections.list", "[]", R"([{"name":"x"}])", "each connection needs a type"},
    {"dashboards.list", "[]", R"([{"id":"a"}])", "has a dashboard without an id or a name"},
    {"dashboards.shown", R"("abcdefghijklmnop")", R"("abcdefghijklmnopq")", "must be at most 16 characters"},
    {"dashboards.remembered", R"("{}")", "{}", "has the wrong type"},
    {"anchor.watch", R"("")", "null", "has the wrong type"},
    {"anchor.radius", "2000", "4.5", "must be from 5 to 2000 m"},
    {"dashboards.views", R"("{}")", "[]", "has the wrong type"},
    {"dashboards.offsets", R"("{}")", "0", "has the wrong type"},
    {"dashboards.signalk_names", "true", "null", "has the wrong type"},
    {"connections.boat_wifi", R"("12345678901234567890123456789012")", R"("123456789012345678901234567890123")",
     "must be at most 32 characters"},
    {"connections.boat_wifi_asked", "true", "0", "has the wrong type"},
    {"display.palette", R"("night")", R"("Night")", "must be one of day, dusk, night"},
    {"display.brightness", "10", "5", "must be from 10 to 100 %"},
    {"display.show_zoom", "true", R"("")", "has the wrong type"},
    {"map.orientation", R"("course_up")", R"("head_up")", "must be one of north_up, course_up"},
    {"display.time_return_minutes", "60", "61", "must be from 1 to 60 min"},
    {"map.tides", "true", "[]", "has the wrong type"},
    {"map.ais", "false", "{}", "has the wrong type"},
    {"alarms.ships", "false", "1.0", "has the wrong type"},
    {"alarms.ships_distance", "5556", "49.9", "must be from 50 to 5556 m"},
    {"alarms.ships_minutes", "1", "0", "must be from 1 to 60 min"},
    {"alarms.sound", "false", R"("no")", "has the wrong type"},
    {"map.currents", "true", "null", "has the wrong type"},
    {"map.wind", "true", "null", "has the wrong type"},
    {"map.wind_drawn", "false", "null", "has the wrong type"},
    {"map.wind_model", R"("gfs")", R"("ecmwf")", "must be one of best, hrrr, gfs"},
    {"map.wind_style", R"("off")", R"("arrows")", "must be one of colors, colors_barbs, barbs, off"},
    {"app.notice_accepted", "true", "null", "has the wrong type"},
    {"nav.route", R"("")", "[]", "has the wrong type"},
    {"nav.route_leave", R"("12345678901234567890123456789012")", R"("123456789012345678901234567890123")",
     "must be at most 32 characters"},
    {"nav.route_saved", R"("")", "1", "has the wrong type"},
    {"nav.markers", R"("")", "true", "has the wrong type"},
    {"nav.route_following", "true", R"("true")", "has the wrong type"},
    {"files.folder", R"("/media/usb")", "null", "has the wrong type"},
    {"map.last_view", R"("")", "{}", "has the wrong type"},
    {"units.fuel", R"("liters")", R"("litres")", "must be one of gallons, liters"},
    {"units.temperature", R"("celsius")", R"("kelvin")", "must be one of fahrenheit, celsius"},
    {"units.time", R"("24h")", R"("24")", "must be one of device, 24h, 12h"},
    {"units.speed", R"("mph")", R"("knot")", "must be one of knots, kmh, mph"},
};

// The table and the registry are compared both ways before any value is tried, so a setting can't
// be added without stating its limit and message here.
TEST(Registry, EveryKeyLimitAndMessage) {
  // Every key has its row, found by key: a new setting adds one row here, anywhere.
  std::set<std::string_view> rows;
  for (const auto& c : kLimits) EXPECT_TRUE(rows.insert(c.key).second) << "two rows for " << c.key;
  for (const auto& d : registry()) EXPECT_TRUE(rows.count(d.key)) << "no row for " << d.key;
  // Every registry key was found among the rows, so equal sizes also rule out a row whose key the
  // registry doesn't have.
  EXPECT_EQ(rows.size(), registry().size());
  for (const auto& c : kLimits) {
    EXPECT_EQ(check(c.key, c.accepted), "") << c.key << " " << c.accepted;
    // The whole message is compared, so a change to a bound, a unit or the wording has to be
    // repeated in the table.
    EXPECT_EQ(check(c.key, c.refused), c.message) << c.key << " " << c.refused;
  }
}

// The table above refuses these keys only for a wrong type; here their lengths are tried at the
// maximum and one beyond. A run of x is not JSON, yet it passes for dashboards.views, whose
// default is {}: the check limits the length and does not look inside the text.
TEST(Registry, LongTextLimits) {
  struct {
    const char* key;
    size_t max;
  } cases[] = {{"dashboards.remembered", 20000}, {"anchor.watch", 200}, {"dashboards.views", 8000},
               {"dashboards.offsets", 2000},     {"nav.route", 100000}, {"nav.route_saved", 300},
               {"nav.markers", 100000},          {"files.folder", 1000}, {"map.last_view", 64}};
  for (const auto& c : cases) {
    const SettingDef* def = find_setting_def(c.key);
    EXPECT_FALSE(validate_value(*def, Json(std::string(c.max, 'x')))) << c.key;
    // value_or turns an unexpected acceptance into an empty text, so the comparison fails with a
    // readable difference instead of dereferencing an empty result.
    EXPECT_EQ(validate_value(*def, Json(std::string(c.max + 1, 'x'))).value_or(""),
              "must be at most " + std::to_string(c.max) + " characters")
        << c.key;
  }
}

TEST(Registry, NumberRules) {
  // A number key takes integers and floats alike, so 200, 200.0 and 1e2 all pass although they
  // don't parse to the same JSON kind.
  for (auto v : {"0", "200", "200.0", "7.3", "0.0", "1e2"}) EXPECT_EQ(check("boat.safety_depth", v), "") << v;
  EXPECT_EQ(check("boat.safety_depth", R"("5")"), "has the wrong type");
  EXPECT_EQ(check("boat.safety_depth", "true"), "has the wrong type");
  // This is a representable double just below zero, so it is refused only if the lower bound is
  // compared without any rounding tolerance.
  EXPECT_EQ(check("boat.safety_depth", "-1e-300"), "must be from 0 to 200 m");
  // Non-finite values made in code are refused too.
  EXPECT_TRUE(validate_value(*find_setting_def("boat.safety_depth"), Json(std::nan(""))));
  // Infinity already fails a plain comparison with the maximum. NaN compares false with both
  // bounds, so a test for "below min or above max" alone would let it through.
  EXPECT_TRUE(validate_value(*find_setting_def("boat.safety_depth"), Json(INFINITY)));
}

TEST(Registry, TextCountsCharactersNotBytes) {
  // Sixteen two-byte letters: 32 bytes, 16 characters.
  std::string s;
  // The two bytes are é in UTF-8, so a limit that counted bytes would already refuse this text.
  for (int i = 0; i < 16; ++i) s += "\xc3\xa9";
  EXPECT_FALSE(validate_value(*find_setting_def("dashboards.shown"), Json(s)));
  // The four added bytes are a single character, the seventeenth, which takes the text just over
  // the limit.
  EXPECT_EQ(*validate_value(*find_setting_def("dashboards.shown"), Json(s + "\xf0\x9f\x8c\x8a")),
            "must be at most 16 characters");
}

TEST(Registry, ListSizeCheckedBeforeItems) {
  Json list = Json::array();
  // Each item is invalid as well, so two messages are possible and the one returned shows which
  // check runs first.
  for (int i = 0; i < 17; ++i) list.push_back(Json{{"bad", true}});
  EXPECT_EQ(*validate_value(*find_setting_def("connections.list"), list), "must have at most 16 entries");
  // Removing one item leaves 16, which is within the limit, so the same bad items now reach the
  // check of each entry.
  list.erase(list.begin());
  EXPECT_EQ(*validate_value(*find_setting_def("connections.list"), list), "each connection needs a type");
  Json dashes = Json::array();
  // Integers can't be dashboards, yet 21 of them get the size message: the count comes first for
  // dashboards.list too.
  for (int i = 0; i < 21; ++i) dashes.push_back(1);
  EXPECT_EQ(*validate_value(*find_setting_def("dashboards.list"), dashes), "must have at most 20 entries");
}

// What counts as complete depends on the type. A signalk or nmea2000_tcp entry without a host is
// refused, while a UDP entry may carry even a null host, and types such as my_own pass with a
// malformed id. Optional members may be absent, but once present they must have the right type, so
// "on":null is refused.
TEST(Registry, Connections) {
  // The message names the type but not the member at fault, so a refused row proves its rule only
  // if it breaks no other one. Keep one fault per row.
  const char* incomplete_tcp = "has a nmea0183_tcp connection that isn't complete";
  const char* incomplete_sk = "has a signalk connection that isn't complete";
  // Ports are integers from 1 to 65535: 10110.0 and 1e4 are whole numbers but parse as floats, so
  // they are refused. An id of 16 characters passes, 17 fail, and so does the capital in "Net". A
  // name may have 40 characters but not 41. A host made only of blanks, a no-break space among
  // them, counts as missing.
  struct {
    const char* item;
    const char* message;
  } cases[] = {
      {R"({"type":"gpsd"})", ""},
      {R"({"type":"usb_gps","port":"anything"})", ""},
      {R"({"type":"my_own","id":"BAD ID"})", ""},
      {R"({"name":"no type"})", "each connection needs a type"},
      {R"({"type":5})", "each connection needs a type"},
      {R"({"type":null})", "each connection needs a type"},
      {R"("gpsd")", "each connection needs a type"},
      {R"({"type":"nmea0183_tcp","id":"net","host":"10.0.0.1","port":10110})", ""},
      {R"({"type":"nmea0183_tcp","id":"net","host":"10.0.0.1","port":10110,"name":"Gateway","on":true,"x":1})", ""},
      {R"({"type":"nmea0183_tcp","id":"net","host":"10.0.0.1"})", incomplete_tcp},
      {R"({"type":"nmea0183_tcp","id":"net","host":"10.0.0.1","port":10110.0})", incomplete_tcp},
      {R"({"type":"nmea0183_tcp","id":"net","host":"10.0.0.1","port":1e4})", incomplete_tcp},
      {R"({"type":"nmea0183_tcp","id":"net","host":"10.0.0.1","port":0})", incomplete_tcp},
      {R"({"type":"nmea0183_tcp","id":"net","host":"10.0.0.1","port":65535})", ""},
      {R"({"type":"nmea0183_tcp","id":"net","host":"10.0.0.1","port":65536})", incomplete_tcp},
      {R"({"type":"nmea0183_tcp","id":"net","host":" \u00a0\t","port":1})", incomplete_tcp},
      {R"({"type":"nmea0183_tcp","id":"Net","host":"h","port":1})", incomplete_tcp},
      {R"({"type":"nmea0183_tcp","id":"","host":"h","port":1})", incomplete_tcp},
      {R"({"type":"nmea0183_tcp","id":"abcdefghijklmnopq","host":"h","port":1})", incomplete_tcp},
      {R"({"type":"nmea0183_tcp","id":"abcdefghijklmno_","host":"h","port":1})", ""},
      {R"({"type":"nmea0183_tcp","id":"n","host":"h","port":1,"on":null})", incomplete_tcp},
      {R"({"type":"nmea0183_tcp","id":"n","host":"h","port":1,"on":1})", incomplete_tcp},
      {R"({"type":"nmea0183_tcp","id":"n","host":"h","port":1,"name":"1234567890123456789012345678901234567890"})",
       ""},
      {R"({"type":"nmea0183_tcp","id":"n","host":"h","port":1,"name":"12345678901234567890123456789012345678901"})",
       incomplete_tcp},
      // A TCP entry may not carry Signal K's members? It may: they are not looked at.
      {R"({"type":"nmea0183_tcp","id":"n","host":"h","port":1,"token":null})", ""},
      {R"({"type":"nmea2000_tcp","id":"n","port":1})", "has a nmea2000_tcp connection that isn't complete"},
      {R"({"type":"nmea0183_udp","id":"udp","port":10110})", ""},
      {R"({"type":"nmea2000_udp","id":"udp","port":10110,"host":null})", ""},
      {R"({"type":"nmea2000_udp","port":10110})", "has a nmea2000_udp connection that isn't complete"},
      {R"({"type":"signalk","id":"sk","host":"boat.local","port":3000})", ""},
      {R"({"type":"signalk","id":"sk","host":"boat.local","port":3000,"token":"t","client_id":"c"})", ""},
      {R"({"type":"signalk","id":"sk","host":"boat.local","port":3000,"token":null})", incomplete_sk},
      {R"({"type":"signalk","id":"sk","host":"boat.local","port":3000,"client_id":7})", incomplete_sk},
      {R"({"type":"signalk","id":"sk","port":3000})", incomplete_sk},
  };
  for (const auto& c : cases) {
    auto m = validate_connection(J(c.item));
    EXPECT_EQ(m.value_or(""), c.message) << c.item;
  }
  // Byte limits on host, token and client id.
  auto sk = [](size_t host, size_t token, size_t client) {
    // The letters take one byte each, so the three arguments are byte lengths, and the other
    // members stay valid whatever lengths are asked for.
    return Json{{"type", "signalk"},           {"id", "sk"}, {"host", std::string(host, 'h')}, {"port", 3000},
                {"token", std::string(token, 't')}, {"client_id", std::string(client, 'c')}};
  };
  // All three lengths pass together at their maximum, so each refusal below comes from the one
  // length that was raised by a single byte.
  EXPECT_FALSE(validate_connection(sk(253, 4096, 64)));
  EXPECT_TRUE(validate_connection(sk(254, 4096, 64)));
  EXPECT_TRUE(validate_connection(sk(253, 4097, 64)));
  EXPECT_TRUE(validate_connection(sk(253, 4096, 65)));
  // A port made in code as a signed integer is as good as a parsed one.
  EXPECT_FALSE(validate_connection(Json{{"type", "nmea0183_udp"}, {"id", "u"}, {"port", int64_t{5}}}));
  // A signed integer can be negative, which must fall below the lowest port and be refused, not be
  // converted into a large positive number.
  EXPECT_TRUE(validate_connection(Json{{"type", "nmea0183_udp"}, {"id", "u"}, {"port", int64_t{-5}}}));
}

// The texts are nested from the inside out: tiles go into a 4 by 3 layout, and layouts go into a
// dashboard. The parts around the one under test stay valid, so the message can be tied to that
// part.
TEST(Registry, Dashboards) {
  auto dash = [](std::string layouts) {
    return R"({"id":"main","name":"Main","layouts":)" + layouts + "}";
  };
  auto layout = [](std::string tiles) { return R"({"cols":4,"rows":3,"tiles":)" + tiles + "}"; };
  // The id and type are fixed and valid here; rows that test a bad id or type spell out the whole
  // tile instead.
  auto tile = [](const char* xywh) { return std::string(R"({"id":"t1","type":"sog",)") + xywh + "}"; };
  const char* no_id = "has a dashboard without an id or a name";
  const char* no_fit = "has a dashboard tile that isn't complete or doesn't fit";
  std::string five_layouts = "[" + layout("[]");
  // Four more after the first give five, one over the limit. The layouts are empty but valid, so
  // only their number can be refused.
  for (int i = 0; i < 4; ++i) five_layouts += "," + layout("[]");
  five_layouts += "]";
  std::string tiles65 = "[";
  // The comma goes before every tile but the first. Each of the 65 fits the grid on its own, and
  // the message expected is the one about their number, one over the limit of 64.
  for (int i = 0; i < 65; ++i) tiles65 += std::string(i ? "," : "") + tile(R"("x":0,"y":0,"w":1,"h":1)");
  tiles65 += "]";
  // On the 4 by 3 grid, x 2 with w 2 ends at 4 and fits, x 3 with w 2 ends at 5 and doesn't, and y
  // 1 with h 3 ends at 4, past the 3 rows. The largest unsigned 64-bit x plus w 1 would wrap round
  // to 0 and seem to fit, so that row keeps the fit check free of overflow.
  struct {
    std::string item;
    const char* message;
  } cases[] = {
      {dash("[]"), ""},
      {R"({"id":"Main","name":"Main","layouts":[]})", no_id},
      {R"({"id":"abcdefghijklmnopq","name":"Main","layouts":[]})", no_id},
      {R"({"id":"main","name":" \t ","layouts":[]})", no_id},
      {R"({"id":"main","layouts":[]})", no_id},
      {R"({"id":"main","name":"1234567890123456789012345678901234567890","layouts":[]})", ""},
      {R"({"id":"main","name":"12345678901234567890123456789012345678901","layouts":[]})", no_id},
      {R"({"name":"Main","layouts":[]})", no_id},
      {R"({"id":"main","name":"Main"})", "has a dashboard without layouts"},
      {R"({"id":"main","name":"Main","layouts":{}})", "has a dashboard without layouts"},
      {dash(five_layouts), "has a dashboard with more than 4 layouts"},
      {dash(R"([{"cols":0,"rows":3,"tiles":[]}])"), "has a dashboard layout without a grid size"},
      {dash(R"([{"cols":401,"rows":3,"tiles":[]}])"), "has a dashboard layout without a grid size"},
      {dash(R"([{"cols":400,"rows":400,"tiles":[]}])"), ""},
      {dash(R"([{"cols":4.0,"rows":3,"tiles":[]}])"), "has a dashboard layout without a grid size"},
      {dash(R"([{"cols":4,"tiles":[]}])"), "has a dashboard layout without a grid size"},
      {dash(R"([{"cols":4,"rows":3}])"), "has a dashboard layout without tiles"},
      {dash("[" + layout(tiles65) + "]"), "has a dashboard with more than 64 tiles"},
      {dash("[" + layout("[" + tile(R"("x":2,"y":0,"w":2,"h":3)") + "]") + "]"), ""},
      {dash("[" + layout("[" + tile(R"("x":3,"y":0,"w":2,"h":1)") + "]") + "]"), no_fit},
      {dash("[" + layout("[" + tile(R"("x":0,"y":1,"w":1,"h":3)") + "]") + "]"), no_fit},
      {dash("[" + layout("[" + tile(R"("x":0,"y":0,"w":0,"h":1)") + "]") + "]"), no_fit},
      {dash("[" + layout("[" + tile(R"("x":1.0,"y":0,"w":1,"h":1)") + "]") + "]"), no_fit},
      {dash("[" + layout("[" + tile(R"("x":-1,"y":0,"w":1,"h":1)") + "]") + "]"), no_fit},
      {dash("[" + layout("[" + tile(R"("x":0,"y":0,"w":1)") + "]") + "]"), no_fit},
      {dash("[" + layout("[" + tile(R"("x":18446744073709551615,"y":0,"w":1,"h":1)") + "]") + "]"), no_fit},
      {dash("[" + layout(R"([{"type":"sog","x":0,"y":0,"w":1,"h":1}])") + "]"), no_fit},
      {dash("[" + layout(R"([{"id":"t","type":"","x":0,"y":0,"w":1,"h":1}])") + "]"), no_fit},
      {dash("[" + layout(R"([{"id":"t","type":"123456789012345678901234567890123","x":0,"y":0,"w":1,"h":1}])") +
            "]"),
       no_fit},
  };
  // Each dashboard is checked by itself, without a list around it, so the entry limit of
  // dashboards.list plays no part.
  for (const auto& c : cases) EXPECT_EQ(validate_dashboard(J(c.item)).value_or(""), c.message) << c.item;
}

TEST(JsonText, CompactAndExactEquality) {
  // Members come out in byte order, which puts "B" before "a". The escaped é is written as the
  // character itself, the line break stays an escape, and 5.0 keeps its decimal.
  EXPECT_EQ(compact_json(J(R"({"b":[1,2.5,5.0,-3],"a":"\u00e9\n","c":null,"B":true})")),
            R"({"B":true,"a":"é\n","b":[1,2.5,5.0,-3],"c":null})");
  // Equality is strict about integer against float, where an ordinary numeric comparison would
  // call these two equal.
  EXPECT_FALSE(json_exactly_equal(J("5"), J("5.0")));
  // Only that distinction counts: a parsed integer and one made in code as signed are the same
  // value.
  EXPECT_TRUE(json_exactly_equal(J("5"), Json(int64_t{5})));
  EXPECT_TRUE(json_exactly_equal(J("5.0"), Json(5.0)));
  // The strictness reaches into arrays and, below, into object members.
  EXPECT_FALSE(json_exactly_equal(J("[5]"), J("[5.0]")));
  EXPECT_FALSE(json_exactly_equal(J(R"({"a":1})"), J(R"({"a":1.0})")));
  EXPECT_TRUE(json_exactly_equal(J(R"({"a":[1,"x"]})"), J(R"({"a":[1,"x"]})")));
  EXPECT_FALSE(json_exactly_equal(J(R"({"a":1})"), J(R"({"b":1})")));
  // Trimming covers Unicode blanks as well as ASCII ones: here an ideographic space, a no-break
  // space and a tab.
  EXPECT_EQ(trim_white_space("\u3000 host\u00a0\t"), "host");
  // A text of nothing but blanks, a line separator included, trims to empty.
  EXPECT_EQ(trim_white_space(" \u2028 "), "");
}

}  // namespace
}  // namespace navorin::settings
