// The strict reader: its refusal texts and positions, number kinds, escapes and nesting.
#include <gtest/gtest.h>

#include <string>

#include "commands/buffered.h"
#include "commands/commands.h"

namespace navorin {
namespace {

// Folds both outcomes into one text: a decoded command comes back as its JSON behind "decoded: ",
// so a test that expected a refusal fails with the command shown.
std::string refusal_of(std::string_view text) {
  auto r = Command::deserialize(text);
  return r ? "decoded: " + command_to_json(*r) : r.message();
}

// An empty refusal means that the text must decode; only the syntax test reads it that way.
struct Case {
  std::string text;
  std::string refusal;
};

// Faults of the JSON text itself, with the position of the last byte taken or looked at.
TEST(CommandReader, SyntaxRefusalsCarryTheirPosition) {
  // Columns count bytes from 1, and an empty text stays at column 0. `{"cmd":` is 7 bytes, so its
  // end is met at column 7; in `{"cmd" "x"}` the quote found in place of the colon is byte 8. The
  // 400 digits follow a 23-byte start and are refused at their last one, column 423. A line feed
  // starts the column anew.
  const Case cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"   ", "EOF while parsing a value at line 1 column 3"},
      {R"({"cmd":)", "EOF while parsing a value at line 1 column 7"},
      {R"({"cmd":"wifi_scan")", "EOF while parsing an object at line 1 column 18"},
      {R"(["wifi_scan",1)", "EOF while parsing a list at line 1 column 14"},
      {R"({"cmd":"wifi_scan","a":"abc)", "EOF while parsing a string at line 1 column 27"},
      {R"({"cmd":"wifi_scan","a":tr)", "EOF while parsing a value at line 1 column 25"},
      {R"({"cmd":"wifi_scan","a":1.)", "EOF while parsing a value at line 1 column 25"},
      {R"({"cmd" "x"})", "expected `:` at line 1 column 8"},
      {R"(["wifi_scan" 1])", "expected `,` or `]` at line 1 column 14"},
      {R"({"cmd":"wifi_scan" "a":1})", "expected `,` or `}` at line 1 column 20"},
      {R"({"cmd":"wifi_scan","a":tru})", "expected ident at line 1 column 27"},
      {R"({"cmd":"wifi_scan","a":nulx})", "expected ident at line 1 column 27"},
      {R"({"cmd":"wifi_scan","a":x})", "expected value at line 1 column 24"},
      {R"({"cmd":"route_add","lat":})", "expected value at line 1 column 26"},
      {R"({1:2})", "key must be a string at line 1 column 2"},
      {R"({"cmd":"wifi_scan",})", "trailing comma at line 1 column 20"},
      {R"(["wifi_scan",])", "trailing comma at line 1 column 14"},
      {R"({"cmd":"wifi_scan","a":[1,]})", "trailing comma at line 1 column 27"},
      {R"({"cmd":"wifi_scan","a":"\x"})", "invalid escape at line 1 column 26"},
      {R"({"cmd":"wifi_scan","a":"\u12G4"})", "invalid escape at line 1 column 29"},
      {R"({"cmd":"wifi_scan","a":-})", "invalid number at line 1 column 25"},
      {R"({"cmd":"wifi_scan","a":01})", "invalid number at line 1 column 25"},
      {R"({"cmd":"wifi_scan","a":1.x})", "invalid number at line 1 column 26"},
      {R"({"cmd":"wifi_scan","a":1e})", "invalid number at line 1 column 26"},
      {R"({"cmd":"wifi_scan","a":+1})", "expected value at line 1 column 24"},
      {R"({"cmd":"wifi_scan","a":.5})", "expected value at line 1 column 24"},
      {R"({"cmd":"wifi_scan","a":1e400})", "number out of range at line 1 column 28"},
      {R"({"cmd":"wifi_scan","a":-1e400})", "number out of range at line 1 column 29"},
      {R"({"cmd":"wifi_scan","a":1e99999999999})", "number out of range at line 1 column 35"},
      {"{\"cmd\":\"wifi_scan\",\"a\":\"" + std::string(400, '9') + "\"}", ""},  // a text, fine
      {"{\"cmd\":\"wifi_scan\",\"a\":" + std::string(400, '9') + "}", "number out of range at line 1 column 423"},
      {"{\"cmd\":\"wifi_scan\",\"a\":\"\t\"}", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 25"},
      {R"({"cmd":"wifi_scan","a":"\udc00"})", "lone leading surrogate in hex escape at line 1 column 30"},
      {R"({"cmd":"wifi_scan","a":"\ud800"})", "unexpected end of hex escape at line 1 column 31"},
      {R"({"cmd":"wifi_scan","a":"\ud800\n"})", "unexpected end of hex escape at line 1 column 32"},
      {R"({"cmd":"wifi_scan","a":"\ud800\u0041"})", "lone leading surrogate in hex escape at line 1 column 36"},
      {"{\"cmd\":\"wifi_scan\",\"a\":\"\xC3\x28\"}", "invalid unicode code point at line 1 column 27"},
      {"{\n\"cmd\":\"wifi_scan\"\n}x", "trailing characters at line 3 column 2"},
      {R"(["route_add",50,-1]x)", "trailing characters at line 1 column 20"},
      {R"({"cmd":"wifi_scan"} {})", "trailing characters at line 1 column 21"},
  };
  for (const auto& c : cases) {
    std::string got = refusal_of(c.text);
    if (c.refusal.empty()) {
      // rfind with start 0 can match only at the very front, so this is a prefix test.
      EXPECT_EQ(got.rfind("decoded: ", 0), 0u) << c.text << " -> " << got;
    } else {
      EXPECT_EQ(got, c.refusal) << c.text;
    }
  }
}

// The envelope: the outer value's kind, the tag's kind, missing and repeated tags.
TEST(CommandReader, EnvelopeRefusals) {
  // Scalars are read to their end before they are refused: `null` after the 7 bytes of `{"cmd":`
  // gives column 11. A list or object in the tag's place is refused at column 7, before its
  // bracket is taken. The repeated tag is refused once its name is read, at column 24 (19 bytes up
  // to the comma, 5 for the quoted name), even though both values are equal.
  const Case cases[] = {
      {R"("route_add")", "invalid type: string \"route_add\", expected internally tagged enum Command at line 1 column 11"},
      {"5", "invalid type: integer `5`, expected internally tagged enum Command at line 1 column 1"},
      {"-2.5", "invalid type: floating point `-2.5`, expected internally tagged enum Command at line 1 column 4"},
      {"true", "invalid type: boolean `true`, expected internally tagged enum Command at line 1 column 4"},
      {" false", "invalid type: boolean `false`, expected internally tagged enum Command at line 1 column 6"},
      {"null", "invalid type: null, expected internally tagged enum Command at line 1 column 4"},
      {"[]", "missing field `cmd` at line 1 column 2"},
      {"[ ] ", "missing field `cmd` at line 1 column 3"},
      {"{}", "missing field `cmd` at line 1 column 2"},
      {R"({"lat":1,"lon":2})", "missing field `cmd` at line 1 column 17"},
      {R"({"cmd":5})", "invalid type: integer `5`, expected variant identifier at line 1 column 8"},
      {R"({"cmd":null})", "invalid type: null, expected variant identifier at line 1 column 11"},
      {R"({"cmd":["route_add"]})", "invalid type: sequence, expected variant identifier at line 1 column 7"},
      {R"({"cmd":{}})", "invalid type: map, expected variant identifier at line 1 column 7"},
      {R"([1.5])", "invalid type: floating point `1.5`, expected variant identifier at line 1 column 4"},
      {R"({"cmd":"route_add","cmd":"route_add","lat":50,"lon":-1})", "duplicate field `cmd` at line 1 column 24"},
  };
  for (const auto& c : cases) EXPECT_EQ(refusal_of(c.text), c.refusal) << c.text;
}

TEST(CommandReader, UnknownTagListsEveryTagInVariantOrder) {
  // The whole list is compared, so a command that is added, renamed or moved in the reader needs
  // the same change here. The position is left out because the three checks that use this text add
  // their own.
  std::string expected =
      "unknown variant `route`, expected one of `connect_tcp`, `disconnect`, `network_look`, "
      "`network_look_stop`, `connections_find`, `connections_find_stop`, `boat_wifi_trust`, "
      "`connection_add`, `connection_set`, `connection_move`, `connection_remove`, "
      "`connection_ask_again`, `connection_trust_server`, `ahead_ack`, `alarms_silence`, "
      "`anchor_drop`, `anchor_raise`, `anchor_move`, `charts_open`, `charts_area_around`, "
      "`charts_set_area`, `charts_refresh`, `charts_get`, `charts_update_all`, `charts_remove`, "
      "`charts_remove_area`, `charts_remove_titled`, `charts_cancel`, `charts_map_view`, "
      "`charts_offer_dismiss`, `settings_open`, `settings_set`, `settings_reset`, `diagnostics`, "
      "`save_report`, `route_add`, `route_insert`, `route_move`, `route_delete`, `route_clear`, "
      "`route_leave`, `route_follow`, `route_save`, `route_suggest_name`, `route_open`, "
      "`route_saved_rename`, `route_saved_delete`, `track_start`, `track_stop`, `track_show`, "
      "`track_rename`, `track_delete`, `import_read`, `import_add`, `import_close`, `export`, "
      "`timer_set`, `timer_start`, `timer_pause`, `timer_reset`, `value_range_reset`, "
      "`picture_add`, `places_watch`, `place_open`, `place_folder`, `place_export`, "
      "`marker_at_boat`, `marker_add`, `marker_delete`, `marker_show`, `marker_rename`, "
      "`explain_at`, `tide_at`, `tide_clear`, `current_at`, `current_clear`, `current_view`, "
      "`currents_map`, `currents_map_clear`, `weather_download`, `weather_cancel`, "
      "`weather_map`, `weather_map_clear`, `wind_at`, `wind_along`, `wind_clear`, "
      "`clock_shift`, `tide_chart`, `tide_chart_clear`, `view_close`, `time_zone_set`, "
      "`wifi_watch`, `wifi_scan`, `wifi_connect`, `wifi_forget`, `wifi_enable`";
  EXPECT_EQ(refusal_of(R"({"cmd":"route"})"), expected + " at line 1 column 14");
  // The tag is refused at once: the broken rest of the text is never read.
  EXPECT_EQ(refusal_of(R"({"lat":1,"cmd":"route",)"), expected + " at line 1 column 22");
  EXPECT_EQ(refusal_of(R"(["route",1,)"), expected + " at line 1 column 8");
  // A refusal stays one line: control characters of an unknown tag are written escaped.
  std::string controls = refusal_of(R"({"cmd":"a\nb\t\u0000\u001b"})");
  // 34 characters reach to the blank after the tag: 16 for the opening words, 16 for the tag in
  // its backticks, 2 for the comma and blank.
  EXPECT_EQ(controls.substr(0, 34), "unknown variant `a\\nb\\t\\0\\u{1b}`, ") << controls;
  EXPECT_EQ(controls.find('\n'), std::string::npos);
  // Exact comparison: case and blanks count.
  for (const char* tag : {"Route_add", "route_add ", " route_add", "routeadd", "route_add\\u0000"}) {
    // The last tag holds a JSON escape for a zero byte, so it decodes to `route_add` and one byte
    // more. A comparison that stopped at the zero byte would take it for the known tag.
    std::string got = refusal_of(std::string(R"({"cmd":")") + tag + "\"}");
    EXPECT_EQ(got.rfind("unknown variant `", 0), 0u) << tag;
  }
}

TEST(CommandReader, NestingLimitIs127Levels) {
  auto nested = [](int arrays) {
    return R"({"cmd":"wifi_scan","v":)" + std::string(arrays, '[') + std::string(arrays, ']') + "}";
  };
  // 126 arrays and the outer object make 127 levels, the deepest text that passes. The unknown
  // member `v` is read in full but leaves nothing in the command, hence the empty members.
  EXPECT_EQ(refusal_of(nested(126)), R"(decoded: {"variant":"WifiScan","members":{}})");
  // One array more is level 128. It is refused at its own bracket: 23 bytes of start plus 127
  // brackets is column 150.
  EXPECT_EQ(refusal_of(nested(127)), "recursion limit exceeded at line 1 column 150");
  // Objects count as levels too, and a deep text is refused without running out of stack.
  std::string deep_objects = R"({"cmd":"wifi_scan")";
  for (int k = 0; k < 200; ++k) deep_objects += R"(,"a":{"b":0)";
  EXPECT_EQ(refusal_of(deep_objects).rfind("recursion limit exceeded at line 1 column ", 0), 0u);
  // 13 bytes come before the brackets and the outer list is level 1, so the 127th bracket is one
  // too deep: 13 + 127 = 140. The limit is met long before the missing end of the text.
  EXPECT_EQ(refusal_of(R"(["wifi_scan",)" + std::string(100000, '[')),
            "recursion limit exceeded at line 1 column 140");
}

TEST(CommandReader, NumberKindsAreKept) {
  struct Kind {
    const char* text;
    BufferedValue::Kind kind;
  };
  // Whole numbers stay integers up to the 64-bit ends: 18446744073709551615 is the largest
  // unsigned value and one more becomes a float, as does one below -9223372036854775808. A
  // fraction or an exponent makes a float even where the value is whole. `-0` is a float because
  // an integer has no negative zero. `1e-400` is too small for a double and becomes zero, while
  // `1e400` is refused.
  const Kind kinds[] = {
      {"5", BufferedValue::kUnsigned},
      {"0", BufferedValue::kUnsigned},
      {"18446744073709551615", BufferedValue::kUnsigned},
      {"18446744073709551616", BufferedValue::kFloat},
      {"-1", BufferedValue::kNegative},
      {"-9223372036854775808", BufferedValue::kNegative},
      {"-9223372036854775809", BufferedValue::kFloat},
      {"-0", BufferedValue::kFloat},
      {"5.0", BufferedValue::kFloat},
      {"5e0", BufferedValue::kFloat},
      {"5E+0", BufferedValue::kFloat},
      {"1e-400", BufferedValue::kFloat},
  };
  for (const auto& k : kinds) {
    auto r = read_json_value(k.text);
    ASSERT_TRUE(r.value) << k.text << ": " << r.refusal;
    EXPECT_EQ(r.value->kind(), k.kind) << k.text;
  }
  // 0.0 and -0.0 compare equal, so only the sign bit shows that the minus was kept.
  EXPECT_TRUE(std::signbit(std::get<double>(read_json_value("-0").value->data)));
  EXPECT_EQ(std::get<double>(read_json_value("-1e-400").value->data), 0.0);
  EXPECT_TRUE(std::signbit(std::get<double>(read_json_value("-1e-400").value->data)));
  // The magnitude 9223372036854775808 does not fit a signed 64-bit integer, so a reader that
  // parsed it as signed and then negated it would fail on this one value.
  EXPECT_EQ(std::get<std::int64_t>(read_json_value("-9223372036854775808").value->data), INT64_MIN);
  // Correct rounding of long decimals.
  EXPECT_EQ(std::get<double>(read_json_value("0.1000000000000000055511151231257827").value->data), 0.1);
  EXPECT_EQ(std::get<double>(read_json_value("1.7976931348623157e308").value->data), 1.7976931348623157e308);
}

TEST(CommandReader, TextsResolveTheirEscapes) {
  auto r = read_json_value(R"(["\"\\\/\b\f\n\r\t", "\u00e9\u20ac", "\ud83d\ude00", "a\u0000b", "é"])");
  ASSERT_TRUE(r.value) << r.refusal;
  const auto& items = std::get<BufferedArray>(r.value->data);
  EXPECT_EQ(std::get<std::string>(items[0].data), "\"\\/\b\f\n\r\t");
  EXPECT_EQ(std::get<std::string>(items[1].data), "\xC3\xA9\xE2\x82\xAC");
  // The two escapes are one surrogate pair: 0x10000 + (0x3D << 10) + 0x200 = U+1F600, four bytes
  // in UTF-8. Writing each half on its own would give invalid UTF-8.
  EXPECT_EQ(std::get<std::string>(items[2].data), "\xF0\x9F\x98\x80");
  EXPECT_EQ(std::get<std::string>(items[3].data), std::string("a\0b", 3));
  EXPECT_EQ(std::get<std::string>(items[4].data), "\xC3\xA9");
}

TEST(CommandReader, ObjectMembersKeepOrderAndDuplicates) {
  auto r = read_json_value(R"({"b":1,"a":2,"b":3})");
  ASSERT_TRUE(r.value) << r.refusal;
  const auto& members = std::get<BufferedObject>(r.value->data);
  // A repeated name is an entry of its own, so the size is 3 and not 2. The buffer does not choose
  // between the two `b` members.
  ASSERT_EQ(members.size(), 3u);
  EXPECT_EQ(members[0].name, "b");
  EXPECT_EQ(members[1].name, "a");
  EXPECT_EQ(members[2].name, "b");
  EXPECT_EQ(std::get<std::uint64_t>(members[2].value.data), 3u);
}

TEST(CommandReader, FloatTextIsShortestWithFractionOrExponent) {
  // Whole values keep `.0`, so that reading the text back gives a float again and not an integer.
  // Plain digits run from 1e-5 up to 1e15 here; 1e-6 and 1e16 already take an exponent. 5e-324 is
  // the smallest double above zero, and one digit is enough to tell it from its neighbours.
  const std::pair<double, const char*> cases[] = {
      {5.0, "5.0"},     {-0.0, "-0.0"},        {2.5, "2.5"},   {1e300, "1e300"},
      {0.1, "0.1"},     {1e15, "1000000000000000.0"},          {1e16, "1e16"},
      {1.5e-7, "1.5e-7"}, {0.0001, "0.0001"},  {1e-5, "0.00001"}, {1e-6, "1e-6"},
      {10110.0, "10110.0"}, {-300.0, "-300.0"}, {18446744073709551616.0, "1.8446744073709552e19"},
      {123.456, "123.456"}, {5e-324, "5e-324"},
  };
  for (const auto& [v, text] : cases) EXPECT_EQ(float_text(v), text);
}

TEST(CommandReader, TagForLogNeverShowsMembers) {
  EXPECT_EQ(command_tag_for_log(R"({"ssid":"Boat","password":"hunter2","cmd":"wifi_connect"})"), "wifi_connect");
  EXPECT_EQ(command_tag_for_log(R"(["wifi_connect","Boat","hunter2"])"), "wifi_connect");
  // Found in texts that are refused later, and in texts whose tag is unknown.
  EXPECT_EQ(command_tag_for_log(R"({"cmd":"wifi_connect","password":5,)"), "wifi_connect");
  // Bytes outside printable ASCII are written as hex one by one: the line feed is `\x0a`, and the
  // accented letter, two bytes in UTF-8, becomes `\xc3\xa9`.
  EXPECT_EQ(command_tag_for_log("{\"cmd\":\"a\\nb\\u00e9\"}"), "a\\x0ab\\xc3\\xa9");
  EXPECT_EQ(command_tag_for_log("{\"cmd\":\"" + std::string(100, 'x') + "\"}"), std::string(64, 'x') + "...");
  // Without a tag that is a text there is no result at all, rather than a piece of the input: a
  // missing tag, a number as tag, a bare word and an empty text give nullopt.
  EXPECT_EQ(command_tag_for_log(R"({"password":"hunter2"})"), std::nullopt);
  EXPECT_EQ(command_tag_for_log(R"({"password":"hunter2","cmd":5})"), std::nullopt);
  EXPECT_EQ(command_tag_for_log("hunter2"), std::nullopt);
  EXPECT_EQ(command_tag_for_log(""), std::nullopt);
}

}  // namespace
}  // namespace navorin

TEST(RefusalForLog, QuotedValuesAreHidden) {
  using navorin::refusal_for_log;
  EXPECT_EQ(refusal_for_log("invalid type: string \"hunter2\", expected f64 at line 1 column 40"),
            "invalid type: string \"...\", expected f64 at line 1 column 40");
  EXPECT_EQ(refusal_for_log("invalid type: integer `1234`, expected a string"),
            "invalid type: integer `...`, expected a string");
  // Backticks alone do not hide a text. After `field` they hold a name, which is kept, while after
  // `integer` above they hold a value.
  EXPECT_EQ(refusal_for_log("missing field `lat`"), "missing field `lat`");
  // An escaped quote does not end the value. Stopping at it would leave the rest, `b` and a quote,
  // in the log.
  EXPECT_EQ(refusal_for_log("invalid type: string \"a\\\"b\""), "invalid type: string \"...\"");
  // A value whose closing backtick never comes is hidden up to the end of the text, and the
  // backtick is added.
  EXPECT_EQ(refusal_for_log("floating point `5.0"), "floating point `...`");
}
