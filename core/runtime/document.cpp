#include "base/base.h"
#include "runtime/core.h"

namespace navorin::runtime {

namespace {

void write_view_seq_map_arrows(std::string& out, const ViewAnswers<CurrentArrows>& store) {
  out += '{';
  bool first = true;
  for (auto& [view, e] : store.entries()) {
    if (!e.answer) continue;
    if (!first) out += ',';
    first = false;
    append_json_string(out, view);
    out += ":{\"seq\":" + std::to_string(e.answer->seq) + ",\"at\":";
    append_json_number(out, e.answer->at);
    out += ",\"count\":" + std::to_string(e.answer->count) + '}';
  }
  out += '}';
}

void write_view_seq_map_wind(std::string& out, const ViewAnswers<WindMapAnswer>& store) {
  out += '{';
  bool first = true;
  for (auto& [view, e] : store.entries()) {
    if (!e.answer) continue;
    if (!first) out += ',';
    first = false;
    auto& a = *e.answer;
    append_json_string(out, view);
    out += ":{\"seq\":" + std::to_string(a.seq) + ",\"at\":";
    append_json_number(out, a.at);
    out += ",\"count\":" + std::to_string(a.count) + ",\"speeds\":";
    if (!a.speeds) {
      out += "null";
    } else {
      out += "{\"cols\":" + std::to_string(a.speeds->cols) + ",\"rows\":" + std::to_string(a.speeds->rows);
      for (auto [k, v] : {std::pair{"west", a.speeds->west}, {"south", a.speeds->south}, {"east", a.speeds->east},
                          {"north", a.speeds->north}}) {
        out += ",\"";
        out += k;
        out += "\":";
        append_json_number(out, v);
      }
      out += '}';
    }
    out += '}';
  }
  out += '}';
}

void write_view_answer_map(std::string& out, const ViewAnswers<JsonAnswer>& store) {
  out += '{';
  bool first = true;
  for (auto& [view, e] : store.entries()) {
    if (!e.answer) continue;
    if (!first) out += ',';
    first = false;
    append_json_string(out, view);
    out += ':';
    out += e.answer->json;
  }
  out += '}';
}

void write_optional(std::string& out, const std::optional<JsonAnswer>& a) { out += a ? a->json : "null"; }

}  // namespace

// The sections whose owners have not landed are written with their initial values.
std::string write_state_document(SharedState& shared) {
  std::lock_guard l(shared.mutex);
  const CoreState& s = shared.state;
  std::string out;
  out.reserve(128);
  auto key = [&out](const char* k, bool first = false) {
    if (!first) out += ',';
    out += '"';
    out += k;
    out += "\":";
  };
  out += '{';
  key("vessel", true), out += "{}";
  key("boat_values"), out += "[]";
  key("ships"), out += "[]";
  key("alarm"), out += "{}";
  key("timer");
  out += "{\"length_s\":";
  append_json_number(out, s.timer.length_s);
  out += ",\"left_s\":";
  append_json_number(out, s.timer.left_s);
  out += ",\"running\":";
  out += s.timer.ends ? "true" : "false";
  out += ",\"done\":";
  out += s.timer.done ? "true" : "false";
  out += '}';
  key("sky"), out += "null";
  key("connections"), out += "[]";
  key("connection_list"), out += "[]";
  key("network"), out += "{}";
  key("position_source"), out += "null";
  key("position_signal"), out += "null";
  key("network_look"), out += "{}";
  key("find"), out += "{}";
  key("notice");
  if (s.notice) {
    out += "{\"seq\":" + std::to_string(s.notice->seq) + ",\"text\":";
    append_json_string(out, s.notice->text);
    out += '}';
  } else {
    out += "null";
  }
  key("charts"), out += "{}";
  key("settings"), out += "{}";
  key("display"), out += "{\"hardware\":null}";
  key("explain"), write_optional(out, s.explain);
  key("tide"), write_optional(out, s.tide);
  key("chart_tide"), write_view_answer_map(out, s.tide_charts);
  key("current"), write_optional(out, s.current);
  key("current_views"), write_view_answer_map(out, s.current_views);
  key("current_arrows"), write_view_seq_map_arrows(out, s.currents_maps);
  key("weather"), out += "{}";
  key("weather_barbs"), write_view_seq_map_wind(out, s.weather_maps);
  key("wind_along");
  if (s.wind_along)
    out += "{\"seq\":" + std::to_string(s.wind_along->first) + ",\"count\":" + std::to_string(s.wind_along->second) + '}';
  else
    out += "null";
  key("wind"), write_optional(out, s.wind);
  key("clock_offset_s"), append_json_number(out, s.clock_offset);
  key("ghost"), out += "null";
  key("course_ghost"), out += "null";
  key("route_plan"), out += "null";
  key("ahead"), out += "{}";
  key("system"), out += "null";
  key("route"), out += "{}";
  key("markers"), out += "[]";
  key("saved_routes"), out += "[]";
  key("saved_error"), out += "null";
  key("route_unsaved"), out += "false";
  key("route_suggested_name"), out += "null";
  key("tracks"), out += "[]";
  key("track_recording"), out += "null";
  key("tracks_version"), out += "0";
  key("import"), out += "null";
  key("places"), out += "null";
  key("pictures_dir"), out += "null";
  key("picture_added"), out += "null";
  key("tap_from_boat"), out += "null";
  key("wifi"), out += "null";
  key("time_zone"), out += "null";
  out += '}';
  return out;
}

}  // namespace navorin::runtime
