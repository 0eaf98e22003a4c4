/*
 * Builds small S-57 cells and updates as byte strings, reads them, and compares the finished cell
 * or the exact error. The helpers go from record to file to cell: `base_cell` and `update_file`
 * join records from the test-cell builders, `read` passes the bytes to `read_cell`, and `error_of`
 * or `feature` picks out what a test looks at. The tests share no state, as each makes its own
 * bytes. One test calls the list instruction template directly, and the last one writes real files
 * to disk, because file names, gaps in the numbering and special files matter there.
 */
#include "enc/s57_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "enc/codes.h"
#include "enc/test_cells.h"

using namespace navorin::enc;
namespace t = navorin::enc::testing;

namespace {

// The reader turns these codes into the names the tests expect: 116 comes back as "OBJNAM" and 17
// as "BOYLAT".
constexpr std::uint16_t kObjnam = 116;
constexpr std::uint16_t kBoylat = 17;

// A base cell at update `updn` with one point feature (id 1) on node 10, plus `more`.
std::string base_cell(const std::string& updn = "0", std::vector<std::string> more = {}) {
  // The raw pair is latitude first, then longitude. The first test gets it back as 38.5 and -76.4,
  // so the default parameters divide coordinates by 10,000,000.
  std::vector<std::string> recs{t::dsid_record(updn), t::dspm_record(), t::node_record(10, {385000000, -764000000}),
                                t::feature_record(1, 1, kBoylat, {{kObjnam, "Buoy 1"}}, {{120, 10}})};
  // Extra records go after feature 1, so it stays at index 0 of the result, and tests rely on that
  // when they use `features[0]`.
  recs.insert(recs.end(), more.begin(), more.end());
  return t::file(recs);
}

// Reads from memory without file names, so errors come back with their own kind and fields and not
// as File errors with a path in front.
S57Result<Cell> read(const std::string& base, const std::vector<std::string>& updates = {}) {
  // The views point into the caller's strings, which live until the call returns; the bytes are
  // not copied here.
  std::vector<std::string_view> views(updates.begin(), updates.end());
  return read_cell(base, views);
}

// EXPECT_FALSE notes a failure but does not stop the test, so the conditional keeps `error()` from
// being called on a success. The default error returned then has an empty name and equals none of
// the errors the tests expect.
S57Error error_of(const S57Result<Cell>& r) {
  EXPECT_FALSE(r.ok());
  return r.ok() ? S57Error{} : r.error();
}

// Returns the first feature with this id, or null when there is none. The pointer leads into the
// cell's own vector, so the cell must outlive it.
const CellFeature* feature(const Cell& c, std::uint32_t rcid) {
  for (const auto& f : c.features)
    if (f.record_id == rcid) return &f;
  return nullptr;
}

// Puts the identification record with the update number in front of the given records. It adds no
// dataset parameters, which an update doesn't need.
std::string update_file(const std::string& updn, std::vector<std::string> recs) {
  recs.insert(recs.begin(), t::dsid_record(updn));
  return t::file(recs);
}

// Builds a feature record with instruction 3 (modify). `rver` must be one above the stored version
// to be accepted: feature 1 starts at version 1, so its first change carries 2. `more` holds the
// fields that make the actual change.
std::string modify_feature(std::uint32_t rcid, std::uint16_t rver, t::Fields more) {
  t::Fields f{{"0001", "x"}, {"FRID", t::frid(rcid, 1, kBoylat, rver, 3)}};
  f.insert(f.end(), more.begin(), more.end());
  return t::record(f);
}

}  // namespace

// The texts are compared in full, because users see them and other messages put a file name in
// front of them.
TEST(S57Reader, ErrorTexts) {
  EXPECT_EQ(S57Error::truncated("leader").message(), "file ends too early: leader");
  EXPECT_EQ(S57Error::invalid("field tag").message(), "not valid S-57: field tag");
  EXPECT_EQ(S57Error::no_parameters().message(), "no dataset parameters (DSPM) in the cell");
  EXPECT_EQ(S57Error::update_order(3, 5).message(), "update files out of order: have update 3, next file is update 5");
  EXPECT_EQ(S57Error::record_version(2, 2).message(), "update targets record version 2, but the record is at version 2");
  EXPECT_EQ(S57Error::missing("vector record").message(), "update modifies a vector record that doesn't exist");
  EXPECT_EQ(S57Error::file("US5XX.000: no such file").message(), "US5XX.000: no such file");
  // The ISO 8211 layer's errors keep their kind and name, in the reader's words.
  EXPECT_EQ(S57Error(Iso8211Error::truncated("leader")), S57Error::truncated("leader"));
  EXPECT_EQ(S57Error(Iso8211Error::invalid("field tag")), S57Error::invalid("field tag"));
}

// Follows one buoy from raw records to a finished feature: its codes become acronyms, and its
// pointer to node 120/10 becomes a point in degrees.
TEST(S57Reader, ReadsIdentificationParametersAndFeatures) {
  auto r = read(base_cell("0"));
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(r->name, "CELL");
  EXPECT_EQ(r->edition, 1u);
  EXPECT_EQ(r->update_date, "20240101");
  EXPECT_EQ(r->issue_date, "20240102");
  EXPECT_EQ(r->scale, 20000u);
  EXPECT_EQ(r->vertical_datum, 17);
  EXPECT_EQ(r->sounding_datum, 23);
  ASSERT_EQ(r->features.size(), 1u);
  const CellFeature& f = r->features[0];
  EXPECT_EQ(f.class_acronym, "BOYLAT");
  ASSERT_EQ(f.attributes.size(), 1u);
  EXPECT_EQ(f.attributes[0].first, "OBJNAM");
  EXPECT_EQ(f.geometry.kind, GeometryKind::Point);
  EXPECT_DOUBLE_EQ(f.geometry.point.lon, -76.4);
  EXPECT_DOUBLE_EQ(f.geometry.point.lat, 38.5);
}

TEST(S57Reader, DatasetErrors) {
  const std::string no_dspm = t::file({t::dsid_record("0")});
  const std::string update_with_dspm = update_file("1", {t::dspm_record()});
  // Parameters in an update do not stand in for those of the base cell, so the cell still counts
  // as having none.
  EXPECT_EQ(error_of(read(no_dspm, {update_with_dspm})), S57Error::no_parameters());
  // Coordinates and depths are divided by these two factors, so a zero in either is refused before
  // any geometry is made.
  EXPECT_EQ(error_of(read(t::file({t::dspm_record(0)}))), S57Error::invalid("DSPM multiplication factors"));
  EXPECT_EQ(error_of(read(t::file({t::dspm_record(10, 0)}))), S57Error::invalid("DSPM multiplication factors"));
  // From here on fields are cut at chosen lengths, and the error must name the first subfield that
  // no longer fits. 17 bytes end one byte into the four of COMF; a FRID of 8 bytes ends halfway
  // through OBJL.
  EXPECT_EQ(error_of(read(t::file({t::record({{"DSPM", t::dspm().substr(0, 17)}})}))), S57Error::truncated("COMF"));
  EXPECT_EQ(error_of(read(t::file({t::record({{"DSPM", ""}})}))), S57Error::truncated("RCNM"));
  EXPECT_EQ(error_of(read(t::file({t::record({{"VRID", t::vrid(110, 1).substr(0, 7)}})}))),
            S57Error::truncated("RUIN"));
  EXPECT_EQ(error_of(read(t::file({t::record({{"FRID", t::frid(1, 1, 1).substr(0, 8)}})}))),
            S57Error::truncated("OBJL"));
  std::string dsid = t::dsid("CELL", "1", "0");
  EXPECT_EQ(error_of(read(t::file({t::record({{"DSID", dsid.substr(0, dsid.size() - 6)}})}))),
            S57Error::truncated("ISDT"));
}

// An edition that can't be read as a number gives 0 and the cell is still read. Blanks around the
// digits are dropped, including the 0xA0 one, and a plus sign is accepted. "4a" is not read as 4,
// and 99999999999 gives 0 because it doesn't fit 32 bits.
TEST(S57Reader, EditionText) {
  // The literal with 0xA0 is written in two pieces because a hex escape takes in every hex digit
  // that follows; in one piece the 5 would become part of the escape.
  struct Case {
    const char* edtn;
    std::uint32_t edition;
  } cases[] = {{" 4 ", 4}, {"4a", 0}, {"+7", 7}, {"\xa0" "5", 5}, {"", 0}, {"-1", 0}, {"99999999999", 0}};
  for (auto c : cases) {
    auto r = read(t::file({t::dsid_record("0", c.edtn), t::dspm_record()}));
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_EQ(r->edition, c.edition) << c.edtn;
  }
}

TEST(S57Reader, FeatureRecordContents) {
  // Same id twice: listed twice, both with the later content. 0xB0 is "°"; blanks stay.
  auto r = read(base_cell("0", {t::feature_record(1, 1, 17, {{kObjnam, "Later"}}, {{120, 10}}),
                                t::feature_record(2, 255, 4000, {{kObjnam, "12\xb0 "}, {402, "nat"}}, {})}));
  ASSERT_TRUE(r.ok()) << r.message();
  // Ids 1, 1 and 2: the order list keeps both mentions of id 1, while the record map has one entry
  // per id, which is why both show the later text.
  ASSERT_EQ(r->features.size(), 3u);
  EXPECT_EQ(r->features[0].attributes[0].second, "Later");
  EXPECT_EQ(r->features[1].attributes[0].second, "Later");
  const CellFeature& national = r->features[2];
  // Class 4000 has no acronym, so the feature is kept with its bare code. Attribute 402 is treated
  // the same way and lands in `other_attributes`.
  EXPECT_FALSE(national.class_acronym);
  EXPECT_EQ(national.class_code, 4000);
  // The single byte 0xB0 comes out as the two-byte UTF-8 degree sign, and the trailing blank is
  // not trimmed.
  EXPECT_EQ(national.attributes[0].second, "12° ");
  ASSERT_EQ(national.other_attributes.size(), 1u);
  EXPECT_EQ(national.other_attributes[0].first, 402);
  EXPECT_EQ(national.geometry.kind, GeometryKind::None);

  // A base FRID of 11 bytes (no RUIN) is accepted.
  auto short_frid = read(base_cell("0", {t::record({{"FRID", t::frid(3, 1, 17).substr(0, 11)}})}));
  ASSERT_TRUE(short_frid.ok()) << short_frid.message();
  EXPECT_EQ(short_frid->features.size(), 2u);
}

// Each field is cut inside an entry, and the reader must report the subfield instead of dropping
// the incomplete tail.
TEST(S57Reader, CutSubfields) {
  auto with_fields = [](t::Fields f) {
    // The header field goes in front, so the cut field belongs to a well-formed feature and is the
    // only thing wrong with the record.
    f.insert(f.begin(), {"FRID", t::frid(5, 1, 17)});
    return read(base_cell("0", {t::record(f)}));
  };
  auto vector_with = [](t::Fields f) {
    f.insert(f.begin(), {"VRID", t::vrid(110, 77)});
    return read(base_cell("0", {t::record(f)}));
  };
  EXPECT_EQ(error_of(with_fields({{"ATTF", "\x75"}})), S57Error::truncated("ATTL"));
  // A whole attribute followed by one stray byte still fails: a code takes two bytes, so the rest
  // can't be passed over as padding.
  EXPECT_EQ(error_of(with_fields({{"ATTF", t::attf({{116, "a"}}) + "\x75"}})), S57Error::truncated("ATTL"));
  // One pointer takes 8 bytes: RCNM 1, RCID 4, then ORNT, USAG and MASK with 1 each. Three bytes
  // thus end inside RCID and seven end before MASK. MASK must be present although `SpatialPointer`
  // doesn't keep it.
  const std::string p = t::fspt({{110, 10}});
  EXPECT_EQ(error_of(with_fields({{"FSPT", p.substr(0, 3)}})), S57Error::truncated("RCID"));
  EXPECT_EQ(error_of(with_fields({{"FSPT", p + p.substr(0, 6)}})), S57Error::truncated("USAG"));
  EXPECT_EQ(error_of(with_fields({{"FSPT", p.substr(0, 7)}})), S57Error::truncated("MASK"));
  EXPECT_EQ(error_of(vector_with({{"SG2D", t::sg2d({{1, 2}}).substr(0, 3)}})), S57Error::truncated("YCOO"));
  EXPECT_EQ(error_of(vector_with({{"SG2D", t::sg2d({{1, 2}}).substr(0, 6)}})), S57Error::truncated("XCOO"));
  EXPECT_EQ(error_of(vector_with({{"SG3D", t::sg3d({{1, 2, 3}}).substr(0, 10)}})), S57Error::truncated("VE3D"));
  EXPECT_EQ(error_of(vector_with({{"VRPT", t::vrpt({{120, 1, 1}}).substr(0, 7)}})), S57Error::truncated("TOPI"));
  EXPECT_EQ(error_of(vector_with({{"VRPT", t::vrpt({{120, 1, 1}}).substr(0, 8)}})), S57Error::truncated("MASK"));
}

TEST(S57Updates, DatesOfTheUpdateFiles) {
  // Update files leave UADT blank: the base cell's update date stays, the issue date moves on.
  auto blank_uadt = t::file({t::record({{"DSID", t::dsid("CELL.001", "1", "1", "        ", "20240301")}})});
  auto dated = t::file({t::record({{"DSID", t::dsid("CELL.002", "1", "2", "20240401", "20240402")}})});
  auto r = read(base_cell(), {blank_uadt});
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(r->update_date, "20240101");
  EXPECT_EQ(r->issue_date, "20240301");
  // The update's own identification says "CELL.001", but the name of the base cell stays.
  EXPECT_EQ(r->name, "CELL");
  r = read(base_cell(), {blank_uadt, dated});
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(r->update_date, "20240401");
  EXPECT_EQ(r->issue_date, "20240402");
  EXPECT_EQ(r->update_number, 2u);
}

TEST(S57Updates, NumberingAndRecordVersions) {
  // After update 3 the next one must be 4; a gap is refused in the same way as a wrong order.
  EXPECT_EQ(error_of(read(base_cell("3"), {update_file("5", {})})), S57Error::update_order(3, 5));
  // The file without records in the middle is passed over and does not use up a number, so 5 still
  // follows 4.
  auto ok = read(base_cell("3"), {update_file("4", {}), t::file({}), update_file("5", {})});
  ASSERT_TRUE(ok.ok()) << ok.message();
  EXPECT_EQ(ok->update_number, 5u);

  EXPECT_EQ(error_of(read(base_cell(), {update_file("1", {modify_feature(1, 1, {})})})),
            S57Error::record_version(1, 1));
  // Version 2 would fit a fresh record, so what is tested here is the unknown id and not the
  // version.
  EXPECT_EQ(error_of(read(base_cell(), {update_file("1", {modify_feature(9, 2, {})})})),
            S57Error::missing("feature record"));
  std::string vmod = t::record({{"VRID", t::vrid(110, 99, 2, 3)}});
  EXPECT_EQ(error_of(read(base_cell(), {update_file("1", {vmod})})), S57Error::missing("vector record"));
  // Version 65535 wraps to 0.
  std::string base = t::file({t::dsid_record("0"), t::dspm_record(), t::node_record(10, {1, 2}),
                              t::record({{"FRID", t::frid(1, 1, 17, 65535)}, {"FSPT", t::fspt({{120, 10}})}})});
  // The expected version is counted in 16 bits: 65535 + 1 gives 0, so the update with version 0 is
  // the right successor.
  EXPECT_TRUE(read(base, {update_file("1", {modify_feature(1, 0, {})})}).ok());
  // Only 1, 2 and 3 are instructions. 4 is refused for a feature here and 0 for a vector record
  // below.
  EXPECT_EQ(error_of(read(base_cell(), {update_file("1", {t::record({{"FRID", t::frid(1, 1, 17, 2, 4)}})})})),
            S57Error::invalid("feature update instruction (RUIN)"));
  EXPECT_EQ(error_of(read(base_cell(), {update_file("1", {t::record({{"VRID", t::vrid(110, 10, 2, 0)}})})})),
            S57Error::invalid("vector update instruction (RUIN)"));
  // The same 11-byte FRID that a base cell may have is an error in an update, since without RUIN
  // there is no telling what to do with the record.
  EXPECT_EQ(error_of(read(base_cell(), {update_file("1", {t::record({{"FRID", t::frid(1, 1, 17).substr(0, 11)}})})})),
            S57Error::truncated("RUIN"));
}

// Attributes are merged by code: a value replaces the old one in place, a new code goes to the
// end, and a value of the single byte 0x7F removes the attribute.
TEST(S57Updates, AttributeChanges) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::uint16_t, std::string>> attf;
    std::vector<std::pair<std::string_view, std::string>> expected;
  } cases[] = {
      {"DEL removes", {{kObjnam, "\x7f"}}, {}},
      {"replaces", {{kObjnam, "Renamed"}}, {{"OBJNAM", "Renamed"}}},
      {"adds", {{75, "3,4"}}, {{"OBJNAM", "Buoy 1"}, {"COLOUR", "3,4"}}},
      {"DEL of an absent one adds nothing", {{75, "\x7f"}}, {{"OBJNAM", "Buoy 1"}}},
  };
  for (const auto& c : cases) {
    auto r = read(base_cell(), {update_file("1", {modify_feature(1, 2, {{"ATTF", t::attf(c.attf)}})})});
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_EQ(r->features[0].attributes, c.expected) << c.what;
  }
}

// Runs the template on plain numbers, starting from 1, 2, 3 each time. Modify at index 2 with
// count 2 starts at offset 1 and overwrites two entries, giving 1, 8, 9. Insert at 4 is the
// furthest place allowed, just past the end, while 5 is out of range. Insert goes by the entries
// and ignores the count, hence the rows with count 0.
TEST(S57Updates, ListInstructions) {
  struct Case {
    std::uint8_t c;
    std::uint16_t i, k;
    std::vector<int> entries;
    std::vector<int> expected;  // empty with fails = true: refused
    bool fails = false;
  } cases[] = {
      {1, 1, 0, {9}, {9, 1, 2, 3}},         {1, 4, 0, {9}, {1, 2, 3, 9}},
      {1, 5, 0, {9}, {}, true},             {2, 2, 2, {}, {1}},
      {2, 3, 2, {}, {}, true},              {3, 2, 2, {8, 9}, {1, 8, 9}},
      {3, 2, 2, {8}, {}, true},             {4, 1, 1, {}, {}, true},
  };
  for (const auto& c : cases) {
    std::vector<int> list{1, 2, 3};
    auto e = apply_list_instruction(list, c.c, c.i, c.k, c.entries);
    if (c.fails) {
      EXPECT_EQ(e, S57Error::invalid("update instruction out of range")) << int(c.c) << " " << c.i;
      // A refused instruction must leave the list as it was, so the range is checked before
      // anything is changed.
      EXPECT_EQ(list, (std::vector<int>{1, 2, 3}));
    } else {
      EXPECT_FALSE(e);
      EXPECT_EQ(list, c.expected) << int(c.c) << " " << c.i;
    }
  }
  std::vector<int> list{1};
  // Index 0 has its own error and is tested first, because the offset is index minus 1 and would
  // wrap around to a huge unsigned number.
  EXPECT_EQ(apply_list_instruction(list, 1, 0, 1, {2}), S57Error::invalid("update index 0"));
}

TEST(S57Updates, PointerAndCoordinateControls) {
  // An edge 20 from node 10 to node 11 with one inner point, a line feature 2 on it.
  const std::vector<std::string> more{t::node_record(11, {3, 4}), t::edge_record(20, 10, 11, {{5, 6}}),
                                      t::feature_record(2, 2, 30, {}, {{130, 20}})};
  // Modifies the edge at version 2, the one after its stored version. The given fields follow the
  // VRID, so each case shows only its control field and data.
  auto edge_update = [](t::Fields f) {
    f.insert(f.begin(), {"VRID", t::vrid(130, 20, 2, 3)});
    return update_file("1", {t::record(f)});
  };
  // Counts the points of the feature's first line, end nodes included: node 10, the inner point
  // and node 11 make 3 before any update.
  auto line_of = [](const Cell& c) { return feature(c, 2)->geometry.parts.at(0).size(); };

  // The control is instruction, index, count. The edge stores one inner point, so inserting at
  // index 2 appends, and the line grows from 3 points to 4.
  auto appended = read(base_cell("0", more), {edge_update({{"SGCC", t::control(1, 2, 1)}, {"SG2D", t::sg2d({{7, 8}})}})});
  ASSERT_TRUE(appended.ok()) << appended.message();
  EXPECT_EQ(line_of(*appended), 4u);
  EXPECT_EQ(error_of(read(base_cell("0", more), {edge_update({{"SGCC", t::control(1, 3, 1)}, {"SG2D", t::sg2d({{7, 8}})}})})),
            S57Error::invalid("update instruction out of range"));
  // Asks to modify two points where the edge has one and the update brings one, so neither the
  // range nor the number of entries fits.
  EXPECT_EQ(error_of(read(base_cell("0", more), {edge_update({{"SGCC", t::control(3, 1, 2)}, {"SG2D", t::sg2d({{7, 8}})}})})),
            S57Error::invalid("update instruction out of range"));
  EXPECT_EQ(error_of(read(base_cell("0", more), {edge_update({{"SGCC", "\x01\x01"}})})), S57Error::truncated("SGCC"));
  EXPECT_EQ(error_of(read(base_cell("0", more), {edge_update({{"SGCC", t::control(1, 1, 1)}, {"SG2D", "abc"}})})),
            S57Error::truncated("YCOO"));
  // VRPC: pointing the end at node 10 instead.
  auto repointed = read(base_cell("0", more), {edge_update({{"VRPC", t::control(3, 2, 1)}, {"VRPT", t::vrpt({{120, 10, 2}})}})});
  ASSERT_TRUE(repointed.ok()) << repointed.message();
  const auto& line = feature(*repointed, 2)->geometry.parts.at(0);
  // Both ends now rest on node 10, so the line closes. This shows that end points are taken from
  // the nodes after the update has been applied.
  EXPECT_EQ(line.front(), line.back());

  // FSPC: FSIX 0 fails; deleting the only pointer leaves no geometry.
  auto fspc = [](std::uint8_t c, std::uint16_t i, std::uint16_t k) {
    return update_file("1", {t::record({{"FRID", t::frid(2, 2, 30, 2, 3)}, {"FSPC", t::control(c, i, k)}})});
  };
  EXPECT_EQ(error_of(read(base_cell("0", more), {fspc(2, 0, 1)})), S57Error::invalid("update index 0"));
  // The feature itself stays in the cell with geometry kind None; losing its last pointer doesn't
  // delete it.
  auto removed = read(base_cell("0", more), {fspc(2, 1, 1)});
  ASSERT_TRUE(removed.ok()) << removed.message();
  EXPECT_EQ(feature(*removed, 2)->geometry.kind, GeometryKind::None);
}

// Checks that changes to a vector record show in the features pointing at it, though the features
// themselves are not updated.
TEST(S57Updates, VectorRecordsAndSoundings) {
  // Soundings on record 110/5 (feature 3); the point feature 1 sits on node 120/10.
  const std::vector<std::string> more{
      t::record({{"VRID", t::vrid(110, 5)}, {"SG3D", t::sg3d({{1, 2, 30}, {3, 4, 40}})}}),
      t::feature_record(3, 1, 129, {}, {{110, 5}})};
  auto sgcc = [](t::Fields f) {
    f.insert(f.begin(), {"VRID", t::vrid(110, 5, 2, 3)});
    return t::record(f);
  };
  // Depths are compared in metres and in stored order; raw 30 and 40 read as 3.0 and 4.0.
  auto depths = [](const Cell& c) {
    std::vector<double> d;
    for (const auto& s : feature(c, 3)->geometry.soundings) d.push_back(s.depth);
    return d;
  };
  // A 3-D list takes the update's SG3D triples, even when the record also carries SG2D.
  auto modified = read(base_cell("0", more), {update_file("1", {sgcc({{"SGCC", t::control(3, 2, 1)},
                                                                       {"SG2D", t::sg2d({{9, 9}})},
                                                                       {"SG3D", t::sg3d({{3, 4, 55}})}})})});
  ASSERT_TRUE(modified.ok()) << modified.message();
  // Index 2 with count 1 replaces only the second sounding: raw 55 becomes 5.5 and the first stays
  // at 3.0.
  EXPECT_EQ(depths(*modified), (std::vector<double>{3.0, 5.5}));
  auto removed = read(base_cell("0", more), {update_file("1", {sgcc({{"SGCC", t::control(2, 1, 1)}})})});
  ASSERT_TRUE(removed.ok()) << removed.message();
  EXPECT_EQ(depths(*removed), (std::vector<double>{4.0}));

  // Deleting the node takes the point's geometry; inserting it again over itself moves it.
  auto vdel = read(base_cell(), {update_file("1", {t::record({{"VRID", t::vrid(120, 10, 1, 2)}})})});
  ASSERT_TRUE(vdel.ok()) << vdel.message();
  EXPECT_EQ(feature(*vdel, 1)->geometry.kind, GeometryKind::None);
  auto vins = read(base_cell(), {update_file("1", {t::record({{"VRID", t::vrid(120, 10, 1, 1)},
                                                              {"SG2D", t::sg2d({{20000000, 30000000}})}})})});
  ASSERT_TRUE(vins.ok()) << vins.message();
  // The raw pair 20000000, 30000000 is latitude 2 and longitude 3, and `LonLat` takes the
  // longitude first. Inserting a record that already exists replaces it and is not an error.
  EXPECT_EQ(feature(*vins, 1)->geometry.point, (LonLat{3, 2}));
}

// A deleted id keeps its slot, so inserting it again later brings it back to its old place and
// does not list it twice.
TEST(S57Updates, DeleteAndInsertKeepOneEntryInOrder) {
  const std::vector<std::string> more{t::feature_record(2, 255, 302, {}, {}), t::feature_record(3, 255, 302, {}, {})};
  auto del = [](std::uint32_t id) { return t::record({{"FRID", t::frid(id, 255, 302, 2, 2)}}); };
  auto ins = [](std::uint32_t id, const char* name) {
    return t::record({{"FRID", t::frid(id, 255, 302, 1, 1)}, {"ATTF", t::attf({{kObjnam, name}})}});
  };
  // Update 1 also deletes id 99, which the cell lacks, and that does not stop the reading. In
  // update 2, feature 2 returns between 1 and 3, while the unknown id 4 goes to the end.
  auto r = read(base_cell("0", more), {update_file("1", {del(2), del(99)}), update_file("2", {ins(2, "back"), ins(4, "new")})});
  ASSERT_TRUE(r.ok()) << r.message();
  std::vector<std::uint32_t> ids;
  for (const auto& f : r->features) ids.push_back(f.record_id);
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{1, 2, 3, 4}));
  EXPECT_EQ(feature(*r, 2)->attributes[0].second, "back");

  auto gone = read(base_cell("0", more), {update_file("1", {del(2)})});
  ASSERT_TRUE(gone.ok());
  // Without a later insert the kept slot yields no feature, so only 1 and 3 are left.
  EXPECT_EQ(gone->features.size(), 2u);
  EXPECT_FALSE(feature(*gone, 2));
}

// Before, errors in an update named no file, a gap in the update numbers silently ended the
// sequence, and an update pointing at records the cell lacked dropped geometry unannounced.
TEST(S57Files, ErrorsAndWarningsNameTheirFile) {
  namespace fs = std::filesystem;
  // The process id keeps test runs going on at the same time apart, and the directory is emptied
  // first in case an earlier run left files under the same id.
  fs::path dir = fs::temp_directory_path() / ("navorin-s57-files-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Returns the full path, because the expected messages begin with it.
  auto put = [&](const std::string& name, const std::string& bytes) {
    std::string p = (dir / name).string();
    EXPECT_TRUE(navorin::write_file_atomic(p, bytes).ok());
    return p;
  };
  // 100 selects a feature record, and any other value is taken as the RCNM of a vector record.
  auto del = [](std::uint8_t rcnm, std::uint32_t id) {
    if (rcnm == 100) return t::record({{"FRID", t::frid(id, 255, 302, 2, 2)}});
    return t::record({{"VRID", t::vrid(rcnm, id, 2, 2)}});
  };
  std::string base = put("CELL.000", base_cell("0"));
  // Update 1 deletes the buoy's node and a feature the cell never had.
  std::string one = put("CELL.001", update_file("1", {del(120, 10), del(100, 77)}));
  auto r = read_cell_files(base);
  ASSERT_TRUE(r.ok()) << r.message();
  // The whole list is compared, so order counts: first what the update could not find to delete,
  // then the pointers left dangling. Both name the update, since the base cell was complete until
  // it was applied.
  EXPECT_EQ(r->warnings, (std::vector<std::string>{
                             one + ": deletes feature record 77, which the cell does not have",
                             one + ": feature 1 points at connected node 10, which the cell does not have; that part "
                                   "of its geometry is left out"}));

  // A damaged update is named, not the base cell.
  std::string two = put("CELL.002", update_file("2", {modify_feature(1, 5, {})}));
  auto bad = read_cell_files(base);
  ASSERT_FALSE(bad.ok());
  // Version 5 is too far ahead of the stored 1. One bad record in an update fails the whole read,
  // where a missing record to delete gives just a warning.
  EXPECT_EQ(bad.message(), two + ": update targets record version 5, but the record is at version 1");

  // A gap in the numbers ends the updates there: the cell is read with the ones before it
  // and says which file is missing and what was left unapplied.
  fs::remove(two);
  std::string four = put("CELL.004", update_file("4", {}));
  std::string five = put("CELL.005", update_file("5", {}));
  // The name only resembles an update. It must not fill the place of number 3 or appear among the
  // files not applied.
  put("CELL.003x", "not an update");
  auto gap = read_cell_files(base);
  ASSERT_TRUE(gap.ok()) << gap.message();
  // Update 1 was applied before the gap at 2, so the cell stands at 1 even though 4 and 5 are
  // there.
  EXPECT_EQ(gap->update_number, 1u);
  EXPECT_EQ(gap->missing_update, (dir / "CELL.002").string());
  ASSERT_FALSE(gap->warnings.empty());
  EXPECT_EQ(gap->warnings.back(), "update file " + (dir / "CELL.002").string() +
                                      " is missing, so CELL.004 to CELL.005 were not applied and the cell is not "
                                      "fully updated");
  auto files = cell_update_files(base);
  // The lookup sorts the files the same way without reading a cell: what can be applied, and what
  // lies beyond the gap.
  EXPECT_EQ(files.paths, std::vector<std::string>{one});
  EXPECT_EQ(files.not_applied, (std::vector<std::string>{four, five}));
  fs::remove(five);

  // Update files without their base cell say that the base cell is missing.
  {
    // This path is never written; only its update exists. The next cases ask for the missing base
    // cell, then open the update itself as if it were one.
    std::string lone = (dir / "LONE.000").string();
    std::string up = put("LONE.001", update_file("1", {}));
    auto no_base = read_cell_files(lone);
    ASSERT_FALSE(no_base.ok());
    EXPECT_EQ(no_base.message(), "the base cell " + lone + " is missing, so its update files (LONE.001 …) cannot be read");
    auto as_base = read_cell_files(up);
    ASSERT_FALSE(as_base.ok());
    EXPECT_EQ(as_base.message(), up + ": this is an update file, and its base cell LONE.000 is missing");
    // Bytes alone carry no path, so the message gives the update number instead. That number
    // doesn't decide by itself, as a base cell already at update 3 is read without complaint in
    // the numbering test.
    auto in_memory = read_cell(update_file("1", {}));
    ASSERT_FALSE(in_memory.ok());
    EXPECT_EQ(in_memory.message(), "this is update 1 of a cell, not a base cell: its base cell (.000) is missing");
  }

  // A FIFO named as an update is refused at once instead of waiting for a writer.
  fs::remove(four);
  // The FIFO takes number 2, right after the update that is still there, so the reader does reach
  // it. A plain open for reading would block here, as nothing ever writes to it.
  ASSERT_EQ(::mkfifo((dir / "CELL.002").c_str(), 0600), 0);
  auto fifo = read_cell_files(base);
  ASSERT_FALSE(fifo.ok());
  EXPECT_EQ(fifo.message(), "cannot read " + two + ": it is not a regular file");
  fs::remove_all(dir);
}
