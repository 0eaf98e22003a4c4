// The front end's side of the core boundary: one handle to the running core, the function
// that starts it and the two colour functions. Every call runs on the GUI thread; anything
// unplanned inside a call ends the process with "panic in ffi function <name>, aborting.".
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace navorin::runtime {
class Core;
}

namespace navorin::boundary {

// The one exception a boundary call raises for a reported failure.
class BoundaryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the bridge needs of a core. The real one is `Core`; tests give the bridge a scripted
// source of state documents instead.
class CoreLink {
 public:
  virtual ~CoreLink() = default;
  virtual void command(std::string_view json) = 0;  // throws BoundaryError when refused
  virtual std::string state_json() = 0;
  virtual std::string charts_coverage_json() = 0;
  virtual std::string charts_veil_json() = 0;
  virtual std::string settings_schema_json() = 0;
  virtual std::string time_zones_json() = 0;
  virtual std::string tide_stations_json() = 0;
  virtual std::string current_arrows_json(std::string_view view) = 0;
  virtual std::string weather_barbs_json(std::string_view view) = 0;
  virtual std::string weather_speeds(std::string_view view) = 0;
  virtual std::string wind_along_json() = 0;
  virtual std::string tracks_json() = 0;
  // The poll's way to the state document: ask for the next one, take the newest finished one
  // (false when none is new), and at the start wait a while for the first. The real core
  // writes it on a thread of its own; a source without one answers at once with state_json.
  virtual void request_state() {}
  virtual bool take_state(std::string& text, double* write_ms) {
    text = state_json();
    if (write_ms) *write_ms = -1;  // not measured
    return true;
  }
  virtual bool wait_state(int /*limit_ms*/) { return true; }
  // Applies what is queued and ends the core; may block until it has.
  virtual void stop() {}
};

class Core final : public CoreLink {
 public:
  ~Core() override;  // closes the command queue and joins the core's thread
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

  void command(std::string_view json) override;
  std::string state_json() override;
  std::string charts_coverage_json() override;
  std::string charts_veil_json() override;
  std::string settings_schema_json() override;
  std::string time_zones_json() override;
  std::string tide_stations_json() override;
  std::string current_arrows_json(std::string_view view) override;
  std::string weather_barbs_json(std::string_view view) override;
  std::string weather_speeds(std::string_view view) override;
  std::string wind_along_json() override;
  std::string tracks_json() override;
  void request_state() override;
  bool take_state(std::string& text, double* write_ms) override;
  bool wait_state(int limit_ms) override;
  void stop() override;

 private:
  friend std::unique_ptr<Core> start();
  explicit Core(std::unique_ptr<navorin::runtime::Core> core);
  std::unique_ptr<navorin::runtime::Core> core_;
};

// Starts the core; throws BoundaryError "couldn't start the core: ..." when it cannot.
std::unique_ptr<Core> start();

std::uint32_t palette_rgb(std::uint32_t rgb, std::string_view palette, bool keep);
std::uint32_t palette_rgb_vivid(std::uint32_t rgb, std::string_view palette);
// Throws BoundaryError "not a style: ..." for text that is not JSON.
std::string palette_style(std::string_view style, std::string_view palette);

}  // namespace navorin::boundary
