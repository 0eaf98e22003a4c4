// Cut and corrupted cells give an error or a cell, never a crash (the sanitizer build runs
// these too).
#include <gtest/gtest.h>

#include <set>

#include "enc/enc.h"
#include "enc/test_cells.h"

using namespace navorin::enc;
namespace t = navorin::enc::testing;

namespace {

// A cell as single records and as one run of bytes. The boundaries hold the offset of each
// record's start and of the end, so that a test can tell a cut between records from one inside a
// record.
struct SmallCell {
  std::vector<std::string> records;
  std::string bytes;
  std::set<std::size_t> boundaries;
  std::string update;
};

// Three nodes and three edges form a triangle. The area lists edge 13 reversed and before edge 12,
// so closing its ring takes both a search by first point and one by last point.
SmallCell small_cell() {
  SmallCell c;
  c.records = {t::record({{"0000", "descriptive"}}),
               t::dsid_record("0"),
               t::dspm_record(),
               t::node_record(1, {0, 0}),
               t::node_record(2, {0, 100}),
               t::node_record(3, {100, 100}),
               t::edge_record(11, 1, 2, {{10, 50}}),
               t::edge_record(12, 2, 3, {}),
               t::edge_record(13, 3, 1, {}),
               t::record({{"VRID", t::vrid(110, 4)}, {"SG3D", t::sg3d({{5, 5, 12}, {6, 6, 34}})}}),
               t::feature_record(1, 3, 42, {{87, "0"}, {88, "5.5"}}, {{130, 11}, {130, 13, 2}, {130, 12}}),
               t::feature_record(2, 2, 30, {}, {{130, 11}, {130, 12}}),
               t::feature_record(3, 1, 129, {}, {{110, 4}})};
  std::size_t offset = 0;
  for (const auto& r : c.records) {
    c.boundaries.insert(offset);
    offset += r.size();
    c.bytes += r;
  }
  c.boundaries.insert(offset);
  // The update names feature 1 and edge 11 of the base cell, so it has a meaning only on top of
  // those records.
  c.update = t::file({t::dsid_record("1"),
                      t::record({{"FRID", t::frid(1, 3, 42, 2, 3)}, {"ATTF", t::attf({{116, "Name"}})},
                                 {"FSPC", t::control(2, 2, 1)}}),
                      t::record({{"VRID", t::vrid(130, 11, 2, 3)}, {"SGCC", t::control(1, 1, 1)},
                                 {"SG2D", t::sg2d({{20, 60}})}})});
  return c;
}

}  // namespace

// Shows that the undamaged input reads, without which the errors expected below would prove
// nothing. The update number 1 shows that the update was applied as well.
TEST(DamagedFiles, TheSmallCellReads) {
  SmallCell c = small_cell();
  auto r = read_cell(c.bytes, {c.update});
  ASSERT_TRUE(r.ok()) << r.message();
  ASSERT_EQ(r->features.size(), 3u);
  EXPECT_EQ(r->features[0].geometry.kind, GeometryKind::Area);
  EXPECT_EQ(r->features[1].geometry.kind, GeometryKind::Lines);
  EXPECT_EQ(r->features[2].geometry.soundings.size(), 2u);
  EXPECT_EQ(r->update_number, 1u);
}

TEST(DamagedFiles, EveryCutInsideARecordIsAnError) {
  SmallCell c = small_cell();
  for (std::size_t n = 1; n < c.bytes.size(); ++n) {
    auto r = read_cell(std::string_view(c.bytes).substr(0, n));
    if (c.boundaries.contains(n)) continue;  // a shorter but whole file
    ASSERT_FALSE(r.ok()) << "cut at " << n;
    EXPECT_EQ(r.error().kind, S57Error::Kind::Truncated) << n;
  }
  for (std::size_t n = 1; n < c.update.size(); ++n) {
    // The boundaries of the update are not recorded, so a cut may succeed here; an error only has
    // to carry a message.
    auto r = read_cell(c.bytes, {std::string_view(c.update).substr(0, n)});
    if (r.ok()) continue;  // cut at a record boundary of the update
    EXPECT_FALSE(r.message().empty());
  }
}

TEST(DamagedFiles, CorruptedBytesGiveAnErrorOrACell) {
  SmallCell c = small_cell();
  std::size_t errors = 0;
  for (std::size_t i = 0; i < c.bytes.size(); ++i) {
    // Each byte is replaced in turn. A '9' can turn a length or a count into another plausible
    // number, and 0x1e is the field terminator of ISO 8211, so it can end a field early.
    for (char v : {'\xff', '\x00', '9', '\x1e'}) {
      std::string damaged = c.bytes;
      damaged[i] = v;
      auto r = read_cell(damaged, {c.update});
      if (!r.ok()) {
        ++errors;
        EXPECT_FALSE(r.message().empty());
      }
    }
  }
  for (std::size_t i = 0; i < c.update.size(); ++i) {
    std::string damaged = c.update;
    damaged[i] = '\xff';
    auto r = read_cell(c.bytes, {damaged});
    if (!r.ok()) {
      EXPECT_FALSE(r.message().empty());
    }
  }
  // If no damage were refused, the message check in the first loop would never have run.
  EXPECT_GT(errors, 0u);
}
