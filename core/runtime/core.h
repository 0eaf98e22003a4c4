// The boundary of the core: start it, hand it command texts, read the state back. Every call
// is made on the front end's GUI thread and returns at once.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "runtime/command_seam.h"
#include "runtime/services.h"
#include "runtime/state.h"
#include "runtime/tasks.h"

namespace navorin::runtime {

struct CoreError {
  enum class Kind { BadCommand, Stopped, Start };
  Kind kind;
  std::string detail;  // the decoder's or the operating system's message
  std::string text() const;
};

// How one command is applied on the core's thread. The command dispatch installs the real one;
// tests install their own.
class Loop;
using Dispatch = void (*)(Loop& loop, Command command);

struct StartOptions {
  std::shared_ptr<Clock> clock = system_clock();
  Dispatch dispatch = nullptr;  // none: the command dispatch of the core
  std::size_t max_pool_threads = 512;
};

// The command loop's own values (not part of the shared state).
class Loop {
 public:
  StatePtr state;
  BlockingPool* pool;
  // The saved routes', tracks' and markers' file work, in command order, off the loop.
  SerialJobs* files = nullptr;
  Executor executor;
  std::shared_ptr<std::atomic<bool>> stop_flag;
  Queue<double>::Sender brightness;
  std::optional<double> last_brightness;
  TaskHandle manual_connection;
  // The chart view's automatic forecast update: one at a time, a new view ends the last.
  TaskHandle forecast_update;
  std::vector<TaskHandle> tasks;

  LoopContext context() const { return LoopContext{state, pool, executor}; }
};

// Writes the state document on a thread of its own ("statewriter"), one document for each
// request, so that the front end's poll only takes finished text and never writes it. The
// writing keeps its rhythm: one document per poll, and none while nobody polls.
class StateWriter {
 public:
  explicit StateWriter(StatePtr state);
  ~StateWriter();  // ends and joins the thread; a write under way finishes first
  StateWriter(const StateWriter&) = delete;
  StateWriter& operator=(const StateWriter&) = delete;

  // Asks for a fresh document; returns at once. Requests made while one is written make one
  // more document, not one each.
  void request();
  // The newest document finished since the last take, swapped into text (which then holds
  // the old text, or is emptied); false when none is new. write_ms: the writer thread's time
  // on it (CPU time, so that time switched out does not count).
  bool take(std::string& text, double* write_ms = nullptr);
  // Until a finished document waits to be taken, or the limit passes; true when one waits.
  bool wait(std::chrono::milliseconds limit);

 private:
  void run();
  StatePtr state_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  bool requested_ = false, stopping_ = false, ready_ = false;
  std::string text_;
  double write_ms_ = 0;
  std::thread thread_;
};

class Core {
 public:
  ~Core();
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

  // Decodes on the caller's thread and queues; success means only "queued".
  std::optional<CoreError> command(std::string_view text);
  // Closes the queue, lets the loop apply every command still in it, runs the stop sequence
  // and joins the core's thread. Later commands are refused with "the core has stopped".
  void stop();

  // The document written now, on the caller's thread.
  std::string state_json();
  // The poll's way: ask the writer for the next document, take the newest finished one.
  void request_state() { writer_->request(); }
  bool take_state(std::string& text, double* write_ms = nullptr) { return writer_->take(text, write_ms); }
  bool wait_state(std::chrono::milliseconds limit) { return writer_->wait(limit); }
  std::string tracks_json();
  std::string charts_coverage_json();
  std::string charts_veil_json();
  std::string settings_schema_json();
  std::string time_zones_json();
  std::string tide_stations_json();
  std::string current_arrows_json(const std::string& view);
  std::string weather_barbs_json(const std::string& view);
  std::string weather_speeds(const std::string& view);
  std::string wind_along_json();

  const StatePtr& shared() const { return state_; }

 private:
  friend struct CoreStarter;
  Core() = default;
  Queue<Command>::Sender commands_;
  StatePtr state_;
  std::optional<std::thread> thread_;
  std::unique_ptr<StateWriter> writer_;  // last: it ends before the rest goes
};

// Starts the core: builds the state, the queue and the "chartcore" thread with its runtime.
// The thread's first work is the loop's start-up; commands sent meanwhile wait in the queue.
struct StartResult {
  std::unique_ptr<Core> core;
  std::optional<CoreError> error;
};
StartResult start(StartOptions options = {});

// A station-table load failure waiting to be posted as a notice.
std::optional<std::string> take_station_data_message();

// The state document, written under the state lock.
std::string write_state_document(SharedState& shared);

// Runs a boundary call; anything unplanned ends the process with
// "panic in ffi function <label>, aborting.".
[[noreturn]] void boundary_panic(const char* label);
template <typename F>
auto boundary_call(const char* label, F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (...) {
    boundary_panic(label);
  }
}

}  // namespace navorin::runtime
