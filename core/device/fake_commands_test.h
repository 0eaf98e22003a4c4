// Test fixture: a temporary folder whose bin/ is the whole PATH, for fake system programs that
// log their arguments ('|' between them, a line a call) and answer as the test says.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace navorin::device {

class FakeCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char t[] = "/tmp/navorin-device-XXXXXX";
    ASSERT_TRUE(::mkdtemp(t));
    dir_ = t;
    std::filesystem::create_directories(dir_ / "bin");
    old_path_ = std::getenv("PATH");
    ::setenv("PATH", (dir_ / "bin").c_str(), 1);
  }
  void TearDown() override {
    ::setenv("PATH", old_path_.c_str(), 1);
    std::filesystem::remove_all(dir_);
  }
  void fake(const std::string& name, const std::string& body) {
    const auto p = dir_ / "bin" / name;
    std::ofstream(p) << "#!/bin/sh\nIFS='|'\nprintf '%s\\n' \"$*\" >> '" << (dir_ / (name + ".log")).string() << "'\n"
                     << body;
    ::chmod(p.c_str(), 0755);
  }
  std::vector<std::string> calls(const std::string& name) {
    std::ifstream f(dir_ / (name + ".log"));
    std::vector<std::string> out;
    for (std::string l; std::getline(f, l);) out.push_back(l);
    return out;
  }
  void answer_file(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
  std::string file(const std::string& name) { return (dir_ / name).string(); }

  std::filesystem::path dir_;
  std::string old_path_;
};

}  // namespace navorin::device
