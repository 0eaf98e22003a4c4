// The places commands through a running core: the "places" section, moving and an export
// written by the core's own export writer next to a file it must not replace.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "runtime/runtime.h"
#include "../support/running_core.h"

#ifdef NAVORIN_NO_HARD_LINKS
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#endif

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string read(const fs::path& p) {
  std::ifstream f(p);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

#ifdef NAVORIN_NO_HARD_LINKS
// Drives formatted FAT or exFAT have no hard links: link() fails there with EPERM. This process
// gets the same answer everywhere (a seccomp filter, inherited by the core's threads).
bool refuse_hard_links() {
  struct sock_filter code[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_link, 2, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_linkat, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
  };
  struct sock_fprog prog = {static_cast<unsigned short>(sizeof code / sizeof code[0]), code};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) == 0;
}
#endif

class PlacesCore : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef NAVORIN_NO_HARD_LINKS
    ASSERT_TRUE(refuse_hard_links());
    ASSERT_NE(::link("/proc/self/exe", "/tmp/navorin-no-link"), 0);
#endif
    char t[] = "/tmp/navorin-places-core-XXXXXX";
    ASSERT_TRUE(::mkdtemp(t));
    dir_ = t;
    fs::create_directories(dir_ / "bin");
    fs::create_directories(dir_ / "home" / "boat" / "old");
    fs::create_directories(dir_ / "outside");
    fs::create_symlink(dir_ / "outside", dir_ / "home" / "boat" / "escape");
    std::ofstream(dir_ / "home" / "boat" / "Passage.tldash") << "mine";
    // No drives attached: lsblk answers an empty tree.
    std::ofstream(dir_ / "bin" / "lsblk") << "#!/bin/sh\necho '{\"blockdevices\":[]}'\n";
    ::chmod((dir_ / "bin" / "lsblk").c_str(), 0755);
    old_path_ = std::getenv("PATH");
    ::setenv("PATH", (dir_ / "bin").c_str(), 1);
    ASSERT_TRUE(core_.start());
  }
  void TearDown() override {
    core_.stop();
    ::setenv("PATH", old_path_.c_str(), 1);
    // SQLite may let go of its write-ahead log while the folder goes: a file gone first is no
    // failure of the test.
    std::error_code gone;
    fs::remove_all(dir_, gone);
  }
  fs::path dir_;
  std::string old_path_;
  navorin::testing::RunningCore core_;
};

TEST_F(PlacesCore, WatchMoveAndExport) {
  const auto home = (dir_ / "home").string(), boat = (dir_ / "home" / "boat").string();
  core_.send({{"cmd", "places_watch"}, {"on", true}, {"home", home}, {"folder", boat}});
  auto doc = core_.wait_for([](auto& d) { return d["places"].is_object() && !d["places"]["files"].empty(); });
  auto p = doc["places"];
  ASSERT_TRUE(p.is_object()) << doc["places"].dump();
  EXPECT_EQ(p["path"], boat);
  EXPECT_EQ(p["folder"], "boat");
  EXPECT_EQ(p["folders"], nlohmann::json::array({"old"}));  // the link out is not offered
  EXPECT_EQ(p["files"][0]["name"], "Passage.tldash");
  std::vector<std::string> keys;
  auto ordered = nlohmann::ordered_json::parse(core_.state_text())["places"];
  for (auto it = ordered.begin(); it != ordered.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"places", "open", "folder", "path", "folders", "files", "busy", "read_only",
                                            "error", "detail"}));

  core_.send({{"cmd", "place_folder"}, {"into", "escape"}});
  core_.send({{"cmd", "place_folder"}, {"into", "../outside"}});
  core_.send({{"cmd", "place_folder"}, {"into", "old"}});
  doc = core_.wait_for([](auto& d) { return d["places"]["folder"] == "boat/old"; });
  EXPECT_EQ(doc["places"]["folder"], "boat/old");
  core_.send({{"cmd", "place_folder"}, {"into", ".."}});
  doc = core_.wait_for([](auto& d) { return d["places"]["folder"] == "boat" && !d["places"]["files"].empty(); });
  ASSERT_EQ(doc["places"]["folder"], "boat");

  // The dashboards export needs no settings folder; the existing file keeps its contents.
  core_.send({{"cmd", "place_export"},
        {"name", " Passage.tldash "},
        {"dashboards", nlohmann::json::array({{{"name", "Helm"}, {"pages", nlohmann::json::array()}}})}});
  doc = core_.wait_for([](auto& d) { return d["places"]["files"].size() == 2; });
  EXPECT_EQ(read(dir_ / "home" / "boat" / "Passage.tldash"), "mine");
  EXPECT_TRUE(fs::exists(dir_ / "home" / "boat" / "Passage (2).tldash")) << doc["saved_error"].dump();
  ASSERT_TRUE(doc["notice"].is_object()) << doc["notice"].dump();
  EXPECT_NE(doc["notice"]["text"].get<std::string>().find("Passage (2).tldash"), std::string::npos);

  core_.send({{"cmd", "places_watch"}, {"on", false}});
  doc = core_.wait_for([](auto& d) { return d["places"].is_null(); });
  EXPECT_TRUE(doc["places"].is_null());
}

}  // namespace
