/*
 * Checks the Signal K reader from raw text to typed result: what is refused as an error, what
 * counts as a hello, a Delta or nothing usable, and how contexts, sources, values and times are
 * converted. Most cases go through read() with a fixed receive time, and delta_of() then unwraps
 * the nested variants. The stream object carries the self id from one message to the next, so the
 * order of reads within a test matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "vessel/vessel.h"

namespace navorin::vessel {
namespace {

// The receive time of 777 is easy to recognise where it stands in for a timestamp that could not
// be parsed.
std::variant<DeltaMessage, DeltaError> read(SignalkStream& s, std::string_view text) {
  return read_signalk_delta(s, text, 777);
}
// The pointer looks into r, so r must outlive it. Null covers both an error and a message that is
// not a Delta.
const Delta* delta_of(const std::variant<DeltaMessage, DeltaError>& r) {
  auto* m = std::get_if<DeltaMessage>(&r);
  return m ? std::get_if<Delta>(m) : nullptr;
}

TEST(SignalkDelta, SizeLimitAndJsonErrors) {
  auto s = new_signalk_stream(1, 1, "c");
  // The text around the filler takes 6 + 2 = 8 bytes, which brings the total to exactly the limit
  // of 524288.
  std::string big = "{\"a\":\"" + std::string(524288 - 8, 'x') + "\"}";
  ASSERT_EQ(big.size(), 524288u);
  EXPECT_TRUE(std::holds_alternative<DeltaMessage>(read(s, big)));
  // Index 6 is just inside the quoted string, so the JSON stays valid and length is the sole
  // ground for refusal.
  big.insert(6, "x");
  auto too_long = read(s, big);
  ASSERT_TRUE(std::holds_alternative<DeltaError>(too_long));
  EXPECT_EQ(std::get<DeltaError>(too_long).kind, DeltaError::Kind::TooLong);
  EXPECT_EQ(std::get<DeltaError>(too_long).length, 524289u);

  for (const char* bad : {"{}{}", "{", "", "nul", "{\"a\":1} x"}) {
    auto r = read(s, bad);
    ASSERT_TRUE(std::holds_alternative<DeltaError>(r)) << bad;
    EXPECT_EQ(std::get<DeltaError>(r).kind, DeltaError::Kind::NotJson);
  }
  // Whitespace after the document is accepted, unlike the trailing text in the cases above.
  EXPECT_TRUE(std::holds_alternative<DeltaMessage>(read(s, "{\"a\":1} \r\n\t")));
  // Nesting beyond 128 levels is refused, not followed.
  std::string deep = std::string(129, '[') + std::string(129, ']');
  auto r = read(s, deep);
  ASSERT_TRUE(std::holds_alternative<DeltaError>(r));
  EXPECT_NE(std::get<DeltaError>(r).message.find("128"), std::string::npos);
  std::string ok_depth = std::string(128, '[') + std::string(128, ']');
  EXPECT_TRUE(std::holds_alternative<DeltaMessage>(read(s, ok_depth)));
}

TEST(SignalkDelta, ContextsAndTheSelfId) {
  auto s = new_signalk_stream(4, 2, "conn7");
  // Starts with a comma because it continues an object that the caller has opened with at least
  // one member.
  const char* body = R"(,"updates":[{"values":[{"path":"navigation.speedOverGround","value":3}]}]})";
  auto context = [&](const std::string& ctx) {
    auto r = read(s, (ctx.empty() ? std::string("{\"x\":0") : "{\"context\":\"" + ctx + "\"") + body);
    const Delta* d = delta_of(r);
    EXPECT_TRUE(d) << ctx;
    return d ? d->context : DeltaContext{OtherContext{"none"}};
  };
  EXPECT_TRUE(std::holds_alternative<OwnVessel>(context("")));
  EXPECT_EQ(std::get<std::uint32_t>(context("vessels.urn:mrn:imo:mmsi:230123456")), 230123456u);
  EXPECT_EQ(std::get<std::uint32_t>(context("atons.urn:mrn:imo:mmsi:230123456")), 230123456u);
  EXPECT_EQ(std::get<std::uint32_t>(context("sar.urn:mrn:imo:mmsi:+230123456")), 230123456u);
  EXPECT_EQ(std::get<OtherContext>(context("vessels.urn:mrn:imo:mmsi:12ab")).text, "vessels.urn:mrn:imo:mmsi:12ab");
  // 4294967296 is 2^32, one more than a 32-bit MMSI can hold, so the context stays text instead of
  // wrapping to 0.
  EXPECT_TRUE(std::holds_alternative<OtherContext>(context("vessels.urn:mrn:imo:mmsi:4294967296")));
  EXPECT_TRUE(std::holds_alternative<OtherContext>(context("atons.urn:mrn:imo:mmsi:")));

  auto hello = read(s, R"({"name":"srv","version":"2.0","self":"vessels.urn:mrn:imo:mmsi:230123456"})");
  EXPECT_EQ(std::get<Hello>(std::get<DeltaMessage>(hello)).self_id, std::optional<std::string>("vessels.urn:mrn:imo:mmsi:230123456"));
  // This context gave a plain MMSI before the hello. Now it equals the stream's self id, so it
  // reads as the own vessel and its number moves to own_mmsi.
  auto r = read(s, std::string(R"({"context":"vessels.urn:mrn:imo:mmsi:230123456")") + body);
  ASSERT_TRUE(delta_of(r));
  EXPECT_TRUE(std::holds_alternative<OwnVessel>(delta_of(r)->context));
  EXPECT_EQ(delta_of(r)->own_mmsi, std::optional<std::uint32_t>(230123456));

  // A self id without the "vessels." prefix is stored with it, in the form that contexts use.
  read(s, R"({"self":"urn:mrn:signalk:uuid:abc"})");
  EXPECT_EQ(s.self_id, std::optional<std::string>("vessels.urn:mrn:signalk:uuid:abc"));
  // A hello that names no self clears the id kept from the one before.
  read(s, R"({"version":"1"})");
  EXPECT_FALSE(s.self_id);
  EXPECT_TRUE(std::holds_alternative<NothingToUse>(std::get<DeltaMessage>(read(s, "[1]"))));
  EXPECT_TRUE(std::holds_alternative<NothingToUse>(std::get<DeltaMessage>(read(s, R"({"updates":[{"values":[]}]})"))));
}

TEST(SignalkDelta, SourcesValuesAndTimestamps) {
  auto s = new_signalk_stream(4, 2, "conn7");
  // Of the eight pairs in the first update five survive: the null, the missing value and the
  // numeric path are dropped, and the object with name and mmsi yields just its name.
  auto r = read(s, R"({"updates":[
    {"$source":"ttyUSB0.GP","timestamp":"2024-03-01T12:00:00.5Z","values":[
      {"path":"navigation.position","value":{"longitude":2,"latitude":1}},
      {"path":"design.length","value":{"overall":12.5}},
      {"path":"virtual","value":true},
      {"path":"a.null","value":null},
      {"path":"a.missing"},
      {"path":5,"value":1},
      {"path":"","value":{"name":"Sea Otter","mmsi":"230123456"}},
      {"path":"a.number","value":-3}]},
    {"source":{"label":"N2K"},"timestamp":"2024-03-01T12:00:00+00:00","values":[{"path":"x","value":"t"}]},
    {"values":[{"path":"x","value":"t"}]},
    {"source":{"label":5},"values":[{"path":"x","value":"t"}]}]})");
  const Delta* d = delta_of(r);
  ASSERT_TRUE(d);
  ASSERT_EQ(d->updates.size(), 4u);
  const Update& u = d->updates[0];
  EXPECT_EQ(u.source, "conn7.ttyUSB0.GP");
  EXPECT_EQ(u.timestamp_ms, 1709294400500);
  EXPECT_EQ(u.source_number, 4);
  EXPECT_EQ(u.preference, 2);
  ASSERT_EQ(u.values.size(), 5u);
  EXPECT_EQ(u.values[0].key, PathKey(Known::Position));
  // Latitude comes first in Position, whatever the order of the JSON members.
  EXPECT_EQ(std::get<Position>(u.values[0].value), (Position{1, 2, std::nullopt}));
  EXPECT_EQ(std::get<nlohmann::json>(u.values[1].value), nlohmann::json({{"overall", 12.5}}));
  EXPECT_EQ(std::get<nlohmann::json>(u.values[2].value), nlohmann::json(true));
  EXPECT_EQ(u.values[3].key, PathKey(Known::Name));
  EXPECT_EQ(std::get<std::string>(u.values[3].value), "Sea Otter");
  EXPECT_EQ(std::get<double>(u.values[4].value), -3);
  EXPECT_EQ(d->updates[1].source, "conn7.N2K");
  // The "+00:00" form is not parsed, so the receive time is used.
  EXPECT_EQ(d->updates[1].timestamp_ms, 777);
  EXPECT_EQ(d->updates[2].source, "conn7.signalk");
  EXPECT_EQ(d->updates[3].source, "conn7.signalk");
}

TEST(SignalkDelta, NumbersBeyondDoubleAreRefusedNotStored) {
  auto s = new_signalk_stream(1, 1, "c");
  auto r = read(s, R"({"updates":[{"values":[{"path":"a","value":1e999}]}]})");
  // One number too large for a double fails the whole message, not just its own value.
  ASSERT_TRUE(std::holds_alternative<DeltaError>(r));
  EXPECT_NE(std::get<DeltaError>(r).message.find("1e999"), std::string::npos);
  // read_value makes its own check too, and finds a NaN nested inside an object.
  EXPECT_FALSE(read_value(nlohmann::json(std::numeric_limits<double>::infinity())));
  EXPECT_FALSE(read_value(nlohmann::json({{"x", std::nan("")}})));
}

TEST(SignalkDelta, ReadLimits) {
  auto s = new_signalk_stream(1, 1, "c");
  nlohmann::json values = nlohmann::json::array();
  // 5000 values and 300 updates exceed the limits of 4096 and 256. The surplus is cut off and the
  // rest is still delivered.
  for (int i = 0; i < 5000; ++i) values.push_back({{"path", "p" + std::to_string(i)}, {"value", i}});
  nlohmann::json updates = nlohmann::json::array();
  for (int i = 0; i < 300; ++i) updates.push_back({{"values", {{{"path", "x"}, {"value", i}}}}});
  auto r = read(s, nlohmann::json({{"updates", {{{"values", values}}}}}).dump());
  EXPECT_EQ(delta_of(r)->updates[0].values.size(), 4096u);
  auto r2 = read(s, nlohmann::json({{"updates", updates}}).dump());
  EXPECT_EQ(delta_of(r2)->updates.size(), 256u);
}

TEST(SignalkDelta, Timestamps) {
  struct Row {
    const char* text;
    std::optional<std::int64_t> ms;
  };
  // Fractions are cut to milliseconds, so .123456 gives 123. Second 60 rolls into the next minute,
  // while hour 24 and month 13 are refused. The day is not checked against its month: 31 February
  // 2023 lands on 3 March.
  const Row rows[] = {
      {"2024-03-01T12:00:00.5Z", 1709294400500},
      {"2024-03-01T12:00:00Z", 1709294400000},
      {"2024-03-01T12:00:00.25Z", 1709294400250},
      {"2024-03-01T12:00:00.123456Z", 1709294400123},
      {"2024-03-01T12:00:00.Z", 1709294400000},
      {"1970-01-01T00:00:00Z", 0},
      {"1969-12-31T23:59:59Z", -1000},
      {"2023-02-31T00:00:00Z", 1677801600000},  // runs into March
      {"2024-03-01T12:00:60Z", 1709294460000},
      {"2024-03-01T12:00:00+00:00", std::nullopt},
      {"2024-03-01 12:00:00Z", std::nullopt},
      {"2024-13-01T12:00:00Z", std::nullopt},
      {"2024-03-01T24:00:00Z", std::nullopt},
      {"2024-03-01T12:00:00.5aZ", std::nullopt},
      {"2024-3-01T12:00:00Z", std::nullopt},
      {"", std::nullopt},
  };
  for (const Row& r : rows) EXPECT_EQ(parse_timestamp(r.text), r.ms) << r.text;
}

}  // namespace
}  // namespace navorin::vessel
