// core-shell: drive a real core from standard input, one command text per line.
//   :state        prints the state document
//   :get NAME     prints a getter (tracks, coverage, veil, schema, time_zones, tide_stations,
//                 wind_along, current_arrows VIEW, weather_barbs VIEW, weather_speeds VIEW,
//                 connection_checks: what the connection tasks did that their statuses don't show)
//   :sleep MS     waits, so that the loop can apply what was sent
//   :wait COND [and|or COND ...] [SECONDS]
//                 waits until the conditions hold in the state document ("and" binds before
//                 "or"), at most SECONDS (60 without it), and says so when it gives up. A
//                 condition is PATH == JSON or PATH != JSON: PATH a dotted path into the document
//                 (charts.job; a missing member is null), JSON a value without spaces.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/base.h"
#include "routes/routes.h"
#include "runtime/runtime.h"
#include "tool.h"

using namespace navorin;

static std::string connection_checks_json(runtime::Core& core) {
  auto& shared = *core.shared();
  std::lock_guard l(shared.mutex);
  const auto& c = shared.state.connection_checks;
  auto by_id = [](const auto& counts) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [id, n] : counts) out[id] = n;
    return out;
  };
  return nlohmann::json{{"gpsd_attempts", c.gpsd_attempts}, {"ask_again_checks", by_id(c.ask_again_checks)},
                        {"trust_refused", by_id(c.trust_refused)}}.dump();
}

// The member at a dotted path ("charts.job", "tracks.0.name"); null when there is none.
static nlohmann::json member_at(const nlohmann::json& doc, const std::string& path) {
  const nlohmann::json* at = &doc;
  std::stringstream parts(path);
  std::string part;
  while (std::getline(parts, part, '.')) {
    if (at->is_object() && at->contains(part)) {
      at = &(*at)[part];
    } else if (auto i = parse_int64(part); at->is_array() && i && *i >= 0 && static_cast<std::size_t>(*i) < at->size()) {
      at = &(*at)[static_cast<std::size_t>(*i)];
    } else {
      return nullptr;
    }
  }
  return *at;
}

struct WaitCondition {
  std::string path;
  bool equal = true;
  nlohmann::json value;
};
// Alternatives ("or"), each a list of conditions that must all hold ("and").
using WaitRule = std::vector<std::vector<WaitCondition>>;

// The words of a ":wait" line after the directive. Empty when malformed.
static WaitRule parse_wait(const std::vector<std::string>& words, double& seconds) {
  WaitRule rule(1);
  std::size_t i = 0;
  for (;;) {
    if (i + 3 > words.size() || (words[i + 1] != "==" && words[i + 1] != "!=")) return {};
    auto value = nlohmann::json::parse(words[i + 2], nullptr, false);
    if (value.is_discarded()) return {};
    rule.back().push_back({words[i], words[i + 1] == "==", std::move(value)});
    i += 3;
    if (i == words.size()) return rule;
    if (i + 1 == words.size()) {
      auto s = parse_double(words[i]);
      if (!s || !(*s >= 0)) return {};
      seconds = *s;
      return rule;
    }
    if (words[i] == "or") rule.emplace_back();
    else if (words[i] != "and") return {};
    ++i;
  }
}

static bool holds(const WaitRule& rule, const nlohmann::json& doc) {
  for (const auto& all : rule) {
    bool ok = true;
    for (const auto& c : all) ok = ok && (member_at(doc, c.path) == c.value) == c.equal;
    if (ok) return true;
  }
  return false;
}

static void wait_for(runtime::Core& core, const std::string& line) {
  std::vector<std::string> words;
  std::stringstream in(line.substr(5));
  for (std::string w; in >> w;) words.push_back(w);
  double seconds = 60;
  auto rule = parse_wait(words, seconds);
  if (rule.empty()) {
    std::printf("usage: :wait PATH ==|!= JSON [and|or PATH ==|!= JSON ...] [SECONDS]\n");
    return;
  }
  // The conditions as written, without the seconds: three words each and one between two.
  std::string what;
  for (std::size_t i = 0; i < words.size() - (words.size() % 4 == 0 ? 1 : 0); ++i) what += " " + words[i];
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!holds(rule, nlohmann::json::parse(core.state_json(), nullptr, false))) {
    if (std::chrono::steady_clock::now() >= deadline) {
      std::printf("gave up waiting after %g s for%s\n", seconds, what.c_str());
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

static int run_core_shell(std::vector<std::string> args) {
  std::string settings, charts;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--settings" && i + 1 < args.size()) {
      settings = args[++i];
    } else if (args[i] == "--charts" && i + 1 < args.size()) {
      charts = args[++i];
    } else {
      std::fprintf(stderr, "usage: navorin-tools core-shell [--settings FILE] [--charts FOLDER]\n");
      return 2;
    }
  }
  auto started = runtime::start();
  if (!started.core) {
    std::fprintf(stderr, "%s\n", started.error->text().c_str());
    return 1;
  }
  auto& core = *started.core;
  auto send = [&core](const std::string& text) {
    if (auto err = core.command(text)) std::printf("%s\n", err->text().c_str());
  };
  if (!settings.empty()) {
    // The settings folder is made (private, as the window makes its own): a missing one would
    // only fail the open. One that can't be made is told by the open.
    if (auto slash = settings.find_last_of('/'); slash != std::string::npos && slash > 0)
      (void)routes::make_private_folder(settings.substr(0, slash));
    send("{\"cmd\":\"settings_open\",\"path\":" + json_string(settings) + "}");
  }
  if (!charts.empty()) send("{\"cmd\":\"charts_open\",\"dir\":" + json_string(charts) + "}");

  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.empty()) continue;
    if (line == ":state") {
      std::printf("%s\n", core.state_json().c_str());
    } else if (line.rfind(":sleep ", 0) == 0) {
      auto ms = parse_int64(line.substr(7));
      std::this_thread::sleep_for(std::chrono::milliseconds(ms ? *ms : 0));
    } else if (line.rfind(":wait ", 0) == 0) {
      wait_for(core, line);
    } else if (line.rfind(":get ", 0) == 0) {
      std::string rest = line.substr(5);
      std::string name = rest.substr(0, rest.find(' '));
      std::string view = rest.find(' ') == std::string::npos ? "" : rest.substr(rest.find(' ') + 1);
      std::string out;
      if (name == "tracks") out = core.tracks_json();
      else if (name == "coverage") out = core.charts_coverage_json();
      else if (name == "veil") out = core.charts_veil_json();
      else if (name == "schema") out = core.settings_schema_json();
      else if (name == "time_zones") out = core.time_zones_json();
      else if (name == "tide_stations") out = core.tide_stations_json();
      else if (name == "wind_along") out = core.wind_along_json();
      else if (name == "current_arrows") out = core.current_arrows_json(view);
      else if (name == "weather_barbs") out = core.weather_barbs_json(view);
      else if (name == "weather_speeds") out = core.weather_speeds(view);
      else if (name == "connection_checks") out = connection_checks_json(core);
      else {
        std::printf("unknown getter \"%s\"\n", name.c_str());
        continue;
      }
      std::printf("%s\n", out.c_str());
    } else {
      send(line);
    }
    std::fflush(stdout);
  }
  // Let the loop apply what is queued before the core stops.
  started.core.reset();
  return 0;
}

NAVORIN_TOOL_COMMAND(core_shell, "core-shell", "drive a core with command texts on standard input", run_core_shell)
