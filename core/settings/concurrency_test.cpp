// Settings operations from several threads, with readers of the view under the same lock.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "settings/settings.h"
#include "settings/test_util.h"

namespace navorin::settings {
namespace {

TEST(SettingsConcurrency, OperationsTakeTheLockThemselves) {
  testing::TempDir dir;
  std::mutex lock;
  SettingsState settings;
  connections::SignalkTokens tokens;
  open_settings(lock, settings, tokens, dir.file("settings.db"));
  std::atomic<bool> stop{false};
  // The reader takes the lock itself for each look at the view, while the writers call the
  // operations without holding it.
  std::thread reader([&] {
    while (!stop) {
      std::lock_guard g(lock);
      std::string out;
      append_settings_section(out, settings.view);
      ASSERT_FALSE(out.empty());
    }
  });
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t)
    writers.emplace_back([&, t] {
      for (int i = 0; i < 25; ++i) {
        // Each thread has its own range, 10 to 34 for the first and 310 to 334 for the last.
        set_setting(lock, settings, "anchor.radius", Json(static_cast<std::int64_t>(10 + t * 100 + i)));
        reset_setting(lock, settings, "map.tides");
      }
    });
  for (auto& w : writers) w.join();
  stop = true;
  reader.join();
  // All threads have been joined, so no lock is needed. Version 1 plus 200 operations gives 201:
  // each reset counts too.
  EXPECT_EQ(settings.view.version, 1u + 4 * 25 * 2);
  EXPECT_EQ(settings.view.last_error, std::nullopt);
}

}  // namespace
}  // namespace navorin::settings
