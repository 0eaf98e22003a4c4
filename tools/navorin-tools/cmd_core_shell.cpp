// core-shell: drive a real core from standard input, one command text per line.
//   :state        prints the state document
//   :get NAME     prints a getter (tracks, coverage, veil, schema, time_zones, tide_stations,
//                 wind_along, current_arrows VIEW, weather_barbs VIEW, weather_speeds VIEW,
//                 connection_checks: what the connection tasks did that their statuses don't show)
//   :sleep MS     waits, so that the loop can apply what was sent
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "base/base.h"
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
  if (!settings.empty()) send("{\"cmd\":\"settings_open\",\"path\":" + json_string(settings) + "}");
  if (!charts.empty()) send("{\"cmd\":\"charts_open\",\"dir\":" + json_string(charts) + "}");

  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.empty()) continue;
    if (line == ":state") {
      std::printf("%s\n", core.state_json().c_str());
    } else if (line.rfind(":sleep ", 0) == 0) {
      auto ms = parse_int64(line.substr(7));
      std::this_thread::sleep_for(std::chrono::milliseconds(ms ? *ms : 0));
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
