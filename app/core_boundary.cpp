/*
 * Forwards the front end's calls to the runtime core, each as a lambda run by boundary_call under
 * the name its crash line would print. Failures the runtime reports come back as values, and
 * start, command and palette_style turn them into BoundaryError only after boundary_call has
 * returned, because an exception inside the lambda would count as unplanned and end the process.
 * The colour functions need no Core and keep no state here.
 */
#include "core_boundary.h"

#include "runtime/runtime.h"
#include "style/style.h"

namespace navorin::boundary {

using navorin::runtime::boundary_call;

// The crash line names each function as it always has, so that logs read the same.
#define NAVORIN_FFI(name) "chartcore_ffi::ffi::" name

Core::Core(std::unique_ptr<navorin::runtime::Core> core) : core_(std::move(core)) {}

Core::~Core() {
  // Resetting here keeps the runtime core's teardown inside the boundary; left to the member's own
  // destructor, it would run after this body, outside boundary_call.
  boundary_call(NAVORIN_FFI("Core::drop"), [&] { core_.reset(); });
}

std::unique_ptr<Core> start() {
  auto started = boundary_call(NAVORIN_FFI("start"), [] { return navorin::runtime::start(); });
  if (!started.core) {
    // A missing core may come without an error, so the fallback text keeps the exception from
    // being empty.
    std::string text = started.error ? started.error->text() : "couldn't start the core: unknown reason";
    throw BoundaryError(text);
  }
  // The constructor is private and open to this friend function, which std::make_unique is not,
  // hence the plain new.
  return std::unique_ptr<Core>(new Core(std::move(started.core)));
}

void Core::stop() {
  // core_ stays set after a stop; the destructor releases it. CoreBridge::finish runs this on a
  // detached thread and may give up waiting before it returns.
  boundary_call(NAVORIN_FFI("Core::stop"), [&] { core_->stop(); });
}

void Core::command(std::string_view json) {
  auto refused = boundary_call(NAVORIN_FFI("Core::command"), [&] { return core_->command(json); });
  // An empty result means the command was accepted. CoreBridge::sendUtf8 catches the refusal and
  // logs it.
  if (refused) throw BoundaryError(refused->text());
}

std::string Core::state_json() {
  return boundary_call(NAVORIN_FFI("Core::state_json"), [&] { return core_->state_json(); });
}
void Core::request_state() {
  boundary_call(NAVORIN_FFI("Core::request_state"), [&] { core_->request_state(); });
}
bool Core::take_state(std::string& text, double* write_ms) {
  return boundary_call(NAVORIN_FFI("Core::take_state"), [&] { return core_->take_state(text, write_ms); });
}
bool Core::wait_state(int limit_ms) {
  // The limit is in milliseconds: the poll's 1000 waits up to one second for the first document.
  return boundary_call(NAVORIN_FFI("Core::wait_state"),
                       [&] { return core_->wait_state(std::chrono::milliseconds(limit_ms)); });
}
std::string Core::charts_coverage_json() {
  return boundary_call(NAVORIN_FFI("Core::charts_coverage_json"), [&] { return core_->charts_coverage_json(); });
}
std::string Core::charts_veil_json() {
  return boundary_call(NAVORIN_FFI("Core::charts_veil_json"), [&] { return core_->charts_veil_json(); });
}
std::string Core::settings_schema_json() {
  return boundary_call(NAVORIN_FFI("Core::settings_schema_json"), [&] { return core_->settings_schema_json(); });
}
std::string Core::time_zones_json() {
  return boundary_call(NAVORIN_FFI("Core::time_zones_json"), [&] { return core_->time_zones_json(); });
}
std::string Core::tide_stations_json() {
  return boundary_call(NAVORIN_FFI("Core::tide_stations_json"), [&] { return core_->tide_stations_json(); });
}
std::string Core::current_arrows_json(std::string_view view) {
  // A string_view doesn't convert to std::string implicitly, so the copy is spelled out; it lives
  // until the runtime call returns.
  return boundary_call(NAVORIN_FFI("Core::current_arrows_json"),
                       [&] { return core_->current_arrows_json(std::string(view)); });
}
std::string Core::weather_barbs_json(std::string_view view) {
  return boundary_call(NAVORIN_FFI("Core::weather_barbs_json"),
                       [&] { return core_->weather_barbs_json(std::string(view)); });
}
std::string Core::weather_speeds(std::string_view view) {
  return boundary_call(NAVORIN_FFI("Core::weather_speeds"),
                       [&] { return core_->weather_speeds(std::string(view)); });
}
std::string Core::wind_along_json() {
  return boundary_call(NAVORIN_FFI("Core::wind_along_json"), [&] { return core_->wind_along_json(); });
}
std::string Core::tracks_json() {
  return boundary_call(NAVORIN_FFI("Core::tracks_json"), [&] { return core_->tracks_json(); });
}

std::uint32_t palette_rgb(std::uint32_t rgb, std::string_view palette, bool keep) {
  return boundary_call(NAVORIN_FFI("palette_rgb"), [&] { return navorin::palette_rgb(rgb, palette, keep); });
}

std::uint32_t palette_rgb_vivid(std::uint32_t rgb, std::string_view palette) {
  return boundary_call(NAVORIN_FFI("palette_rgb_vivid"), [&] { return navorin::palette_rgb_vivid(rgb, palette); });
}

std::string palette_style(std::string_view style, std::string_view palette) {
  auto result = boundary_call(NAVORIN_FFI("palette_style"), [&] { return navorin::palette_style(style, palette); });
  if (!result) throw BoundaryError(result.message());
  // Moves the text out of the local result, which spares a copy of a whole style document.
  return std::move(result.value());
}

}  // namespace navorin::boundary
