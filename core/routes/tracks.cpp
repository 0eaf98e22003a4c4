/*
 * Keeps recorded tracks in memory and in the "tracks" folder. A recording grows point by point in
 * shared state and in recording.log, becomes a GPX file when stopped, and then comes back through
 * a fresh read of the folder. Loading rebuilds the same state from the log, the GPX files and
 * shown.txt. The handlers guard shared state with the host's mutex, while listing the folder and
 * saving GPX files happen outside it. Changes to the tracks or the recording end in a raised
 * tracks_version.
 */
#include "routes/routes.h"  // with tracks.h, which builds on it

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <unordered_set>

#include "base/base.h"

namespace navorin::routes {

namespace {

// An empty folder yields the bare name, and a trailing slash isn't doubled: "a/" and "b" give
// "a/b".
std::string join(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}
// Rounds halves away from zero before printing, since "%.0f" alone would usually turn 2.5 into "2"
// instead of "3". A value such as -0.4 prints as "-0" and is returned as "0".
std::string whole(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f", std::round(v));
  std::string s = buf;
  return s == "-0" ? "0" : s;
}
// The words are views into the line, so they are valid only as long as its text is.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    std::size_t b = i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i > b) out.push_back(line.substr(b, i - b));
  }
  return out;
}
// The least distance in metres between recorded points. A missing, non-numeric or non-finite
// setting gives 20, and anything below 1 is raised to 1, so a setting of 0 can't record every fix
// at a standstill.
double track_spacing(const RoutesHost& h) {
  auto* v = h.setting("boat.track_spacing");
  double s = v && v->is_number() ? v->get<double>() : 20;
  return std::isfinite(s) ? std::max(s, 1.0) : 20;
}

// Holds a track's listing and its points together until they are split into the track list and the
// segment map, which share the id as key.
struct ReadTrack {
  SavedTrackView view;
  std::vector<std::vector<LatLon>> segments;
};

// Gives none for whatever can't be listed: another extension, an unreadable or unparsable file, or
// a document without tracks. A file named just ".gpx" is refused too, as its id would be empty.
// Only the document's first track is used.
std::optional<ReadTrack> read_saved_track(const std::string& folder, const std::string& file) {
  if (file.size() <= 4 || file.compare(file.size() - 4, 4, ".gpx") != 0) return std::nullopt;
  std::string id = file.substr(0, file.size() - 4);
  auto text = read_text_file(join(folder, file), std::size_t{64} << 20);
  if (!text) return std::nullopt;
  auto parsed = parse_gpx(*text);
  auto* doc = std::get_if<GpxDocument>(&parsed);
  if (!doc || doc->tracks.empty()) return std::nullopt;
  auto& t = doc->tracks[0];
  ReadTrack r;
  r.view.id = id;
  // The track's own name wins over the document's, and the id stands in when both are missing.
  r.view.name = t.name ? *t.name : doc->name ? *doc->name : id;
  // The bounds start inside out so that the first point sets all four: latitude 60 gives s =
  // min(90, 60) = 60 and n = max(-90, 60) = 60.
  double s = 90, w = 180, n = -90, e = -180;
  for (auto& seg : t.segments) {
    if (seg.empty()) continue;
    std::vector<LatLon> pts;
    for (auto& p : seg) {
      pts.push_back({p.lat, p.lon});
      s = std::min(s, p.lat), w = std::min(w, p.lon), n = std::max(n, p.lat), e = std::max(e, p.lon);
      if (p.time) {
        // The earliest and latest times are searched for, so points out of time order still give
        // the right span, and points without a time are passed over.
        if (!r.view.start_unix || *p.time < *r.view.start_unix) r.view.start_unix = p.time;
        if (!r.view.end_unix || *p.time > *r.view.end_unix) r.view.end_unix = p.time;
      }
    }
    r.view.points += pts.size();
    // Measured per segment, so the gap between two segments adds nothing to the length.
    r.view.length_m += polyline_length(pts);
    r.segments.push_back(std::move(pts));
  }
  r.view.bounds = {s, w, n, e};
  return r;
}

// A folder that can't be opened gives an empty list. The names are gathered first, so the
// directory is closed before any file is read.
std::vector<ReadTrack> list_tracks(const std::string& folder) {
  std::vector<ReadTrack> out;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return out;
  std::vector<std::string> names;
  while (auto* e = ::readdir(dir)) names.emplace_back(e->d_name);
  ::closedir(dir);
  for (auto& n : names)
    if (auto t = read_saved_track(folder, n)) out.push_back(std::move(*t));
  // Descending by id as plain text, so "Track 9" comes before "Track 10".
  std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.view.id > b.view.id; });
  return out;
}

// The content of shown.txt: one id per line, which load_tracks splits and trims again.
std::string shown_list(const std::vector<SavedTrackView>& tracks) {
  std::string text;
  for (auto& t : tracks)
    if (t.shown) text += t.id + "\n";
  return text;
}

}  // namespace

// Rebuilds a recording from its log, or gives none when no usable "start" line is found. Unknown
// lines, and points before a start, are passed over.
std::optional<TrackRecording> parse_recording_log(std::string_view text) {
  std::optional<TrackRecording> r;
  while (!text.empty()) {
    auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    auto w = words(line);
    if (w.size() == 2 && w[0] == "start") {
      auto t = parse_double(w[1]);
      // A new start discards whatever came before it. If its time can't be read, no recording is
      // open and the lines after it are ignored until the next start.
      r.reset();
      if (t && std::isfinite(*t)) r = TrackRecording{{{}}, *t};
    } else if (w.size() == 1 && w[0] == "seg") {
      if (r) r->segments.emplace_back();
    } else if (w.size() == 3 && r) {
      // The newline is required because a torn number may still parse: "1700 59.1 10.5" cut to
      // "1700 59.1 1" has three good words but the wrong longitude. A start always opens one
      // segment, so back() below has something to refer to.
      auto t = parse_double(w[0]), lat = parse_double(w[1]), lon = parse_double(w[2]);
      // A line cut short by a crash fails here and is passed over.
      if (t && lat && lon && std::isfinite(*t) && std::isfinite(*lat) && std::isfinite(*lon) && std::fabs(*lat) <= 90 &&
          std::fabs(*lon) <= 180 && nl != std::string_view::npos)
        r->segments.back().push_back({*lat, *lon, *t});
    }
  }
  return r;
}

// Creates the file for its owner alone if it is missing, and refuses a symbolic link in its place.
// The caller supplies the newline.
Result<void> append_line(const std::string& path, std::string_view text) {
  auto failed = [] { return make_error(std::error_code(errno, std::generic_category()).message()); };
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return failed();
  // One write per line: a kill leaves whole lines, a crash of the machine at most a torn last one.
  const ssize_t n = ::write(fd, text.data(), text.size());
  // The outcome is settled before close, which may change errno. A short write counts as a failure
  // even though its first bytes are already in the file.
  Result<void> out = n < 0 ? failed() : static_cast<std::size_t>(n) < text.size() ? make_error("the device is full") : Result<void>();
  ::close(fd);
  return out;
}

namespace {

// The number n of a text ending in white space and "(n)"; none otherwise.
std::optional<std::string_view> end_number(std::string_view s) {
  // Four characters is the shortest match, as in " (1)". For "Track (12)", open moves back from 9
  // to 7, finds "(" at 6 and the space at 5, and the result is the two characters "12". With "()"
  // open never moves, so there is no number. The result is a view into the argument.
  if (s.size() < 4 || s.back() != ')') return std::nullopt;
  std::size_t open = s.size() - 1;
  while (open > 0 && s[open - 1] >= '0' && s[open - 1] <= '9') --open;
  if (open == s.size() - 1 || open < 2 || s[open - 1] != '(') return std::nullopt;
  if (std::string_view(" \t\n\v\f\r").find(s[open - 2]) == std::string_view::npos) return std::nullopt;
  return s.substr(open, s.size() - 1 - open);
}

}  // namespace

// Tells apart tracks that share a name by borrowing the number that ends their id. With two tracks
// named "Bay" and the ids "Bay" and "Bay (2)", only the second gets an entry, "Bay (2)". Names
// that are unique or already end in a number get none.
std::map<std::string, std::string> listed_track_names(const std::vector<SavedTrackView>& tracks) {
  std::map<std::string_view, std::size_t> count;
  for (auto& t : tracks) ++count[t.name];
  std::map<std::string, std::string> listed;
  for (auto& t : tracks) {
    if (count[t.name] < 2 || end_number(t.name)) continue;
    if (auto n = end_number(t.id)) listed[t.id] = t.name + " (" + std::string(*n) + ")";
  }
  return listed;
}

// Recomputed in full from the points at each change, so it can't drift from the recording it
// describes.
std::optional<TrackRecordingView> track_recording_view(const std::optional<TrackRecording>& r) {
  if (!r) return std::nullopt;
  TrackRecordingView v;
  v.start_unix = r->start_unix;
  for (auto& seg : r->segments) {
    v.points += seg.size();
    // Starting at 1 compares each point with the one before it in its own segment; segments of one
    // point or none add no length.
    for (std::size_t i = 1; i < seg.size(); ++i)
      v.length_m += great_circle_distance({seg[i - 1].lat, seg[i - 1].lon}, {seg[i].lat, seg[i].lon});
    if (!v.first_unix && !seg.empty()) v.first_unix = seg.front().unix;
  }
  // Only the newest segment is asked, so there is no last point right after a restart has opened
  // an empty one.
  if (!r->segments.empty() && !r->segments.back().empty()) v.last = LatLon{r->segments.back().back().lat, r->segments.back().back().lon};
  return v;
}

// Works on files alone and touches no shared state; store_loaded_tracks puts the result in place.
LoadedTracks load_tracks(const std::string& saved_dir) {
  LoadedTracks out;
  std::string folder = join(saved_dir, "tracks");
  (void)make_private_folder(folder);
  std::string log = join(folder, "recording.log");
  if (auto text = read_text_file(log, std::size_t{256} << 20)) {
    out.recording = parse_recording_log(*text);
    // Points after a restart go into a new segment.
    if (out.recording) {
      // A device that has since become read-only or full would keep nothing more of it: the
      // sailor is told now, not when the track is stopped.
      if (auto kept = append_line(log, "seg\n"); !kept)
        out.recording_unkept = "The track being recorded can't be kept from now on: " + folder + " can't be written (" +
                               kept.message() + "). What was recorded before is kept in its log.";
      // Mirrors the "seg" line in memory, and is done even if that line couldn't be written.
      out.recording->segments.emplace_back();
    }
  }
  std::unordered_set<std::string> shown;
  if (auto text = read_text_file(join(folder, "shown.txt"), std::size_t{16} << 20)) {
    std::string_view rest = *text;
    while (!rest.empty()) {
      auto nl = rest.find('\n');
      // A last line without a newline is taken as well, since substr then runs to the end.
      shown.emplace(trim_white_space(rest.substr(0, nl)));
      rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
    }
  }
  for (auto& t : list_tracks(folder)) {
    t.view.shown = shown.count(t.view.id) > 0;
    // The segments are stored first because their key is read from the view, which the next line
    // moves away.
    out.segments[t.view.id] = std::move(t.segments);
    out.tracks.push_back(std::move(t.view));
  }
  return out;
}

// Takes no lock itself, unlike the handlers, so the caller must see to it that nobody else uses
// this state meanwhile.
void store_loaded_tracks(const TracksHost& h, LoadedTracks loaded) {
  *h.tracks = std::move(loaded.tracks);
  h.part->segments = std::move(loaded.segments);
  h.part->recording = std::move(loaded.recording);
  *h.recording_view = track_recording_view(h.part->recording);
  if (loaded.recording_unkept) {
    *h.base.saved_error = *loaded.recording_unkept;
    if (h.base.post_notice) h.base.post_notice(*loaded.recording_unkept);
  }
  ++*h.tracks_version;
}

// The inner block ends the lock before the first point is recorded, because record_track_point
// takes the same mutex itself.
void handle_track_start(const TracksHost& h, double now) {
  {
    std::lock_guard l(*h.base.mutex);
    // A second start leaves the running recording and its log as they are.
    if (h.part->recording) return;
    // A track that can't be kept is refused now, not found lost when the sailor stops it;
    // told where the sailor started it too.
    auto refuse = [&](const std::string& why) {
      *h.base.saved_error = "Couldn't start the track: " + why;
      if (h.base.post_notice) h.base.post_notice(**h.base.saved_error);
    };
    if (!*h.base.saved_dir) {
      // As with markers: once the settings were named, a track nowhere to go is told.
      std::optional<std::string> why;
      if (h.base.settings_path && h.base.settings_path())
        why = "the saved folder beside the settings can't be used";
      else if (h.base.saved_folder_refused)
        why = h.base.saved_folder_refused();
      if (why) refuse(*why);
      return;
    }
    std::string folder = join(**h.base.saved_dir, "tracks");
    (void)make_private_folder(folder);
    // No recording is open, so any log left here was saved; a log kept after a failed
    // save keeps its recording open and never reaches this point.
    const std::string log = join(folder, "recording.log");
    ::unlink(log.c_str());
    // The start line goes to disk before memory changes, so a failure leaves no recording open,
    // and the unlink removes a line written in part.
    if (auto started = append_line(log, "start " + whole(now) + "\n"); !started) {
      ::unlink(log.c_str());
      refuse("it can't be kept in " + folder + " (" + started.message() + ")");
      return;
    }
    // Rounded like the logged time, so a restart reads back the same start: 1000.6 is held as 1001
    // and logged as "start 1001".
    h.part->recording = TrackRecording{{{}}, std::round(now)};
    *h.recording_view = track_recording_view(h.part->recording);
    ++*h.tracks_version;
  }
  record_track_point(h, now);
}

// Does nothing without an open recording, a saved folder or a fresh position, so it can be called
// at any time.
void record_track_point(const TracksHost& h, double now) {
  std::lock_guard l(*h.base.mutex);
  auto& r = h.part->recording;
  if (!r || !*h.base.saved_dir) return;
  auto pos = h.base.fresh_position();
  if (!pos) return;
  double spacing = track_spacing(h.base);
  if (r->segments.empty()) r->segments.emplace_back();
  // Looks back past empty segments, so spacing still counts from the last real point after a
  // restart: with segments {A, B} and {}, the last point is B.
  const TrackPoint* last = nullptr;
  for (auto it = r->segments.rbegin(); it != r->segments.rend() && !last; ++it)
    if (!it->empty()) last = &it->back();
  // With a spacing of 20, a move of 19.9 m is dropped and one of exactly 20 m is kept.
  if (last && great_circle_distance({last->lat, last->lon}, *pos) < spacing) return;
  double t = std::round(now);
  r->segments.back().push_back({pos->lat, pos->lon, t});
  char buf[128];
  // Completes the three words that parse_recording_log expects: time, latitude, longitude. Seven
  // decimals of a degree come to about a centimetre of latitude.
  std::snprintf(buf, sizeof buf, " %.7f %.7f\n", pos->lat, pos->lon);
  (void)append_line(join(join(**h.base.saved_dir, "tracks"), "recording.log"), whole(t) + buf);
  *h.recording_view = track_recording_view(r);
  ++*h.tracks_version;
}

// Takes the recording out of shared state under the lock, then names and saves it without holding
// others up.
void handle_track_stop(const TracksHost& h, int utc_offset_min) {
  std::string dir;
  std::optional<TrackRecording> rec;
  {
    std::lock_guard l(*h.base.mutex);
    if (!*h.base.saved_dir) return;
    dir = **h.base.saved_dir;
    rec = std::move(h.part->recording);
    // Moving from an optional leaves it engaged, so without the reset the recording would still
    // count as open.
    h.part->recording.reset();
    *h.recording_view = std::nullopt;
    ++*h.tracks_version;
  }
  if (!rec) return;
  std::string folder = join(dir, "tracks");
  std::vector<TrackPoint> all;
  for (auto& s : rec->segments) all.insert(all.end(), s.begin(), s.end());
  std::optional<std::string> error, new_id;
  // Fewer than two points make no line: no file is written, no error is set, and the log is
  // removed below.
  if (all.size() >= 2) {
    auto name = suggest_saved_name("Track", place_name_near(all.front().lat, all.front().lon),
                                   place_name_near(all.back().lat, all.back().lon), utc_offset_min, rec->start_unix);
    GpxDocument doc;
    doc.name = name;
    doc.time = rec->start_unix;
    GpxTrack t;
    t.name = name;
    for (auto& s : rec->segments) {
      // Restarts can leave empty segments, which are kept out of the file.
      if (s.empty()) continue;
      t.segments.emplace_back();
      for (auto& p : s) t.segments.back().push_back(GpxPoint{p.lat, p.lon, p.unix, {}, {}, {}, {}});
    }
    doc.tracks.push_back(std::move(t));
    auto saved = save_new_gpx_file(folder, saved_file_stem(name, utc_offset_min, rec->start_unix), write_gpx(doc));
    if (saved) new_id = *saved;
    else error = "Couldn't save the track: " + saved.message();
  }
  // The log goes only once the GPX file is saved or there was nothing worth saving.
  if (!error) {
    ::unlink(join(folder, "recording.log").c_str());
  } else {
    // Nothing recorded is lost: the recording stays open with its log, and the next stop
    // tries again.
    std::lock_guard l(*h.base.mutex);
    h.part->recording = std::move(rec);
    *h.recording_view = track_recording_view(h.part->recording);
  }
  refresh_tracks(h, folder, error, new_id);
}

// Makes the listing match the folder again after a change on disk. Shown flags carry over by id,
// and new_id is shown at once. The error replaces the previous one, so passing none clears it. The
// caller must not hold the mutex.
void refresh_tracks(const TracksHost& h, const std::string& folder, std::optional<std::string> error,
                    std::optional<std::string> new_id) {
  auto list = list_tracks(folder);
  std::unique_lock l(*h.base.mutex);
  std::vector<SavedTrackView> views;
  std::map<std::string, std::vector<std::vector<LatLon>>> segments;
  // One pass over the shown ones, not one per track: thousands of tracks are held under the lock.
  std::unordered_set<std::string_view> shown_ids;
  // The set holds views into the ids of the current tracks, so it must be consulted before that
  // list is replaced below.
  for (auto& o : *h.tracks)
    if (o.shown) shown_ids.insert(o.id);
  for (auto& t : list) {
    t.view.shown = (new_id && t.view.id == *new_id) || shown_ids.count(t.view.id);
    segments[t.view.id] = std::move(t.segments);
    views.push_back(std::move(t.view));
  }
  // Built while views still holds the tracks; the next step moves them away.
  std::string shown = shown_list(views);
  *h.tracks = std::move(views);
  h.part->segments = std::move(segments);
  *h.base.saved_error = std::move(error);
  ++*h.tracks_version;
  l.unlock();
  // Written after the lock is let go: the sync can take long on a card.
  (void)write_file_atomically(join(folder, "shown.txt"), shown);
}

// Changes memory only; an unknown id alters no track, yet the version still rises.
void show_track(const TracksHost& h, const std::string& id, bool on) {
  std::lock_guard l(*h.base.mutex);
  for (auto& t : *h.tracks)
    if (t.id == id) {
      t.shown = on;
      break;
    }
  ++*h.tracks_version;
}

// Copies the list under the lock, writes it without the lock, then locks again to report the
// outcome.
void keep_shown_list(const TracksHost& h) {
  std::string folder, text;
  {
    std::lock_guard l(*h.base.mutex);
    if (!*h.base.saved_dir) return;
    folder = join(**h.base.saved_dir, "tracks");
    text = shown_list(*h.tracks);
  }
  auto kept = write_file_atomically(join(folder, "shown.txt"), text);
  // Shown now either way; the sailor learns when it won't be shown after a restart.
  static const std::string kNotKept = "Couldn't keep which tracks are shown for the next start: ";
  std::lock_guard l(*h.base.mutex);
  // Success clears only a message that begins with this function's own text, so an unrelated
  // "Couldn't save the track: ..." stays.
  auto& error = *h.base.saved_error;
  if (!kept)
    error = kNotKept + kept.message();
  else if (error && error->rfind(kNotKept, 0) == 0)
    error.reset();
  ++*h.tracks_version;
}

void handle_track_show(const TracksHost& h, const std::string& id, bool on) {
  show_track(h, id, on);
  keep_shown_list(h);
}

// A blank name, an id that isn't valid or a missing saved folder is ignored without an error.
void handle_track_rename(const TracksHost& h, const std::string& id, const std::string& name) {
  std::optional<std::string> dir;
  {
    std::lock_guard l(*h.base.mutex);
    dir = *h.base.saved_dir;
  }
  if (!dir || !valid_saved_id(id) || trim_white_space(name).empty()) return;
  std::string folder = join(*dir, "tracks");
  // The track's own name is changed because read_saved_track prefers it to the document's.
  auto r = rename_saved_gpx(folder, id, name, [](GpxDocument& d, const std::string& n) {
    if (!d.tracks.empty()) d.tracks[0].name = n;
  });
  std::optional<std::string> error;
  if (r) {
    std::lock_guard l(*h.base.mutex);
    // Renaming can change the id. The held track takes the new one first, since refresh_tracks
    // matches shown flags by id and would otherwise hide a shown track.
    for (auto& t : *h.tracks)
      if (t.id == id) t.id = *r;
  } else {
    error = "Couldn't rename the track: " + r.message();
  }
  refresh_tracks(h, folder, error, std::nullopt);
}

void handle_track_delete(const TracksHost& h, const std::string& id) {
  std::optional<std::string> dir;
  {
    std::lock_guard l(*h.base.mutex);
    dir = *h.base.saved_dir;
  }
  // The id becomes part of a path below, so it is checked before anything is deleted.
  if (!dir || !valid_saved_id(id)) return;
  std::string folder = join(*dir, "tracks");
  std::optional<std::string> error;
  if (::unlink(join(folder, id + ".gpx").c_str()) != 0) error = "Couldn't delete the track: " + errno_message(errno);
  // Runs after a failure too, which reports the error and lists what the folder really holds.
  refresh_tracks(h, folder, error, std::nullopt);
}

// One feature per shown track, then one with an empty id for the open recording. It takes no lock,
// so its arguments must not change during the call.
std::string tracks_geojson(const TracksPart& part, const std::vector<SavedTrackView>& tracks) {
  std::string out = R"({"type":"FeatureCollection","features":[)";
  bool first = true;
  auto feature = [&](const std::string& id, bool recording, auto each_segment) {
    if (!first) out += ',';
    first = false;
    out += R"({"type":"Feature","properties":{"id":)" + json_string(id) + R"(,"recording":)" +
           (recording ? "true" : "false") + R"(},"geometry":{"type":"MultiLineString","coordinates":[)";
    bool first_line = true;
    each_segment([&](const std::vector<std::pair<double, double>>& line) {
      // A GeoJSON line needs two positions, so shorter segments are left out; the feature itself
      // stays, perhaps with no coordinates.
      if (line.size() < 2) return;
      if (!first_line) out += ',';
      first_line = false;
      out += '[';
      for (std::size_t i = 0; i < line.size(); ++i) {
        if (i) out += ',';
        out += '[';
        // GeoJSON puts longitude first, while the pairs hold latitude first.
        append_json_number(out, line[i].second);
        out += ',';
        append_json_number(out, line[i].first);
        out += ']';
      }
      out += ']';
    });
    out += "]}}";
  };
  for (auto& t : tracks) {
    if (!t.shown) continue;
    auto it = part.segments.find(t.id);
    feature(t.id, false, [&](auto line) {
      // A shown track without stored segments still gets its feature, with an empty coordinate
      // list.
      if (it == part.segments.end()) return;
      for (auto& seg : it->second) {
        std::vector<std::pair<double, double>> l;
        for (auto& p : seg) l.emplace_back(p.lat, p.lon);
        line(l);
      }
    });
  }
  if (part.recording)
    feature("", true, [&](auto line) {
      for (auto& seg : part.recording->segments) {
        std::vector<std::pair<double, double>> l;
        for (auto& p : seg) l.emplace_back(p.lat, p.lon);
        line(l);
      }
    });
  return out + "]}";
}

}  // namespace navorin::routes
