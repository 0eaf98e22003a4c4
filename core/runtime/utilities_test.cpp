#include <gtest/gtest.h>

#include "runtime/utilities.h"

using namespace navorin::runtime;

static std::vector<std::string> lines(std::string_view t) {
  LineIterator it(t);
  std::vector<std::string> out;
  while (auto l = it.next_line()) out.emplace_back(*l);
  return out;
}

TEST(Utilities, NextLine) {
  EXPECT_EQ(lines("a\r\nb\n"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(lines("a\n\nb"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(lines("a\r"), (std::vector<std::string>{"a\r"}));
  EXPECT_TRUE(lines("").empty());
}

static std::optional<std::vector<IpAddress>> fake_interfaces() {
  return std::vector<IpAddress>{*IpAddress::parse("192.0.2.7"), *IpAddress::parse("127.0.0.1")};
}

TEST(Utilities, LocalAddresses) {
  auto a = [](const char* s) { return *IpAddress::parse(s); };
  EXPECT_FALSE(is_local_address(a("127.0.0.1"), {}, false, fake_interfaces));
  EXPECT_TRUE(is_local_address(a("127.0.0.1"), {}, true, fake_interfaces));
  EXPECT_FALSE(is_local_address(a("::1"), {}, false, fake_interfaces));
  EXPECT_TRUE(is_local_address(a("::1"), {}, true, fake_interfaces));
  EXPECT_TRUE(is_local_address(a("192.0.2.7"), {}, true, fake_interfaces));
  EXPECT_FALSE(is_local_address(a("192.0.2.8"), {}, true, fake_interfaces));
  EXPECT_FALSE(is_local_address(a("2001:db8::1"), {}, true, fake_interfaces));
  EXPECT_TRUE(is_local_address(a("2001:db8::1"), {a("2001:db8::1")}, false, fake_interfaces));
  // An IPv4 address only matches IPv4 entries.
  EXPECT_FALSE(is_local_address(a("0.0.0.1"), {a("::1")}, false, fake_interfaces));
}

TEST(Utilities, ProgressReportersNeedAJobAndHonourCancel) {
  auto shared = std::make_shared<SharedState>();
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  JobProgress p(shared, 10, 1000, 100, cancel);
  p.set_job_progress("downloading", 1, 2, "US4MD81M");
  EXPECT_FALSE(shared->state.charts.job);
  shared->state.charts.job = ChartJob{"get"};
  p.set_job_progress("downloading", 1, 2, "US4MD81M");
  EXPECT_EQ(shared->state.charts.job->total, 10u);
  EXPECT_EQ(shared->state.charts.job->current, "US4MD81M");
  p.add_job_bytes(5);
  EXPECT_EQ(shared->state.charts.job->bytes_done, 105u);
  EXPECT_TRUE(p.set_build_progress(3, 9));
  EXPECT_EQ(shared->state.charts.job->phase, "building");
  *cancel = true;
  EXPECT_FALSE(p.set_build_progress(4, 9));
}

TEST(Utilities, SmallFileWriters) {
  EXPECT_EQ(write_shown_ids({{"a", true}, {"b", false}, {"c", true}}), "a\nc\n");
  EXPECT_EQ(write_shown_ids({}), "");
  EXPECT_EQ(write_cleared_markers({{1, -2.5, 1.5, false}, {3, 4, 5, true}}), "1.0000000 -2.5000000 2\n");
  auto places = drive_places(Place{"device", "This device", "device", 0}, {{"sdb", "STICK", false, 8}, {"mmc", "CARD", true, 4}});
  ASSERT_EQ(places.size(), 3u);
  EXPECT_EQ(places[1].kind, "usb");
  EXPECT_EQ(places[2].kind, "sd");
}

TEST(Utilities, FoundSources) {
  EXPECT_FALSE(is_new_found_source({"localhost", 3000, {}}, {{"127.0.0.1", 3000}}));
  EXPECT_TRUE(is_new_found_source({"localhost", 3001, {}}, {{"127.0.0.1", 3000}}));
  EXPECT_FALSE(is_new_found_source({"boat.local", 3000, {"192.0.2.9"}}, {{"192.0.2.9", 3000}}));
  EXPECT_TRUE(is_new_found_source({"boat.local", 3000, {"192.0.2.9"}}, {{"192.0.2.10", 3000}}));
}
