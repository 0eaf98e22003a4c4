// Routes, saved routes and markers: the route setting's text, the editing commands, the
// saved folder and its files. The handlers reach the core's state through a RoutesHost: they
// take its lock only to read or store, and never hold it while a file is read or written.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "routes/files.h"
#include "routes/gpx.h"
#include "views/views.h"

namespace navorin::routes {

using views::MarkerView;
using views::SavedRouteView;

// The route setting nav.route: "" or [[lat,lon],...]; a text that does not read whole gives
// an empty route, points out of range are dropped.
std::vector<LatLon> parse_route_text(std::string_view text);
std::vector<LatLon> read_route_points(const nlohmann::json* value);
std::string route_text(const std::vector<LatLon>& points);

struct RouteAdd { double lat, lon; };
struct RouteInsert { std::uint64_t index; double lat, lon; };
struct RouteMove { std::uint64_t index; double lat, lon; };
struct RouteDelete { std::uint64_t index; };
struct RouteClear {};
using RouteEdit = std::variant<RouteAdd, RouteInsert, RouteMove, RouteDelete, RouteClear>;
// The edited list, or none when the edit is refused (a bad point or index).
std::optional<std::vector<LatLon>> apply_route_edit(std::vector<LatLon> points, const RouteEdit& edit);

// What the handlers need of the core. The pointed-to fields are read and changed only with
// the mutex held; set_setting is called without it (it locks by itself).
struct RoutesHost {
  std::mutex* mutex = nullptr;
  std::optional<std::string>* saved_dir = nullptr;
  std::vector<MarkerView>* markers = nullptr;
  std::vector<SavedRouteView>* saved_routes = nullptr;
  const std::vector<views::SavedTrackView>* saved_tracks = nullptr;  // the listed tracks, under the lock
  std::optional<std::string>* saved_error = nullptr;
  std::optional<std::string>* suggested_name = nullptr;
  std::function<const nlohmann::json*(std::string_view)> setting;              // under the lock
  std::function<std::optional<std::string>()> settings_path;                   // under the lock
  std::function<std::optional<LatLon>()> fresh_position;                       // under the lock
  // Without the lock; why the change was refused (words that follow "Setting not changed: ").
  std::function<std::optional<std::string>(const std::string&, const nlohmann::json&)> set_setting;
  // Why nothing may be saved beside the settings although they were named (a folder another
  // copy uses); none otherwise. Under the lock.
  std::function<std::optional<std::string>()> saved_folder_refused;
  // The open import: the file as read, and the state section "import" (none: closed).
  std::optional<GpxDocument>* import_document = nullptr;
  std::function<void(std::optional<std::string>)> set_import_json;  // under the lock
  std::function<void(std::string)> post_notice;                     // under the lock
  // Loads or reloads the saved tracks of a saved folder (each takes the lock itself).
  std::function<void(const std::string& saved_dir)> load_tracks;
  std::function<void(const std::string& saved_dir, std::optional<std::string> error)> reload_tracks;
};

void handle_route_edit(const RoutesHost& h, const RouteEdit& edit);
void handle_route_follow(const RoutesHost& h, bool on);
// Why the route couldn't be kept; none when it was.
std::optional<std::string> replace_route(const RoutesHost& h, const std::vector<LatLon>& points);

// The saved folder beside the settings database.
std::string saved_folder_for(const std::string& settings_path);
void load_saved_files(const RoutesHost& h);
// The route as it is when the sailor asks to save it; the saving itself may run later.
struct RouteAsked {
  std::vector<LatLon> points;
  std::string route_saved;
};
RouteAsked route_asked(const RoutesHost& h);
void handle_route_save(const RoutesHost& h, int utc_offset_min, const std::optional<std::string>& name, double now,
                       const std::optional<RouteAsked>& asked = std::nullopt);
void handle_route_suggest_name(const RoutesHost& h, int utc_offset_min, double now);
void handle_route_open(const RoutesHost& h, const std::string& id);
void handle_route_saved_rename(const RoutesHost& h, const std::string& id, const std::string& name);
void handle_route_saved_delete(const RoutesHost& h, const std::string& id);
std::vector<SavedRouteView> list_saved_routes(const std::string& routes_folder);
void route_name_action(GpxDocument& doc, const std::string& name);

// Markers.
constexpr std::size_t kMarkerLimit = 5000;
std::string normalize_marker_kind(std::string_view icon);
std::string marker_label(std::string_view icon);
std::string marker_symbol(std::string_view icon);
std::string marker_name(std::string_view name, std::string_view icon);
std::string marker_kind_from_gpx(const GpxPoint& p);
MarkerView waypoint_to_marker(const GpxPoint& p);
GpxPoint marker_to_waypoint(const MarkerView& m);
std::string cleared_marker_key(const MarkerView& m);
std::vector<std::pair<MarkerView, bool>> mark_known_markers(const std::vector<MarkerView>& candidates,
                                                            const std::vector<MarkerView>& list);
std::vector<MarkerView> read_old_markers(const nlohmann::json* value);
struct LoadedMarkers {
  std::vector<MarkerView> markers;
  std::optional<std::string> error;
};
LoadedMarkers load_markers(const std::string& saved_dir, std::vector<MarkerView> old_markers);

void add_marker(const RoutesHost& h, const std::string& icon, const std::string& name, double lat, double lon,
                double now);
// The boat's position if it is fresh, read under the lock.
std::optional<LatLon> boat_position(const RoutesHost& h);
void handle_marker_at_boat(const RoutesHost& h, double now);
// Each marker without an id gets the next one of the core's run.
void number_markers(std::vector<MarkerView>& markers);
// The marker commands act on the marker with `id` when given (none with it: nothing), else on
// the one at `index`.
void handle_marker_delete(const RoutesHost& h, std::uint64_t index, std::optional<std::uint64_t> id = std::nullopt);
void handle_marker_show(const RoutesHost& h, std::uint64_t index, bool shown, std::optional<std::uint64_t> id = std::nullopt);
void handle_marker_rename(const RoutesHost& h, std::uint64_t index, const std::string& name,
                          std::optional<std::uint64_t> id = std::nullopt);
// Writes the list to markers.gpx and markers-cleared.txt, and only once both are on disk puts
// it in the state, so that the state document never shows a marker a kill could still lose.
// A failed write leaves the state's list as it was and sets saved_error. Only the command
// loop changes the list, so nothing changes it between the copy and the store.
bool commit_markers(const RoutesHost& h, std::vector<MarkerView> list);
// Writes the list as it stands.
void save_markers(const RoutesHost& h);

// Saved files are read up to this size; nothing larger is written there.
constexpr std::size_t kSavedFileLimit = std::size_t{64} << 20;

// Import and export of GPX and dashboards files.
constexpr std::uint64_t kGpxImportLimit = 67108864;
constexpr std::uint64_t kDashboardsImportLimit = 4194304;
std::string import_item_name(const std::optional<std::string>& own, const std::optional<std::string>& doc_name,
                             const std::string& word, std::size_t index);
std::string join_with_and(const std::vector<std::string>& parts);
// Safe to run off the core thread; still_wanted (asked under the lock) lets a newer read win.
void handle_import_read(const RoutesHost& h, const std::string& path,
                        const std::function<bool()>& still_wanted = nullptr);
// The open import taken for adding: its file's document and the saved folder. The preview
// closes at once; the adding itself (add_import, files written) may run later, off the loop.
struct ImportTaken {
  GpxDocument doc;
  std::string dir;  // empty: the saved folder as it is when the adding runs
};
std::optional<ImportTaken> take_import(const RoutesHost& h);
void add_import(const RoutesHost& h, ImportTaken taken, const std::vector<std::uint64_t>& routes,
                const std::vector<std::uint64_t>& tracks, const std::vector<std::uint64_t>& markers,
                int utc_offset_min, double now);
// Both at once.
void handle_import_add(const RoutesHost& h, const std::vector<std::uint64_t>& routes,
                       const std::vector<std::uint64_t>& tracks, const std::vector<std::uint64_t>& markers,
                       int utc_offset_min, double now);
void handle_import_close(const RoutesHost& h);
// The names tracks are listed under, by id, where they differ from the stored names. Tracks
// recorded within one minute get one default name, and their files the numbers that keep them
// apart ("… 04:53 (2)"): where another listed track has the same name, the number of this
// one's file follows it. The window's Storage page lists them by the same rule.
std::map<std::string, std::string> listed_track_names(const std::vector<views::SavedTrackView>& tracks);
// Writes the export as a new file at path, never over one; a path taken meanwhile is refused,
// or with next_free_name the file takes "name (2)", "name (3)" ... beside it.
void handle_export(const RoutesHost& h, const std::string& path, const std::vector<std::string>& routes,
                   const std::vector<std::string>& tracks, const std::vector<std::uint64_t>& markers,
                   const std::vector<nlohmann::json>& dashboards, double now, bool next_free_name = false);
std::optional<GpxDocument> read_saved_gpx(const std::string& saved_dir, const std::string& sub, const std::string& name);

}  // namespace navorin::routes

// The folder's other headers, for the folders that use them (last: they build on the above).
#include "routes/plan.h"
#include "routes/progress.h"
#include "routes/reach.h"
#include "routes/tracks.h"
#include "routes/sections.h"
