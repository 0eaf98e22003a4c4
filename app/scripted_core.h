// A stand-in for the core that answers with documents a test (or a QML test) sets, and keeps
// the command texts it was sent. Commands pass the core's own decoder, so a text the real core
// would refuse is refused here too.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core_boundary.h"

class ScriptedCore final : public navorin::boundary::CoreLink {
 public:
  std::string state = "{}";
  std::string coverage = "{\"type\":\"FeatureCollection\",\"features\":[]}";
  std::string veil = "{\"type\":\"FeatureCollection\",\"features\":[]}";
  std::string schema = "{\"schema\":2,\"settings\":[]}";
  std::string speeds;
  std::string tideStations = "{\"type\":\"FeatureCollection\",\"features\":[]}";
  std::string tracks = "{\"type\":\"FeatureCollection\",\"features\":[]}";
  std::map<std::string, std::string, std::less<>> currentArrows;  // by view name
  std::map<std::string, std::string, std::less<>> windBarbs;      // by view name
  std::vector<std::string> commands;  // every text taken, in order
  int coverage_fetches = 0;
  int veil_fetches = 0;
  int speeds_fetches = 0;
  int tracks_fetches = 0;
  bool stopped = false;  // answer like a core whose loop has ended

  void command(std::string_view json) override;
  std::string state_json() override { return state; }
  std::string charts_coverage_json() override {
    ++coverage_fetches;
    return coverage;
  }
  std::string charts_veil_json() override {
    ++veil_fetches;
    return veil;
  }
  std::string settings_schema_json() override { return schema; }
  std::string timeZones = "{}";
  std::string time_zones_json() override { return timeZones; }
  std::string tide_stations_json() override { return tideStations; }
  std::string current_arrows_json(std::string_view view) override { return answer(currentArrows, view); }
  std::string weather_barbs_json(std::string_view view) override { return answer(windBarbs, view); }
  std::string weather_speeds(std::string_view) override {
    ++speeds_fetches;
    return speeds;
  }
  std::string wind_along_json() override { return "[]"; }
  std::string tracks_json() override {
    ++tracks_fetches;
    return tracks;
  }

 private:
  static std::string answer(const std::map<std::string, std::string, std::less<>>& by, std::string_view view) {
    auto it = by.find(view);
    return it == by.end() ? std::string() : it->second;
  }
};
