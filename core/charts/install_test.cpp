#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <mutex>

#include "charts/charts.h"
#include "charts/manager.h"
#include "charts/test_support.h"

using namespace navorin::charts;
using namespace navorin::charts::test;
namespace fs = std::filesystem;

namespace {

std::string require_cell() {
  auto d = noaa_cell_dir();
  if (d.empty()) ADD_FAILURE() << "NAVORIN_SHARED_DATA does not hold enc/US4MD81M";
  return d;
}

std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> out;
  for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Patches the stored size fields of every entry (local header and central directory).
void patch_sizes(std::string& zip, std::uint32_t size) {
  auto put = [&](std::size_t at) {
    for (int k = 0; k < 4; ++k) zip[at + k] = static_cast<char>((size >> (8 * k)) & 0xff);
  };
  for (std::size_t at = 0; (at = zip.find("PK\x03\x04", at)) != std::string::npos; at += 4) put(at + 22);
  for (std::size_t at = 0; (at = zip.find("PK\x01\x02", at)) != std::string::npos; at += 4) put(at + 24);
}

}  // namespace

TEST(Install, TakesOnlyTheCellsOwnFiles) {
  auto cell = require_cell();
  if (cell.empty()) return;
  TempDir d;
  auto entries = noaa_entries(cell, 3);
  entries[0].name = "ENC_ROOT\\US4MD81M\\US4MD81M.000";  // backslashes
  entries.push_back({"ENC_ROOT/CATALOG.031", "catalog"});
  entries.push_back({"ENC_ROOT/US4MD81M/US4MD81M.TXT", "text"});
  entries.push_back({"ENC_ROOT/US4MD81M/us4md81m.004", "other case"});
  entries.push_back({"ENC_ROOT/US4MD81M/US4MD81M.0001", "four digits"});
  entries.push_back({"../../US4MD81M.TXT", "escapes?"});
  entries.push_back({"../x", "escapes?"});
  make_zip(d / "a.zip", entries);
  std::string charts = d / "charts";  // a folder of its own, so that ".." lands in the test's folder
  auto r = install_cell(d / "a.zip", "noaa", "US4MD81M", charts);
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(r->name, "US4MD81M");
  EXPECT_EQ(r->update_no, 3u);
  EXPECT_GT(r->edition, 0u);
  EXPECT_FALSE(r->issue_date.empty());
  EXPECT_EQ(r->size, folder_size(cell_folder(charts, "US4MD81M")));
  EXPECT_EQ(names_in(cell_folder(charts, "US4MD81M")),
            (std::vector<std::string>{"US4MD81M.000", "US4MD81M.001", "US4MD81M.002", "US4MD81M.003"}));
  // Nothing escaped the staging folder, and no staging folder is left.
  EXPECT_EQ(names_in(d.path), (std::vector<std::string>{"a.zip", "charts"}));
  EXPECT_EQ(names_in(charts), (std::vector<std::string>{"cells"}));
  EXPECT_EQ(names_in(charts + "/cells"), (std::vector<std::string>{"US4MD81M"}));
  // A reinstall replaces the folder completely.
  make_zip(d / "b.zip", noaa_entries(cell, 1));
  auto again = install_cell(d / "b.zip", "noaa", "US4MD81M", charts);
  ASSERT_TRUE(again.ok()) << again.message();
  EXPECT_EQ(again->update_no, 1u);
  EXPECT_EQ(names_in(cell_folder(charts, "US4MD81M")), (std::vector<std::string>{"US4MD81M.000", "US4MD81M.001"}));
}

TEST(Install, RefusalsLeaveTheInstalledCellAlone) {
  auto cell = require_cell();
  if (cell.empty()) return;
  TempDir d;
  make_zip(d / "good.zip", noaa_entries(cell, 0));
  ASSERT_TRUE(install_cell(d / "good.zip", "noaa", "US4MD81M", d.path).ok());
  auto before = slurp(cell_folder(d.path, "US4MD81M") + "/US4MD81M.000");

  make_zip(d / "none.zip", {{"US4MD81M.TXT", "x"}, {"us4md81m.000", "x"}});
  std::string base = slurp(cell + "/US4MD81M.000");
  std::string crc;
  {
    make_zip(d / "crc.zip", {{"US4MD81M.000", base, true}});
    crc = slurp(d / "crc.zip");
    crc[crc.find("PK\x03\x04") + 30 + 12 + 1000] ^= 0x55;  // a byte of the stored data
    spit(d / "crc.zip", crc);
  }
  std::string big;
  {
    make_zip(d / "big.zip", {{"US4MD81M.000", "tiny", true}});
    big = slurp(d / "big.zip");
    patch_sizes(big, 200000000);
    spit(d / "big.zip", big);
  }
  std::string small;
  {
    make_zip(d / "small.zip", {{"US4MD81M.000", base}});
    small = slurp(d / "small.zip");
    patch_sizes(small, 1000);  // understates the uncompressed size
    spit(d / "small.zip", small);
  }
  spit(d / "junk.zip", "this is not a zip archive at all, not even close");
  make_zip(d / "bad-cell.zip", {{"US4MD81M.000", "not ISO 8211"}});
  struct Case {
    std::string archive, name, want;
  } cases[] = {
      {"none.zip", "US4MD81M", "couldn't install the chart: US4MD81M.000 not found in the download"},
      {"good.zip", "US4MD8/M", "couldn't install the chart: not a cell name: US4MD8/M"},
      {"good.zip", "..", "couldn't install the chart: not a cell name: .."},
      {"crc.zip", "US4MD81M", "CRC"},
      {"big.zip", "US4MD81M", "couldn't install the chart: US4MD81M.000 is too big"},
      {"small.zip", "US4MD81M", "US4MD81M.000"},
      {"junk.zip", "US4MD81M", "couldn't install the chart: Not a zip archive"},
      {"bad-cell.zip", "US4MD81M", "couldn't read the chart: "},
      {"missing.zip", "US4MD81M", "No such file or directory (os error 2)"},
  };
  for (const auto& c : cases) {
    auto r = install_cell(d / c.archive, "noaa", c.name, d.path);
    ASSERT_FALSE(r.ok()) << c.archive;
    EXPECT_NE(r.message().find(c.want), std::string::npos) << c.archive << ": " << r.message();
    EXPECT_EQ(slurp(cell_folder(d.path, "US4MD81M") + "/US4MD81M.000"), before) << c.archive;
  }
  EXPECT_TRUE(remove_cell(d.path, "US4MD81M").ok());
  EXPECT_FALSE(fs::exists(cell_folder(d.path, "US4MD81M")));
  EXPECT_TRUE(remove_cell(d.path, "US5NOTIN").ok());
  EXPECT_EQ(remove_cell(d.path, "a.b/c").message(), "couldn't install the chart: not a cell name: a.b/c");
}

// A process killed at any step of an install leaves the old or the new cell, complete, and
// the next start (opening the charts folder) keeps it, with a store row that describes it.
TEST(Install, KilledAtEveryStepLeavesACompleteCell) {
  auto cell = require_cell();
  if (cell.empty()) return;
  for (int step : {100, 101, 0, 1, 2, 3, 4}) {
    TempDir d;
    make_zip(d / "old.zip", noaa_entries(cell, 0));
    make_zip(d / "new.zip", noaa_entries(cell, 3));
    {
      auto old = install_cell(d / "old.zip", "noaa", "US4MD81M", d.path);
      ASSERT_TRUE(old.ok());
      auto store = open_chart_store(d / "charts.db");
      ASSERT_TRUE(upsert_installed(*store, *old).ok());
    }
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // As a get job does it: mark, install, write the row, clear the mark.
      (void)mark_unrecorded(d.path, "US4MD81M");
      auto r = install_cell(d / "new.zip", "noaa", "US4MD81M", d.path, [step](int s) {
        if (s == step) ::raise(SIGKILL);
      });
      if (r) {
        auto store = open_chart_store(d / "charts.db");
        (void)upsert_installed(*store, *r);
        mark_recorded(d.path, "US4MD81M");
      }
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "step " << step;
    ASSERT_EQ(WTERMSIG(status), SIGKILL);

    std::mutex mutex;
    ChartsState state;
    ChartsHost host;
    host.mutex = &mutex;
    host.state = &state;
    host.wall_now = [] { return 0.0; };  // the catalogue is never stale enough to fetch: no network
    host.submit = [](std::function<void()> f) { f(); };
    spit(d / "noaa-catalogue.xml", "<c/>");
    open_charts_folder(host, d.path);

    auto read = read_installed_cell(cell_folder(d.path, "US4MD81M") + "/US4MD81M.000");
    ASSERT_TRUE(read.ok()) << "step " << step << ": " << read.error().message();
    std::uint32_t want = step >= 2 && step < 100 ? 3 : 0;  // the new one once its rename happened
    EXPECT_EQ(read->update_number, want) << "step " << step;
    EXPECT_EQ(names_in(d / "cells"), (std::vector<std::string>{"US4MD81M"})) << "step " << step;
    auto store = open_chart_store(d / "charts.db");
    auto rows = list_installed(*store);
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows->size(), 1u) << "step " << step;
    EXPECT_EQ((*rows)[0].update_no, want) << "step " << step;
    EXPECT_EQ(state.installed_count, 1u);
    EXPECT_EQ(state.chartset, "chartset-1") << "step " << step;
  }
}

TEST(Install, FolderSizeAndTimestamp) {
  TempDir d;
  spit(d / "a", std::string(1000, 'x'));
  spit(d / "b", std::string(24, 'x'));
  fs::create_directory(d / "sub");
  spit(d / "sub/c", std::string(5000, 'x'));
  auto size = folder_size(d.path);
  EXPECT_GE(size, 1024u);
  EXPECT_LT(size, 1024u + 5000u);  // the subfolder adds its own entry, not its contents
  EXPECT_EQ(folder_size(d / "missing"), 0u);
  EXPECT_EQ(utc_timestamp().size(), 20u);
}

// Before, a gap in the update files (.001 and .003 without .002) refused the whole install.
// The cell is read as far as the updates go, every update file is still copied, and the note
// names the cell; an archive of updates alone says that the base cell is missing.
TEST(Install, AGapInTheUpdatesInstallsTheCellAsFarAsItGoes) {
  auto cell = require_cell();
  if (cell.empty()) return;
  TempDir d;
  auto entries = noaa_entries(cell, 3);
  entries.erase(entries.begin() + 2);  // US4MD81M.002
  make_zip(d / "gap.zip", entries);
  std::string note;
  auto r = install_cell(d / "gap.zip", "noaa", "US4MD81M", d.path, {}, &note);
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(r->update_no, 1u);
  EXPECT_EQ(names_in(d / "cells/US4MD81M"), (std::vector<std::string>{"US4MD81M.000", "US4MD81M.001", "US4MD81M.003"}));
  EXPECT_EQ(note,
            "US4MD81M is not fully updated: its update file US4MD81M.002 is missing, so the updates after it are not "
            "applied. Get the chart again once NOAA has the missing update.");

  // A complete archive afterwards leaves nothing to say.
  make_zip(d / "whole.zip", noaa_entries(cell, 3));
  r = install_cell(d / "whole.zip", "noaa", "US4MD81M", d.path, {}, &note);
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(r->update_no, 3u);
  EXPECT_EQ(note, "");

  auto updates_only = noaa_entries(cell, 2);
  updates_only.erase(updates_only.begin());
  make_zip(d / "updates.zip", updates_only);
  r = install_cell(d / "updates.zip", "noaa", "US4MD81M", d.path);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.message(), "couldn't install the chart: US4MD81M.000 not found in the download: it holds update files "
                         "of US4MD81M but its base cell is missing");
  EXPECT_EQ(read_installed_cell(d / "cells/US4MD81M/US4MD81M.000")->update_number, 3u);  // untouched
}
