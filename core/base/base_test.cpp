/*
 * Checks the number, text, JSON and file helpers against fixed inputs and expected results, and
 * JsonWriter against the general number writer. The file tests work in a temporary folder whose
 * name carries the process id, so runs at the same time do not share files, and remove it at the
 * end. The generated numbers come from a fixed start value, so each run tests the same ones.
 */
#include "base/base.h"
#include "base/json_value.h"

#include <gtest/gtest.h>

#include <cstring>
#include "base/json_writer.h"
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>

using namespace navorin;

// The table sits on the edges of the layouts: 1e15 is the first value past the quick path yet
// still plain, 1e16 the first with an exponent, and 0.00001 and 1e-6 lie on either side of the
// lower edge.
TEST(Numbers, ShortestRoundTripAndJsonNulls) {
  struct Case { double v; const char* text; } cases[] = {
      {0.1, "0.1"}, {5, "5.0"}, {-0.0, "-0.0"}, {1e21, "1e21"}, {123.456, "123.456"},
      {1e15, "1000000000000000.0"}, {1e16, "1e16"}, {1.5e-7, "1.5e-7"}, {0.00001, "0.00001"},
      {1e-6, "1e-6"}, {-2.5, "-2.5"}, {1234.5e10, "12345000000000.0"}, {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e308"}, {0.000123, "0.000123"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {std::numeric_limits<double>::infinity(), "null"}};
  // Comparing texts also tests the sign of -0.0, which == on doubles would miss.
  for (auto& c : cases) EXPECT_EQ(json_number(c.v), c.text);
  EXPECT_EQ(parse_double("0.1"), 0.1);
  EXPECT_FALSE(parse_double("1.5x"));
  EXPECT_FALSE(parse_double(""));
  EXPECT_EQ(parse_int64("-42"), -42);
  EXPECT_FALSE(parse_uint64("-1"));
}

// The newline has a short escape and 0x01 does not, so both kinds of escape are covered.
TEST(Json, StringEscapes) {
  EXPECT_EQ(json_string("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\n\\u0001\"");
}

TEST(Files, AtomicWriteReplacesAndIsPrivate) {
  auto dir = std::filesystem::temp_directory_path() / ("navorin-base-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string path = (dir / "f.txt").string();
  ASSERT_TRUE(write_file_atomic(path, "one", true).ok());
  ASSERT_TRUE(write_file_atomic(path, "two", true).ok());
  EXPECT_EQ(read_file(path).value(), "two");
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));
  EXPECT_FALSE(read_file((dir / "missing").string()).ok());
  std::filesystem::remove_all(dir);
}

// nlohmann::json keeps object members in key order, so "a" comes out before "b" although it was
// parsed later. 18446744073709551615 is above the int64 range and has to stay an unsigned integer,
// while 2.0 has to stay a double to keep its decimal.
TEST(Json, ValuesCompactWithSortedMembersAndDocumentNumbers) {
  auto v = nlohmann::json::parse(R"({"b":[1,-2,18446744073709551615,2.0,0.1,1e16],"a":{"z":null,"y":true},"é":"\u0001"})");
  EXPECT_EQ(json_value_text(v),
            "{\"a\":{\"y\":true,\"z\":null},\"b\":[1,-2,18446744073709551615,2.0,0.1,1e16],\"é\":\"\\u0001\"}");
  EXPECT_EQ(json_value_text(nlohmann::json(std::numeric_limits<double>::infinity())), "null");
  EXPECT_EQ(json_value_text(nlohmann::json::array()), "[]");
  EXPECT_EQ(json_value_text(nlohmann::json::object()), "{}");
}

// The second case mixes widths: three bytes and then one go from the front, one and then two from
// the back, leaving "host".
TEST(Text, TrimsUnicodeWhiteSpaceOnly) {
  struct Case { std::string_view in, out; } cases[] = {
      {"  a b \t\r\n", "a b"}, {"\u3000 host\u00a0\t", "host"}, {" \u2028 ", ""}, {"", ""},
      {"\u0085x\u202f\u205f\u1680", "x"}, {"\u200bx\u200b", "\u200bx\u200b"},  // zero width is not white space
      {"\xe2\x80", "\xe2\x80"}, {"a\xe2", "a\xe2"}, {"\xa0x\xa0", "\xa0x\xa0"},  // broken UTF-8 is kept
  };
  for (auto& c : cases) EXPECT_EQ(trim_white_space(c.in), c.out) << c.in;
}

// A FIFO named as a file used to hang the reader and /dev/zero to end in bad_alloc.
TEST(Files, ReadTakesBoundedRegularFilesOnly) {
  auto dir = std::filesystem::temp_directory_path() / ("navorin-read-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string fifo = (dir / "cell.000").string();
  // Nothing writes to this FIFO, so an open that waited for a writer would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto f = read_file(fifo);
  ASSERT_FALSE(f.ok());
  EXPECT_EQ(f.message(), "cannot read " + fifo + ": it is not a regular file");
  auto z = read_file("/dev/zero");
  ASSERT_FALSE(z.ok());
  EXPECT_NE(z.message().find("not a regular file"), std::string::npos);
  auto d = read_file(dir.string());
  ASSERT_FALSE(d.ok());
  EXPECT_NE(d.message().find("it is a folder"), std::string::npos);

  std::string big = (dir / "big").string();
  ASSERT_TRUE(write_file_atomic(big, std::string(2048, 'x')).ok());
  auto b = read_file(big, 1024);
  ASSERT_FALSE(b.ok());
  EXPECT_EQ(b.message(), "cannot read " + big + ": it is larger than 1 kB");
  // The limit itself is allowed: 2048 bytes pass a limit of 2048.
  EXPECT_EQ(read_file(big, 2048).value().size(), 2048u);
  EXPECT_EQ(size_text(std::size_t{64} << 20), "64 MB");
  EXPECT_EQ(size_text(100), "100 bytes");
  std::filesystem::remove_all(dir);
}

// A broken sequence gives one replacement per byte, because the function steps a single byte after
// a failure: the three bytes of a surrogate give three.
TEST(Text, InvalidUtf8BecomesReplacementCharacters) {
  const std::string r = "\xEF\xBF\xBD";
  struct Case { std::string in, out; } cases[] = {
      {"plain é ✓ 🌊", "plain é ✓ 🌊"},
      {"a\xff" "b", "a" + r + "b"},
      {"\xc0\xaf", r + r},              // overlong "/"
      {"\xed\xa0\x80", r + r + r},      // a surrogate
      {"\xf4\x90\x80\x80", r + r + r + r},  // past U+10FFFF
      {"cut \xe2\x9c", "cut " + r + r},  // a sequence cut short
  };
  for (auto& c : cases) EXPECT_EQ(replace_invalid_utf8(c.in), c.out) << c.in;
}

// The document writer's shortcuts (plain-notation numbers straight from to_chars, texts kept
// by bit pattern, literal keys, plain texts in one append) write what the general writers do.
TEST(JsonWriter, ShortcutsMatchTheGeneralWriters) {
  std::vector<double> values = {0.0, -0.0, 1.0, -2.0, 0.1, 1e-5, 9.99e-6, 1e-7, 1.5e-7, 12345.678, 1e15, 9.99e14,
                                1e16, 1.2345678901234567e16, 123456789012345.6, 38.97123456789, -76.48, 0.30000000000000004,
                                1797590000.0, 5e-324, 1.7976931348623157e308, NAN, INFINITY, -INFINITY, 100.0, 1e14};
  std::uint64_t x = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < 200000; ++i) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    double v;
    if (i % 2) {
      std::memcpy(&v, &x, sizeof v);  // any bit pattern at all
    } else {
      // x >> 11 keeps 53 bits and the divisor is 2^53, so the fraction lies in [0, 1). The power
      // runs from 1e-20 to 1e19, which spreads the values over both notations.
      v = static_cast<double>(x >> 11) / 9007199254740992.0 * std::pow(10.0, static_cast<int>(x % 40) - 20);
      // Adds numbers with few decimals, which the full-precision fractions would hardly ever give.
      if (x & 1) v = std::round(v * 1000) / 1000;
    }
    values.push_back(v);
  }
  // A thread keeps texts once it has written a few thousand numbers: the later passes answer
  // from them.
  for (int pass = 0; pass < 3; ++pass) {
    for (double v : values) {
      std::string ours, general;
      navorin::JsonWriter w(ours);
      w.number(v);
      navorin::append_json_number_laid_out(general, v);
      // The laid-out writer is the reference for both comparisons. Texts are compared, so NaN,
      // written as null, can take part.
      ASSERT_EQ(ours, general) << v;
      std::string plain;
      navorin::append_json_number(plain, v);
      ASSERT_EQ(plain, general) << v;
    }
  }
  std::string out;
  navorin::JsonWriter w(out);
  w.begin_object().member("seq", std::int64_t{-42}).member("n", std::uint64_t{18446744073709551615ull});
  // A key passed as std::string may need escaping, here for its quote. Members come out in call
  // order, unlike the sorted ones of json_value_text.
  w.member(std::string("dyn\"key"), std::string("a\nb")).member("name", "VESSEL 7").member("é", "né\x01");
  w.end_object();
  EXPECT_EQ(out, "{\"seq\":-42,\"n\":18446744073709551615,\"dyn\\\"key\":\"a\\nb\",\"name\":\"VESSEL 7\","
                 "\"é\":\"né\\u0001\"}");
}
