#include "runtime/services.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "base/base.h"
#include "device/device.h"
#include "routes/routes.h"
#include "runtime/dispatch.h"
#include "runtime/document.h"
#include "settings/settings.h"
#include "tides/tides.h"

namespace navorin::runtime {

using namespace std::chrono_literals;

void start_usb_gps(StatePtr state, std::shared_ptr<std::atomic<bool>> stop) {
  connections::UsbHost h;
  h.link = link_host(state, Executor());
  CoreState* s = &state->state;
  h.enabled = [s] {
    auto* v = s->setting("connections.usb_gps");
    return !v || !v->is_boolean() || v->get<bool>();
  };
  h.post_notice = [s](std::string text) { s->post_notice(std::move(text)); };
  // NAVORIN_USB_SERIAL_DIR (read once at start) puts a folder's entries in place of the
  // system's USB serial ports, so that a test can hand the core pseudo-terminals.
  const char* folder = std::getenv("NAVORIN_USB_SERIAL_DIR");
  auto platform = folder && *folder ? connections::folder_serial_platform(folder) : connections::system_serial_platform();
  connections::start_usb_gps(std::move(h), std::move(platform), std::move(stop));
}

namespace {

void set_display_hardware(const StatePtr& state, const std::optional<device::DisplayControl>& control) {
  std::lock_guard l(state->mutex);
  if (control)
    state->state.display_hardware = control->kind_text();
  else
    state->state.display_hardware.reset();
}

// Where the display thread looks for the screen: /sys/class, or NAVORIN_SYS_CLASS_DIR (read
// once at start), whose "backlight" and "drm" folders then stand in for the system's.
device::DisplayEnv display_env() {
  device::DisplayEnv env;
  const char* v = std::getenv("NAVORIN_SYS_CLASS_DIR");
  if (v && *v) {
    env.backlight = std::string(v) + "/backlight";
    env.drm = std::string(v) + "/drm";
  }
  return env;
}

}  // namespace

Queue<double>::Sender spawn_display_thread(StatePtr state) {
  auto [tx, rx] = Queue<double>::make();
  try {
    std::thread([rx = std::make_shared<Queue<double>::Receiver>(std::move(rx)), state, env = display_env()]() mutable {
      set_thread_name("display");
      asio::io_context io;
      asio::co_spawn(io, [rx, state, env]() -> awaitable<void> {
        auto control = device::find_display_control(env);
        set_display_hardware(state, control);
        while (auto percent = co_await rx->recv()) {
          // Values queued while the hardware was busy are merged: only the newest counts.
          while (auto later = rx->try_recv()) percent = later;
          if (!control) control = device::find_display_control(env);
          if (control) {
            auto done = device::apply_brightness(*control, device::brightness_value(*percent, control->max), env);
            if (!done) {
              std::fprintf(stderr, "display: can't set the %s brightness: %s\n", control->kind_text(),
                           done.message().c_str());
              control.reset();
            }
          }
          set_display_hardware(state, control);
        }
      }, asio::detached);
      io.run();
      rx->close();  // its wake-up timer must go before the io_context does
    }).detach();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "display: can't start: %s\n", e.what());
  }
  return std::move(tx);
}

namespace {

// The local gpsd's port: 2947, or NAVORIN_GPSD_PORT (read once at start) so that a test can
// put a stand-in gpsd on a free port of its own.
std::uint16_t gpsd_port() {
  constexpr std::uint16_t kGpsdPort = 2947;
  const char* v = std::getenv("NAVORIN_GPSD_PORT");
  if (!v || !*v) return kGpsdPort;
  auto port = parse_int64(v);
  if (port && *port > 0 && *port < 65536) return static_cast<std::uint16_t>(*port);
  std::fprintf(stderr, "NAVORIN_GPSD_PORT=%s isn't a port number; gpsd is read on %u\n", v, kGpsdPort);
  return kGpsdPort;
}

}  // namespace

awaitable<void> run_gpsd_reader(LoopContext ctx) {
  connections::ReaderTimes t;
  t.gpsd_port = gpsd_port();
  co_await connections::run_gpsd_connection(link_host(ctx.state, ctx.executor), t);
}

awaitable<void> watch_boat_wifi(LoopContext ctx) {
  auto run = connections::system_program_runner();
  for (;;) {
    // Named first: GCC 12 mishandles a lambda temporary inside a co_await expression.
    std::function<std::vector<std::string>()> job = [run] { return connections::current_wifi_ssid(run); };
    std::optional<std::vector<std::string>> found;
    try {
      found = co_await run_blocking(*ctx.pool, std::move(job));
    } catch (const std::exception&) {
      // A failed check keeps the last list.
    }
    if (found) {
      // Names from nmcli or iwgetid go into the state document: never more than a name's length.
      for (auto& name : *found) name = device::bounded_text(name, device::kShownNameLimit);
      std::lock_guard l(ctx.state->mutex);
      ctx.state->state.joined_networks = std::move(*found);
    }
    co_await sleep(3s);
  }
}

awaitable<void> supervise_links(LoopContext ctx) {
  co_await connections::supervise_links(link_host(ctx.state, ctx.executor));
}
awaitable<void> run_system_status(LoopContext ctx) {
  using Clock = std::chrono::steady_clock;
  auto sampler = std::make_shared<device::SystemSampler>();
  std::optional<Clock::time_point> values_at, record_at;
  Interval tick(ctx.executor, 250ms);
  for (;;) {
    co_await tick.tick();
    bool on;
    std::optional<std::string> charts_dir;
    {
      std::lock_guard l(ctx.state->mutex);
      on = ctx.state->state.diagnostics;
      charts_dir = ctx.state->state.charts.folder;
    }
    // Each sample moves the sampler into one blocking job and takes it back; a failed job
    // costs that sample and a fresh sampler.
    if (!values_at || Clock::now() - *values_at >= 5s) {
      values_at = Clock::now();
      using Values = std::vector<std::pair<std::string, device::PlotterValue>>;
      // Named first: GCC 12 mishandles a lambda temporary inside a co_await expression.
      std::function<std::pair<std::shared_ptr<device::SystemSampler>, std::optional<Values>>()> job =
          [s = std::move(sampler), charts_dir]() mutable {
        std::optional<Values> v;
        try {
          v = device::plotter_system_values(*s, charts_dir);
        } catch (...) {
          s.reset();
        }
        return std::make_pair(std::move(s), std::move(v));
      };
      auto done = co_await run_blocking(*ctx.pool, std::move(job));
      sampler = done.first ? std::move(done.first) : std::make_shared<device::SystemSampler>();
      if (done.second) {
        vessel::Update u;
        u.source = "plotter";
        const double wall = ctx.state->state.clock->wall_now();
        u.timestamp_ms = wall > 0 ? static_cast<std::int64_t>(std::min(wall * 1000, 9.2e18)) : 0;
        for (auto& [path, value] : *done.second) {
          vessel::PathValue pv{vessel::PathKey::from_text(path), 0.0};
          if (auto* n = std::get_if<double>(&value))
            pv.value = *n;
          else
            pv.value = std::get<std::string>(value);
          u.values.push_back(std::move(pv));
        }
        vessel::Delta d;
        d.updates.push_back(std::move(u));
        std::lock_guard l(ctx.state->mutex);
        vessel::apply_path_values(ctx.state->state.vessel, d, ctx.state->state.clock->mono_now());
      }
    }
    if (on && (!record_at || Clock::now() - *record_at >= 2s)) {
      record_at = Clock::now();
      auto tide_data = tides::tide_data_generated();
      std::function<std::pair<std::shared_ptr<device::SystemSampler>, std::optional<std::string>>()> job =
          [s = std::move(sampler), charts_dir, tide_data]() mutable {
        std::optional<std::string> record;
        try {
          record = device::system_diagnostics(*s, charts_dir, tide_data);
        } catch (...) {
          s.reset();
        }
        return std::make_pair(std::move(s), std::move(record));
      };
      auto done = co_await run_blocking(*ctx.pool, std::move(job));
      sampler = done.first ? std::move(done.first) : std::make_shared<device::SystemSampler>();
      std::lock_guard l(ctx.state->mutex);
      // A record made while diagnostics were switched off is dropped.
      if (done.second && ctx.state->state.diagnostics) ctx.state->state.system = JsonAnswer{std::move(*done.second)};
    } else if (!on && record_at) {
      record_at.reset();
      std::lock_guard l(ctx.state->mutex);
      ctx.state->state.system.reset();
    }
  }
}
void publish_wifi(CoreState& s) {
  auto& w = s.wifi_watch;
  if (!w.record) {
    s.wifi.reset();
    return;
  }
  auto r = *w.record;
  r.joining = w.joining;
  r.error = w.message;
  r.detail = w.message_detail;
  s.wifi = JsonAnswer{device::wifi_state_json(r)};
}

awaitable<void> run_wifi_status(LoopContext ctx) {
  using Clock = std::chrono::steady_clock;
  {
    // A password file left by a join that was killed outright goes before anything else.
    std::function<bool()> sweep = [] {
      device::remove_leftover_wifi_files();
      return true;
    };
    try {
      co_await run_blocking(*ctx.pool, std::move(sweep));
    } catch (const std::exception&) {
    }
  }
  std::optional<Clock::time_point> refreshed_at;
  Interval tick(ctx.executor, 250ms);
  for (;;) {
    co_await tick.tick();
    bool watch, rescan, wanted;
    {
      std::lock_guard l(ctx.state->mutex);
      auto& w = ctx.state->state.wifi_watch;
      watch = w.watching;
      rescan = watch && w.record && w.record->enabled && (!w.last_scan || Clock::now() - *w.last_scan >= 20s);
      wanted = w.scan_wanted;
    }
    const auto period = watch ? 3s : 30s;
    if (!(wanted || rescan || !refreshed_at || Clock::now() - *refreshed_at >= period)) continue;
    refreshed_at = Clock::now();
    std::function<std::optional<device::WifiState>()> job = [watch, rescan]() -> std::optional<device::WifiState> {
      try {
        return device::scan_wifi(watch, rescan);
      } catch (...) {
        return std::nullopt;
      }
    };
    auto fresh = co_await run_blocking(*ctx.pool, std::move(job));
    std::lock_guard l(ctx.state->mutex);
    auto& w = ctx.state->state.wifi_watch;
    w.scan_wanted = false;
    if (rescan) w.last_scan = Clock::now();
    if (fresh) fresh->scanning = fresh->enabled && w.last_scan && Clock::now() - *w.last_scan < 5s;
    if (!fresh || !w.record) {
      // A record that comes back after none starts without the old join's words.
      w.joining.reset();
      w.message.reset();
      w.message_detail.reset();
    }
    w.record = std::move(fresh);
    publish_wifi(ctx.state->state);
  }
}
// One point every 2 s while recording, when the boat has moved the track spacing. The log
// line is appended under the lock, which a small append allows.
awaitable<void> run_track_recorder(LoopContext ctx) {
  Interval tick(ctx.executor, 2s);
  for (;;) {
    co_await tick.tick();
    const double now = std::max(ctx.state->state.clock->wall_now(), 0.0);
    routes::record_track_point(tracks_host(ctx.state), now);
  }
}
device::PlacesHost places_host(const StatePtr& state, BlockingPool* pool) {
  device::PlacesHost h;
  h.keep = state;
  h.mutex = &state->mutex;
  CoreState* s = &state->state;
  h.browser = &s->places_browser;
  h.publish = [s] {
    if (s->places_browser.view)
      s->places = JsonAnswer{device::places_json(*s->places_browser.view)};
    else
      s->places.reset();
  };
  h.submit = [pool](std::function<void()> job) {
    if (pool) pool->submit(std::move(job));
  };
  h.post_notice = [s](std::string text) { s->post_notice(std::move(text)); };
  return h;
}

// Lists the drives about every 2 s while the browser is on (at once when asked to).
awaitable<void> run_places_watch(LoopContext ctx) {
  Interval tick(ctx.executor, 250ms);
  auto host = places_host(ctx.state, ctx.pool);
  for (;;) {
    co_await tick.tick();
    std::string sys_block;
    {
      std::lock_guard l(ctx.state->mutex);
      auto& b = ctx.state->state.places_browser;
      if (!ctx.pool || !device::places_listing_due(b, std::chrono::steady_clock::now())) continue;
      sys_block = b.sys_block;
    }
    std::function<std::vector<device::Drive>()> job = [sys_block] {
      try {
        return device::list_block_devices(sys_block);
      } catch (...) {
        return std::vector<device::Drive>{};
      }
    };
    auto drives = co_await run_blocking(*ctx.pool, std::move(job));
    device::places_drives_listed(host, std::move(drives));
  }
}

// One look every 2 s; the chart is read on the pool without the state lock. The same job
// then checks which waypoints lie behind land, so the two never read the chart at once.
awaitable<void> run_look_ahead(LoopContext ctx) {
  Interval tick(ctx.executor, 2s);
  for (;;) {
    co_await tick.tick();
    LookInput in;
    {
      std::lock_guard l(ctx.state->mutex);
      in = look_input(ctx.state->state);
    }
    if (!ctx.pool) continue;
    try {
      // A named job, not a temporary: GCC 12 destroys temporaries of a co_await expression
      // twice, which freed the look's chart path twice.
      auto job = [state = ctx.state, in] {
        auto result = look_compute(in);
        {
          std::lock_guard l(state->mutex);
          auto& s = state->state;
          if (auto notice = look_store(s.ahead, s.ahead_memory, in, std::move(result))) s.post_notice(*notice);
        }
        update_route_reach(*state);
      };
      co_await run_blocking(*ctx.pool, std::move(job));
    } catch (const boost::system::system_error&) {
      throw;  // aborted: the loop is stopping
    } catch (...) {
      // A look that fails is dropped; the next tick comes as usual.
    }
  }
}

void update_route_reach(SharedState& shared) {
  std::optional<routes::ReachJob> job;
  {
    std::lock_guard l(shared.mutex);
    auto& s = shared.state;
    auto* f = s.setting("nav.route_following");
    const bool following = f && f->is_boolean() && f->get<bool>();
    auto v = vessel::build_vessel_view(s.vessel, s.clock->mono_now());
    std::optional<LatLon> position;
    if (v.position_fresh()) position = v.position->value;
    job = routes::begin_route_reach(s.route_reach, s.charts.folder, s.charts.chartset, following,
                                    read_route_points(s), position);
  }
  if (!job) return;
  auto reach = routes::run_route_reach(*job);
  std::lock_guard l(shared.mutex);
  shared.state.route_reach = std::move(reach);
}

LookInput look_input(const CoreState& s) {
  LookInput in;
  auto flag = [&](const char* key, bool d) {
    auto* v = s.setting(key);
    return v && v->is_boolean() ? v->get<bool>() : d;
  };
  auto number = [&](const char* key, double d) {
    auto* v = s.setting(key);
    return v && v->is_number() ? v->get<double>() : d;
  };
  in.on = flag("boat.look_ahead", true);
  auto v = vessel::build_vessel_view(s.vessel, s.clock->mono_now());
  in.position_fresh = v.position_fresh();
  in.course_fresh = v.cog_fresh();
  in.moving = v.moving;
  if (v.position) in.lat = v.position->value.lat, in.lon = v.position->value.lon;
  if (v.cog_true_deg) in.cog = v.cog_true_deg->value;
  if (v.sog_fresh()) in.speed = v.sog_knots->value * 1852 / 3600;
  in.minutes = number("boat.look_ahead_minutes", 12);
  in.width = number("boat.look_ahead_width", 100);
  in.safety_depth = number("boat.safety_depth", 5);
  in.mast_height = number("boat.mast_height", 0);
  std::optional<std::string> unit;
  if (auto* u = s.setting("units.depth"); u && u->is_string()) unit = u->get<std::string>();
  in.depth_unit = unit == "feet" ? DepthUnit::feet : unit == "fathoms" ? DepthUnit::fathoms : DepthUnit::metres;
  if (s.charts.folder && s.charts.chartset) in.chart_path = charts::mbtiles_path(*s.charts.folder, *s.charts.chartset);
  return in;
}

awaitable<void> run_chart_status(LoopContext ctx) {
  Interval tick(ctx.executor, 3s);
  for (;;) {
    co_await tick.tick();
    std::lock_guard l(ctx.state->mutex);
    update_chart_offer(ctx.state->state);
  }
}

void time_zone_read_job(StatePtr state) {
  auto zone = device::read_time_zone();
  std::lock_guard l(state->mutex);
  if (zone)
    state->state.time_zone = JsonAnswer{std::move(*zone)};
  else
    state->state.time_zone.reset();
}

void update_chart_offer(CoreState& s) { charts::update_chart_offer(s.charts, boat_fix(s)); }

std::optional<charts::BoatFix> boat_fix(const CoreState& s) {
  auto v = vessel::build_vessel_view(s.vessel, s.clock->mono_now());
  if (!v.position_fresh()) return std::nullopt;
  return charts::BoatFix{v.position->value.lat, v.position->value.lon};
}

connections::LinkHost link_host(const StatePtr& state, Executor executor) {
  connections::LinkHost h;
  h.keep = state;
  h.mutex = &state->mutex;
  CoreState* s = &state->state;
  h.statuses = &s->connection_statuses;
  h.vessel = &s->vessel;
  h.sources = &s->connection_sources;
  h.effective_list = [s] { return connections::effective_connection_list(s->setting("connections.list")); };
  h.gate = [s] {
    connections::GateInputs g;
    g.settings_open = s->settings.store.has_value();
    if (auto* w = s->setting("connections.boat_wifi"); w && w->is_string()) g.boat_wifi = w->get<std::string>();
    g.wifi_networks = s->joined_networks;
    return g;
  };
  h.mono_now = [clock = s->clock] { return clock->mono_now(); };
  h.tokens = &s->signalk_tokens;
  h.ask_again = &s->connections_ask_again;
  h.trust = &s->servers_to_trust;
  h.checks = &s->connection_checks;
  // A member the Signal K client keeps in the entry (its pin, its client id); the list is
  // stored only when that changed it.
  h.set_member = [state](std::string_view id, std::string_view key, const nlohmann::json& value) {
    std::optional<nlohmann::json> list;
    {
      std::lock_guard l(state->mutex);
      auto l2 = connections::effective_connection_list(state->state.setting("connections.list"));
      auto at = connections::find_connection_index(l2, id);
      if (auto* i = std::get_if<std::size_t>(&at); i && l2[*i].is_object() && l2[*i].value(key, nlohmann::json()) != value) {
        l2[*i][std::string(key)] = value;
        list = std::move(l2);
      }
    }
    if (list) settings::set_setting(state->mutex, state->state.settings, "connections.list", *list);
  };
  h.host_name = [] { return device::host_name(); };
  h.executor = std::move(executor);
  return h;
}

connections::FindHost find_host(const StatePtr& state, Executor executor, BlockingPool* pool) {
  connections::FindHost h;
  h.link = link_host(state, std::move(executor));
  CoreState* s = &state->state;
  h.find = &s->find;
  h.look = &s->network_look;
  h.interfaces = [] { return connections::system_ipv4_interfaces(); };
  h.computer = [] { return device::host_name(); };
  auto& m = h.mdns;
  m.keep = state;
  m.mutex = &state->mutex;
  m.state = &s->mdns;
  m.trusted = [gate = h.link.gate] {
    auto g = gate();
    return connections::is_boat_network_trusted(g.boat_wifi, g.wifi_networks);
  };
  m.mono_now = h.link.mono_now;
  m.browser = [] { return connections::system_mdns_browser(); };
  m.interfaces = h.interfaces;
  m.submit = [pool](std::function<void()> job) {
    if (pool) pool->submit(std::move(job));
  };
  return h;
}

charts::ChartsHost chart_host(const StatePtr& state, BlockingPool* pool) {
  charts::ChartsHost h;
  h.keep = state;
  h.mutex = &state->mutex;
  h.state = &state->state.charts;
  h.wall_now = [clock = state->state.clock] { return clock->wall_now(); };
  h.submit = [pool](std::function<void()> job) {
    if (pool) pool->submit(std::move(job));
  };
  return h;
}

}  // namespace navorin::runtime
