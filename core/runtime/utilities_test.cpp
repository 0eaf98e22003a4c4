/*
 * Checks the runtime helpers on small fixed inputs, then compares the JSON writer's number output
 * with the general number writer over a large generated set. The address tests pass in a fixed
 * interface list, and the progress test reads the shared state back after each step. The generated
 * numbers come from a fixed seed, so a failure repeats on the next run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "base/json_writer.h"
#include "runtime/utilities.h"

using namespace navorin::runtime;
using navorin::JsonWriter;

// Copies each view into a string so that the results can be compared as a list.
static std::vector<std::string> lines(std::string_view t) {
  LineIterator it(t);
  std::vector<std::string> out;
  while (auto l = it.next_line()) out.emplace_back(*l);
  return out;
}

TEST(Utilities, NextLine) {
  EXPECT_EQ(lines("a\r\nb\n"), (std::vector<std::string>{"a", "b"}));
  // An empty line in the middle is a line of its own; only the end of the text yields no more.
  EXPECT_EQ(lines("a\n\nb"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(lines("a\r"), (std::vector<std::string>{"a\r"}));
  EXPECT_TRUE(lines("").empty());
}

static std::optional<std::vector<IpAddress>> fake_interfaces() {
  return std::vector<IpAddress>{*IpAddress::parse("192.0.2.7"), *IpAddress::parse("127.0.0.1")};
}

TEST(Utilities, LocalAddresses) {
  auto a = [](const char* s) { return *IpAddress::parse(s); };
  // Loopback is refused here because local_counts is false, although the interface list holds it.
  EXPECT_FALSE(is_local_address(a("127.0.0.1"), {}, false, fake_interfaces));
  EXPECT_TRUE(is_local_address(a("127.0.0.1"), {}, true, fake_interfaces));
  EXPECT_FALSE(is_local_address(a("::1"), {}, false, fake_interfaces));
  EXPECT_TRUE(is_local_address(a("::1"), {}, true, fake_interfaces));
  EXPECT_TRUE(is_local_address(a("192.0.2.7"), {}, true, fake_interfaces));
  EXPECT_FALSE(is_local_address(a("192.0.2.8"), {}, true, fake_interfaces));
  // An IPv6 address other than loopback is settled without asking the interfaces.
  EXPECT_FALSE(is_local_address(a("2001:db8::1"), {}, true, fake_interfaces));
  // A known address matches even with local_counts false.
  EXPECT_TRUE(is_local_address(a("2001:db8::1"), {a("2001:db8::1")}, false, fake_interfaces));
  // An IPv4 address only matches IPv4 entries.
  EXPECT_FALSE(is_local_address(a("0.0.0.1"), {a("::1")}, false, fake_interfaces));
}

TEST(Utilities, ProgressReportersNeedAJobAndHonourCancel) {
  auto shared = std::make_shared<SharedState>();
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  JobProgress p(shared, 10, 1000, 100, cancel);
  // Without a job the call must leave the state as it is and not create one.
  p.set_job_progress("downloading", 1, 2, "US4MD81M");
  EXPECT_FALSE(shared->state.charts.job);
  shared->state.charts.job = ChartJob{"get"};
  p.set_job_progress("downloading", 1, 2, "US4MD81M");
  EXPECT_EQ(shared->state.charts.job->total, 10u);
  EXPECT_EQ(shared->state.charts.job->current, "US4MD81M");
  p.add_job_bytes(5);
  // The base of 100 plus 5 replaces the 2 set before; it is not added to it.
  EXPECT_EQ(shared->state.charts.job->bytes_done, 105u);
  EXPECT_TRUE(p.set_build_progress(3, 9));
  EXPECT_EQ(shared->state.charts.job->phase, "building");
  *cancel = true;
  EXPECT_FALSE(p.set_build_progress(4, 9));
}

TEST(Utilities, SmallFileWriters) {
  EXPECT_EQ(write_shown_ids({{"a", true}, {"b", false}, {"c", true}}), "a\nc\n");
  EXPECT_EQ(write_shown_ids({}), "");
  // The time 1.5 rounds to 2, and the second marker is left out because it is shown.
  EXPECT_EQ(write_cleared_markers({{1, -2.5, 1.5, false}, {3, 4, 5, true}}), "1.0000000 -2.5000000 2\n");
  auto places = drive_places(Place{"device", "This device", "device", 0}, {{"sdb", "STICK", false, 8}, {"mmc", "CARD", true, 4}});
  ASSERT_EQ(places.size(), 3u);
  EXPECT_EQ(places[1].kind, "usb");
  EXPECT_EQ(places[2].kind, "sd");
}

// The document writer's shortcuts (plain-notation numbers straight from to_chars, texts kept
// by bit pattern, literal keys, plain texts in one append) write what the general writers do.
TEST(Utilities, DocumentWriterShortcutsMatchTheGeneralWriters) {
  // Picked around the edges of number formatting: both zeros, values near powers of ten, the
  // smallest and largest doubles, and the non-finite ones.
  std::vector<double> values = {0.0, -0.0, 1.0, -2.0, 0.1, 1e-5, 9.99e-6, 1e-7, 1.5e-7, 12345.678, 1e15, 9.99e14,
                                1e16, 1.2345678901234567e16, 123456789012345.6, 38.97123456789, -76.48, 0.30000000000000004,
                                1797590000.0, 5e-324, 1.7976931348623157e308, NAN, INFINITY, -INFINITY, 100.0, 1e14};
  // The xorshift below needs a seed other than zero, since zero would only produce zero again.
  std::uint64_t x = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < 200000; ++i) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    double v;
    if (i % 2) {
      std::memcpy(&v, &x, sizeof v);  // any bit pattern at all
    } else {
      // The top 53 bits divided by 2^53 give a fraction from 0 up to but not including 1, scaled
      // by 10^-20 to 10^19. Bit patterns alone would rarely give numbers of everyday size.
      v = static_cast<double>(x >> 11) / 9007199254740992.0 * std::pow(10.0, static_cast<int>(x % 40) - 20);
      // Rounding to three decimals adds values with short texts.
      if (x & 1) v = std::round(v * 1000) / 1000;
    }
    values.push_back(v);
  }
  for (int pass = 0; pass < 2; ++pass) {  // the second pass answers from the kept texts
    for (double v : values) {
      std::string ours, general;
      navorin::JsonWriter w(ours);
      w.number(v);
      navorin::append_json_number(general, v);
      // Comparing texts rather than numbers lets NaN be checked and tells -0.0 from 0.0.
      ASSERT_EQ(ours, general) << v;
    }
  }
  std::string out;
  navorin::JsonWriter w(out);
  // The largest unsigned value would come out as -1 if it passed through a signed integer.
  w.begin_object().member("seq", std::int64_t{-42}).member("n", std::uint64_t{18446744073709551615ull});
  w.member(std::string("dyn\"key"), std::string("a\nb")).member("name", "VESSEL 7").member("é", "né\x01");
  w.end_object();
  EXPECT_EQ(out, "{\"seq\":-42,\"n\":18446744073709551615,\"dyn\\\"key\":\"a\\nb\",\"name\":\"VESSEL 7\","
                 "\"é\":\"né\\u0001\"}");
}
