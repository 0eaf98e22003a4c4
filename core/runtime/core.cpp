/*
 * Runs the core on its own thread and carries commands in and state out. Core::command decodes a
 * text and queues it; command_loop takes the commands one at a time on the core's thread and
 * applies them. StateWriter turns the shared state into text on a second thread when asked, while
 * the other getters read the state directly under its lock. Closing the queue ends the loop, which
 * stops the io_context, after which the thread drains its pool and can be joined.
 */
#include "runtime/core.h"

#include "runtime/dispatch.h"

#include "device/device.h"
#include "tides/tides.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace navorin::runtime {

std::string CoreError::text() const {
  switch (kind) {
    case Kind::BadCommand: return "not a valid command: " + detail;
    case Kind::Stopped: return "the core has stopped";
    case Kind::Start: return "couldn't start the core: " + detail;
  }
  return detail;
}

void boundary_panic(const char* label) {
  std::fprintf(stderr, "panic in ffi function %s, aborting.\n", label);
  // std::abort need not flush open streams, so the message is pushed out first.
  std::fflush(stderr);
  std::abort();
}

namespace {

awaitable<void> command_loop(Loop& loop, Queue<Command>::Receiver& rx, Dispatch dispatch) {
  auto ctx = loop.context();
  // Start-up, in this order, before the first command is taken.
  loop.stop_flag = std::make_shared<std::atomic<bool>>(false);
  tides::set_time_zone_lookup(device::time_zone_at);
  start_usb_gps(loop.state, loop.stop_flag);
  loop.tasks.push_back(spawn(loop.executor, [ctx] { return run_gpsd_reader(ctx); }));
  loop.tasks.push_back(spawn(loop.executor, [ctx] { return watch_boat_wifi(ctx); }));
  loop.tasks.push_back(spawn(loop.executor, [ctx] { return supervise_links(ctx); }));
  loop.brightness = spawn_display_thread(loop.state);
  loop.tasks.push_back(spawn(loop.executor, [ctx] { return run_look_ahead(ctx); }));
  loop.tasks.push_back(spawn(loop.executor, [ctx] { return run_system_status(ctx); }));
  loop.tasks.push_back(spawn(loop.executor, [ctx] { return run_wifi_status(ctx); }));
  loop.tasks.push_back(spawn(loop.executor, [ctx] { return run_track_recorder(ctx); }));
  loop.tasks.push_back(spawn(loop.executor, [ctx] { return run_places_watch(ctx); }));
  loop.pool->submit([state = loop.state] { time_zone_read_job(state); });
  loop.tasks.push_back(spawn(loop.executor, [ctx] { return run_chart_status(ctx); }));

  // recv gives an empty value once the queue is closed and used up, and that alone leads on to the
  // stop sequence.
  while (auto command = co_await rx.recv()) {
    if (dispatch)
      dispatch(loop, std::move(*command));
    else
      runtime::dispatch(loop, std::move(*command));
  }

  // Stop sequence.
  *loop.stop_flag = true;
  {
    // Shutting down must never wait on a download: raise the cancel flags of the running
    // chart job and forecast download.
    std::lock_guard l(loop.state->mutex);
    *loop.state->state.charts.cancel = true;
    // The weather flag may be unset, hence the check; the charts flag above is dereferenced
    // without one, so the state has to hold it from the start.
    if (loop.state->state.weather.cancel) *loop.state->state.weather.cancel = true;
    // Nor on a search for data sources: its mDNS browse job ends within a second.
    auto& s = loop.state->state;
    connections::stop_connections_find(s.find, s.mdns, s.network_look);
  }
  loop.manual_connection.abort();
  loop.manual_connection = TaskHandle();
  for (auto& t : loop.tasks) t.abort();
  loop.tasks.clear();
  loop.brightness.reset();
  // This drops only the loop's own reference; whoever else holds the flag still reads true.
  loop.stop_flag.reset();
  rx.close();
}

}  // namespace

namespace {
// A station table that fails to load is told to the user. It may load on any thread, with
// or without the state lock held, so the message waits here for the next state document.
std::mutex g_station_mutex;
// Holds one message: a second failure before the next take replaces the first.
std::optional<std::string> g_station_message;
}  // namespace

std::optional<std::string> take_station_data_message() {
  std::lock_guard l(g_station_mutex);
  auto m = std::move(g_station_message);
  // Moving from an optional leaves it engaged, so without this the next call would return a hollow
  // message instead of none.
  g_station_message.reset();
  return m;
}

struct CoreStarter {
  static StartResult run(StartOptions options) {
    StartResult result;
    // Installed before the core's thread exists, so a table that fails to load during start-up is
    // reported too.
    tides::set_station_data_reporter([](const std::string& message) {
      std::fprintf(stderr, "tide stations: %s\n", message.c_str());
      std::lock_guard l(g_station_mutex);
      g_station_message = message;
    });
    auto state = std::make_shared<SharedState>(options.clock);
    auto [tx, rx] = Queue<Command>::make();
    std::unique_ptr<Core> core(new Core());
    core->state_ = state;
    core->commands_ = std::move(tx);
    try {
      auto rxp = std::make_shared<Queue<Command>::Receiver>(std::move(rx));
      core->thread_.emplace([state, rxp, options]() mutable {
        set_thread_name("chartcore");
        asio::io_context io(1);
        // The pool and files are declared before the loop, which points to both, so they are
        // destroyed after it.
        BlockingPool pool(options.max_pool_threads);
        SerialJobs files(pool);
        Loop loop;
        loop.state = state;
        loop.pool = &pool;
        loop.files = &files;
        loop.executor = io.get_executor();
        // The handler runs whether the loop returned or threw, and drops the exception. Stopping
        // io makes run() return even though other tasks may still be pending.
        asio::co_spawn(io, command_loop(loop, *rxp, options.dispatch),
                       [&io](std::exception_ptr) { io.stop(); });
        try {
          io.run();
        } catch (...) {
          // A fault inside a handler ends the thread; the getters keep answering.
        }
        // Needed when the loop ended by an exception and so never reached its own close.
        rxp->close();
        // Jobs already on the pool finish and store their results; then every remaining
        // task ends with the runtime.
        pool.shutdown();
      });
    } catch (const std::system_error& e) {
      result.error = CoreError{CoreError::Kind::Start, e.what()};
      return result;
    }
    try {
      core->writer_ = std::make_unique<StateWriter>(state);
    } catch (const std::system_error& e) {
      // Returning here destroys core, whose destructor closes the queue and joins the thread that
      // is already running.
      result.error = CoreError{CoreError::Kind::Start, e.what()};
      return result;
    }
    result.core = std::move(core);
    return result;
  }
};

StartResult start(StartOptions options) { return CoreStarter::run(std::move(options)); }

namespace {
// CPU time used by the calling thread, in milliseconds: 2 s and 500,000 ns give 2000.5.
double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}
}  // namespace

StateWriter::StateWriter(StatePtr state) : state_(std::move(state)) {
  // Started in the body, once the mutex, conditions and flags that run() uses are built.
  thread_ = std::thread([this] {
    set_thread_name("statewriter");
    run();
  });
}

StateWriter::~StateWriter() {
  {
    // Set under the lock, so the writer can't miss the wake-up between testing its condition and
    // going to sleep.
    std::lock_guard l(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void StateWriter::request() {
  {
    std::lock_guard l(mutex_);
    requested_ = true;
  }
  wake_.notify_one();
}

bool StateWriter::take(std::string& text, double* write_ms) {
  std::lock_guard l(mutex_);
  if (!ready_) return false;
  ready_ = false;
  // Swapping keeps the time under the lock short however long the document is, and copies nothing.
  text.swap(text_);
  if (write_ms) *write_ms = write_ms_;
  return true;
}

bool StateWriter::wait(std::chrono::milliseconds limit) {
  std::unique_lock l(mutex_);
  // Stopping also satisfies the condition, but the result is true only if a document is ready.
  return done_.wait_for(l, limit, [&] { return ready_ || stopping_; }) && ready_;
}

void StateWriter::run() {
  std::unique_lock l(mutex_);
  for (;;) {
    wake_.wait(l, [&] { return requested_ || stopping_; });
    // Stopping wins over a request still pending, which is then left unwritten.
    if (stopping_) return;
    // Cleared before the writing starts, so a request that arrives during it is kept and leads to
    // one more document.
    requested_ = false;
    // The lock is released while writing, so request() and take() don't wait for the document.
    l.unlock();
    const double start = thread_cpu_ms();
    std::string text = write_state_document(*state_);
    const double spent = thread_cpu_ms() - start;
    l.lock();
    // An untaken document is replaced; the old text is freed here, off the caller's thread.
    text_.swap(text);
    write_ms_ = spent;
    ready_ = true;
    done_.notify_all();
    // The old text is freed outside the lock, so that a long one doesn't hold up a take.
    l.unlock();
    text = std::string();
    l.lock();
  }
}

// After an earlier stop() this finds no thread and joins nothing. The writer is destroyed only
// after this body, so state can still be requested between stop() and destruction.
Core::~Core() { stop(); }

void Core::stop() {
  commands_.reset();
  if (thread_) {
    auto t = std::move(*thread_);
    thread_.reset();
    // Joined before the state lock is taken: the loop's stop sequence needs that lock, and holding
    // it here would leave both threads waiting.
    if (t.joinable()) t.join();
    // Nothing of this core writes to the settings folder any more: another may take it, even
    // while the state lives on in what still holds it.
    std::lock_guard l(state_->mutex);
    state_->state.settings.folder_lock = settings::FolderLock();
  }
}

std::optional<CoreError> Core::command(std::string_view text) {
  auto decoded = decode_command(text);
  if (!decoded) return CoreError{CoreError::Kind::BadCommand, decoded.message()};
  if (!commands_.send(std::move(decoded.value()))) return CoreError{CoreError::Kind::Stopped, ""};
  return std::nullopt;
}

// No lock is taken here, because write_state_document takes the state lock itself.
std::string Core::state_json() { return write_state_document(*state_); }

std::string Core::tracks_json() {
  // Held for the whole call, so the segments and the track list belong to the same moment.
  std::lock_guard l(state_->mutex);
  return routes::tracks_geojson(state_->state.tracks_part, state_->state.tracks);
}
std::string Core::charts_coverage_json() {
  std::lock_guard l(state_->mutex);
  return charts::coverage_geojson(state_->state.charts);
}

std::string Core::charts_veil_json() {
  std::lock_guard l(state_->mutex);
  return charts::veil_geojson(state_->state.charts);
}

// This and the next two getters pass nothing from state_, so they don't take its lock.
std::string Core::settings_schema_json() { return settings::settings_schema_json(); }
std::string Core::time_zones_json() { return device::time_zones_json(); }
std::string Core::tide_stations_json() { return tides::tide_stations_geojson(); }

std::string Core::current_arrows_json(const std::string& view) {
  std::lock_guard l(state_->mutex);
  return tides::current_arrows_json(state_->state.tides, view);
}

std::string Core::weather_barbs_json(const std::string& view) {
  std::lock_guard l(state_->mutex);
  auto* a = state_->state.weather_maps.get(view);
  // The text is copied out while the lock is still held, so the pointer isn't used after it. A
  // view without an entry gives an empty string.
  return a ? a->barbs : std::string();
}

std::string Core::weather_speeds(const std::string& view) {
  std::lock_guard l(state_->mutex);
  auto* a = state_->state.weather_maps.get(view);
  return a ? a->cells : std::string();
}

std::string Core::wind_along_json() {
  std::lock_guard l(state_->mutex);
  return state_->state.wind_along_text;
}

}  // namespace navorin::runtime
