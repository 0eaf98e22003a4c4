#include "runtime/services.h"
#include "runtime/dispatch.h"
#include "runtime/document.h"

#include <algorithm>
#include <chrono>
#include <thread>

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
  connections::start_usb_gps(std::move(h), connections::system_serial_platform(), std::move(stop));
}

Queue<double>::Sender spawn_display_thread() {
  auto [tx, rx] = Queue<double>::make();
  try {
    std::thread([rx = std::make_shared<Queue<double>::Receiver>(std::move(rx))]() mutable {
      set_thread_name("display");
      // Drains brightness values until the channel closes; setting the backlight comes with
      // the device services.
      asio::io_context io;
      asio::co_spawn(io, [rx]() -> awaitable<void> {
        while (co_await rx->recv()) {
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

static awaitable<void> every(Executor ex, std::chrono::steady_clock::duration period) {
  Interval tick(ex, period);
  for (;;) co_await tick.tick();
}

awaitable<void> run_gpsd_reader(LoopContext ctx) {
  co_await connections::run_gpsd_connection(link_host(ctx.state, ctx.executor));
}

awaitable<void> watch_boat_wifi(LoopContext) {
  for (;;) co_await sleep(3s);
}

awaitable<void> supervise_links(LoopContext ctx) {
  co_await connections::supervise_links(link_host(ctx.state, ctx.executor));
}
awaitable<void> run_system_status(LoopContext ctx) { co_await every(ctx.executor, 250ms); }
awaitable<void> run_wifi_status(LoopContext ctx) { co_await every(ctx.executor, 250ms); }
// The routes' 2 s tick: a track point while recording, and the waypoint check against the
// chart while following (on the pool, one check at a time).
awaitable<void> run_track_recorder(LoopContext ctx) {
  Interval tick(ctx.executor, 2s);
  auto checking = std::make_shared<std::atomic<bool>>(false);
  for (;;) {
    co_await tick.tick();
    double now;
    bool recording;
    std::optional<routes::ReachJob> reach;
    {
      std::lock_guard l(ctx.state->mutex);
      CoreState& s = ctx.state->state;
      recording = s.tracks_part.recording.has_value();
      now = std::max(s.clock->wall_now(), 0.0);
      auto* f = s.setting("nav.route_following");
      auto v = build_vessel_view(s, s.clock->mono_now());
      std::optional<LatLon> pos;
      if (v.position_fresh()) pos = v.position->value;
      if (!*checking)
        reach = routes::begin_route_reach(s.route_reach, s.charts.folder, s.charts.chartset, f && f->is_boolean() && f->get<bool>(),
                                          routes::read_route_points(s.setting("nav.route")), pos);
    }
    if (recording) routes::record_track_point(tracks_host(ctx.state), now);
    if (reach && ctx.pool) {
      *checking = true;
      ctx.pool->submit([st = ctx.state, job = std::move(*reach), checking] {
        auto result = routes::run_route_reach(job);
        std::lock_guard l(st->mutex);
        st->state.route_reach = std::move(result);
        *checking = false;
      });
    }
  }
}
awaitable<void> run_places_watch(LoopContext ctx) { co_await every(ctx.executor, 250ms); }

// One look every 2 s; the chart is read on the pool without the state lock. The job's input
// and result live in a shared record rather than in temporaries of the co_await expression
// (GCC 12 destroys a lambda temporary there twice).
namespace {
struct LookJob {
  LookInput in;
  LookResult result;
  bool done = false;
};
}  // namespace

awaitable<void> run_look_ahead(LoopContext ctx) {
  Interval tick(ctx.executor, 2s);
  for (;;) {
    co_await tick.tick();
    if (!ctx.pool) continue;
    auto job = std::make_shared<LookJob>();
    {
      std::lock_guard l(ctx.state->mutex);
      job->in = look_input(ctx.state->state);
    }
    auto timer = std::make_shared<asio::steady_timer>(ctx.executor, asio::steady_timer::time_point::max());
    ctx.pool->submit([job, timer, work = asio::make_work_guard(ctx.executor)]() mutable {
      try {
        job->result = look_compute(job->in);
        job->done = true;
      } catch (...) {
        // A look that fails is dropped; the next tick comes as usual.
      }
      asio::post(work.get_executor(), [timer] { timer->cancel(); });
    });
    boost::system::error_code ec;
    co_await timer->async_wait(asio::redirect_error(asio::use_awaitable, ec));
    if (!job->done) continue;
    std::lock_guard l(ctx.state->mutex);
    auto& s = ctx.state->state;
    if (auto notice = look_store(s.ahead, s.ahead_memory, job->in, std::move(job->result))) s.post_notice(*notice);
  }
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

void time_zone_read_job(StatePtr) {
  // Reading the device's zone comes with the device services; "time_zone" stays null.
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
  h.token_for = [s](std::string_view id) {
    return connections::token_for_connection(s->signalk_tokens,
                                             connections::effective_connection_list(s->setting("connections.list")), id);
  };
  h.executor = std::move(executor);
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
