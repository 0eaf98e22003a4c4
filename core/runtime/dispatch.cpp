// The dispatch step of every command: one call into the owning subsystem each, besides the
// rules the loop applies itself (timer, anchor, silence, boxes, clock shift, views, departure
// text, model choice, tide-chart window, report). Every command has its own entry, so one
// added to the command table without a handler does not build.
#include "runtime/dispatch.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <type_traits>
#include <variant>

#include "base/base.h"
#include "device/device.h"
#include "explain/explain.h"
#include "routes/routes.h"
#include "runtime/document.h"
#include "runtime/services.h"

namespace navorin::runtime {

bool valid_position(double lat, double lon) {
  return std::isfinite(lat) && std::isfinite(lon) && std::fabs(lat) <= 90 && std::fabs(lon) <= 180;
}

bool valid_box(const Box& b) {
  return std::isfinite(b.west) && std::isfinite(b.south) && std::isfinite(b.east) && std::isfinite(b.north) &&
         std::fabs(b.west) <= 180 && std::fabs(b.east) <= 180 && b.south >= -90 && b.south < b.north &&
         b.north <= 90 && b.west < b.east;
}

Box area_around(double lat, double lon, std::optional<double> size_nm) {
  constexpr double kUsualNm = 25;
  double h = size_nm.value_or(kUsualNm) * 0.5 / geodesy::kNmPerDegree;
  double w = h / geodesy::lon_scale_held(lat);
  return {lon - w, std::max(lat - h, -90.0), lon + w, std::min(lat + h, 90.0)};
}

std::string departure_text(double unix) {
  if (!std::isfinite(unix)) return "";
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, std::round(unix), std::chars_format::fixed, 0);
  std::string s(buf, r.ptr);
  return s == "-0" ? "0" : s;
}

int weather_model_for(const Box& b) {
  double span = std::max(b.east - b.west, b.north - b.south);
  return span > 15 ? 1 : 0;
}

std::optional<std::pair<double, double>> tide_chart_window(bool detail, std::optional<double> before_h,
                                                           std::optional<double> after_h) {
  if (!detail) return std::nullopt;
  double before = before_h && std::isfinite(*before_h) ? *before_h : 6;
  double after = after_h && std::isfinite(*after_h) ? *after_h : 12;
  before = std::clamp(before, 0.0, 24.0);
  after = std::clamp(after, 1.0, 72.0);
  return std::pair{before * 3600, after * 3600};
}

double clamp_clock_offset(double s) { return std::clamp(s, -86400.0, 31536000.0); }

std::string utc_stamp(double unix) {
  std::time_t t = static_cast<std::time_t>(std::floor(unix));
  std::tm tm{};
  ::gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

std::optional<std::string> set_setting(const StatePtr& state, const std::string& key, const nlohmann::json& value) {
  return settings::set_setting(state->mutex, state->state.settings, key, value);
}

void send_display_brightness(Loop& loop) {
  std::optional<double> value;
  {
    std::lock_guard l(loop.state->mutex);
    auto* v = loop.state->state.setting("display.brightness");
    if (v && v->is_number()) value = v->get<double>();
  }
  if (!value) return;
  if (loop.last_brightness && *loop.last_brightness == *value) return;
  loop.last_brightness = value;
  loop.brightness.send(*value);  // a closed channel is ignored
}

namespace {

double now_of(const Loop& loop) { return loop.state->state.clock->wall_now(); }

// Writes the report beside the settings file, in "reports".
void save_report_job(StatePtr state, std::string text) {
  std::optional<std::string> folder;
  double now;
  {
    std::lock_guard l(state->mutex);
    folder = settings_folder(state->state);
    now = state->state.clock->wall_now();
  }
  if (!folder) {
    std::lock_guard l(state->mutex);
    state->state.post_notice("Couldn't save the report: no settings folder.");
    return;
  }
  std::string reports = *folder + (*folder == "/" ? "" : "/") + "reports";
  std::string error;
  // A report holds the user's data: a private folder and a private file.
  if (::mkdir(reports.c_str(), 0700) != 0 && errno != EEXIST) error = std::strerror(errno);
  std::string path = reports + "/report-" + utc_stamp(now) + ".txt";
  if (error.empty()) {
    auto written = write_file_atomic(path, text, true);
    if (!written) error = written.message();
  }
  std::lock_guard l(state->mutex);
  state->state.post_notice(error.empty() ? "Report saved: " + path : "Couldn't save the report: " + error);
}

// The wind model the user chose ("map.wind_model"), empty when unset.
std::string wind_model(const CoreState& s) {
  auto* v = s.setting("map.wind_model");
  return v && v->is_string() ? v->get<std::string>() : std::string();
}

weather::WeatherHost weather_host(const StatePtr& state, Loop& loop);

// The automatic forecast update of one chart view; its rounds are weather's.
awaitable<void> forecast_update_task(weather::WeatherHost h, weather::Box box, std::uint64_t generation,
                                     std::vector<weather::ForecastModel> models) {
  co_await sleep(weather::kUpdateFirstWait);
  while (auto wait = weather::forecast_update_step(h, box, generation, models)) co_await sleep(*wait);
}

// How the forecast loads, downloads and updates reach this core's state, pool and loop. The
// function objects hold the state, so a job that keeps the host keeps the state alive.
weather::WeatherHost weather_host(const StatePtr& state, Loop& loop) {
  weather::WeatherHost h;
  CoreState& s = state->state;
  h.mutex = &state->mutex;
  h.part = &s.weather;
  h.now = [state] { return state->state.clock->wall_now(); };
  h.wind_model = [state] { return wind_model(state->state); };
  h.settings_path = [state] { return state->state.settings.path; };
  h.clear_maps = [state] { state->state.weather_maps.clear_all(); };
  // A job handed over by a job that ends during the stop (a download's listing write) is done
  // there and then: dropped, its piece would be swept as a stray at the next start.
  h.submit = [pool = loop.pool](std::function<void()> job) {
    if (!pool->submit(job)) job();
  };
  h.spawn_update = [state, &loop](const weather::Box& box, std::uint64_t generation,
                                  std::vector<weather::ForecastModel> models) {
    // The last view's update may be in a pause of up to two hours; left to wake and see that it
    // is out of date, one task a chart move would pile up for as long.
    loop.forecast_update.abort();
    loop.forecast_update = spawn(loop.executor, [h = weather_host(state, loop), box, generation, models] {
      return forecast_update_task(h, box, generation, models);
    });
  };
  return h;
}

struct Step {
  Loop& loop;
  StatePtr& state;

  template <typename F>
  void locked(F f) {
    std::lock_guard l(state->mutex);
    f(state->state);
  }

  // Connection, network, Wi-Fi and time-zone commands.
  void operator()(const cmd::ConnectTcp& c) {
    if (auto bad = connections::connection_text_problem(c.host, {})) {
      locked([&](CoreState& s) { s.post_notice("Not connected: " + *bad); });
      return;
    }
    loop.manual_connection.abort();
    auto host = link_host(state, loop.executor);
    std::string label = c.host + ":" + std::to_string(c.port);
    loop.manual_connection = spawn(loop.executor, [host, c, label] {
      return connections::run_tcp_connection(host, "manual", c.host, c.port, label, "manual");
    });
  }
  void operator()(const cmd::ConnectionAdd& c) {
    edit(connections::EditAdd{c.name, c.host, c.port, connections::edit_kind_of(c.kind)});
  }
  void operator()(const cmd::ConnectionSet& c) { edit(connections::EditSet{c.id, c.on, c.host, c.port, c.name}); }
  void operator()(const cmd::ConnectionMove& c) { edit(connections::EditMove{c.id, c.by}); }
  void operator()(const cmd::ConnectionRemove& c) { edit(connections::EditRemove{c.id}); }
  // Under the lock: read, compute, refuse or prune the tokens; then store without it.
  void edit(const connections::ConnectionEdit& e) {
    connections::EditOutcome out;
    locked([&](CoreState& s) {
      out = connections::apply_connection_edit(connections::effective_connection_list(s.setting("connections.list")), e);
      if (out.refusal) s.settings.view.last_error = *out.refusal;
      if (out.list) connections::prune_signalk_tokens(s.signalk_tokens, connections::connection_client_ids(*out.list));
    });
    if (out.usb_gps) set_setting(state, "connections.usb_gps", *out.usb_gps);
    if (out.list) set_setting(state, "connections.list", *out.list);
  }
  void operator()(const cmd::Disconnect&) {
    loop.manual_connection.abort();
    loop.manual_connection = TaskHandle();
    locked([](CoreState& s) { s.connection_statuses.erase("manual"); });
  }
  void operator()(const cmd::NetworkLookStop&) {
    locked([](CoreState& s) { connections::stop_network_look(s.network_look); });
  }
  void operator()(const cmd::NetworkLook&) {
    connections::LookHost h{link_host(state, loop.executor), &state->state.network_look};
    spawn(loop.executor, [h] { return connections::run_network_look(h, std::chrono::seconds(900)); });
  }
  void operator()(const cmd::ConnectionsFind&) { connections::start_connections_find(find_host(state, loop.executor, loop.pool)); }
  void operator()(const cmd::ConnectionsFindStop&) {
    locked([](CoreState& s) { connections::stop_connections_find(s.find, s.mdns, s.network_look); });
  }
  void operator()(const cmd::BoatWifiTrust&) {
    // The first network the device is on becomes the boat's; set_setting takes the lock itself.
    std::optional<std::string> name;
    locked([&](CoreState& s) {
      if (s.joined_networks && !s.joined_networks->empty()) name = s.joined_networks->front();
    });
    if (!name) return;
    if (device::has_control_characters(*name)) {
      // Kept, such a name would be cut or misread wherever it is shown or compared.
      locked([](CoreState& s) {
        s.post_notice("This Wi-Fi network can't be kept as the boat's: its name contains control characters.");
      });
      return;
    }
    set_setting(state, "connections.boat_wifi", *name);
    set_setting(state, "connections.boat_wifi_asked", true);
  }
  void operator()(const cmd::ConnectionAskAgain& c) {
    locked([&](CoreState& s) { s.connections_ask_again.insert(c.id); });
  }
  void operator()(const cmd::ConnectionTrustServer& c) {
    locked([&](CoreState& s) { s.servers_to_trust[c.id] = c.fingerprint.value_or(std::string()); });
  }
  void operator()(const cmd::TimeZoneSet& c) {
    if (!device::acceptable_zone_name(c.zone)) return;
    loop.pool->submit([st = state, zone = c.zone] {
      auto now = device::set_time_zone(zone);
      if (!now) return;
      std::lock_guard l(st->mutex);
      st->state.time_zone = JsonAnswer{std::move(*now)};
    });
  }
  void operator()(const cmd::WifiWatch& c) {
    locked([&](CoreState& s) { s.wifi_watch.watching = c.on; });
    if (!c.on) return;
    locked([](CoreState& s) {
      s.wifi_watch.message.reset();
      s.wifi_watch.message_detail.reset();
      s.wifi_watch.last_scan.reset();
      s.wifi_watch.scan_wanted = true;
      publish_wifi(s);
    });
  }
  void operator()(const cmd::WifiScan&) {
    locked([](CoreState& s) {
      s.wifi_watch.last_scan.reset();
      s.wifi_watch.scan_wanted = true;
    });
  }
  void operator()(const cmd::WifiConnect& c) {
    std::optional<device::WifiNetwork> network;
    bool start = false;
    // A name no network can have is refused here, before it is echoed as the one being joined.
    const auto problem = device::wifi_name_problem(c.ssid);
    locked([&](CoreState& s) {
      auto& w = s.wifi_watch;
      if (!w.record || w.joining) return;
      if (problem) {
        w.message = *problem;
        w.message_detail.reset();
        publish_wifi(s);
        return;
      }
      for (const auto& n : w.record->networks)
        if (n.ssid == c.ssid) network = n;
      w.joining = c.ssid;
      w.message.reset();
      w.message_detail.reset();
      publish_wifi(s);
      start = true;
    });
    if (!start) return;
    loop.pool->submit([st = state, ssid = c.ssid, network, password = c.password] {
      std::optional<device::NmcliFailure> failure;
      try {
        failure = device::connect_wifi(ssid, network, password);
      } catch (...) {
        failure = device::NmcliFailure{"Couldn't connect.", std::nullopt};
      }
      std::lock_guard l(st->mutex);
      auto& w = st->state.wifi_watch;
      w.scan_wanted = true;
      if (!w.record) return;
      w.joining.reset();
      if (failure) {
        w.message = device::join_failure_text(ssid, failure->message);
        w.message_detail = failure->detail;
      }
      publish_wifi(st->state);
    });
  }
  void operator()(const cmd::PictureAdd& c) {
    loop.pool->submit([st = state, path = c.path, request = c.request] {
      std::optional<std::string> folder;
      {
        std::lock_guard l(st->mutex);
        folder = pictures_dir(st->state);
      }
      auto kept = folder ? device::keep_picture(path, *folder) : Result<std::string>(make_error("there's no settings folder"));
      std::lock_guard l(st->mutex);
      if (kept)
        st->state.picture_added = CoreState::PictureAdded{path, kept.value(), request};
      else
        st->state.post_notice("Couldn't use this picture: " + kept.message() + ".");
    });
  }
  void operator()(const cmd::WifiForget& c) {
    wifi_job([ssid = c.ssid] { return device::forget_wifi(ssid); });
  }
  void operator()(const cmd::WifiEnable& c) {
    wifi_job([on = c.on] { return device::set_wifi_radio(on); });
  }
  template <typename F>
  void wifi_job(F f) {
    loop.pool->submit([st = state, f] {
      std::optional<device::NmcliFailure> failure;
      try {
        failure = f();
      } catch (...) {
        failure = device::NmcliFailure{"That didn't work.", std::nullopt};
      }
      std::lock_guard l(st->mutex);
      auto& w = st->state.wifi_watch;
      w.scan_wanted = true;
      w.last_scan.reset();
      if (failure && w.record) {
        w.message = failure->message;
        w.message_detail = failure->detail;
        publish_wifi(st->state);
      }
    });
  }

  // Anchor, alarm, chart, timer, value, settings and report commands.
  void operator()(const cmd::AlarmsSilence&) {
    locked([](CoreState& s) {
      for (auto& [mmsi, silenced] : s.ship_alarm_marks) silenced = true;
      if (s.anchor_watch.alarm) s.anchor_watch.silenced = true;
      if (s.timer.done) s.timer.silenced = true;
      ahead_silence(s.ahead, s.ahead_memory);
    });
  }
  void operator()(const cmd::AheadAck&) {
    locked([](CoreState& s) { ahead_ack(s.ahead, s.ahead_memory); });
  }
  void operator()(const cmd::AnchorDrop& c) {
    double lat, lon;
    if (c.lat && c.lon) {
      lat = *c.lat;
      lon = *c.lon;
    } else {
      std::lock_guard l(state->mutex);
      auto v = build_vessel_view(state->state, state->state.clock->mono_now());
      if (!v.position_fresh()) {
        // A tap that does nothing looks like a watch that is set: say why it isn't.
        state->state.post_notice("Couldn't drop the anchor: there is no current boat position.");
        return;
      }
      lat = v.position->value.lat;
      lon = v.position->value.lon;
    }
    if (!valid_position(lat, lon)) {
      locked([](CoreState& s) { s.post_notice("Couldn't drop the anchor: the position is not valid."); });
      return;
    }
    set_setting(state, "anchor.watch", anchor_json(lat, lon, now_of(loop)));
  }
  void operator()(const cmd::AnchorRaise&) { set_setting(state, "anchor.watch", ""); }
  void operator()(const cmd::AnchorMove& c) {
    std::optional<Anchor> old;
    {
      std::lock_guard l(state->mutex);
      auto* v = state->state.setting("anchor.watch");
      if (v && v->is_string()) {
        auto a = read_anchor(v->get<std::string>());
        if (a && valid_position(a->lat, a->lon)) old = *a;
      }
    }
    if (!old || !valid_position(c.lat, c.lon)) return;
    set_setting(state, "anchor.watch", anchor_json(c.lat, c.lon, old->since));
  }
  // Chart commands: the chart library's manager does the work, slow steps on the pool.
  charts::ChartsHost chart_host() { return runtime::chart_host(state, loop.pool); }
  void chart_job(charts::JobRequest request) {
    loop.pool->submit([host = chart_host(), request] { charts::run_chart_job(host, request); });
  }
  void operator()(const cmd::ChartsOpen& c) {
    if (c.dir.empty()) return;  // never the current folder by accident
    auto host = chart_host();
    charts::begin_opening(host);
    loop.pool->submit([host, dir = c.dir] { charts::open_charts_folder(host, dir); });
  }
  void operator()(const cmd::ChartsAreaAround& c) {
    Box b = area_around(c.lat, c.lon, c.size_nm);
    if (!valid_box(b)) return;
    charts::set_charts_area(chart_host(), {b.west, b.south, b.east, b.north});
  }
  void operator()(const cmd::ChartsSetArea& c) {
    if (!valid_box({c.west, c.south, c.east, c.north})) return;
    charts::set_charts_area(chart_host(), {c.west, c.south, c.east, c.north});
  }
  void operator()(const cmd::ChartsRefresh&) { chart_job({charts::JobKind::catalogue, {}}); }
  void operator()(const cmd::ChartsGet&) { chart_job({charts::JobKind::get, {}}); }
  void operator()(const cmd::ChartsUpdateAll&) { chart_job({charts::JobKind::update, {}}); }
  void operator()(const cmd::ChartsRemove& c) { chart_job({charts::JobKind::remove, c.name}); }
  void operator()(const cmd::ChartsRemoveArea&) { chart_job({charts::JobKind::remove_area, {}}); }
  void operator()(const cmd::ChartsRemoveTitled& c) { chart_job({charts::JobKind::remove_titled, c.title}); }
  void operator()(const cmd::ChartsCancel&) {
    locked([](CoreState& s) { *s.charts.cancel = true; });
  }
  void operator()(const cmd::ChartsMapView& c) {
    locked([&](CoreState& s) { charts::charts_map_view(s.charts, c.lat, c.lon, c.zoom, boat_fix(s)); });
  }
  void operator()(const cmd::ChartsOfferDismiss&) {
    locked([](CoreState& s) { charts::charts_offer_dismiss(s.charts); });
  }
  void operator()(const cmd::SettingsOpen& c) {
    settings::open_settings(state->mutex, state->state.settings, state->state.signalk_tokens, c.path);
    locked([&](CoreState& s) {
      // Settings that can't be saved are told at once, not only on the settings page.
      const auto& open = s.settings.store;
      if (open && open->read_only() && s.settings.path == c.path) s.post_notice(*open->read_only());
      for (auto& text : s.settings.notices) s.post_notice(std::move(text));
      s.settings.notices.clear();
    });
    // The saved routes, markers and tracks of the folder beside the settings file, read in the
    // saved files' queue: the jobs asked for before the open end first (the reading replaces
    // the lists they change), and a track_start after it finds a resumed recording in place.
    on_files([st = state] { routes::load_saved_files(routes_host(st)); });
    weather::open_weather_folder(weather_host(state, loop));
    send_display_brightness(loop);
  }
  void operator()(const cmd::SettingsSet& c) {
    locked([&](CoreState& s) {
      // A refused change is told as a notice too: the next change that succeeds clears
      // "last_error", often before the screen has seen it.
      if (auto why = settings::set_setting_locked(s.settings, c.key, c.value)) s.post_notice("Setting not changed: " + *why);
    });
    send_display_brightness(loop);
  }
  void operator()(const cmd::SettingsReset& c) {
    settings::reset_setting(state->mutex, state->state.settings, c.key);
    send_display_brightness(loop);
  }
  void operator()(const cmd::Diagnostics& c) {
    locked([&](CoreState& s) { s.diagnostics = c.on; });
  }
  void operator()(const cmd::SaveReport& c) {
    loop.pool->submit([st = state, text = c.text] { save_report_job(st, text); });
  }
  void operator()(const cmd::TimerSet& c) {
    if (!std::isfinite(c.seconds) || c.seconds < 1) return;
    locked([&](CoreState& s) {
      s.timer.length_s = s.timer.left_s = std::round(std::min(c.seconds, 86400.0));
      s.timer.ends.reset();
      s.timer.done = s.timer.silenced = false;
    });
  }
  void operator()(const cmd::TimerStart&) {
    double now = now_of(loop);
    locked([&](CoreState& s) {
      if (!s.timer.ends && !s.timer.done && s.timer.left_s > 0) s.timer.ends = now + s.timer.left_s;
    });
  }
  void operator()(const cmd::TimerPause&) {
    double now = now_of(loop);
    locked([&](CoreState& s) {
      if (!s.timer.ends) return;
      s.timer.left_s = std::max(*s.timer.ends - now, 0.0);
      s.timer.ends.reset();
    });
  }
  void operator()(const cmd::TimerReset&) {
    locked([](CoreState& s) {
      s.timer.ends.reset();
      s.timer.left_s = s.timer.length_s;
      s.timer.done = s.timer.silenced = false;
    });
  }
  void operator()(const cmd::ValueRangeReset& c) {
    locked([&](CoreState& s) { s.value_ranges.erase(c.path); });
  }

  // Route editing, saved routes and markers.
  void operator()(const cmd::RouteAdd& c) { routes::handle_route_edit(routes_host(state), routes::RouteAdd{c.lat, c.lon}); }
  void operator()(const cmd::RouteInsert& c) {
    routes::handle_route_edit(routes_host(state), routes::RouteInsert{c.index, c.lat, c.lon});
  }
  void operator()(const cmd::RouteMove& c) {
    routes::handle_route_edit(routes_host(state), routes::RouteMove{c.index, c.lat, c.lon});
  }
  void operator()(const cmd::RouteDelete& c) { routes::handle_route_edit(routes_host(state), routes::RouteDelete{c.index}); }
  void operator()(const cmd::RouteClear&) { routes::handle_route_edit(routes_host(state), routes::RouteClear{}); }
  void operator()(const cmd::RouteFollow& c) { routes::handle_route_follow(routes_host(state), c.on); }
  // Saving writes a new file beside the others: it runs with them, in command order, and never
  // picks a name an import ahead of it is about to take.
  void operator()(const cmd::RouteSave& c) {
    on_files([st = state, c, asked = routes::route_asked(routes_host(state)), now = std::max(now_of(loop), 0.0)] {
      routes::handle_route_save(routes_host(st), c.utc_offset_min, c.name, now, asked);
    });
  }
  void operator()(const cmd::RouteSuggestName& c) {
    routes::handle_route_suggest_name(routes_host(state), c.utc_offset_min, std::max(now_of(loop), 0.0));
  }
  void operator()(const cmd::RouteOpen& c) { routes::handle_route_open(routes_host(state), c.id); }
  void operator()(const cmd::RouteSavedRename& c) {
    on_files([st = state, c] { routes::handle_route_saved_rename(routes_host(st), c.id, c.name); });
  }
  void operator()(const cmd::RouteSavedDelete& c) {
    on_files([st = state, c] { routes::handle_route_saved_delete(routes_host(st), c.id); });
  }
  // The markers file and the imports and exports that read or change the saved items are
  // written one after another, in command order, off the loop.
  template <typename F>
  void on_files(F f) {
    if (loop.files) loop.files->submit(std::move(f));
    else f();  // a test's loop without the runtime
  }
  // Where the boat is when asked, not when the queue reaches the marker.
  void operator()(const cmd::MarkerAtBoat&) {
    auto at = routes::boat_position(routes_host(state));
    if (!at) return;
    on_files([st = state, at = *at, now = std::max(now_of(loop), 0.0)] {
      routes::add_marker(routes_host(st), "marker", "", at.lat, at.lon, now);
    });
  }
  void operator()(const cmd::MarkerAdd& c) {
    on_files([st = state, c, now = std::max(now_of(loop), 0.0)] {
      routes::add_marker(routes_host(st), c.icon, c.name, c.lat, c.lon, now);
    });
  }
  void operator()(const cmd::MarkerDelete& c) {
    on_files([st = state, c] { routes::handle_marker_delete(routes_host(st), c.index, c.id); });
  }
  void operator()(const cmd::MarkerShow& c) {
    on_files([st = state, c] { routes::handle_marker_show(routes_host(st), c.index, c.shown, c.id); });
  }
  void operator()(const cmd::MarkerRename& c) {
    on_files([st = state, c] { routes::handle_marker_rename(routes_host(st), c.index, c.name, c.id); });
  }
  void operator()(const cmd::ImportRead& c) {
    // Reading and parsing up to 64 MiB runs on the pool; only the newest read is shown.
    static std::atomic<std::uint64_t> reads{0};
    std::uint64_t seq = ++reads;
    loop.pool->submit([st = state, path = c.path, seq] {
      routes::handle_import_read(routes_host(st), path, [seq] { return reads.load() == seq; });
    });
  }
  void operator()(const cmd::ImportAdd& c) {
    // The open file is taken now, so that a later import_read or import_close finds it gone.
    auto taken = routes::take_import(routes_host(state));
    if (!taken) return;
    // The folder the queue has reached (a settings open ahead of it reads its own there).
    taken->dir.clear();
    on_files([st = state, c, taken = std::make_shared<routes::ImportTaken>(std::move(*taken)),
              now = std::max(now_of(loop), 0.0)] {
      routes::add_import(routes_host(st), std::move(*taken), c.routes, c.tracks, c.markers, c.utc_offset_min, now);
    });
  }
  void operator()(const cmd::ImportClose&) { routes::handle_import_close(routes_host(state)); }
  // A stop writes the whole recording (a week is hundreds of thousands of points); the start
  // goes the same way so that the two keep their order.
  void operator()(const cmd::TrackStart&) {
    on_files([st = state, now = std::max(now_of(loop), 0.0)] { routes::handle_track_start(tracks_host(st), now); });
  }
  void operator()(const cmd::TrackStop& c) {
    on_files([st = state, c] { routes::handle_track_stop(tracks_host(st), c.utc_offset_min); });
  }
  // Shown at once; "shown.txt" is written with the other saved files, in order.
  void operator()(const cmd::TrackShow& c) {
    routes::show_track(tracks_host(state), c.id, c.on);
    on_files([st = state] { routes::keep_shown_list(tracks_host(st)); });
  }
  // Each reads the whole tracks folder again: thousands of files.
  void operator()(const cmd::TrackRename& c) {
    on_files([st = state, c] { routes::handle_track_rename(tracks_host(st), c.id, c.name); });
  }
  void operator()(const cmd::TrackDelete& c) {
    on_files([st = state, c] { routes::handle_track_delete(tracks_host(st), c.id); });
  }
  void operator()(const cmd::Export& c) {
    on_files([st = state, c, now = std::max(now_of(loop), 0.0)] {
      routes::handle_export(routes_host(st), c.path, c.routes, c.tracks, c.markers, c.dashboards, now);
    });
  }

  // Route, weather, clock, view and tide commands that the loop handles itself.
  void operator()(const cmd::RouteLeave& c) { set_setting(state, "nav.route_leave", departure_text(c.unix)); }
  void operator()(const cmd::ClockShift& c) {
    if (!std::isfinite(c.seconds)) return;
    locked([&](CoreState& s) { s.clock_offset = clamp_clock_offset(c.seconds); });
  }
  void operator()(const cmd::ViewClose& c) {
    locked([&](CoreState& s) {
      tides::remove_view(s.tides, c.view);  // currents maps, tide charts, current views
      s.weather_maps.remove(c.view);
    });
  }

  // Tide and current commands: the number is taken under the lock, the answer is worked out
  // on the pool and stored only while that number is still current.
  static DepthUnit depth_unit(const CoreState& s) {
    std::optional<std::string> unit;
    if (auto* v = s.setting("units.depth"); v && v->is_string()) unit = v->get<std::string>();
    return tides::depth_unit_from_setting(unit);
  }
  template <typename Job, typename Run, typename Finish>
  void on_pool(std::optional<Job> job, Run run, Finish finish) {
    if (!job) return;
    loop.pool->submit([st = state, job = std::move(*job), run, finish] {
      auto answer = run(job);
      std::lock_guard l(st->mutex);
      finish(st->state.tides, job, std::move(answer));
    });
  }
  void operator()(const cmd::TideAt& c) {
    std::optional<tides::TideAtJob> job;
    locked([&](CoreState& s) {
      std::vector<ExplainReading> readings;
      if (s.explain_point && tides::same_point(s.explain_point->lat, s.explain_point->lon, c.lat, c.lon))
        readings = s.explain_readings;
      job = tides::begin_tide_at(s.tides, {c.lat, c.lon, c.station, c.station_m, c.from, c.to}, std::move(readings),
                                 depth_unit(s), s.shifted_now());
    });
    on_pool(std::move(job), tides::run_tide_at, [](tides::TidesState& t, const tides::TideAtJob& j, auto a) {
      tides::finish_tide_at(t, j.seq, std::move(a));
    });
  }
  // A tap on the chart: the number is raised here, the chart is read on the pool.
  void operator()(const cmd::ExplainAt& c) {
    if (!std::isfinite(c.lat) || !std::isfinite(c.lon) || !std::isfinite(c.zoom) || !std::isfinite(c.radius_m) ||
        std::fabs(c.lat) > 90 || std::fabs(c.lon) > 180)
      return;
    double radius = std::clamp(c.radius_m, 1.0, 5000.0);
    bool tide = c.from && c.to;
    std::uint64_t seq = 0, tide_seq = 0;
    double t = 0;
    locked([&](CoreState& s) {
      seq = ++s.explain_seq;
      if (tide) tide_seq = tides::begin_explain_tide(s.tides);
      t = std::max(s.clock->wall_now(), 0.0) + s.clock_offset;
    });
    loop.pool->submit([st = state, c, radius, seq, tide, tide_seq, t] { explain_job(st, c, radius, seq, tide, tide_seq, t); });
  }
  static void explain_job(const StatePtr& st, const cmd::ExplainAt& c, double radius, std::uint64_t seq, bool tide,
                          std::uint64_t tide_seq, double t) {
    DepthUnit unit;
    double safety = 5, mast = 0;
    std::optional<std::string> path;
    {
      std::lock_guard l(st->mutex);
      auto& s = st->state;
      unit = depth_unit(s);
      if (auto* v = s.setting("boat.safety_depth"); v && v->is_number()) safety = v->get<double>();
      if (auto* v = s.setting("boat.mast_height"); v && v->is_number()) mast = v->get<double>();
      if (s.charts.folder && s.charts.chartset) path = charts::mbtiles_path(*s.charts.folder, *s.charts.chartset);
    }
    ExplainAnswer answer;
    if (path)
      answer = explain_spot(*path, unit, c.lat, c.lon, c.zoom, radius, safety, mast);
    else
      answer.note = kNoChartsNote;
    std::optional<tides::TideAnswer> tide_answer;
    if (tide)
      tide_answer = tides::run_tide_at(
          {tide_seq, {c.lat, c.lon, c.station, c.station_m, *c.from, *c.to}, answer.readings, unit, t});
    std::lock_guard l(st->mutex);
    auto& s = st->state;
    if (tide) tides::finish_tide_at(s.tides, tide_seq, std::move(tide_answer));
    if (seq != s.explain_seq) return;  // a later tap has been asked meanwhile
    s.explain = JsonAnswer{explain_section_json(seq, c.lat, c.lon, answer)};
    s.explain_point = LatLon{c.lat, c.lon};
    s.explain_readings = std::move(answer.readings);
  }
  void operator()(const cmd::TideClear&) {
    locked([](CoreState& s) { tides::tide_clear(s.tides); });
  }
  void operator()(const cmd::TideChart& c) {
    std::optional<tides::TideChartJob> job;
    locked([&](CoreState& s) {
      job = tides::begin_tide_chart(s.tides, {c.view, c.lat, c.lon, c.station, c.detail, c.before_h, c.after_h},
                                    s.shifted_now());
    });
    on_pool(std::move(job), tides::run_tide_chart, tides::finish_tide_chart);
  }
  void operator()(const cmd::TideChartClear& c) {
    locked([&](CoreState& s) { tides::tide_chart_clear(s.tides, c.view); });
  }
  void operator()(const cmd::CurrentAt& c) {
    std::optional<tides::CurrentJob> job;
    locked([&](CoreState& s) {
      job = tides::begin_current_at(s.tides, {c.lat, c.lon, c.reach_m, c.from, c.to}, depth_unit(s), s.shifted_now());
    });
    on_pool(std::move(job), tides::run_current, tides::finish_current_at);
  }
  void operator()(const cmd::CurrentClear&) {
    locked([](CoreState& s) { tides::current_clear(s.tides); });
  }
  void operator()(const cmd::CurrentView& c) {
    std::optional<tides::CurrentJob> job;
    locked([&](CoreState& s) {
      job = tides::begin_current_view(s.tides, c.view, {c.lat, c.lon, c.reach_m, c.from, c.to}, depth_unit(s),
                                      s.shifted_now());
    });
    on_pool(std::move(job), tides::run_current, tides::finish_current_view);
  }
  void operator()(const cmd::CurrentsMap& c) {
    std::optional<tides::CurrentsMapJob> job;
    locked([&](CoreState& s) {
      job = tides::begin_currents_map(s.tides, {c.view, c.west, c.south, c.east, c.north}, s.shifted_now());
    });
    if (!job) return;
    loop.pool->submit([st = state, job = std::move(*job)] {
      {
        // A burst of asks while the user pans costs one computation per current ask.
        std::lock_guard l(st->mutex);
        if (!tides::currents_map_still_wanted(st->state.tides, job)) return;
      }
      auto arrows = tides::run_currents_map(job);
      std::lock_guard l(st->mutex);
      tides::finish_currents_map(st->state.tides, job, std::move(arrows));
    });
  }
  void operator()(const cmd::CurrentsMapClear& c) {
    locked([&](CoreState& s) { tides::currents_map_clear(s.tides, c.view); });
  }

  // Wind forecasts: the kept forecast is loaded off the lock; answers sample the shared grid
  // list, small ones at once, wind maps on the pool under a view's sequence number.
  void operator()(const cmd::WindAt& c) {
    locked([&](CoreState& s) {
      double t = c.at && std::isfinite(*c.at) ? *c.at : s.shifted_now();
      std::uint64_t seq = ++s.weather.store.wind_seq;
      int filter = weather::wind_filter(wind_model(s));
      auto a = weather::wind_answer_json(*s.weather.store.grids, filter, seq, c.lat, c.lon, t);
      if (a) s.wind = JsonAnswer{std::move(*a)};
      else s.wind.reset();
    });
  }
  void operator()(const cmd::WindClear&) {
    locked([](CoreState& s) {
      ++s.weather.store.wind_seq;
      s.wind.reset();
    });
  }
  void operator()(const cmd::WeatherMap& c) {
    weather::Box box{c.west, c.south, c.east, c.north};
    if (!std::isfinite(box.west) || !std::isfinite(box.south) || !std::isfinite(box.east) ||
        !std::isfinite(box.north) || !std::isfinite(c.zoom) || c.zoom < 0 || c.zoom > 30 || box.west > box.east ||
        box.south > box.north)
      return;
    box.south = std::max(box.south, -90.0);
    box.north = std::min(box.north, 90.0);
    if (box.east - box.west > 360) {
      double m = (box.west + box.east) / 2;
      box.west = m - 180;
      box.east = m + 180;
    }
    locked([&](CoreState& s) {
      s.weather.store.zoom_in = std::max(box.north - box.south, box.east - box.west) > 15;
      weather::weather_changed(s.weather);
    });
    weather::start_update(weather_host(state, loop), box);
    std::uint64_t seq = 0;
    double t = 0;
    int filter = 0;
    std::shared_ptr<const weather::GridList> grids;
    locked([&](CoreState& s) {
      seq = s.weather_maps.ask(c.view);
      t = s.shifted_now();
      filter = weather::wind_filter(wind_model(s));
      grids = s.weather.store.grids;
    });
    loop.pool->submit([st = state, view = c.view, box, zoom = c.zoom, seq, t, filter, grids] {
      {
        std::lock_guard l(st->mutex);
        if (!st->state.weather_maps.is_current(view, seq)) return;
      }
      auto barbs = weather::wind_barbs_geojson(*grids, filter, box, zoom, t);
      auto speeds = weather::wind_speeds_grid(*grids, filter, box, zoom, t);
      WindMapAnswer a;
      a.barbs = std::move(barbs.geojson);
      a.count = barbs.count;
      a.at = t;
      a.seq = seq;
      if (speeds) {
        a.speeds = WindMapAnswer::Grid{speeds->cols, speeds->rows, speeds->box.west, speeds->box.south,
                                       speeds->box.east, speeds->box.north};
        a.cells = std::move(speeds->cells);
      }
      std::lock_guard l(st->mutex);
      auto& s = st->state;
      if (!s.weather_maps.put(view, seq, std::move(a))) return;
      auto& w = s.weather.store;
      if (barbs.found) w.shown_made_unix = barbs.oldest_run;
      else w.shown_made_unix.reset();
      auto models = weather::shown_model_names(barbs.resolutions);
      // A run is late by its own model's lag: HRRR's 3 h when only HRRR is shown.
      bool hrrr_only = models.size() == 1 && models[0] == "HRRR";
      w.newer_likely = barbs.found && barbs.oldest_run < weather::due_run_for_model(hrrr_only, s.clock->wall_now());
      w.shown_models = std::move(models);
      weather::weather_changed(s.weather);
    });
  }
  // The user's download for the visible area: GFS 1 degree for a wide view, else 0.25.
  void operator()(const cmd::WeatherDownload& c) {
    weather::Box view{c.west, c.south, c.east, c.north};
    bool wide = std::max(c.east - c.west, c.north - c.south) > 15;
    weather::start_download(weather_host(state, loop), view, true,
                            wide ? weather::ForecastModel::Whole : weather::ForecastModel::Quarter, {1, 1});
  }
  void operator()(const cmd::WeatherCancel&) {
    locked([](CoreState& s) {
      if (s.weather.cancel) *s.weather.cancel = true;
    });
  }
  // Wind along the planned route, every 5 minutes while the kept forecast lasts; a request
  // without a forecast is still numbered and answered with no points.
  void operator()(const cmd::WindAlong& c) {
    std::vector<weather::RoutePoint> points;
    std::uint64_t seq = 0;
    int filter = 0;
    std::shared_ptr<const weather::GridList> grids;
    locked([&](CoreState& s) {
      grids = s.weather.store.grids;
      filter = weather::wind_filter(wind_model(s));
      seq = ++s.wind_along_seq;
      std::optional<double> last;
      for (const auto& g : *grids)
        if (!g->steps.empty()) last = std::max(last.value_or(-INFINITY), g->steps.back().time);
      VesselView boat = build_vessel_view(s, s.clock->mono_now());
      for (const auto& p : routes::wind_along_points(route_plan_inputs(s, boat), last, c.lat, c.lon))
        points.push_back({p.at, p.lat, p.lon, p.course});
    });
    loop.pool->submit([st = state, points = std::move(points), grids, filter, seq] {
      auto [text, count] = weather::wind_along_json(*grids, filter, points);
      std::lock_guard l(st->mutex);
      auto& s = st->state;
      if (s.wind_along_seq != seq) return;
      s.wind_along_text = std::move(text);
      s.wind_along = std::pair<std::uint64_t, std::uint64_t>{seq, count};
    });
  }
  void operator()(const cmd::WeatherMapClear& c) {
    locked([&](CoreState& s) {
      s.weather_maps.clear(c.view);
      if (c.view == "home") {
        s.weather.store.shown_made_unix.reset();
        s.weather.store.newer_likely = false;
        weather::weather_changed(s.weather);
      }
    });
  }

  // The places browser: listings and mounts run on the pool, the export with the saved files.
  void operator()(const cmd::PlacesWatch& c) { device::places_watch(places_host(state, loop.pool), c.on, c.home, c.folder); }
  void operator()(const cmd::PlaceOpen& c) { device::place_open(places_host(state, loop.pool), c.id); }
  void operator()(const cmd::PlaceFolder& c) { device::place_folder(places_host(state, loop.pool), c.into); }
  void operator()(const cmd::PlaceExport& c) {
    // The folder is the one shown when the sailor chose it: the browser may be closed, or
    // showing another folder, by the time the export's turn comes.
    auto target = device::place_export_target(places_host(state, loop.pool));
    if (!target) return;
    on_files([st = state, pool = loop.pool, c, target = *target, now = std::max(now_of(loop), 0.0)] {
      auto h = places_host(st, pool);
      h.write_export = [&](const std::string& path) -> std::optional<std::string> {
        // The export's own notice is its answer, caught where it is posted.
        std::optional<std::string> posted;
        auto rh = routes_host(st);
        rh.post_notice = [s = &st->state, &posted](std::string text) {
          posted = text;
          s->post_notice(std::move(text));
        };
        routes::handle_export(rh, path, c.routes, c.tracks, c.markers, c.dashboards, now, true);
        return posted;
      };
      device::place_export_to(h, target, c.name, !c.dashboards.empty());
    });
  }
};

// Every command has its handler in Step: a new command without one stops the build here.
template <typename V>
struct HandlesAll;
template <typename... T>
struct HandlesAll<std::variant<T...>> : std::bool_constant<(std::is_invocable_v<Step&, const T&> && ...)> {};
static_assert(HandlesAll<CommandVariant>::value, "a command has no handler in Step (core/runtime/dispatch.cpp)");

}  // namespace

std::string anchor_json(double lat, double lon, double since) {
  std::string out;
  JsonWriter w(out);
  w.begin_object().member("lat", lat).member("lon", lon).member("since", since).end_object();
  return out;
}

// How the routes, markers and saved files reach this core's state and settings.
routes::RoutesHost routes_host(const StatePtr& state) {
  routes::RoutesHost h;
  CoreState& s = state->state;
  h.mutex = &state->mutex;
  h.saved_dir = &s.routes_folder;
  h.markers = &s.markers;
  h.saved_routes = &s.saved_routes;
  h.saved_tracks = &s.tracks;
  h.saved_error = &s.saved_error;
  h.suggested_name = &s.route_suggested_name;
  h.setting = [&s](std::string_view key) { return s.setting(key); };
  h.settings_path = [&s] { return s.settings.path; };
  h.fresh_position = [&s]() -> std::optional<LatLon> {
    auto v = build_vessel_view(s, s.clock->mono_now());
    if (!v.position_fresh()) return std::nullopt;
    return v.position->value;
  };
  h.set_setting = [state](const std::string& key, const nlohmann::json& value) { return set_setting(state, key, value); };
  h.saved_folder_refused = [&s]() -> std::optional<std::string> {
    return s.settings.path ? std::nullopt : s.settings.open_error;
  };
  h.import_document = &s.import_document;
  h.set_import_json = [&s](std::optional<std::string> json) {
    if (json) s.import_preview = JsonAnswer{std::move(*json)};
    else s.import_preview.reset();
  };
  h.post_notice = [&s](std::string text) { s.post_notice(std::move(text)); };
  h.load_tracks = [state](const std::string& dir) {
    auto loaded = routes::load_tracks(dir);
    std::lock_guard l(state->mutex);
    routes::store_loaded_tracks(tracks_host(state), std::move(loaded));
  };
  h.reload_tracks = [state](const std::string& dir, std::optional<std::string> error) {
    routes::refresh_tracks(tracks_host(state), dir + "/tracks", std::move(error), std::nullopt);
  };
  return h;
}

routes::TracksHost tracks_host(const StatePtr& state) {
  routes::TracksHost h;
  h.base = routes_host(state);
  CoreState& s = state->state;
  h.part = &s.tracks_part;
  h.tracks = &s.tracks;
  h.recording_view = &s.track_recording;
  h.tracks_version = &s.tracks_version;
  return h;
}

void dispatch(Loop& loop, Command command) {
  Step step{loop, loop.state};
  std::visit(step, command.as_variant());
}

}  // namespace navorin::runtime
