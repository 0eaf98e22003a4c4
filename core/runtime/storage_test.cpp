// Hostile files through the real core: commands in, the state document
// and the files on disk out.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <nlohmann/json.hpp>

#include "runtime/runtime.h"
#include "settings/test_util.h"

using namespace navorin::runtime;
using namespace std::chrono_literals;
using Json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Polls the state document until pred holds; the document it held then.
Json wait_for(Core& core, const std::function<bool(const Json&)>& pred, const std::string& what) {
  const auto limit = std::chrono::steady_clock::now() + 30s;
  Json doc;
  for (;;) {
    doc = Json::parse(core.state_json());
    if (pred(doc)) return doc;
    if (std::chrono::steady_clock::now() > limit) {
      ADD_FAILURE() << "no state document showed " << what << "; the last one: " << doc.dump().substr(0, 2000);
      return doc;
    }
    std::this_thread::sleep_for(5ms);
  }
}

void send(Core& core, const Json& command) {
  auto refused = core.command(command.dump());
  ASSERT_FALSE(refused) << refused->text();
}

void write_all(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << bytes;
}

// The core keeps taking commands: a timer length set now shows in a later document.
void expect_running(Core& core, double seconds) {
  send(core, {{"cmd", "timer_set"}, {"seconds", seconds}});
  wait_for(core, [&](const Json& d) { return d["timer"]["length_s"] == seconds; }, "the timer set after it");
}

std::string deep_dashboards_file(std::size_t levels) {
  std::string deep(levels, '[');
  deep.append(levels, ']');
  return R"({"dashboards":[{"id":"d","name":"Deep","layouts":[],"extra":)" + deep +
         R"(}],"format":"tidelark-dashboards","version":1})";
}

TEST(ImportNesting, DeepDashboardsFilesAreRefusedAndTheCoreKeepsRunning) {
  navorin::settings::testing::TempDir dir;
  auto started = start();
  auto& core = *started.core;
  send(core, {{"cmd", "settings_open"}, {"path", dir.file("settings.db")}});
  double timer = 100;
  for (std::size_t levels : {50'000u, 300'000u}) {
    const std::string file = dir.file("deep-" + std::to_string(levels) + ".tldash");
    write_all(file, deep_dashboards_file(levels));
    send(core, {{"cmd", "import_read"}, {"path", file}});
    auto doc = wait_for(core, [](const Json& d) { return d["import"].is_object(); }, "the import preview");
    EXPECT_EQ(doc["import"]["error"], "Couldn't read this file: it nests deeper than 128 levels") << levels;
    EXPECT_TRUE(doc["import"]["dashboards"].empty());
    send(core, {{"cmd", "import_close"}});
    wait_for(core, [](const Json& d) { return d["import"].is_null(); }, "the import closed");
    expect_running(core, timer += 60);
  }
  // A file nested as deep as allowed still reads: 128 levels in all.
  const std::string file = dir.file("within.tldash");
  write_all(file, deep_dashboards_file(125));
  send(core, {{"cmd", "import_read"}, {"path", file}});
  auto doc = wait_for(core, [](const Json& d) { return d["import"].is_object(); }, "the import preview");
  EXPECT_TRUE(doc["import"]["error"].is_null()) << doc["import"];
  EXPECT_EQ(doc["import"]["dashboards"].size(), 1u) << doc["import"];
}

}  // namespace
