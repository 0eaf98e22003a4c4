/*
 * Checks the record parser and the field cursor on small files built in memory. Many of the
 * malformed inputs are one good file with a single byte replaced, and the parser stops at the
 * first check that fails, so the expected errors also pin down the order of its checks.
 */
#include "enc/iso8211.h"

#include <gtest/gtest.h>

#include "enc/test_cells.h"

using namespace navorin::enc;
namespace t = navorin::enc::testing;

namespace {

// If parsing succeeds, the failed expectation is recorded and a default error returned, so the
// remaining cases still run.
Iso8211Error error_of(std::string_view bytes) {
  auto r = parse_iso8211_record(bytes);
  EXPECT_FALSE(r.ok());
  return r.ok() ? Iso8211Error{} : r.error();
}

}  // namespace

TEST(Iso8211, ReadsFieldsAsViewsWithoutTerminator) {
  // Held in a variable because the parsed fields are views into it.
  std::string bytes = t::file({t::record({{"0001", "ab"}, {"DSID", "xyz"}, {"DSID", "second"}})});
  auto r = parse_iso8211_record(bytes);
  ASSERT_TRUE(r.ok()) << r.message();
  ASSERT_EQ(r->size(), 1u);
  const auto& rec = r->front();
  ASSERT_EQ(rec.fields.size(), 3u);
  EXPECT_EQ(rec.fields[1].tag, "DSID");
  EXPECT_EQ(rec.find("DSID")->data, "xyz");  // the first field of a tag wins
  // An address inside the buffer of bytes shows that the data was not copied.
  EXPECT_GE(rec.fields[0].data.data(), bytes.data());
  EXPECT_LT(rec.fields[0].data.data(), bytes.data() + bytes.size());
}

// Neither input is an error: the empty one never enters the parser's loop, and the other has only
// the first record, which is dropped.
TEST(Iso8211, EmptyAndDescriptiveOnlyFilesHaveNoRecords) {
  EXPECT_TRUE(parse_iso8211_record("")->empty());
  EXPECT_TRUE(parse_iso8211_record(t::file({}))->empty());
}

TEST(Iso8211, FieldWithoutTerminatorKeepsAllBytesAndEmptyField) {
  // Directory: "0001" length 2 at 0 (no terminator), "0002" length 0 at 2.
  std::string dir = std::string("0001") + "002" + "0000" + "0002" + "000" + "0002" + '\x1e';
  std::string area = "ab";
  // Two entries of 11 bytes and a terminator make 23, so the field area starts at 47 and the
  // record is 49 bytes long. The second field starts at 2, the very end of the area, which is
  // allowed for length 0.
  std::size_t base = 24 + dir.size();
  std::string rec = t::digits(base + area.size(), 5) + " D     " + t::digits(base, 5) + "   3404" + dir + area;
  const std::string bytes = t::file({rec});
  auto r = parse_iso8211_record(bytes);
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(r->front().fields[0].data, "ab");
  EXPECT_EQ(r->front().fields[1].data, "");
}

TEST(Iso8211, StructuralErrors) {
  const std::string good = t::file({t::record({{"0001", "ab"}})});
  // Overwrites bytes in place, so sizes and offsets stay as they were. Counted from the start of
  // the record, the first entry has its tag at 24, its length at 28 to 30 and its position from
  // 31.
  auto with = [&](std::size_t second_record_offset, std::size_t at, std::string_view bytes) {
    std::string s = good;
    s.replace(second_record_offset + at, bytes.size(), bytes);
    return s;
  };
  // Offset of the record under test; it holds only if t::file opens with a record of this size.
  const std::size_t rec2 = t::record({{"0000", "descriptive"}}).size();
  // A record holding only its directory terminator.
  const std::string empty25 = std::string("00025 D     00025   3404") + '\x1e';
  // Passes the directory check, since 24 is not below 25 - 1, and so reaches the field area check.
  const std::string short24 = std::string("00024 D     00025   3404");
  struct Case {
    const char* what;
    std::string bytes;
    Iso8211Error expected;
  } cases[] = {
      {"stray line feed", good + "\n", Iso8211Error::truncated("leader")},
      {"23 stray bytes", good + std::string(23, '0'), Iso8211Error::truncated("leader")},
      {"record length", with(rec2, 2, "x"), Iso8211Error::invalid("record length")},
      {"field area address", with(rec2, 14, " "), Iso8211Error::invalid("field area address")},
      {"field length size", with(rec2, 20, "x"), Iso8211Error::invalid("field length size")},
      {"field position size", with(rec2, 21, "x"), Iso8211Error::invalid("field position size")},
      {"field tag size", with(rec2, 23, "x"), Iso8211Error::invalid("field tag size")},
      {"tag size 3", with(rec2, 23, "3"), Iso8211Error::invalid("record leader")},
      {"cut record", good.substr(0, good.size() - 1), Iso8211Error::truncated("record")},
      {"length 24, address 25", t::file({}) + short24, Iso8211Error::truncated("field area")},
      {"address 24", t::file({}) + "00025 D     00024   3404" + "\x1e", Iso8211Error::truncated("directory")},
      {"tag not UTF-8", with(rec2, 24, "\xff"), Iso8211Error::invalid("field tag")},
      {"length digit", with(rec2, 29, "x"), Iso8211Error::invalid("field length")},
      {"position digit", with(rec2, 31, "x"), Iso8211Error::invalid("field position")},
      {"one byte past the area", with(rec2, 30, "4"), Iso8211Error::truncated("field data")},
      {"length size 0", with(rec2, 20, "0"), Iso8211Error::invalid("field length")},
      {"position size 0", with(rec2, 21, "0"), Iso8211Error::invalid("field position")},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.bytes), c.expected) << c.what;

  // Length and address are both 25: no entries and an empty field area still make a valid record.
  const std::string bytes = t::file({empty25});
  auto r = parse_iso8211_record(bytes);
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_TRUE(r->front().fields.empty());
}

TEST(Iso8211, ErrorTexts) {
  EXPECT_EQ(Iso8211Error::truncated("leader").message(), "file ends too early: leader");
  EXPECT_EQ(Iso8211Error::invalid("field tag").message(), "not valid ISO 8211: field tag");
}

TEST(FieldCursor, TakesAndTruncation) {
  // The length is given because the literal holds zero bytes. It is split after \x80 so that the
  // letters of "caf" are not read as more hex digits.
  FieldCursor c(std::string_view("\x01\xfe\xff\x02\x00\x00\x80" "caf\xe9\x1fzz", 14));
  EXPECT_EQ(*c.take_u8("A"), 1);
  EXPECT_EQ(*c.take_i16("B"), -2);
  EXPECT_EQ(*c.take_i32("C"), static_cast<std::int32_t>(0x80000002u));
  EXPECT_EQ(*c.take_text("D"), "café");
  // The failed take must not move the position: the next line still finds both bytes.
  EXPECT_EQ(c.take_fixed_text(3, "E").error(), Iso8211Error::truncated("E"));
  EXPECT_EQ(*c.take_fixed_text(2, "E"), "zz");
  EXPECT_EQ(*c.take_text("F"), "");  // at the end: an empty text
  EXPECT_EQ(c.take_u8("G").error(), Iso8211Error::truncated("G"));
  EXPECT_EQ(latin1_text("\xb0"), "°");
}
