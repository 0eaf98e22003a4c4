// The NOAA cell US4MD81M compiled once per test program into a temporary chart set.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <variant>

#include "tiles/tiles.h"

namespace navorin::testing {

// Removes the temporary folder when the test program ends.
struct TempFolder {
  std::filesystem::path path;
  ~TempFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

inline std::string compiled_noaa_set() {
  static TempFolder folder;
  static std::string path = [] {
    const char* d = std::getenv("NAVORIN_SHARED_DATA");
    if (!d) return std::string();
    std::string cell = std::string(d) + "/enc/US4MD81M/US4MD81M.000";
    if (!std::filesystem::exists(cell)) return std::string();
    auto dir = std::filesystem::temp_directory_path() / ("navorin-explain-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    folder.path = dir;
    std::string out = (dir / "noaa.mbtiles").string();
    CellProvider provider = [cell](std::uint64_t) { return read_chart_cell_file(cell); };
    auto result = compile_charts(1, provider, "noaa", out, [](std::uint64_t, std::uint64_t) { return true; }, 2);
    if (!std::holds_alternative<CompileSummary>(result)) return std::string();
    return out;
  }();
  return path;
}

}  // namespace navorin::testing
