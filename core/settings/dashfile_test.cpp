/*
 * Checks the dashboards file from both sides: the exact text written, and what reading accepts,
 * skips or refuses. Most cases build a file with the exporter and import it again, so the two are
 * tested against each other. Malformed wrappers and deep nesting are written out as raw text,
 * because the exporter would not produce them.
 */
#include <gtest/gtest.h>

#include "settings/settings.h"

namespace navorin::settings {
namespace {

// The result is dereferenced unchecked, so the text must be valid JSON.
Json J(std::string_view text) { return *parse_json(text); }

// A valid dashboard whose single tile fills the whole 4 by 3 grid, so that moving it by one column
// makes it invalid. The members "extra" and "colour" are there to show that import keeps nested
// and additional data.
Json dashboard(int n) {
  return J(R"({"id":"d)" + std::to_string(n) + R"(","name":"Dash )" + std::to_string(n) +
           R"(","layouts":[{"cols":4,"rows":3,"tiles":[{"id":"t","type":"sog","x":0,"y":0,"w":4,"h":3,"extra":[1.5,{"b":true,"a":null}]}]}],"colour":"blue"})");
}

std::string file_with(const std::vector<Json>& items) { return export_dashboards(items); }

// Pins the text byte for byte: two-space indents, an empty list on one line and no newline at the
// end.
TEST(Dashfile, EmptyExportIsFiveLines) {
  EXPECT_EQ(export_dashboards({}),
            "{\n"
            "  \"dashboards\": [],\n"
            "  \"format\": \"tidelark-dashboards\",\n"
            "  \"version\": 1\n"
            "}");
}

TEST(Dashfile, OneDashboardLayout) {
  // The members are given as name, layouts, id and come out in alphabetical order.
  EXPECT_EQ(export_dashboards({J(R"({"name":"Main \"1\"","layouts":[],"id":"main"})")}),
            "{\n"
            "  \"dashboards\": [\n"
            "    {\n"
            "      \"id\": \"main\",\n"
            "      \"layouts\": [],\n"
            "      \"name\": \"Main \\\"1\\\"\"\n"
            "    }\n"
            "  ],\n"
            "  \"format\": \"tidelark-dashboards\",\n"
            "  \"version\": 1\n"
            "}");
}

TEST(Dashfile, RoundTrip) {
  std::vector<Json> items;
  // Twenty is exactly the import limit, so nothing may be skipped.
  for (int i = 0; i < 20; ++i) items.push_back(dashboard(i));
  auto back = import_dashboards(export_dashboards(items));
  ASSERT_TRUE(back) << back.message();
  EXPECT_EQ(back->skipped, 0u);
  ASSERT_EQ(back->dashboards.size(), 20u);
  for (size_t i = 0; i < items.size(); ++i) EXPECT_TRUE(json_exactly_equal(back->dashboards[i], items[i])) << i;
  // Numbers keep their kind through the file: 1.5 and 2.0 stay floating, 4 stays whole.
  auto text = export_dashboards({J(R"({"a":2.0,"b":4})")});
  // Losing the ".0" would make the value read back as an integer, which the exact comparison above
  // tells apart.
  EXPECT_NE(text.find("\"a\": 2.0"), std::string::npos);
  EXPECT_NE(text.find("\"b\": 4\n"), std::string::npos);
}

TEST(Dashfile, SkipsBadAndExtraDashboards) {
  std::vector<Json> items;
  for (int i = 0; i < 25; ++i) items.push_back(dashboard(i));
  auto r = import_dashboards(file_with(items));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->dashboards.size(), 20u);
  EXPECT_EQ(r->skipped, 5u);
  // The first twenty are kept in file order, d0 to d19, and d20 to d24 are the five skipped.
  EXPECT_EQ(r->dashboards.back()["id"], "d19");

  std::vector<Json> three = {dashboard(1), dashboard(2), dashboard(3)};
  three[2]["layouts"][0]["tiles"][0]["x"] = 1;  // 1 + 4 > 4 columns
  r = import_dashboards(file_with(three));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->skipped, 1u);
  ASSERT_EQ(r->dashboards.size(), 2u);
  // The dashboards before the bad one survive, in their order.
  EXPECT_EQ(r->dashboards[1]["id"], "d2");

  // A bad item does not use up one of the twenty places.
  std::vector<Json> mixed = {J("5")};
  // With the leading 5 the file has 22 items. The 5 is skipped as invalid, d0 to d19 are accepted,
  // and d20 is skipped because the list is full.
  for (int i = 0; i < 21; ++i) mixed.push_back(dashboard(i));
  r = import_dashboards(file_with(mixed));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->dashboards.size(), 20u);
  EXPECT_EQ(r->skipped, 2u);
}

// The rows follow the order of the checks. A foreign format with version 2 is "not ours" rather
// than "newer", and a huge version is "newer" even though the list is absent. Version 1.0 is
// refused because it is not a JSON integer. An additional member in the wrapper does no harm.
TEST(Dashfile, Refusals) {
  const char* not_file = "it isn't a dashboards file";
  const char* not_ours = "it isn't a Tidelark dashboards file";
  const char* newer = "it was made by a newer version of the app";
  const char* none = "it has no dashboards";
  struct {
    std::string text;
    const char* message;  // "" for success
  } cases[] = {
      {"", not_file},
      {"{\"dashboards\": [", not_file},
      {"{} x", not_file},
      {"{}", not_ours},
      {"[]", not_ours},
      {R"("tidelark-dashboards")", not_ours},
      {R"({"format":"tidelark-dashboards"})", not_ours},
      {R"({"format":"Tidelark-dashboards","version":1,"dashboards":[]})", not_ours},
      {R"({"format":"tidelark-dashboards","version":0,"dashboards":[]})", not_ours},
      {R"({"format":"tidelark-dashboards","version":-1,"dashboards":[]})", not_ours},
      {R"({"format":"tidelark-dashboards","version":1.0,"dashboards":[]})", not_ours},
      {R"({"format":"tidelark-dashboards","version":"1","dashboards":[]})", not_ours},
      {R"({"format":"other","version":2,"dashboards":[]})", not_ours},
      {R"({"format":"tidelark-dashboards","version":2,"dashboards":[]})", newer},
      {R"({"format":"tidelark-dashboards","version":18446744073709551615})", newer},
      {R"({"format":"tidelark-dashboards","version":1})", none},
      {R"({"format":"tidelark-dashboards","version":1,"dashboards":{}})", none},
      {R"({"format":"tidelark-dashboards","version":1,"dashboards":[],"other":5})", ""},
  };
  for (const auto& c : cases) {
    auto r = import_dashboards(c.text);
    // Success is compared as an empty text, so one table serves both outcomes.
    EXPECT_EQ(r ? std::string() : r.message(), c.message) << c.text;
    if (r) {
      EXPECT_TRUE(r->dashboards.empty());
      EXPECT_EQ(r->skipped, 0u);
    }
  }
}

TEST(Dashfile, NestingIsBoundedBeforeTheParse) {
  // The wrapper object, the list and the dashboard make three levels around the extra value: 125
  // more reach 128, which is allowed, and 126 reach 129.
  auto file = [](std::string extra) {
    return R"({"format":"tidelark-dashboards","version":1,"dashboards":[{"id":"a","name":"A","layouts":[],"x":)" + extra +
           "}]}";
  };
  // An empty close leaves the openers unclosed. Such text is not valid JSON, so getting the
  // nesting message for it shows that depth is checked before the parse.
  auto nested = [](std::size_t levels, char open, const std::string& close) {
    std::string s;
    for (std::size_t i = 0; i < levels; ++i) s += open == '{' ? std::string(R"({"a":)") : std::string("[");
    s += "1";
    for (std::size_t i = 0; i < levels; ++i) s += close;
    return s;
  };
  const std::string deep = "it nests deeper than 128 levels";
  struct {
    std::string text;
    std::string message;  // "" when it reads
  } cases[] = {
      {file(nested(125, '[', "]")), ""},  // 128 levels in all
      {file(nested(126, '[', "]")), deep},
      {file(nested(126, '{', "}")), deep},
      {file(nested(50'000, '[', "]")), deep},
      {file(nested(50'000, '{', "")), deep},  // never closed
      // Brackets in texts don't nest, escaped quotes included.
      {file("\"" + std::string(300, '[') + "\\\"" + std::string(300, '{') + "\""), ""},
      // Closers before the openers buy no room.
      {"]]]]]]]]]]" + file(nested(126, '[', "]")), deep},
  };
  for (const auto& c : cases) {
    auto r = import_dashboards(c.text);
    // Only the start of the text is printed on failure, since some cases hold 50,000 levels.
    EXPECT_EQ(r ? std::string() : r.message(), c.message) << c.text.substr(0, 120);
    if (r) {
      EXPECT_EQ(r->dashboards.size(), 1u);
    }
  }
}

// Validation and the result both see the parsed value, where the later "name" has replaced the
// earlier one.
TEST(Dashfile, LastOfARepeatedMemberCounts) {
  auto r = import_dashboards(
      R"({"format":"tidelark-dashboards","version":1,"dashboards":[{"id":"a","name":"A","name":"B","layouts":[]}]})");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->dashboards.size(), 1u);
  EXPECT_EQ(r->dashboards[0]["name"], "B");
}

}  // namespace
}  // namespace navorin::settings
