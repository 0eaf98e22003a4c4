// The background services the command loop starts: each task reaches its owning subsystem
// through a host over this core's state, lock, clock and blocking jobs.
#pragma once

#include <atomic>
#include <memory>
#include <optional>

#include "connections/connections.h"
#include "runtime/state.h"
#include "runtime/tasks.h"

namespace navorin::runtime {

struct LoopContext {
  StatePtr state;
  BlockingPool* pool = nullptr;
  Executor executor;
};

// Plain threads.
void start_usb_gps(StatePtr state, std::shared_ptr<std::atomic<bool>> stop);
// The display thread's channel: brightness values in, the thread sets them.
Queue<double>::Sender spawn_display_thread(StatePtr state);

// Long-lived tasks (periods in brackets).
awaitable<void> run_gpsd_reader(LoopContext ctx);
awaitable<void> watch_boat_wifi(LoopContext ctx);     // check, then 3 s pause
awaitable<void> supervise_links(LoopContext ctx);     // 0.5 s
awaitable<void> run_look_ahead(LoopContext ctx);      // 2 s
LookInput look_input(const CoreState& s);
// The waypoint check, run in the look-ahead's job right after each look (takes the lock itself).
void update_route_reach(SharedState& shared);
awaitable<void> run_system_status(LoopContext ctx);   // 0.25 s
awaitable<void> run_wifi_status(LoopContext ctx);
// Writes the "wifi" section from the Wi-Fi record and the join's state.
void publish_wifi(CoreState& s);     // 0.25 s
awaitable<void> run_track_recorder(LoopContext ctx);  // 2 s
awaitable<void> run_places_watch(LoopContext ctx);    // 0.25 s
// How the places browser reaches this core; the place_export command sets the export writer.
device::PlacesHost places_host(const StatePtr& state, BlockingPool* pool);
awaitable<void> run_chart_status(LoopContext ctx);    // 3 s

// Blocking job run once at start-up.
void time_zone_read_job(StatePtr state);

// Called by the chart status task with the state locked.
void update_chart_offer(CoreState& state);
// The boat's position for the chart offer: known and not stale.
std::optional<charts::BoatFix> boat_fix(const CoreState& state);
// How the data connections reach this core's state, lock, clock and event loop.
connections::LinkHost link_host(const StatePtr& state, Executor executor);
// How the search for data sources reaches them, with its blocking jobs on the pool.
connections::FindHost find_host(const StatePtr& state, Executor executor, BlockingPool* pool);
// How the chart manager reaches this core's state, lock, clock and blocking jobs.
charts::ChartsHost chart_host(const StatePtr& state, BlockingPool* pool);

}  // namespace navorin::runtime
