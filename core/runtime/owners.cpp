// The owners' views for the state document. Each function here is replaced by a call into its
// subsystem when that subsystem lands.
#include "runtime/document.h"

namespace navorin::runtime {

VesselView build_vessel_view(const CoreState&, MonoTime) { return VesselView{}; }
std::vector<ShipView> build_ship_views(const CoreState&, MonoTime) { return {}; }
std::vector<BoatValue> build_boat_values(CoreState&, MonoTime) { return {}; }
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
  w.begin_object().member("ready", false).key("values").begin_object();
  for (auto& [k, v] : s.settings_values) {
    w.key(k);
    write_json_value(w, v);
  }
  w.end_object().member("version", std::uint64_t{0}).member("boat", "").member("last_error", std::optional<std::string>());
  w.end_object();
}

}  // namespace navorin::runtime
