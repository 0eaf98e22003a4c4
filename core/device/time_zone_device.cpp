#include <nlohmann/json.hpp>

#include "device/process.h"
#include "device/time_zone.h"

namespace navorin::device {
namespace {

struct Common {
  const char* zone;
  const char* name;
};
constexpr Common kCommon[] = {
    {"America/Los_Angeles", "Pacific (Seattle, San Francisco)"},
    {"America/Vancouver", "British Columbia (Vancouver)"},
    {"America/Anchorage", "Alaska (Anchorage)"},
    {"Pacific/Honolulu", "Hawaii (Honolulu)"},
    {"America/Denver", "Mountain (Denver)"},
    {"America/Phoenix", "Arizona (Phoenix)"},
    {"America/Chicago", "Central (Chicago, New Orleans)"},
    {"America/New_York", "Eastern (Boston, Miami)"},
    {"America/Puerto_Rico", "Atlantic (Puerto Rico)"},
    {"America/Halifax", "Atlantic Canada (Halifax)"},
    {"America/St_Johns", "Newfoundland (St. John's)"},
};

const std::vector<std::string> kShow{"show", "-p", "Timezone", "--value"};

}  // namespace

Result<std::string> run_timedatectl(const std::vector<std::string>& args) {
  std::vector<std::string> full{"--no-ask-password"};
  full.insert(full.end(), args.begin(), args.end());
  auto r = run_program("timedatectl", full);
  if (!r.ok()) return make_error(r.failure());
  return trimmed(r.out);
}

std::optional<TimeZoneState> zone_display_name(std::string_view zone) {
  if (zone.empty()) return std::nullopt;
  TimeZoneState s;
  s.zone = std::string(zone);
  for (const auto& c : kCommon)
    if (zone == c.zone) s.name = c.name;
  if (s.name.empty()) {
    s.name = s.zone;
    for (auto& ch : s.name)
      if (ch == '_') ch = ' ';
  }
  return s;
}

std::string time_zone_state_json(const TimeZoneState& s) {
  std::string out = "{\"zone\":";
  append_json_string(out, s.zone);
  out += ",\"name\":";
  append_json_string(out, s.name);
  out += ",\"error\":";
  s.error ? append_json_string(out, *s.error) : void(out += "null");
  out += ",\"detail\":";
  s.detail ? append_json_string(out, *s.detail) : void(out += "null");
  out += '}';
  return out;
}

std::string time_zones_json() {
  auto listed = run_timedatectl({"list-timezones"});
  const std::string text = listed ? listed.value() : std::string();
  nlohmann::ordered_json all = nlohmann::ordered_json::array(), common = nlohmann::ordered_json::array();
  std::vector<std::string> names;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    const auto end = std::min(text.find('\n', pos), text.size());
    auto line = trimmed(std::string_view(text).substr(pos, end - pos));
    // A name longer than any real zone's is not offered: cut, it would name no zone.
    if (!line.empty() && line.size() <= kShownNameLimit) names.push_back(line);
    pos = end + 1;
  }
  for (const auto& n : names) all.push_back(n);
  for (const auto& c : kCommon)
    if (std::find(names.begin(), names.end(), c.zone) != names.end()) common.push_back({{"zone", c.zone}, {"name", c.name}});
  nlohmann::ordered_json answer;
  answer["common"] = std::move(common);
  answer["all"] = std::move(all);
  return answer.dump();
}

bool acceptable_zone_name(std::string_view zone) {
  if (zone.empty() || zone[0] == '-' || zone[0] == '/') return false;
  if (zone.find("..") != std::string_view::npos) return false;
  for (char c : zone) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
                    c == '-' || c == '/' || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::optional<std::string> read_time_zone() {
  auto r = run_timedatectl(kShow);
  if (!r) return std::nullopt;
  auto s = zone_display_name(bounded_text(r.value(), kShownNameLimit));
  if (!s) return std::nullopt;
  return time_zone_state_json(*s);
}

std::optional<std::string> set_time_zone(const std::string& zone) {
  auto set = run_timedatectl({"set-timezone", zone});
  auto now = run_timedatectl(kShow);
  if (!now) return std::nullopt;
  auto s = zone_display_name(bounded_text(now.value(), kShownNameLimit));
  if (!s) return std::nullopt;
  if (!set) {
    s->error = "The time zone couldn't be changed on this device.";
    s->detail = set.message();
  }
  return time_zone_state_json(*s);
}

}  // namespace navorin::device
