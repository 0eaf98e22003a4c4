// Track recording and saved tracks. The recording lives in recording.log in the tracks
// folder, one line appended per point, so that a crash loses at most the point being taken.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "routes/routes.h"

namespace navorin::routes {

using views::SavedTrackView;
using views::TrackRecordingView;

struct TrackPoint {
  double lat = 0, lon = 0, unix = 0;
  bool operator==(const TrackPoint&) const = default;
};
struct TrackRecording {
  std::vector<std::vector<TrackPoint>> segments;
  double start_unix = 0;
  bool operator==(const TrackRecording&) const = default;
};

// What the tracks keep in the core state beside their view records.
struct TracksPart {
  std::optional<TrackRecording> recording;
  std::map<std::string, std::vector<std::vector<LatLon>>> segments;  // saved tracks, by id, for drawing
};

struct TracksHost {
  RoutesHost base;
  TracksPart* part = nullptr;
  std::vector<SavedTrackView>* tracks = nullptr;
  std::optional<TrackRecordingView>* recording_view = nullptr;
  std::uint64_t* tracks_version = nullptr;
};

// recording.log's lines: "start T", "T LAT LON", "seg"; none when no good start line.
std::optional<TrackRecording> parse_recording_log(std::string_view text);
// Appends one line; the file system's words when it couldn't be written whole.
Result<void> append_line(const std::string& path, std::string_view text);
std::optional<TrackRecordingView> track_recording_view(const std::optional<TrackRecording>& r);

struct LoadedTracks {
  std::vector<SavedTrackView> tracks;
  std::map<std::string, std::vector<std::vector<LatLon>>> segments;
  std::optional<TrackRecording> recording;
  // Why the recording carried over from the last run can't be kept from now on, if it can't.
  std::optional<std::string> recording_unkept;
};
LoadedTracks load_tracks(const std::string& saved_dir);
// Stores what load_tracks gave (under the lock) and advances tracks_version.
void store_loaded_tracks(const TracksHost& h, LoadedTracks loaded);

void handle_track_start(const TracksHost& h, double now);
void record_track_point(const TracksHost& h, double now);
void handle_track_stop(const TracksHost& h, int utc_offset_min);
// Shows or hides a saved track (under the lock, at once) ...
void show_track(const TracksHost& h, const std::string& id, bool on);
// ... and keeps which are shown in "shown.txt", written without the lock held; the list is
// taken when the write runs, so the last write holds the newest list.
void keep_shown_list(const TracksHost& h);
// Both, one after the other.
void handle_track_show(const TracksHost& h, const std::string& id, bool on);
void handle_track_rename(const TracksHost& h, const std::string& id, const std::string& name);
void handle_track_delete(const TracksHost& h, const std::string& id);
void refresh_tracks(const TracksHost& h, const std::string& folder, std::optional<std::string> error,
                    std::optional<std::string> new_id);
std::string tracks_geojson(const TracksPart& part, const std::vector<SavedTrackView>& tracks);

}  // namespace navorin::routes
