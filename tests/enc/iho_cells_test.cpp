// Real cells: the IHO test cells (with deliberate errors) each give a cell or a clear error,
// and a cut NOAA cell gives an error.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "base/base.h"
#include "enc/enc.h"

using namespace navorin::enc;
namespace fs = std::filesystem;

namespace {

// Without the variable the path is relative, so it only resolves when the test program runs from
// the folder that holds tests/data. A folder that isn't there makes the tests skip rather than
// fail.
fs::path data_dir() {
  const char* d = std::getenv("NAVORIN_SHARED_DATA");
  return fs::path(d ? d : "tests/data") / "enc";
}

// The message names the file it comes from (the base cell or one of its updates), then says
// what is wrong with it.
bool clear_message(const std::string& m, const fs::path& base) {
  // For a base of "d/X/X.000" this is "d/X/X.", so a message naming "d/X/X.000" or "d/X/X.001"
  // fits both.
  std::string stem = (base.parent_path() / base.stem()).string() + ".";
  // The extension takes three characters, so ": " sits at stem.size() + 3 and the text starts at +
  // 5. The size test has to come before compare and the later substr, which throw when their start
  // lies past the end.
  if (m.rfind(stem, 0) != 0 || m.size() < stem.size() + 5 || m.compare(stem.size() + 3, 2, ": ") != 0) return false;
  std::string rest = m.substr(stem.size() + 5);
  for (const char* prefix : {"file ends too early: ", "not valid S-57: ", "no dataset parameters",
                             "update files out of order: ", "update targets record version ", "update modifies a "})
    if (rest.rfind(prefix, 0) == 0) return true;
  return false;
}

}  // namespace

TEST(IhoCells, EachGivesACellOrAClearError) {
  const fs::path dir = data_dir() / "iho-s58";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no IHO test cells";
  int cells = 0, read = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    const fs::path base = entry.path() / (name + ".000");
    // A folder without its own base cell isn't counted, so it shows up as a wrong total below.
    if (!fs::exists(base)) continue;
    ++cells;
    auto cell = read_cell_files(base.string());
    if (cell.ok()) {
      ++read;
      EXPECT_FALSE(cell->features.empty()) << name;
      EXPECT_EQ(cell->name, name + ".000") << name;
    } else {
      EXPECT_TRUE(clear_message(cell.message(), base)) << name << ": " << cell.message();
    }
  }
  // The exact count keeps the loop from passing on an empty or partly copied folder. With 15
  // cells, at least 14 read means that one at most may end in an error.
  EXPECT_EQ(cells, 15);
  EXPECT_GE(read, 14);
}

TEST(NoaaCell, ReadsWithUpdatesAndCutsGiveErrors) {
  const fs::path base = data_dir() / "US4MD81M" / "US4MD81M.000";
  if (!fs::exists(base)) GTEST_SKIP() << "no NOAA cell";
  auto cell = read_cell_files(base.string());
  ASSERT_TRUE(cell.ok()) << cell.message();
  EXPECT_EQ(cell->update_number, 3u);
  EXPECT_GT(cell->features.size(), 7000u);

  auto bytes = navorin::read_file(base.string());
  ASSERT_TRUE(bytes.ok());
  // The cuts fall near the start, inside and close to the end of the base file. The cast rounds
  // down, so 0.3 of 1001 bytes keeps 300. Each must be reported as truncated, not as some other
  // fault or as a shorter cell.
  for (double at : {0.001, 0.3, 0.77, 0.999}) {
    auto cut = read_cell(std::string_view(*bytes).substr(0, static_cast<std::size_t>(bytes->size() * at)));
    ASSERT_FALSE(cut.ok()) << at;
    EXPECT_EQ(cut.error().kind, S57Error::Kind::Truncated) << at;
  }
  // A base file that doesn't exist has its own kind, so callers can tell it from a damaged one.
  auto missing = read_cell_files((data_dir() / "US4MD81M" / "NOSUCH.000").string());
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().kind, S57Error::Kind::File);
}
