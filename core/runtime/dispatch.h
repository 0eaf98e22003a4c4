// Applying one decoded command on the core's thread.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "routes/routes.h"
#include "runtime/core.h"

namespace navorin::runtime {

void dispatch(Loop& loop, Command command);

// The rules the loop applies itself, exposed for tests.
struct Box {
  double west, south, east, north;
};
bool valid_position(double lat, double lon);
bool valid_box(const Box& b);
Box area_around(double lat, double lon, std::optional<double> size_nm);
std::string departure_text(double unix);
int weather_model_for(const Box& b);
std::optional<std::pair<double, double>> tide_chart_window(bool detail, std::optional<double> before_h,
                                                           std::optional<double> after_h);
double clamp_clock_offset(double seconds);
std::string utc_stamp(double unix);

// The anchor setting's text {"lat","lon","since"}.
std::string anchor_json(double lat, double lon, double since);

// Settings as the loop reaches them; why a change was refused.
std::optional<std::string> set_setting(const StatePtr& state, const std::string& key, const nlohmann::json& value);
void send_display_brightness(Loop& loop);

// How the routes, tracks, markers and saved files reach this core's state.
routes::RoutesHost routes_host(const StatePtr& state);
routes::TracksHost tracks_host(const StatePtr& state);

}  // namespace navorin::runtime
