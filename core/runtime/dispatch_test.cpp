/*
 * Tests that feed commands to a core loop on a test clock and then read the state they leave,
 * along with the plain rule functions for boxes, times and names. Most commands have taken effect
 * once run returns, so their results are checked on the next line. Work handed to the pool has
 * not, so those tests shut the pool down or poll before they look. Tests that store settings or
 * files first open a settings store in a temporary folder named after the process.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <thread>

#include "runtime/dispatch.h"
#include "runtime/runtime.h"
#include "runtime/test_loop.h"

using namespace navorin;
using namespace navorin::runtime;

TEST(Dispatch, TimerRules) {
  TestLoop t;
  t.run(cmd::TimerSet{0.5});
  // 300 is a replacement for a length that is too short, not the lower limit: 90.5 below is
  // accepted and becomes 91.
  EXPECT_EQ(t.s().timer.length_s, 300.0);
  t.run(cmd::TimerSet{100000});
  // The longest timer is one day, 24 * 3600 = 86400 seconds.
  EXPECT_EQ(t.s().timer.length_s, 86400.0);
  t.run(cmd::TimerSet{90.5});
  EXPECT_EQ(t.s().timer.length_s, 91.0);
  EXPECT_EQ(t.s().timer.left_s, 91.0);
  t.run(cmd::TimerStart{});
  auto first_end = *t.s().timer.ends;
  t.clock->advance(10);
  // Starting a timer that already runs must not push its end back by the 10 seconds that have
  // passed.
  t.run(cmd::TimerStart{});
  EXPECT_EQ(*t.s().timer.ends, first_end);
  t.clock->advance(100);  // past the end
  // 110 seconds have now passed on a 91 second timer. Pausing this late leaves 0, not -19, and
  // clears the end time.
  t.run(cmd::TimerPause{});
  EXPECT_EQ(t.s().timer.left_s, 0.0);
  EXPECT_FALSE(t.s().timer.ends);
  t.run(cmd::TimerReset{});
  EXPECT_EQ(t.s().timer.left_s, 91.0);
}

TEST(Dispatch, BoxesAndWindows) {
  auto b = area_around(89.9, 0, std::nullopt);
  // Half the height is 0.2083 degrees, or 12.5 nautical miles at 60 to the degree. Half the width
  // is 100 times that; dividing by the cosine of 89.9 degrees would give about 119 degrees
  // instead.
  EXPECT_NEAR(b.west, -20.833, 1e-3);
  EXPECT_NEAR(b.south, 89.692, 1e-3);
  EXPECT_NEAR(b.east, 20.833, 1e-3);
  // 89.9 + 0.2083 would pass the pole, so the north edge stops at 90.
  EXPECT_EQ(b.north, 90.0);
  EXPECT_TRUE(valid_box(b));
  // The east edge comes to 170 + 20.833 = 190.833. It is not wrapped round to the west, so the box
  // counts as invalid.
  EXPECT_FALSE(valid_box(area_around(89.9, 170, std::nullopt)));
  // West equals east here: a box without width is refused.
  EXPECT_FALSE(valid_box({10, 0, 10, 1}));

  EXPECT_EQ(weather_model_for({0, 0, 20, 10}), 1);
  EXPECT_EQ(weather_model_for({0, 0, 15, 10}), 0);

  // Hours go in and seconds come out, each side limited by itself: -3 becomes 0, and 100 hours
  // becomes 72, which is 259200 seconds.
  auto w = tide_chart_window(true, -3.0, 100.0);
  EXPECT_EQ(w->first, 0.0);
  EXPECT_EQ(w->second, 259200.0);
  // NaN is treated like a missing value, so both sides fall back to their defaults of 6 hours
  // before and 12 after.
  auto d = tide_chart_window(true, std::nan(""), std::nullopt);
  EXPECT_EQ(d->first, 6 * 3600.0);
  EXPECT_EQ(d->second, 12 * 3600.0);
  // Without detail there is no window, even when both hours are given.
  EXPECT_FALSE(tide_chart_window(false, 1.0, 2.0));

  EXPECT_EQ(departure_text(1000.4), "1000");
  // Halves round up, and the text is whole seconds without a fraction or an exponent.
  EXPECT_EQ(departure_text(1000.5), "1001");
  EXPECT_EQ(departure_text(1.8e9), "1800000000");
  EXPECT_EQ(departure_text(std::nan("")), "");
  EXPECT_EQ(utc_stamp(0), "19700101-000000");
}

TEST(Dispatch, ClockShiftViewsAndSilence) {
  TestLoop t;
  // The limits are not symmetric: 365 days ahead (31536000 seconds) but one day back.
  t.run(cmd::ClockShift{100000000});
  EXPECT_EQ(t.s().clock_offset, 31536000.0);
  t.run(cmd::ClockShift{-100000});
  EXPECT_EQ(t.s().clock_offset, -86400.0);
  // NaN has no nearest limit, so the command leaves the previous offset in place.
  t.run(cmd::ClockShift{std::nan("")});
  EXPECT_EQ(t.s().clock_offset, -86400.0);

  // The answer is stored under the number that ask returned for this view.
  auto n = t.s().tides.chart_tide.ask("tile");
  t.s().tides.chart_tide.put("tile", n, tides::ChartTide{});
  t.run(cmd::TideChartClear{"tile"});
  EXPECT_EQ(t.s().tides.chart_tide.get("tile"), nullptr);
  // Closing also forgets the view's request number, and closing a view that was never opened does
  // no harm.
  t.run(cmd::ViewClose{"tile"});
  EXPECT_FALSE(t.s().tides.chart_tide.seq_of("tile"));
  t.run(cmd::ViewClose{"never"});

  t.s().ship_alarm_marks = {{1, false}, {2, false}};
  t.run(cmd::AlarmsSilence{});
  EXPECT_TRUE(t.s().ship_alarm_marks[1] && t.s().ship_alarm_marks[2]);
  // The timer is not running out here, so its flag must stay false: the state document sounds a
  // finished timer only while it is not silenced.
  EXPECT_FALSE(t.s().timer.silenced);
}

// A folder of this process under the temporary folder, removed with everything in it when the
// test's scope ends (declared before the loop, it outlives the loop's jobs).
struct ScratchDir {
  std::filesystem::path path;
  explicit ScratchDir(const std::string& prefix)
      : path(std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path);
  }
  ~ScratchDir() {
    // The error_code form reports failure without throwing; an exception leaving a destructor
    // would end the process.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

TEST(Dispatch, AnchorNeedsASettingsStoreAndAValidWatch) {
  // Removed once the loop (and the settings store it writes from its jobs) has ended.
  ScratchDir scratch("navorin-anchor-");
  const auto& dir = scratch.path;
  TestLoop t;
  t.run(cmd::AnchorDrop{38.9, -76.4});
  EXPECT_EQ(*t.s().setting("anchor.watch"), "");  // no store open: nothing happens
  t.run(cmd::SettingsOpen{(dir / "settings.db").string()});
  ASSERT_TRUE(t.s().settings.view.ready);
  t.run(cmd::AnchorDrop{38.9, -76.4});
  auto a = read_anchor(t.s().setting("anchor.watch")->get<std::string>());
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(a->since, 1'700'000'000.0);
  t.run(cmd::AnchorMove{39.0, -76.5});
  a = read_anchor(t.s().setting("anchor.watch")->get<std::string>());
  EXPECT_EQ(a->lat, 39.0);
  EXPECT_EQ(a->since, 1'700'000'000.0);
  // Latitude 99 is out of range, so the move is refused and the earlier position stays.
  t.run(cmd::AnchorMove{99, 0});
  EXPECT_EQ(read_anchor(t.s().setting("anchor.watch")->get<std::string>())->lat, 39.0);
  // Cleared so that the check below can only see a notice from the next command.
  t.s().notice.reset();
  t.run(cmd::AnchorDrop{std::nullopt, std::nullopt});  // no boat position: dropped, and said so
  EXPECT_EQ(read_anchor(t.s().setting("anchor.watch")->get<std::string>())->lat, 39.0);
  ASSERT_TRUE(t.s().notice);
  EXPECT_EQ(t.s().notice->text, "Couldn't drop the anchor: there is no current boat position.");
  t.s().notice.reset();
  t.run(cmd::AnchorDrop{95.0, 0.0});
  ASSERT_TRUE(t.s().notice);
  EXPECT_EQ(t.s().notice->text, "Couldn't drop the anchor: the position is not valid.");
  EXPECT_EQ(read_anchor(t.s().setting("anchor.watch")->get<std::string>())->lat, 39.0);
  t.run(cmd::AnchorRaise{});
  EXPECT_EQ(*t.s().setting("anchor.watch"), "");
  // With the anchor raised there is nothing to move, and a move must not start a new watch.
  t.run(cmd::AnchorMove{39.0, -76.5});
  EXPECT_EQ(*t.s().setting("anchor.watch"), "");
  t.run(cmd::RouteLeave{1000.5});
  EXPECT_EQ(*t.s().setting("nav.route_leave"), "1001");
}

TEST(Dispatch, ReadOnlySettingsAreToldAsANotice) {
  // The fast style forks and goes straight into the statement, so the child keeps this test's path
  // and the file prepared below.
  GTEST_FLAG_SET(death_test_style, "fast");
  auto dir = std::filesystem::temp_directory_path() / ("navorin-ro-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string path = (dir / "settings.db").string();
  {
    // This loop ends with the block, before the file is made read-only.
    TestLoop t;
    t.run(cmd::SettingsOpen{path});
    t.run(cmd::SettingsSet{"boat.safety_depth", 6.5});
    ASSERT_EQ(*t.s().setting("boat.safety_depth"), 6.5);
  }
  ::chmod(dir.c_str(), 0755);
  ::chmod(path.c_str(), 0444);
  // Root writes through any mode bits: the check runs as another user.
  EXPECT_EXIT(
      {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::exit(2);
        TestLoop t;
        t.run(cmd::SettingsOpen{path});
        bool told = t.s().notice &&
                    t.s().notice->text == "Settings changes can't be saved: the file " + path + " is read-only";
        bool kept = *t.s().setting("boat.safety_depth") == 6.5;
        std::exit(told && kept ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  std::filesystem::remove_all(dir);
}

// Errors a user must see even when the state holds them only for a moment or nowhere else: a
// refused setting (the next change clears "last_error") and a charts folder that is a file.
TEST(Dispatch, RefusedSettingsAndAnUnusableChartsFolderAreTold) {
  auto dir = std::filesystem::temp_directory_path() / ("navorin-told-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  TestLoop t;
  t.run(cmd::SettingsOpen{(dir / "settings.db").string()});
  t.run(cmd::SettingsSet{"units.depth", "furlongs"});
  t.run(cmd::SettingsSet{"units.speed", "kmh"});
  ASSERT_TRUE(t.s().notice);
  // The notice from the refused change outlives the accepted one after it, while last_error is
  // already cleared.
  EXPECT_EQ(t.s().notice->text, "Setting not changed: units.depth must be one of metres, feet, fathoms");
  EXPECT_FALSE(t.s().settings.view.last_error);
  auto seq = t.s().notice->seq;
  t.run(cmd::SettingsSet{"units.depth", "feet"});
  EXPECT_EQ(t.s().notice->seq, seq);  // a change that succeeds tells nothing

  std::string file = (dir / "charts-file").string();
  ASSERT_TRUE(write_file_atomic(file, "not a folder"));
  t.run(cmd::ChartsOpen{file});
  // The folder is opened by a pool job, so the pool must finish before its error can be read.
  t.pool.shutdown();
  ASSERT_TRUE(t.s().charts.last_error);
  EXPECT_EQ(*t.s().charts.last_error, "Can't use the charts folder " + file + ": Not a directory");
  EXPECT_FALSE(t.s().charts.folder);
  std::filesystem::remove_all(dir);
}

TEST(Dispatch, SaveReportNeedsASettingsFolder) {
  TestLoop t;
  t.run(cmd::SaveReport{"hello"});
  t.pool.shutdown();
  EXPECT_EQ(t.s().notice->text, "Couldn't save the report: no settings folder.");

  TestLoop u;
  auto dir = std::filesystem::temp_directory_path() / ("navorin-report-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  u.run(cmd::SettingsOpen{(dir / "settings.db").string()});
  u.run(cmd::SaveReport{"hello"});
  u.pool.shutdown();
  ASSERT_TRUE(u.s().notice);
  // The name comes from the test clock: 1700000000 seconds is 2023-11-14 22:13:20 UTC.
  EXPECT_EQ(u.s().notice->text, "Report saved: " + (dir / "reports" / "report-20231114-221320.txt").string());
  EXPECT_EQ(read_file((dir / "reports" / "report-20231114-221320.txt").string()).value(), "hello");
  // The report is the user's data: a private folder and a private file, whatever the umask.
  struct stat st {};
  ASSERT_EQ(::stat((dir / "reports").c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat((dir / "reports" / "report-20231114-221320.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::filesystem::remove_all(dir);
}

// Each picture_add's request number comes back with the stored name, so that the same file
// chosen twice gives two reports that differ, not one that repeats unchanged.
TEST(Dispatch, PictureAddEchoesItsRequest) {
  ScratchDir scratch("navorin-picture-");
  const auto& dir = scratch.path;
  auto png = (dir / "boat.png").string();
  {
    FILE* f = std::fopen(png.c_str(), "wb");
    ASSERT_TRUE(f);
    const unsigned char bytes[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 0};
    std::fwrite(bytes, 1, sizeof bytes, f);
    std::fclose(f);
  }
  TestLoop t;
  t.run(cmd::SettingsOpen{(dir / "settings.db").string()});
  ASSERT_TRUE(t.s().settings.view.ready);
  // The copy runs on a pool thread: wait for its report, with a deadline.
  auto report = [&](auto done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
      {
        // Held only for the check and released before the sleep, so that the pool's result can get
        // into the state.
        std::lock_guard l(t.loop.state->mutex);
        if (done(t.s())) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  };
  auto request_is = [](std::uint64_t n) {
    // n is captured by value because the returned lambda outlives this call.
    return [n](const CoreState& s) { return s.picture_added && s.picture_added->request == n; };
  };
  t.run(cmd::PictureAdd{png, 7});
  ASSERT_TRUE(report(request_is(7)));
  EXPECT_EQ(t.s().picture_added->from, png);
  auto name = t.s().picture_added->name;
  EXPECT_TRUE(name.ends_with(".png") && name.find('/') == std::string::npos) << name;
  t.run(cmd::PictureAdd{png, 8});
  ASSERT_TRUE(report(request_is(8)));
  // Choosing the same file again gives the same stored name; only the request number tells the two
  // reports apart.
  EXPECT_EQ(t.s().picture_added->name, name);
  // A refused file leaves the last report as it was.
  t.s().notice.reset();
  t.run(cmd::PictureAdd{(dir / "missing.png").string(), 9});
  // A refusal shows up as a notice, which works as a signal only because the old one was cleared
  // first.
  ASSERT_TRUE(report([](const CoreState& s) { return s.notice.has_value(); }));
  EXPECT_EQ(t.s().picture_added->request, 8u);
  t.pool.shutdown();
}
