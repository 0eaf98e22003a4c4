// The owners' views for the state document. Each function here is replaced by a call into its
// subsystem when that subsystem lands.
#include "runtime/document.h"

namespace navorin::runtime {

VesselView build_vessel_view(const CoreState& s, MonoTime now) { return vessel::build_vessel_view(s.vessel, now); }
std::vector<ShipView> build_ship_views(const CoreState& s, MonoTime now) { return vessel::build_ship_views(s.vessel, now); }
std::vector<BoatValue> build_boat_values(CoreState& s, MonoTime now) {
  auto list = vessel::build_boat_values(s.vessel, now);
  // The route's course values join the list while following, once routes land.
  vessel::track_value_ranges(s.value_ranges, list);
  return list;
}
ChartsView build_charts_view(const CoreState& s) {
  ChartsView v;
  v.chartset = s.charts.chartset;
  v.coverage_version = s.charts.coverage_version;
  v.veil_version = s.charts.veil_version;
  if (s.charts.job) {
    std::string j;
    JsonWriter w(j);
    auto& job = *s.charts.job;
    w.begin_object().member("kind", job.kind).member("phase", job.phase).member("done", job.done);
    w.member("total", job.total).member("bytes_done", job.bytes_done).member("bytes_total", job.bytes_total);
    w.member("current", job.current).end_object();
    v.job_json = j;
  }
  return v;
}

void write_settings_view(JsonWriter& w, const CoreState& s) {
  settings::append_settings_section(w.append_in_place(), s.settings.view);
}

std::optional<std::string> settings_folder(const CoreState& s) {
  auto& path = s.settings.path;
  if (!path) return std::nullopt;
  auto slash = path->find_last_of('/');
  if (slash == std::string::npos) return std::nullopt;
  return path->substr(0, slash == 0 ? 1 : slash);
}

}  // namespace navorin::runtime
