// Decoding of the commands' members: every command with all its members, absent, null and
// defaulted members, whole-number ranges, and the array form.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "commands/commands.h"

namespace navorin {
namespace {

// Folds both outcomes into one string, so that a test row can hold either the canonical JSON or a
// refusal: {"cmd":"disconnect"} gives {"variant":"Disconnect","members":{}}, while a route_add
// without "lat" gives "refused: missing field `lat`". The prefix keeps the two apart, since
// canonical JSON begins with a brace.
std::string decode_text(std::string_view text) {
  auto r = Command::deserialize(text);
  // The message is asked for only when decoding was refused, and the command is read only when it
  // succeeded; the conditional evaluates just one of its two branches.
  return r ? command_to_json(*r) : "refused: " + r.message();
}

// Every command with members, given each member in member order with a value that is not its
// default. Texts are written so that the canonical members read exactly like the input's.
struct Full {
  // Must be spelled exactly as command_variant_name_at() gives it: has_full_row() searches by it,
  // and the first test puts it unchanged into the expected JSON.
  const char* variant;
  // Always the object form, with "cmd" first, the members in member order and no blanks between
  // tokens, because command_to_text() has to give back this very text. A double needs a fraction
  // here: 300 would be expected as 300 but come out as 300.0.
  const char* text;
};
// The order of the rows does not matter, since every use walks the whole table. Two spellings
// would break the byte comparison even though they decode: a nested object with its names out of
// byte order, because the canonical JSON sorts them while the expected text keeps the row's order,
// and a large double such as 1e300, which nlohmann-json writes as 1e+300. That is why the
// dashboards row holds an object with a single name.
const Full kFull[] = {
    {"ConnectTcp", R"({"cmd":"connect_tcp","host":"mast.local","port":10110})"},
    {"ConnectionAdd", R"({"cmd":"connection_add","host":"10.0.0.5","port":3000,"name":"Mast","kind":"signalk"})"},
    {"ConnectionSet", R"({"cmd":"connection_set","id":"c1","on":true,"host":"h","port":65535,"name":"n"})"},
    {"ConnectionMove", R"({"cmd":"connection_move","id":"c1","by":-3})"},
    {"ConnectionRemove", R"({"cmd":"connection_remove","id":"c1"})"},
    {"ConnectionAskAgain", R"({"cmd":"connection_ask_again","id":"c1"})"},
    {"ConnectionTrustServer", R"({"cmd":"connection_trust_server","id":"c1","fingerprint":"ab:cd"})"},
    {"AnchorDrop", R"({"cmd":"anchor_drop","lat":47.6,"lon":-122.4})"},
    {"AnchorMove", R"({"cmd":"anchor_move","lat":47.6,"lon":-122.4})"},
    {"ChartsOpen", R"({"cmd":"charts_open","dir":"/charts"})"},
    {"ChartsAreaAround", R"({"cmd":"charts_area_around","lat":47.6,"lon":-122.4,"size_nm":10.5})"},
    {"ChartsSetArea", R"({"cmd":"charts_set_area","west":-123.5,"south":47.5,"east":-122.5,"north":48.5})"},
    {"ChartsRemove", R"({"cmd":"charts_remove","name":"US5WA22M"})"},
    {"ChartsRemoveTitled", R"({"cmd":"charts_remove_titled","title":"Puget Sound"})"},
    {"ChartsMapView", R"({"cmd":"charts_map_view","lat":47.6,"lon":-122.4,"zoom":11.5})"},
    {"SettingsOpen", R"({"cmd":"settings_open","path":"/home/s.db"})"},
    {"SettingsSet", R"({"cmd":"settings_set","key":"display.brightness","value":70})"},
    {"SettingsReset", R"({"cmd":"settings_reset","key":"units.depth"})"},
    {"Diagnostics", R"({"cmd":"diagnostics","on":true})"},
    {"SaveReport", R"({"cmd":"save_report","text":"all well"})"},
    {"RouteAdd", R"({"cmd":"route_add","lat":59.5,"lon":10.25})"},
    {"RouteInsert", R"({"cmd":"route_insert","index":2,"lat":59.5,"lon":10.25})"},
    {"RouteMove", R"({"cmd":"route_move","index":3,"lat":59.5,"lon":10.25})"},
    {"RouteDelete", R"({"cmd":"route_delete","index":4})"},
    {"RouteLeave", R"({"cmd":"route_leave","unix":1700000000.5})"},
    {"RouteFollow", R"({"cmd":"route_follow","on":true})"},
    {"RouteSave", R"({"cmd":"route_save","utc_offset_min":60,"name":"Home"})"},
    {"RouteSuggestName", R"({"cmd":"route_suggest_name","utc_offset_min":-300})"},
    {"RouteOpen", R"({"cmd":"route_open","id":"r1"})"},
    {"RouteSavedRename", R"({"cmd":"route_saved_rename","id":"r1","name":"Out"})"},
    {"RouteSavedDelete", R"({"cmd":"route_saved_delete","id":"r1"})"},
    {"TrackStop", R"({"cmd":"track_stop","utc_offset_min":120})"},
    {"TrackShow", R"({"cmd":"track_show","id":"t1","on":false})"},
    {"TrackRename", R"({"cmd":"track_rename","id":"t1","name":"Sail"})"},
    {"TrackDelete", R"({"cmd":"track_delete","id":"t1"})"},
    {"ImportRead", R"({"cmd":"import_read","path":"/media/a.gpx"})"},
    {"ImportAdd", R"({"cmd":"import_add","routes":[0],"tracks":[1,2],"markers":[3],"utc_offset_min":60})"},
    {"Export", R"({"cmd":"export","path":"a.gpx","routes":["r1"],"tracks":["t1"],"markers":[0,2],"dashboards":[{"id":"d1"}]})"},
    {"TimerSet", R"({"cmd":"timer_set","seconds":300.5})"},
    {"ValueRangeReset", R"({"cmd":"value_range_reset","path":"navigation.speedOverGround"})"},
    {"PictureAdd", R"({"cmd":"picture_add","path":"/media/p.jpg","request":3})"},
    {"PlacesWatch", R"({"cmd":"places_watch","on":true,"home":"/home/u","folder":"/home/u/boat"})"},
    {"PlaceOpen", R"({"cmd":"place_open","id":"device"})"},
    {"PlaceFolder", R"({"cmd":"place_folder","into":".."})"},
    {"PlaceExport", R"({"cmd":"place_export","name":"n","routes":["r1"],"tracks":[],"markers":[2],"dashboards":[3,null,"x"]})"},
    {"MarkerAdd", R"({"cmd":"marker_add","lat":1.5,"lon":2.5,"icon":"fish","name":"Reef"})"},
    {"MarkerDelete", R"({"cmd":"marker_delete","index":1,"id":4})"},
    {"MarkerShow", R"({"cmd":"marker_show","index":1,"shown":true,"id":4})"},
    {"MarkerRename", R"({"cmd":"marker_rename","index":1,"name":"Pot","id":4})"},
    {"ExplainAt", R"({"cmd":"explain_at","lat":59.9,"lon":10.7,"zoom":14.5,"radius_m":25.5,"station":"s1","station_m":500.5,"from":0.5,"to":86400.5})"},
    {"TideAt", R"({"cmd":"tide_at","lat":50.5,"lon":-1.5,"station":"s1","station_m":900.5,"from":0.5,"to":86400.5})"},
    {"CurrentAt", R"({"cmd":"current_at","lat":50.5,"lon":-1.5,"reach_m":500.5,"from":0.5,"to":3600.5})"},
    {"CurrentView", R"({"cmd":"current_view","view":"tile","lat":50.5,"lon":-1.5,"reach_m":18520.5,"from":0.5,"to":3600.5})"},
    {"CurrentsMap", R"({"cmd":"currents_map","view":"tile","west":-5.5,"south":49.5,"east":2.5,"north":52.5})"},
    {"CurrentsMapClear", R"({"cmd":"currents_map_clear","view":"tile"})"},
    {"WeatherDownload", R"({"cmd":"weather_download","west":-10.5,"south":40.5,"east":5.5,"north":52.5})"},
    {"WeatherMap", R"({"cmd":"weather_map","view":"tile","west":-10.5,"south":40.5,"east":5.5,"north":52.5,"zoom":6.5})"},
    {"WeatherMapClear", R"({"cmd":"weather_map_clear","view":"tile"})"},
    {"WindAt", R"({"cmd":"wind_at","lat":50.5,"lon":-1.5,"at":1000.5})"},
    {"WindAlong", R"({"cmd":"wind_along","lat":50.5,"lon":-1.5})"},
    {"ClockShift", R"({"cmd":"clock_shift","seconds":-3600.5})"},
    {"TideChart", R"({"cmd":"tide_chart","view":"tile","lat":50.5,"lon":-1.5,"station":"s1","detail":true,"before_h":6.5,"after_h":12.5})"},
    {"TideChartClear", R"({"cmd":"tide_chart_clear","view":"tile"})"},
    {"ViewClose", R"({"cmd":"view_close","view":"tile"})"},
    {"TimeZoneSet", R"({"cmd":"time_zone_set","zone":"Europe/Oslo"})"},
    {"WifiWatch", R"({"cmd":"wifi_watch","on":true})"},
    {"WifiConnect", R"({"cmd":"wifi_connect","ssid":"Boat","password":"secret"})"},
    {"WifiForget", R"({"cmd":"wifi_forget","ssid":"Boat"})"},
    {"WifiEnable", R"({"cmd":"wifi_enable","on":false})"},
};

// The parameter is a string_view, so == compares characters; with two const char* it would compare
// addresses. A linear search is enough for a table of this size.
bool has_full_row(std::string_view variant) {
  for (const auto& f : kFull)
    if (variant == f.variant) return true;
  return false;
}

// Derives four checks from each row: the object form as written, the array form, the object with
// its tag last, and the text written back. A new member therefore has to be added only to its row
// in kFull, and all four follow.
TEST(CommandDecode, EveryCommandWithAllItsMembersInBothForms) {
  for (const auto& f : kFull) {
    SCOPED_TRACE(f.text);
    // Needs ordered_json: plain nlohmann::json sorts names, so charts_set_area would come out as
    // east, north, south, west, and the array built below would hand each value to the wrong
    // member. A row that is not valid JSON throws here and fails the test.
    auto object = nlohmann::ordered_json::parse(f.text);
    // Copied into a string of its own before the erase below removes the element it comes from.
    std::string tag = object["cmd"];
    // What remains is exactly the content of "members" in the canonical JSON, still in the row's
    // order.
    object.erase("cmd");
    // Joined as text and not built as a JSON value, so that the comparison covers order, spacing
    // and number format too. The route_follow row gives
    // {"variant":"RouteFollow","members":{"on":true}}. The string is finished before the object
    // changes again below, so it stays valid for every form.
    std::string expected = std::string("{\"variant\":\"") + f.variant + "\",\"members\":" + object.dump() + "}";
    EXPECT_EQ(decode_text(f.text), expected);
    // The same values by position, and with "cmd" last.
    nlohmann::ordered_json array = nlohmann::ordered_json::array({tag});
    // Only the values are taken over, in member order after the tag: the route_add row becomes
    // ["route_add",59.5,10.25].
    for (auto& [name, value] : object.items()) array.push_back(value);
    EXPECT_EQ(decode_text(array.dump()), expected);
    // The name was erased above, so this appends it at the end:
    // {"lat":59.5,"lon":10.25,"cmd":"route_add"}. The decoder then meets every member before it
    // knows which command they belong to, and so before it knows their types.
    object["cmd"] = tag;
    EXPECT_EQ(decode_text(object.dump()), expected);
    // The command text written back decodes to the same command.
    auto decoded = Command::deserialize(f.text);
    // An ASSERT leaves the whole test, so rows after a refused one are not tried. It has to stand
    // before the next line, which reads the decoded command.
    ASSERT_TRUE(decoded);
    // Compares bytes, not values. command_to_text() writes every member, even one that is none, so
    // a row that left out an optional member would fail here although it decodes.
    EXPECT_EQ(command_to_text(*decoded), f.text);
  }
}

// Every command: its tag, number and variant name agree, and the canonical text of a command
// holding its initial values decodes back to the same command. A command has a row in kFull
// exactly when it has members, so that a new one, or one whose members went missing from the
// table, is named here.
TEST(CommandDecode, EveryTagRoundTripsThroughTheTable) {
  // Runs over command numbers and not over kFull, so that the commands without members are covered
  // as well.
  for (std::size_t k = 0; k < kCommandCount; ++k) {
    std::string tag(command_tag_at(k));
    // An empty optional never equals k, so a tag that is not found fails too. Since the search
    // returns a single number, two commands sharing a tag could not both pass.
    ASSERT_EQ(find_command_tag(tag), k);
    // Starts as alternative 0, ConnectTcp. The alternative to build must be known at compile time
    // while k is known only at run time, so the fold below goes through all indices and assigns
    // for the one equal to k: at k = 35 only I = 35 constructs a command, a RouteAdd with lat and
    // lon 0.
    Command initial;
    // Build the alternative k with its initial member values.
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      ((I == k ? (initial = Command{std::in_place_index<I>}, 0) : 0), ...);
    }(std::make_index_sequence<kCommandCount>{});
    // Confirms that the fold reached k; otherwise the checks below would silently run on the
    // ConnectTcp it started with.
    ASSERT_EQ(initial.index(), k);
    EXPECT_EQ(command_tag(initial), tag);
    // "auto" makes a copy, which is needed: operator[] returns a reference into the parsed
    // document, and that temporary is gone at the end of this statement. ordered_json keeps the
    // member order for the array form below.
    auto members = nlohmann::ordered_json::parse(command_to_json(initial))["members"];
    // Fails in both directions: for a command with members but no row, and for a row whose command
    // has no members. The canonical JSON lists a member even when it is none, as null, so an empty
    // object really means a struct without members.
    EXPECT_EQ(has_full_row(command_variant_name_at(k)), !members.empty())
        << command_variant_name_at(k) << (members.empty() ? ": no members, but a row in kFull" : ": no row in kFull");
    // nlohmann-json reads a list of pairs that begin with a text as an object, so this is
    // {"cmd":tag} and not a nested array.
    nlohmann::ordered_json object = {{"cmd", tag}};
    nlohmann::ordered_json array = nlohmann::ordered_json::array({tag});
    // A member that is none goes in as an explicit null. At k = 15 this gives
    // {"cmd":"anchor_drop","lat":null,"lon":null} and ["anchor_drop",null,null], and both must
    // decode to an AnchorDrop holding neither value.
    for (auto& [name, value] : members.items()) {
      object[name] = value;
      array.push_back(value);
    }
    // Both texts are temporaries held by the braced list, which lives until the loop ends, so the
    // reference stays valid.
    for (const auto& text : {object.dump(), array.dump()}) {
      auto decoded = Command::deserialize(text);
      // The streamed text is evaluated only on failure, so message() is not called on a command
      // that decoded.
      ASSERT_TRUE(decoded) << text << ": " << decoded.message();
      // Compares the alternative first and then each member through its defaulted operator==. A
      // default in the struct that differs from what the decoder stores would show up here.
      EXPECT_EQ(*decoded, initial) << text;
      EXPECT_EQ(command_variant_name(*decoded), command_variant_name_at(k));
    }
  }
  // kCommandCount is 96, the first number past the last command.
  EXPECT_EQ(command_tag_at(kCommandCount), "");
  // "route" is only the beginning of tags such as "route_add"; a match has to cover the whole tag.
  EXPECT_EQ(find_command_tag("route"), std::nullopt);
  // Number 95 is the last alternative, so this also shows that the search reaches the end of the
  // table.
  EXPECT_EQ(*match_command_tag("wifi_enable"), 95u);
  // rfind with position 0 can match only at the start, which makes it a "starts with" test. Only
  // the head of the list is compared, so the text need not be changed here whenever a command is
  // added. The capital W shows that case counts.
  EXPECT_EQ(match_command_tag("Wifi_enable").message().rfind("unknown variant `Wifi_enable`, expected one of `connect_tcp`, ", 0), 0u);
}

// One input and its whole expected outcome, as decode_text() returns it. Refusals are compared in
// full, so rewording a message means changing its rows.
struct Case {
  const char* text;
  const char* result;  // canonical JSON, or "refused: " and the refusal
};

// Uses EXPECT, so one wrong row does not hide the others. A failure is reported at the line in
// this function, whatever test called it, so the streamed input text is what tells which row
// failed.
void expect_cases(std::initializer_list<Case> cases) {
  for (const auto& c : cases) EXPECT_EQ(decode_text(c.text), c.result) << c.text;
}

// Covers what belongs to no particular member type: where the tag may stand, which members are
// ignored, and which fault is reported when a text holds several.
TEST(CommandDecode, EnvelopeAndMemberOrder) {
  // The inputs below write 50 and -1; the canonical JSON shows 50.0 and -1.0 because both members
  // are doubles.
  const char* route = R"({"variant":"RouteAdd","members":{"lat":50.0,"lon":-1.0}})";
  for (const char* text : {R"({"cmd":"route_add","lat":50,"lon":-1})", R"({"lat":50,"cmd":"route_add","lon":-1})",
                           R"({"lon":-1,"lat":50,"cmd":"route_add"})", R"(["route_add",50,-1])",
                           R"( { "cmd" : "route\u005fadd" , "l\u0061t" : 50 , "lon" : -1 } )",
                           R"({"cmd":"route_add","lat":50,"lon":-1,"zoom":"north","Lat":[{}]})"}) {
    EXPECT_EQ(decode_text(text), route) << text;
  }
  // Lengths in refusals count the elements after the tag: ["route_add",50] has length 1. Too few
  // and too many elements have different wordings, the first naming the variant and the second
  // only the number. Faults are reported in reading order, so a "lat" of the wrong type is refused
  // before its repetition is seen, while a repeated "lat" is refused before its second value is
  // looked at.
  expect_cases({
      {R"(["route_add",50])", "refused: invalid length 1, expected struct variant Command::RouteAdd with 2 elements"},
      {R"(["route_add",50,-1,0])", "refused: invalid length 3, expected 2 elements in sequence"},
      {R"({"cmd":"route_add","lon":1})", "refused: missing field `lat`"},
      {R"({"cmd":"route_add","lat":50,"lat":51,"lon":-1})", "refused: duplicate field `lat`"},
      {R"({"cmd":"route_add","lat":null,"lon":-1})", "refused: invalid type: null, expected f64"},
      {R"({"cmd":"route_add","lat":"50","lon":-1})", "refused: invalid type: string \"50\", expected f64"},
      // A member fault comes before trailing characters; a repeated member before its value.
      {R"({"cmd":"route_add"}])", "refused: missing field `lat`"},
      {R"({"cmd":"route_add","lat":"x","lat":1})", "refused: invalid type: string \"x\", expected f64"},
      {R"({"cmd":"route_add","lat":1,"lat":"x"})", "refused: duplicate field `lat`"},
      // Commands without members ignore other members, but take no further element.
      {R"({"cmd":"wifi_scan","view":[1,{"lat":null}]})", R"({"variant":"WifiScan","members":{}})"},
      {R"({"cmd":"disconnect","host":"localhost","port":10110})", R"({"variant":"Disconnect","members":{}})"},
      {R"(["wifi_scan"])", R"({"variant":"WifiScan","members":{}})"},
      {R"(["wifi_scan",1])", "refused: invalid length 1, expected 0 elements in sequence"},
      {R"(["timer_start",5])", "refused: invalid length 1, expected 0 elements in sequence"},
      {R"(["import_close","x"])", "refused: invalid length 1, expected 0 elements in sequence"},
  });
}

// Two refusals must be told apart here. "Invalid type" means the wrong kind of JSON value, as with
// 5.0 for a port; "invalid value" means a whole number outside the member's range, as with 65536.
// The messages call the member types u16, usize, i32 and f64, standing for uint16_t, uint64_t,
// int32_t and double.
TEST(CommandDecode, NumberKindsAndWholeNumberRanges) {
  // The kind of a number is settled by how it is written, before the member's type matters. A
  // fraction or exponent makes it floating point, so 5e0 is refused for a port and quoted as 5.0.
  // So does -0, which keeps its sign as -0.0, and a whole number that fits no 64-bit type:
  // 18446744073709551616 is one above the largest uint64_t and is refused for an index as floating
  // point, not as out of range. For a double member all of these are accepted.
  expect_cases({
      // A number member takes every kind of number.
      {R"(["route_add",50,-50])", R"({"variant":"RouteAdd","members":{"lat":50.0,"lon":-50.0}})"},
      {R"(["route_add",50.5,5e1])", R"({"variant":"RouteAdd","members":{"lat":50.5,"lon":50.0}})"},
      {R"(["route_add",-0,1E-2])", R"({"variant":"RouteAdd","members":{"lat":-0.0,"lon":0.01}})"},
      {R"(["route_add",18446744073709551616,-9223372036854775809])",
       R"({"variant":"RouteAdd","members":{"lat":1.8446744073709552e19,"lon":-9.223372036854776e18}})"},
      // Whole-number members take whole numbers only, within their range.
      {R"({"cmd":"connect_tcp","host":"h","port":5})", R"({"variant":"ConnectTcp","members":{"host":"h","port":5}})"},
      {R"({"cmd":"connect_tcp","host":"h","port":5.0})", "refused: invalid type: floating point `5.0`, expected u16"},
      {R"({"cmd":"connect_tcp","host":"h","port":5e0})", "refused: invalid type: floating point `5.0`, expected u16"},
      {R"({"cmd":"connect_tcp","host":"h","port":-0})", "refused: invalid type: floating point `-0.0`, expected u16"},
      {R"({"cmd":"connect_tcp","host":"h","port":65535})", R"({"variant":"ConnectTcp","members":{"host":"h","port":65535}})"},
      {R"({"cmd":"connect_tcp","host":"h","port":65536})", "refused: invalid value: integer `65536`, expected u16"},
      {R"({"cmd":"connect_tcp","host":"localhost","port":70000})", "refused: invalid value: integer `70000`, expected u16"},
      {R"({"cmd":"connection_add","host":"localhost","port":-1})", "refused: invalid value: integer `-1`, expected u16"},
      {R"({"cmd":"connection_add","host":"localhost","port":10110.0})", "refused: invalid type: floating point `10110.0`, expected u16"},
      {R"({"cmd":"connect_tcp","host":"h","port":"1"})", "refused: invalid type: string \"1\", expected u16"},
      {R"({"cmd":"route_delete","index":18446744073709551615})", R"({"variant":"RouteDelete","members":{"index":18446744073709551615}})"},
      {R"({"cmd":"route_delete","index":18446744073709551616})", "refused: invalid type: floating point `1.8446744073709552e19`, expected usize"},
      {R"({"cmd":"route_delete","index":-1})", "refused: invalid value: integer `-1`, expected usize"},
      {R"({"cmd":"route_delete","index":2.0})", "refused: invalid type: floating point `2.0`, expected usize"},
      {R"({"cmd":"route_delete","index":"2"})", "refused: invalid type: string \"2\", expected usize"},
      {R"({"cmd":"route_delete","index":0,"extra":[1,{"a":null}]})", R"({"variant":"RouteDelete","members":{"index":0}})"},
      {R"({"cmd":"connection_move","id":"x","by":-2147483648})", R"({"variant":"ConnectionMove","members":{"id":"x","by":-2147483648}})"},
      {R"({"cmd":"connection_move","id":"x","by":2147483647})", R"({"variant":"ConnectionMove","members":{"id":"x","by":2147483647}})"},
      {R"({"cmd":"connection_move","id":"x","by":2147483648})", "refused: invalid value: integer `2147483648`, expected i32"},
      {R"({"cmd":"connection_move","id":"x","by":-2147483649})", "refused: invalid value: integer `-2147483649`, expected i32"},
      {R"({"cmd":"connection_move","id":"x","by":1.5})", "refused: invalid type: floating point `1.5`, expected i32"},
      {R"({"cmd":"import_add","utc_offset_min":-300.0})", "refused: invalid type: floating point `-300.0`, expected i32"},
      {R"({"cmd":"timer_set","seconds":1e300})", R"({"variant":"TimerSet","members":{"seconds":1e300}})"},
  });
}

// Nothing is converted between kinds: 1 and "true" are no booleans, and 5 is no text. Refusals
// quote the offending text or number, but name an object only "map" and an array only "sequence".
TEST(CommandDecode, BooleansAndTexts) {
  expect_cases({
      {R"({"cmd":"wifi_enable","on":1})", "refused: invalid type: integer `1`, expected a boolean"},
      {R"({"cmd":"diagnostics","on":"true"})", "refused: invalid type: string \"true\", expected a boolean"},
      {R"({"cmd":"route_follow","on":null})", "refused: invalid type: null, expected a boolean"},
      {R"({"cmd":"connection_set","id":"x","on":"yes"})", "refused: invalid type: string \"yes\", expected a boolean"},
      {R"({"cmd":"wifi_watch","on":true,"ssid":"Boat"})", R"({"variant":"WifiWatch","members":{"on":true}})"},
      {R"({"cmd":"settings_reset","key":5})", "refused: invalid type: integer `5`, expected a string"},
      {R"({"cmd":"charts_open","dir":null})", "refused: invalid type: null, expected a string"},
      {R"({"cmd":"charts_open","dir":{"a":1}})", "refused: invalid type: map, expected a string"},
      {R"({"cmd":"current_at","lat":50,"lon":-1,"reach_m":[500],"from":0,"to":1})", "refused: invalid type: sequence, expected f64"},
      {R"({"cmd":"wind_at","lat":50,"lon":-1,"at":"now"})", "refused: invalid type: string \"now\", expected f64"},
      {R"({"cmd":"clock_shift","seconds":"6\"0\\\n\t"})", "refused: invalid type: string \"6\\\"0\\\\\\n\\t\", expected f64"},
      // Empty texts and zero ports pass decoding; texts are kept exactly, blanks included.
      {R"({"cmd":"connect_tcp","host":"","port":0})", R"({"variant":"ConnectTcp","members":{"host":"","port":0}})"},
      {R"({"cmd":"time_zone_set","zone":" UTC "})", R"({"variant":"TimeZoneSet","members":{"zone":" UTC "}})"},
      {R"({"cmd":"save_report","text":"a\nb\u00e9"})", "{\"variant\":\"SaveReport\",\"members\":{\"text\":\"a\\nb\xC3\xA9\"}}"},
      {R"({"cmd":"route_add","lat":95,"lon":400})", R"({"variant":"RouteAdd","members":{"lat":95.0,"lon":400.0}})"},
      {R"({"cmd":"wifi_connect"})", "refused: missing field `ssid`"},
      {R"(["save_report","a","b"])", "refused: invalid length 2, expected 1 element in sequence"},
      {R"(["time_zone_set","UTC","x"])", "refused: invalid length 2, expected 1 element in sequence"},
      {R"(["import_read","a.gpx","x"])", "refused: invalid length 2, expected 1 element in sequence"},
      {R"(["route_delete",3,4])", "refused: invalid length 2, expected 1 element in sequence"},
  });
}

// File names end at the first NUL in C: a path holding one is refused, never cut short to
// name another file. Texts that are no paths keep their NUL.
TEST(CommandDecode, PathsWithANulAreRefused) {
  // The same text for every command. It gives neither the member's name nor its value, so the
  // streamed input is what identifies a failing row.
  const std::string refusal = "refused: invalid value: a string with a NUL character, expected a path";
  for (const char* text : {
           R"({"cmd":"settings_open","path":"/x\u0000y"})", R"(["settings_open","/x\u0000y"])",
           R"({"cmd":"charts_open","dir":"/c\u0000"})", R"({"cmd":"charts_remove","name":"\u0000"})",
           R"({"cmd":"import_read","path":"a.gpx\u0000.txt"})", R"({"cmd":"export","path":"a\u0000"})",
           R"({"cmd":"export","path":"a.gpx","routes":["r1","r\u0000"]})",
           R"({"cmd":"export","path":"a.gpx","tracks":["t\u0000"]})",
           R"({"cmd":"picture_add","path":"p\u0000.jpg"})",
           R"({"cmd":"places_watch","on":true,"home":"/home\u0000"})",
           R"(["places_watch",true,null,"/f\u0000"])", R"({"cmd":"place_open","id":"\u0000"})",
           R"({"cmd":"place_folder","into":"..\u0000"})", R"({"cmd":"place_export","name":"a\u0000.gpx"})",
           R"({"cmd":"place_export","name":"a.gpx","routes":["\u0000"]})",
           R"({"cmd":"route_open","id":"r\u0000"})", R"({"cmd":"route_saved_delete","id":"r\u0000"})",
           R"({"cmd":"route_saved_rename","id":"r\u0000","name":"n"})",
           R"({"cmd":"track_delete","id":"t\u0000"})", R"({"cmd":"track_show","id":"t\u0000","on":true})",
           R"({"cmd":"track_rename","id":"t\u0000","name":"n"})"})
    EXPECT_EQ(decode_text(text), refusal) << text;
  expect_cases({
      {R"({"cmd":"settings_open","path":"/x/y"})", R"({"variant":"SettingsOpen","members":{"path":"/x/y"}})"},
      {R"({"cmd":"places_watch","on":true,"home":null})",
       R"({"variant":"PlacesWatch","members":{"on":true,"home":null,"folder":null}})"},
      {R"({"cmd":"save_report","text":"a\u0000b"})", R"({"variant":"SaveReport","members":{"text":"a\u0000b"}})"},
      {R"({"cmd":"route_saved_rename","id":"r","name":"n\u0000"})",
       R"({"variant":"RouteSavedRename","members":{"id":"r","name":"n\u0000"}})"},
  });
}

// Shows how an absent member, a null and an array that ends early are treated, which differs by
// member and by form. Each result used by several rows is named once here, so that the rows show
// different spellings reaching the same command.
TEST(CommandDecode, OptionalAndDefaultedMembers) {
  // "name" is an empty text and not null: it has a default but is not optional, so leaving it out
  // is accepted and an explicit null is refused. "host" and "kind" are optional and take both.
  const char* add = R"({"variant":"ConnectionAdd","members":{"host":null,"port":10110,"name":"","kind":null}})";
  const char* anchor_none = R"({"variant":"AnchorDrop","members":{"lat":null,"lon":null}})";
  const char* save_none = R"({"variant":"RouteSave","members":{"utc_offset_min":60,"name":null}})";
  const char* places = R"({"variant":"PlacesWatch","members":{"on":true,"home":null,"folder":null}})";
  const char* wind = R"({"variant":"WindAt","members":{"lat":50.0,"lon":-1.0,"at":null}})";
  // For ConnectionSet none and a value must stay distinct: a port of 0 that was sent is kept as 0,
  // and only an absent or null port becomes null.
  const char* set = R"({"variant":"ConnectionSet","members":{"id":"x","on":null,"host":null,"port":null,"name":null}})";
  // A password that is none differs from an empty one: "password":"" decodes to "" and not to
  // null.
  const char* wifi = R"({"variant":"WifiConnect","members":{"ssid":"Boat","password":null}})";
  // In the object form any optional member may be left out. In the array form only members with a
  // default may be missing at the end: ["wind_at",50,-1] passes, but ["wifi_connect","Boat"] is
  // refused and needs a null for the password. ["connection_add",null,10110] passes for the same
  // reason, as name and kind have defaults while host must hold its place. A repeated member is
  // refused even if its first value was null, so repetition is judged by the name having been
  // seen, not by a value being present.
  expect_cases({
      {R"({"cmd":"connection_add","port":10110})", add},
      {R"({"cmd":"connection_add","host":null,"port":10110,"kind":null})", add},
      {R"(["connection_add",null,10110])", add},
      {R"({"cmd":"connection_add","port":10110,"name":null})", "refused: invalid type: null, expected a string"},
      {R"(["connection_add","localhost",10110,"Mast",null])",
       R"({"variant":"ConnectionAdd","members":{"host":"localhost","port":10110,"name":"Mast","kind":null}})"},
      {R"(["connection_add","localhost",10110,"Mast","signalk","x"])", "refused: invalid length 5, expected 4 elements in sequence"},
      {R"(["connection_add",null])", "refused: invalid length 1, expected struct variant Command::ConnectionAdd with 4 elements"},
      {R"({"cmd":"connection_set","id":"x"})", set},
      {R"(["connection_set","x",null,null,null,null])", set},
      {R"(["connection_set","x"])", "refused: invalid length 1, expected struct variant Command::ConnectionSet with 5 elements"},
      {R"({"cmd":"connection_set","id":"x","port":0})",
       R"({"variant":"ConnectionSet","members":{"id":"x","on":null,"host":null,"port":0,"name":null}})"},
      {R"({"cmd":"wifi_connect","ssid":"Boat","password":null})", wifi},
      {R"({"cmd":"wifi_connect","ssid":"Boat"})", wifi},
      {R"(["wifi_connect","Boat",null])", wifi},
      {R"({"cmd":"wifi_connect","ssid":"Boat","password":""})", R"({"variant":"WifiConnect","members":{"ssid":"Boat","password":""}})"},
      {R"(["wifi_connect","Boat"])", "refused: invalid length 1, expected struct variant Command::WifiConnect with 2 elements"},
      {R"({"cmd":"anchor_drop"})", anchor_none},
      {R"(["anchor_drop"])", anchor_none},
      {R"({"cmd":"anchor_drop","lat":null,"lon":null})", anchor_none},
      {R"({"cmd":"anchor_drop","lat":47.6})", R"({"variant":"AnchorDrop","members":{"lat":47.6,"lon":null}})"},
      {R"(["anchor_drop",47.6])", R"({"variant":"AnchorDrop","members":{"lat":47.6,"lon":null}})"},
      {R"(["anchor_drop",47.6,-122.4,0])", "refused: invalid length 3, expected 2 elements in sequence"},
      {R"({"cmd":"anchor_drop","lat":null,"lat":1})", "refused: duplicate field `lat`"},
      {R"({"cmd":"anchor_move","lat":47.6})", "refused: missing field `lon`"},
      {R"(["anchor_move",47.6])", "refused: invalid length 1, expected struct variant Command::AnchorMove with 2 elements"},
      {R"({"cmd":"anchor_move","lat":null,"lon":1})", "refused: invalid type: null, expected f64"},
      {R"({"cmd":"charts_area_around","lat":47.6,"lon":-122.4})",
       R"({"variant":"ChartsAreaAround","members":{"lat":47.6,"lon":-122.4,"size_nm":null}})"},
      {R"({"cmd":"charts_area_around","lat":47.6,"lon":-122.4,"size_nm":null})",
       R"({"variant":"ChartsAreaAround","members":{"lat":47.6,"lon":-122.4,"size_nm":null}})"},
      {R"(["charts_area_around",47.6,-122.4])", "refused: invalid length 2, expected struct variant Command::ChartsAreaAround with 3 elements"},
      {R"(["charts_area_around",47.6,-122.4,null])",
       R"({"variant":"ChartsAreaAround","members":{"lat":47.6,"lon":-122.4,"size_nm":null}})"},
      {R"({"cmd":"charts_set_area","west":-123,"south":47,"east":-122})", "refused: missing field `north`"},
      {R"(["charts_set_area",-123,47,-122])", "refused: invalid length 3, expected struct variant Command::ChartsSetArea with 4 elements"},
      {R"({"cmd":"route_save","utc_offset_min":60})", save_none},
      {R"({"cmd":"route_save","utc_offset_min":60,"name":null})", save_none},
      {R"(["route_save",60])", save_none},
      {R"(["route_save",60,null])", save_none},
      {R"({"cmd":"route_save","utc_offset_min":60,"name":""})", R"({"variant":"RouteSave","members":{"utc_offset_min":60,"name":""}})"},
      {R"({"cmd":"route_save","name":"Route"})", "refused: missing field `utc_offset_min`"},
      {R"({"cmd":"route_save","utc_offset_min":60,"name":null,"name":"x"})", "refused: duplicate field `name`"},
      {R"({"cmd":"route_insert","lat":1,"lon":2})", "refused: missing field `index`"},
      {R"({"cmd":"route_insert","index":0,"lat":"x"})", "refused: invalid type: string \"x\", expected f64"},
      {R"({"cmd":"marker_add","lat":1,"lon":2,"icon":"fish"})",
       R"({"variant":"MarkerAdd","members":{"lat":1.0,"lon":2.0,"icon":"fish","name":""}})"},
      {R"(["marker_add",1,2,"fish"])", R"({"variant":"MarkerAdd","members":{"lat":1.0,"lon":2.0,"icon":"fish","name":""}})"},
      {R"({"cmd":"marker_add","lat":1,"lon":2,"icon":"fish","name":null})", "refused: invalid type: null, expected a string"},
      {R"({"cmd":"marker_add","lat":1,"lon":2})", "refused: missing field `icon`"},
      {R"(["marker_add",1,2])", "refused: invalid length 2, expected struct variant Command::MarkerAdd with 4 elements"},
      {R"(["marker_add",1,2,"a","b",5])", "refused: invalid length 5, expected 4 elements in sequence"},
      {R"({"cmd":"track_show","id":"t","on":1})", "refused: invalid type: integer `1`, expected a boolean"},
      {R"({"cmd":"places_watch","on":true})", places},
      {R"(["places_watch",true])", places},
      {R"(["places_watch",true,null,null])", places},
      {R"(["places_watch"])", "refused: invalid length 0, expected struct variant Command::PlacesWatch with 3 elements"},
      {R"({"cmd":"places_watch","on":false,"home":null,"folder":""})",
       R"({"variant":"PlacesWatch","members":{"on":false,"home":null,"folder":""}})"},
      {R"({"cmd":"places_watch","on":true,"home":5})", "refused: invalid type: integer `5`, expected a string"},
      {R"({"cmd":"picture_add"})", "refused: missing field `path`"},
      {R"({"cmd":"wind_at","lat":50,"lon":-1})", wind},
      {R"({"cmd":"wind_at","lat":50,"lon":-1,"at":null})", wind},
      {R"(["wind_at",50,-1])", wind},
      {R"(["wind_at",50,-1,null])", wind},
      {R"(["wind_at",50,-1,1000])", R"({"variant":"WindAt","members":{"lat":50.0,"lon":-1.0,"at":1000.0}})"},
      {R"(["wind_at",50])", "refused: invalid length 1, expected struct variant Command::WindAt with 3 elements"},
      {R"(["wind_at",50,-1,null,1])", "refused: invalid length 4, expected 3 elements in sequence"},
      {R"({"cmd":"wind_along","lat":50})", "refused: missing field `lon`"},
      {R"({"cmd":"clock_shift"})", "refused: missing field `seconds`"},
  });
}

// List members and free JSON values. An absent list is empty, but null is no list, and the
// elements follow the same rules as single members of their type.
TEST(CommandDecode, ListsAndJsonValues) {
  // Also the result for "Routes" with a capital R, which is an unknown name and is therefore
  // skipped without a word.
  const char* export_empty = R"({"variant":"Export","members":{"path":"a.gpx","routes":[],"tracks":[],"markers":[],"dashboards":[]}})";
  // A length in "expected struct variant" is the position of the first member without a default
  // that was not given, not the number of elements sent. ["import_add"] and ["import_add",[0],[1]]
  // both report 3: the missing lists take their defaults, and utc_offset_min at position 3 is what
  // is lacking. Inside a settings value a repeated name is allowed and its last value wins,
  // whereas a repeated member of the command itself is refused.
  expect_cases({
      {R"({"cmd":"export","path":"a.gpx"})", export_empty},
      {R"(["export","a.gpx"])", export_empty},
      {R"({"cmd":"export","path":"a.gpx","Routes":["r1"]})", export_empty},
      {R"({"cmd":"export","path":"a","routes":null})", "refused: invalid type: null, expected a sequence"},
      {R"({"cmd":"export","path":"a","routes":"r1"})", "refused: invalid type: string \"r1\", expected a sequence"},
      {R"({"cmd":"export","path":"a","routes":[3]})", "refused: invalid type: integer `3`, expected a string"},
      {R"({"cmd":"export","path":"a","markers":[-1]})", "refused: invalid value: integer `-1`, expected usize"},
      {R"({"cmd":"export","path":"a","markers":[1.0]})", "refused: invalid type: floating point `1.0`, expected usize"},
      {R"({"cmd":"export","path":"a","markers":["0"]})", "refused: invalid type: string \"0\", expected usize"},
      {R"({"cmd":"export","routes":["r1"]})", "refused: missing field `path`"},
      {R"({"cmd":"export","path":"a","path":"b"})", "refused: duplicate field `path`"},
      {R"({"cmd":"export","path":"a","dashboards":[{"id":"d1"},3,null,"x"]})",
       R"({"variant":"Export","members":{"path":"a","routes":[],"tracks":[],"markers":[],"dashboards":[{"id":"d1"},3,null,"x"]}})"},
      {R"(["place_export","n",["r1"],[],[2],[]])",
       R"({"variant":"PlaceExport","members":{"name":"n","routes":["r1"],"tracks":[],"markers":[2],"dashboards":[]}})"},
      {R"(["place_export"])", "refused: invalid length 0, expected struct variant Command::PlaceExport with 5 elements"},
      {R"(["place_export","n",[],[],[],[],1])", "refused: invalid length 6, expected 5 elements in sequence"},
      {R"({"cmd":"import_add","utc_offset_min":60})",
       R"({"variant":"ImportAdd","members":{"routes":[],"tracks":[],"markers":[],"utc_offset_min":60}})"},
      {R"({"cmd":"import_add","routes":[0]})", "refused: missing field `utc_offset_min`"},
      {R"(["import_add"])", "refused: invalid length 3, expected struct variant Command::ImportAdd with 4 elements"},
      {R"(["import_add",[0],[1]])", "refused: invalid length 3, expected struct variant Command::ImportAdd with 4 elements"},
      {R"(["import_add",[],[],[],-300])",
       R"({"variant":"ImportAdd","members":{"routes":[],"tracks":[],"markers":[],"utc_offset_min":-300}})"},
      {R"({"cmd":"import_add","utc_offset_min":2147483648})", "refused: invalid value: integer `2147483648`, expected i32"},
      // Any JSON value: kinds of numbers kept, object members sorted by name, the last of a
      // repeated name kept, null a value like any other.
      {R"({"cmd":"settings_set","key":"k","value":{"b":1,"a":[5,-5,5.0,-0,1e2],"b":{"z":null,"y":"x"}}})",
       R"({"variant":"SettingsSet","members":{"key":"k","value":{"a":[5,-5,5.0,-0.0,100.0],"b":{"y":"x","z":null}}}})"},
      {R"({"cmd":"settings_set","key":"k","value":null})", R"({"variant":"SettingsSet","members":{"key":"k","value":null}})"},
      {R"(["settings_set","units.depth","metres"])", R"({"variant":"SettingsSet","members":{"key":"units.depth","value":"metres"}})"},
      {R"({"cmd":"settings_set","key":"anchor.watch"})", "refused: missing field `value`"},
      {R"({"cmd":"settings_set","value":1})", "refused: missing field `key`"},
  });
  // Looks at the decoded value itself, because the canonical text cannot show everything: 70 reads
  // the same whether it is held as signed or unsigned.
  auto r = Command::deserialize(R"({"cmd":"settings_set","key":"k","value":[70,-1,70.0,18446744073709551615]})");
  ASSERT_TRUE(r);
  // Refers into r, which must outlive it. std::get throws if another alternative is held.
  const auto& value = std::get<cmd::SettingsSet>(*r).value;
  EXPECT_TRUE(value[0].is_number_unsigned());
  // is_number_integer() is true for unsigned values too, so the second condition is what shows
  // that -1 is held as signed.
  EXPECT_TRUE(value[1].is_number_integer() && !value[1].is_number_unsigned());
  // 70.0 stays floating point and is not reduced to the whole number 70.
  EXPECT_TRUE(value[2].is_number_float());
  // The largest uint64_t has to arrive exactly; on a detour through a double it would round up to
  // 18446744073709551616.
  EXPECT_EQ(value[3].get<std::uint64_t>(), UINT64_MAX);
}

// Commands whose members mix required values, optional ones and a "view" that starts as "home"
// where it has a default. CurrentView and ViewClose have no such default, so their view must be
// given.
TEST(CommandDecode, ViewsTidesAndCurrents) {
  // "from" and "to" are optional for ExplainAt, so null or absence gives none, while TideAt
  // requires both and refuses a null.
  const char* explain = R"({"variant":"ExplainAt","members":{"lat":59.9,"lon":10.7,"zoom":14.0,"radius_m":25.0,"station":null,"station_m":null,"from":null,"to":null}})";
  // Every member but lat and lon can be left out of the object form. View and detail then take
  // their defaults, "home" and false, and for that reason refuse null; the others become null.
  const char* tide_chart = R"({"variant":"TideChart","members":{"view":"home","lat":50.0,"lon":-1.0,"station":null,"detail":false,"before_h":null,"after_h":null}})";
  // A default at the front cannot be skipped in the array form: in ["weather_map",-10,40,5,52,6]
  // the -10 lands in "view" and is refused as no text. ["tide_chart","home",50,-1,null] reports
  // length 5 although four elements follow the tag, since detail at position 4 has a default and
  // before_h at 5 has none. When several members are missing from an object, the first in member
  // order that has no default is named, so weather_map with only a zoom reports `west`, not
  // `view`.
  expect_cases({
      {R"({"cmd":"explain_at","lat":59.9,"lon":10.7,"zoom":14,"radius_m":25})", explain},
      {R"({"cmd":"explain_at","lat":59.9,"lon":10.7,"zoom":14,"radius_m":25,"station":null,"from":null})", explain},
      {R"(["explain_at",59.9,10.7,14,25,null,null,null,null])", explain},
      {R"(["explain_at",59.9,10.7,14,25])", "refused: invalid length 4, expected struct variant Command::ExplainAt with 8 elements"},
      {R"({"cmd":"explain_at","lat":59.9,"lon":10.7,"radius_m":25})", "refused: missing field `zoom`"},
      {R"({"cmd":"explain_at","lon":10.7,"radius_m":25})", "refused: missing field `lat`"},
      {R"({"cmd":"tide_at","lat":50,"lon":-1,"from":0})", "refused: missing field `to`"},
      {R"({"cmd":"tide_at","lat":50,"lon":-1,"from":0,"to":null})", "refused: invalid type: null, expected f64"},
      {R"({"cmd":"tide_at","lat":50,"lon":-1,"station":null,"station":"x","from":0,"to":1})", "refused: duplicate field `station`"},
      {R"({"cmd":"tide_at","lat":50,"lon":-1,"station":5,"from":0,"to":1})", "refused: invalid type: integer `5`, expected a string"},
      {R"({"cmd":"tide_chart","lat":50,"lon":-1})", tide_chart},
      {R"({"cmd":"tide_chart","lat":50,"lon":-1,"view":null})", "refused: invalid type: null, expected a string"},
      {R"({"cmd":"tide_chart","lat":50,"lon":-1,"detail":null})", "refused: invalid type: null, expected a boolean"},
      {R"({"cmd":"tide_chart","lat":50,"lon":-1,"detail":1})", "refused: invalid type: integer `1`, expected a boolean"},
      {R"(["tide_chart","home",50,-1,null,true,6,12])",
       R"({"variant":"TideChart","members":{"view":"home","lat":50.0,"lon":-1.0,"station":null,"detail":true,"before_h":6.0,"after_h":12.0}})"},
      {R"(["tide_chart","home",50,-1,null])", "refused: invalid length 5, expected struct variant Command::TideChart with 7 elements"},
      {R"(["tide_chart"])", "refused: invalid length 1, expected struct variant Command::TideChart with 7 elements"},
      {R"(["tide_chart","home",50,-1,null,true,6,12,1])", "refused: invalid length 8, expected 7 elements in sequence"},
      {R"({"cmd":"tide_chart_clear"})", R"({"variant":"TideChartClear","members":{"view":"home"}})"},
      {R"(["tide_chart_clear"])", R"({"variant":"TideChartClear","members":{"view":"home"}})"},
      {R"(["tide_chart_clear","dash_1_2"])", R"({"variant":"TideChartClear","members":{"view":"dash_1_2"}})"},
      {R"(["tide_chart_clear","a","b"])", "refused: invalid length 2, expected 1 element in sequence"},
      {R"(["currents_map_clear"])", R"({"variant":"CurrentsMapClear","members":{"view":"home"}})"},
      {R"(["currents_map_clear","a","b"])", "refused: invalid length 2, expected 1 element in sequence"},
      {R"({"cmd":"current_view","lat":50,"lon":-1,"reach_m":18520,"from":0,"to":3600})", "refused: missing field `view`"},
      {R"(["current_view"])", "refused: invalid length 0, expected struct variant Command::CurrentView with 6 elements"},
      {R"({"cmd":"currents_map","west":-5,"south":49,"east":2,"north":52})",
       R"({"variant":"CurrentsMap","members":{"view":"home","west":-5.0,"south":49.0,"east":2.0,"north":52.0}})"},
      {R"(["currents_map"])", "refused: invalid length 1, expected struct variant Command::CurrentsMap with 5 elements"},
      {R"({"cmd":"current_at","lat":50,"lon":-1,"reach_m":500,"from":0,"to":3600,"unit":"kn"})",
       R"({"variant":"CurrentAt","members":{"lat":50.0,"lon":-1.0,"reach_m":500.0,"from":0.0,"to":3600.0}})"},
      {R"({"cmd":"current_at","Lat":50,"lon":-1,"reach_m":500,"from":0,"to":3600})", "refused: missing field `lat`"},
      {R"({"cmd":"weather_map","west":-10,"south":40,"east":5,"north":52,"zoom":6})",
       R"({"variant":"WeatherMap","members":{"view":"home","west":-10.0,"south":40.0,"east":5.0,"north":52.0,"zoom":6.0}})"},
      {R"({"cmd":"weather_map","zoom":6.5,"view":"tile","north":52,"west":-10,"east":5,"south":40})",
       R"({"variant":"WeatherMap","members":{"view":"tile","west":-10.0,"south":40.0,"east":5.0,"north":52.0,"zoom":6.5}})"},
      {R"(["weather_map","home",-10,40,5,52,6])",
       R"({"variant":"WeatherMap","members":{"view":"home","west":-10.0,"south":40.0,"east":5.0,"north":52.0,"zoom":6.0}})"},
      {R"(["weather_map"])", "refused: invalid length 1, expected struct variant Command::WeatherMap with 6 elements"},
      {R"(["weather_map",-10,40,5,52,6])", "refused: invalid type: integer `-10`, expected a string"},
      {R"({"cmd":"weather_map","view":null,"west":-10,"south":40,"east":5,"north":52,"zoom":6})", "refused: invalid type: null, expected a string"},
      {R"({"cmd":"weather_map","zoom":6})", "refused: missing field `west`"},
      {R"({"cmd":"weather_map_clear"})", R"({"variant":"WeatherMapClear","members":{"view":"home"}})"},
      {R"(["weather_map_clear"])", R"({"variant":"WeatherMapClear","members":{"view":"home"}})"},
      {R"(["weather_map_clear","home","x"])", "refused: invalid length 2, expected 1 element in sequence"},
      {R"({"cmd":"weather_download","west":-10,"south":40,"east":5})", "refused: missing field `north`"},
      {R"(["weather_download",-10,40])", "refused: invalid length 2, expected struct variant Command::WeatherDownload with 4 elements"},
      {R"({"cmd":"view_close"})", "refused: missing field `view`"},
      {R"({"cmd":"view_close","view":""})", R"({"variant":"ViewClose","members":{"view":""}})"},
      {R"({"cmd":"wind_clear","lat":1})", R"({"variant":"WindClear","members":{}})"},
      {R"(["weather_cancel",1])", "refused: invalid length 1, expected 0 elements in sequence"},
  });
}

// Command derives from std::variant instead of holding one; this shows that index() and std::visit
// work on it directly, without as_variant().
TEST(CommandDecode, DecodedCommandsAreVisitable) {
  auto r = Command::deserialize(R"({"cmd":"wifi_connect","ssid":"Boat","password":"pw"})");
  ASSERT_TRUE(r);
  // 93 is the place of WifiConnect in CommandVariant. Inserting an alternative before it shifts
  // this number and the 95 expected for "wifi_enable".
  EXPECT_EQ(r->index(), 93u);
  EXPECT_EQ(command_tag(*r), "wifi_connect");
  EXPECT_EQ(command_variant_name(*r), "WifiConnect");
  // The lambda is instantiated for every alternative, and std::visit needs the same return type
  // from each. Without the explicit std::string, the branch returning a literal would yield const
  // char*.
  std::string seen = std::visit(
      [](const auto& c) -> std::string {
        // c is a const reference, so the type must be decayed before it can equal the struct. The
        // test has to be "if constexpr": with a plain if, the body would also be compiled for
        // alternatives that have no ssid, and that fails.
        if constexpr (std::is_same_v<std::decay_t<decltype(c)>, cmd::WifiConnect>) {
          // value_or turns a password that is none into an empty text, so an open network would
          // read as "Boat/".
          return c.ssid + "/" + c.password.value_or("");
        } else {
          return "other";
        }
      },
      *r);
  EXPECT_EQ(seen, "Boat/pw");
}

}  // namespace
}  // namespace navorin
