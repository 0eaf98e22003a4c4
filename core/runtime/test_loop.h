// For tests: the core's dispatch on a clock the test moves, without the event loop running.
#pragma once

#include <memory>

#include "runtime/dispatch.h"
#include "runtime/runtime.h"

namespace navorin::runtime {

struct TestLoop {
  std::shared_ptr<ManualClock> clock;
  asio::io_context io;
  BlockingPool pool;
  Loop loop;
  explicit TestLoop(double now = 1'700'000'000.0) : clock(std::make_shared<ManualClock>(now)) {
    loop.state = std::make_shared<SharedState>(clock);
    loop.pool = &pool;
    loop.executor = io.get_executor();
  }
  void run(Command c) { dispatch(loop, std::move(c)); }
  CoreState& s() { return loop.state->state; }
};

}  // namespace navorin::runtime
