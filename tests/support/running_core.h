// A real core started for a test: command texts in, its state document waited on.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "runtime/runtime.h"

namespace navorin::testing {

class RunningCore {
 public:
  // Starts the core; a test failure when it does not start.
  bool start() {
    started_ = runtime::start();
    EXPECT_TRUE(started_.core);
    return static_cast<bool>(started_.core);
  }
  void stop() { started_.core.reset(); }
  runtime::Core& core() { return *started_.core; }
  std::string state_text() { return started_.core->state_json(); }
  // Sends a command the core must take (a refusal fails the test; long texts are cut).
  void send(const nlohmann::json& c) { ASSERT_FALSE(started_.core->command(c.dump())) << c.dump().substr(0, 200); }
  // The state document once pred holds of it, or the last one after the deadline.
  template <typename P>
  nlohmann::json wait_for(P pred, std::chrono::milliseconds within = std::chrono::seconds(10)) {
    auto until = std::chrono::steady_clock::now() + within;
    nlohmann::json doc;
    while (std::chrono::steady_clock::now() < until) {
      doc = nlohmann::json::parse(started_.core->state_json());
      if (pred(doc)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return doc;
  }

 private:
  runtime::StartResult started_;
};

}  // namespace navorin::testing
