/*
 * Compares the schema document with a stored copy byte by byte, then parses it and checks its
 * shape against the registry. A deliberate change to a setting therefore needs the stored copy
 * updated too.
 */
#include <gtest/gtest.h>

#include "settings/settings.h"

namespace navorin::settings {
namespace {

// Line ends at the end of the stored file are dropped, since the document has none. A failed read
// is recorded and gives an empty text, so the comparison fails as well.
std::string fixture(const char* name) {
  auto text = read_file(std::string("core/settings/testdata/") + name);
  EXPECT_TRUE(text) << text.message();
  std::string s = text ? *text : std::string();
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

TEST(Schema, ByteForByte) {
  std::string doc = schema_json();
  std::string expected = fixture("settings_schema.json");
  EXPECT_EQ(doc, expected);
  EXPECT_EQ(schema_json(), doc);  // built afresh, the same every time
  EXPECT_EQ(settings_schema_json(), doc);
}

TEST(Schema, Shape) {
  std::string doc = schema_json();
  // Searching backwards from position 0 can only match at the start, which makes this a prefix
  // test.
  EXPECT_EQ(doc.rfind("{\"schema\":2,\"settings\":[", 0), 0u);
  EXPECT_EQ(doc.find_first_of(" \n\t\r"), std::string::npos);  // no text of the document has a blank
  auto parsed = *parse_json(doc);
  const auto& entries = parsed["settings"];
  ASSERT_EQ(entries.size(), registry().size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto& e = entries[i];
    EXPECT_EQ(e["key"], std::string(registry()[i].key));
    bool number = e["type"] == "number";
    // Tested in both directions: numbers must have these members and other kinds must not.
    for (auto m : {"unit", "min", "max", "step"}) EXPECT_EQ(e.contains(m), number) << e["key"] << m;
    if (number) {
      for (auto m : {"min", "max", "step", "default"}) EXPECT_TRUE(e[m].is_number_float()) << e["key"] << m;
    }
    EXPECT_TRUE(e["since"].is_number_integer());
  }
  auto entry = [&](std::string_view key) -> const Json& {
    for (const auto& e : entries)
      if (e["key"] == std::string(key)) return e;
    ADD_FAILURE() << "no entry " << key;
    // The lambda returns a reference, so after the recorded failure it still needs a real entry to
    // refer to.
    return entries[0];
  };
  EXPECT_TRUE(entry("connections.list")["default"].is_array());
  EXPECT_TRUE(entry("dashboards.list")["default"].is_array());
  EXPECT_EQ(entry("dashboards.remembered")["default"], "{}");
  EXPECT_EQ(entry("dashboards.views")["default"], "{}");
  EXPECT_EQ(entry("dashboards.offsets")["default"], "{}");
}

}  // namespace
}  // namespace navorin::settings
