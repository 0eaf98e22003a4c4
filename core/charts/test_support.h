// Helpers of the chart library's tests: temporary folders, ZIP archives, the NOAA test cell.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace navorin::charts::test {

struct TempDir {
  std::string path;
  TempDir() {
    char t[] = "/tmp/charts-test-XXXXXX";
    path = ::mkdtemp(t);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string operator/(const std::string& n) const { return path + "/" + n; }
};

inline std::string slurp(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}
inline void spit(const std::string& p, const std::string& data) { std::ofstream(p, std::ios::binary) << data; }

// The NOAA cell of the shared test data, or empty when the data are not there.
inline std::string noaa_cell_dir() {
  const char* d = std::getenv("NAVORIN_SHARED_DATA");
  if (!d) return {};
  std::string dir = std::string(d) + "/enc/US4MD81M";
  return std::filesystem::exists(dir + "/US4MD81M.000") ? dir : std::string();
}

struct ZipEntry {
  std::string name, data;
  bool stored = false;  // no compression, so tests can patch bytes
};

inline void make_zip(const std::string& path, const std::vector<ZipEntry>& entries) {
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_NE(z, nullptr);
  for (const auto& e : entries) {
    zip_source_t* src = zip_source_buffer(z, e.data.data(), e.data.size(), 0);
    zip_int64_t i = zip_file_add(z, e.name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    ASSERT_GE(i, 0) << zip_strerror(z);
    if (e.stored) zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_STORE, 0);
  }
  ASSERT_EQ(zip_close(z), 0);
}

// The cell's base file with its first `updates` update files, as archive entries.
inline std::vector<ZipEntry> noaa_entries(const std::string& dir, int updates, const std::string& prefix = "ENC_ROOT/US4MD81M/") {
  std::vector<ZipEntry> out{{prefix + "US4MD81M.000", slurp(dir + "/US4MD81M.000")}};
  for (int k = 1; k <= updates; ++k)
    out.push_back({prefix + "US4MD81M.00" + std::to_string(k), slurp(dir + "/US4MD81M.00" + std::to_string(k))});
  return out;
}

}  // namespace navorin::charts::test
