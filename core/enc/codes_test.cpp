/*
 * Checks the code tables, the attribute text helpers and the assembly of cell features. The table
 * test compares this program's acronyms with GDAL's own CSV files, so it depends on what is
 * installed on the machine. The other tests need no files: they give small inputs with their exact
 * results, and so fix the order of the output, the treatment of duplicates and what is dropped.
 */
#include "enc/codes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "enc/features.h"

using namespace navorin::enc;

namespace {

// code → acronym from one of GDAL's catalogue tables (code first, acronym third column).
std::map<int, std::string> gdal_catalogue(const std::string& name) {
  // A file that cannot be opened leaves the map empty, and the caller takes that as the sign to
  // skip its test.
  std::map<int, std::string> out;
  std::ifstream in("/usr/share/gdal/" + name);
  std::string line;
  // The heading row is dropped here, because std::stoi below throws on a first column that does
  // not begin with a number.
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<std::string> cols;
    std::string col;
    bool quoted = false;
    for (char c : line) {
      // A quote only switches the state and is not kept, so a comma between quotes stays in its
      // column: 12,"a, b",XYZ gives the three columns 12, then a, b and then XYZ.
      if (c == '"') quoted = !quoted;
      else if (c == ',' && !quoted) cols.push_back(std::move(col)), col.clear();
      else col += c;
    }
    // The last column has no comma after it, so the loop has not stored it yet.
    cols.push_back(col);
    if (cols.size() >= 3) out[std::stoi(cols[0])] = cols[2];
  }
  return out;
}

}  // namespace

TEST(CodeTables, AgreeWithTheCatalogue) {
  auto classes = gdal_catalogue("s57objectclasses.csv");
  auto attributes = gdal_catalogue("s57attributes.csv");
  if (classes.empty() || attributes.empty()) GTEST_SKIP() << "GDAL's catalogue tables are not installed";
  // operator[] makes an empty text for a code the catalogue lacks, so a table entry with an
  // unknown code fails the comparison.
  for (auto [code, acronym] : object_class_table()) EXPECT_EQ(classes[code], acronym) << "object class " << code;
  for (auto [code, acronym] : attribute_table()) EXPECT_EQ(attributes[code], acronym) << "attribute " << code;
  // Every code of the catalogue that the tables hold gives its acronym, the others nothing.
  for (int code = 0; code <= 0xFFFF; ++code) {
    // The counter is an int because a 16-bit one would wrap from 65535 to 0 and the loop would
    // never end, hence the cast.
    auto c = object_class_acronym(static_cast<std::uint16_t>(code));
    if (c) {
      EXPECT_EQ(classes[code], *c);
    }
    auto a = attribute_acronym(static_cast<std::uint16_t>(code));
    if (a) {
      EXPECT_EQ(attributes[code], *a);
    }
  }
}

TEST(CodeTables, LookUps) {
  EXPECT_EQ(object_class_acronym(42), "DEPARE");
  EXPECT_EQ(object_class_acronym(96), "PRCARE");
  EXPECT_EQ(object_class_acronym(104), "RDOCAL");
  EXPECT_EQ(object_class_acronym(3), "ACHBRT");
  EXPECT_EQ(object_class_acronym(309), "M_SDAT");
  // Gaps and edges of the table: 310 comes right after the known 309, and 65535 is the largest
  // code the parameter can hold.
  for (std::uint16_t code : {0, 1, 2, 10, 310, 65535}) EXPECT_FALSE(object_class_acronym(code)) << code;
  EXPECT_EQ(attribute_acronym(116), "OBJNAM");
  EXPECT_EQ(attribute_acronym(2), "BCNSHP");
  EXPECT_EQ(attribute_acronym(187), "WATLEV");
  for (std::uint16_t code : {0, 1, 3, 188, 65535}) EXPECT_FALSE(attribute_acronym(code)) << code;
  EXPECT_EQ(unknown_attribute_key(402), "#402");
  // Pairs of the first list come before those of the second.
  EXPECT_EQ(json_pair_texts({{"drval1", "Number"}}, {{"name", "String"}}),
            (std::vector<std::string>{"\"drval1\":\"Number\"", "\"name\":\"String\""}));
}

// The first character may take several bytes: both "ß" and "é" are two bytes in UTF-8. It may also
// grow, as "ß" becomes "SS", while the later "ß" of the same word stays as it is.
TEST(AttributeTexts, Capitalize) {
  EXPECT_EQ(capitalize_collect("ßtraße"), "SStraße");
  EXPECT_EQ(capitalize_collect("écueil"), "Écueil");
  EXPECT_EQ(capitalize_collect("rock"), "Rock");
  EXPECT_EQ(capitalize_collect(""), "");
}

// Each text goes through both parsers. White space around a piece is ignored, including the
// Unicode kinds, but a space inside it, as in "1 2", makes the piece unreadable. A bad piece is
// dropped alone: "256,255" still gives the byte 255. A number too large for 64 bits is dropped,
// not clamped, and "-0" is the number 0 but no byte, since bytes take no minus sign.
TEST(NumberLists, NumbersAndBytes) {
  struct Case {
    const char* text;
    std::vector<std::int64_t> numbers;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"1,3", {1, 3}, {1, 3}},
      {" 1 ,\t3\xc2\xa0", {1, 3}, {1, 3}},
      {"1,,3,", {1, 3}, {1, 3}},
      {"", {}, {}},
      {"1;3", {}, {}},
      {"007,+4", {7, 4}, {7, 4}},
      {"-4,-0", {-4, 0}, {}},
      {"256,255", {256, 255}, {255}},
      {"1.0,1 2,+,-", {}, {}},
      {"12345678901234567890", {}, {}},
      {"-9223372036854775808,9223372036854775807", {INT64_MIN, INT64_MAX}, {}},
      {"\xe3\x80\x80" "5\xe2\x80\xa8", {5}, {5}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_int_list(c.text), c.numbers) << c.text;
    EXPECT_EQ(parse_byte_list(c.text), c.bytes) << c.text;
  }
}

TEST(AttributeTexts, Tables) {
  // Codes without a text are left out, so three codes can give a single note.
  EXPECT_EQ(status_notes({1, 3, 10}), (std::vector<std::string_view>{"Recommended."}));
  EXPECT_EQ(status_notes({18, 2}), (std::vector<std::string_view>{"Existence doubtful.", "Occasional."}));
  EXPECT_TRUE(status_notes({0, -4, 19}).empty());
  // The result follows the order of the codes and keeps repeats.
  EXPECT_EQ(colour_names({3, 3, 1}), (std::vector<std::string_view>{"red", "red", "white"}));
  EXPECT_EQ(colour_names({7, 14}), (std::vector<std::string_view>{"gray"}));
  EXPECT_EQ(restriction_names({7, 14, 22, 28}),
            (std::vector<std::string_view>{"No entry", "Area to be avoided", "Don't remove historical artefacts"}));
}

TEST(AttributeTexts, LineAssembly) {
  EXPECT_TRUE(collect_note_lines({}, std::nullopt).empty());
  EXPECT_EQ(collect_note_lines({}, std::string("Info")), (std::vector<std::string>{"Info"}));
  EXPECT_EQ(collect_note_lines({"Disused."}, std::string("Info")), (std::vector<std::string>{"Disused.", "Info"}));
  EXPECT_EQ(collect_light_lines(std::nullopt, {"a"}), (std::vector<std::string>{"a"}));
  // The description goes before the notes, whereas the further text of collect_note_lines goes
  // after them.
  EXPECT_EQ(collect_light_lines(std::string("Fl R 4s"), {"a"}), (std::vector<std::string>{"Fl R 4s", "a"}));
  EXPECT_EQ(nonempty_parts("", "Fl", ""), (std::vector<std::string_view>{"Fl"}));
  // Only an empty text is dropped; a single space counts as content because nothing is trimmed.
  EXPECT_EQ(nonempty_parts(" ", "", "4s"), (std::vector<std::string_view>{" ", "4s"}));
  EXPECT_TRUE(nonempty_parts("", "", "").empty());
}

TEST(CellFeatures, AssemblyInRecordOrder) {
  CellRecords cell;
  DatasetParameters dp;
  // Id 9 has no record in cell.features, as after a deletion, so three ids give two features.
  cell.order = {7, 9, 8};
  FeatureRecord a;
  a.rcid = 7;
  a.objl = 17;
  // Code 402 has no acronym and must land in other_attributes, while 75 and 116 keep their order
  // in attributes.
  a.attributes = {{75, "3"}, {402, "x"}, {116, "Buoy"}};
  FeatureRecord b;
  b.rcid = 8;
  // An unknown class code does not drop the feature; only its acronym stays unset.
  b.objl = 4000;
  cell.features[7] = a;
  cell.features[8] = b;
  auto features = collect_cell_features(cell, dp);
  ASSERT_EQ(features.size(), 2u);
  EXPECT_EQ(features[0].record_id, 7u);
  EXPECT_EQ(features[0].class_acronym, "BOYLAT");
  EXPECT_EQ(features[0].attributes, (std::vector<std::pair<std::string_view, std::string>>{{"COLOUR", "3"}, {"OBJNAM", "Buoy"}}));
  EXPECT_EQ(features[0].other_attributes, (std::vector<std::pair<std::uint16_t, std::string>>{{402, "x"}}));
  EXPECT_EQ(features[1].record_id, 8u);
  EXPECT_FALSE(features[1].class_acronym);

  // Point marks: only point features that the describer accepts.
  Cell c;
  c.features = std::move(features);
  // The records have no pointers and so no geometry, which is why the kind is set by hand.
  c.features[0].geometry.kind = GeometryKind::Point;
  c.features[1].geometry.kind = GeometryKind::Point;
  auto marks = point_marks(std::vector<Cell>{c}, [](const CellFeature& f) -> std::optional<std::string> {
    if (!f.class_acronym) return std::nullopt;
    return std::string(*f.class_acronym);
  });
  EXPECT_EQ(marks, (std::vector<std::string>{"BOYLAT"}));
}
