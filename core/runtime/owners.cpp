// The owners' views for the state document, each made by its subsystem.
#include "runtime/document.h"

namespace navorin::runtime {

// Turns the shared CoreState into the view structs and JSON text that the state document is put
// together from. Vessel and ship views pass the caller's monotonic time on, while the charts view
// reads the wall clock from the state itself. Nothing here takes a lock, so the caller has to keep
// the state from changing during a call.
VesselView build_vessel_view(const CoreState& s, MonoTime now) { return vessel::build_vessel_view(s.vessel, now); }
std::vector<ShipView> build_ship_views(const CoreState& s, MonoTime now) { return vessel::build_ship_views(s.vessel, now); }
ChartsView build_charts_view(const CoreState& s) {
  charts::ChartsSection c = charts::charts_view(s.charts, s.clock->wall_now());
  ChartsView v;
  v.indicator = std::move(c.indicator);
  v.indicator_text = std::move(c.indicator_text);
  v.action = std::move(c.action);
  // An unset area or home stays unset in the view rather than turning into zero coordinates.
  if (c.area) v.area = Bounds{c.area->west, c.area->south, c.area->east, c.area->north};
  v.groups_json = std::move(c.groups_json);
  v.get_count = c.get_count, v.get_size = c.get_size, v.updates = c.updates;
  v.remove_count = c.remove_count, v.remove_size = c.remove_size;
  v.installed_count = c.installed_count, v.installed_size = c.installed_size;
  v.job_json = std::move(c.job_json);
  v.last_error = std::move(c.last_error);
  v.chartset = std::move(c.chartset);
  v.coverage_version = c.coverage_version, v.veil_version = c.veil_version;
  if (c.home) v.home = LatLon{c.home->first, c.home->second};
  v.offer_json = std::move(c.offer_json);
  v.on_device_json = std::move(c.on_device_json);
  v.unreadable_cell = std::move(c.unreadable_cell);
  v.unreadable_title = std::move(c.unreadable_title);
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
  // "/etc/app.json" gives "/etc"; for "/app.json" the slash is at 0, and keeping one character
  // gives "/" instead of an empty path.
  return path->substr(0, slash == 0 ? 1 : slash);
}

}  // namespace navorin::runtime
