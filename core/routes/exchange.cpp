// Import and export. Outside files are read only when they are regular files within the size
// limit; an export never replaces a file that is already there.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "base/base.h"
#include "routes/routes.h"
#include "settings/settings.h"

namespace navorin::routes {

namespace {

std::string join(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}
std::string last_component(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
// What follows the last dot; a name whose only dot is its first character has none.
std::string extension_of(const std::string& name) {
  auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return "";
  return name.substr(dot + 1);
}
// The limits themselves count as valid, so the poles and both ends of the longitude range pass.
// add_import drops route and track points that fail this, and preview_json applies the same test,
// so its point counts match what is kept.
bool valid_position(const GpxPoint& p) {
  return std::isfinite(p.lat) && std::isfinite(p.lon) && std::fabs(p.lat) <= 90 && std::fabs(p.lon) <= 180;
}
std::string counted(std::size_t n, const char* word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}
// Leaves out kinds with a count of zero, so an empty result means nothing was counted. third is
// the singular word for markers: the import says marker and the export says waypoint.
std::vector<std::string> count_parts(std::size_t routes, std::size_t tracks, std::size_t markers, const char* third) {
  std::vector<std::string> parts;
  if (routes) parts.push_back(counted(routes, "route"));
  if (tracks) parts.push_back(counted(tracks, "track"));
  if (markers) parts.push_back(counted(markers, third));
  return parts;
}
nlohmann::json number_or_null(double v) { return std::isfinite(v) ? nlohmann::json(v) : nlohmann::json(nullptr); }

// Both the preview and add_import build their candidates here, so a marker index taken from the
// preview names the same waypoint when it is added. Waypoints past kMarkerLimit are not offered.
std::vector<MarkerView> candidates_of(const GpxDocument& doc) {
  std::vector<MarkerView> out;
  for (std::size_t i = 0; i < doc.waypoints.size() && i < kMarkerLimit; ++i) out.push_back(waypoint_to_marker(doc.waypoints[i]));
  return out;
}

// Builds the preview of an import. Every route and track of the document is listed, even one with
// too few valid points, because the indexes given to handle_import_add count over the whole
// document. doc is null after an error and for dashboards, and the first three arrays then stay
// empty.
std::string preview_json(const std::string& file_name, const GpxDocument* doc, const std::vector<nlohmann::json>& dashboards,
                         std::size_t left_out, const std::optional<std::string>& error, const std::vector<MarkerView>& list) {
  nlohmann::ordered_json j;
  j["file_name"] = file_name;
  j["routes"] = nlohmann::ordered_json::array();
  j["tracks"] = nlohmann::ordered_json::array();
  j["markers"] = nlohmann::ordered_json::array();
  if (doc) {
    for (std::size_t i = 0; i < doc->routes.size(); ++i) {
      std::vector<LatLon> pts;
      for (auto& p : doc->routes[i].points)
        if (valid_position(p)) pts.push_back({p.lat, p.lon});
      j["routes"].push_back({{"name", import_item_name(doc->routes[i].name, doc->name, "Route", i)},
                             {"points", pts.size()}, {"length_m", number_or_null(polyline_length(pts))}});
    }
    for (std::size_t i = 0; i < doc->tracks.size(); ++i) {
      std::size_t n = 0;
      double length = 0;
      for (auto& seg : doc->tracks[i].segments) {
        std::vector<LatLon> pts;
        for (auto& p : seg)
          if (valid_position(p)) pts.push_back({p.lat, p.lon});
        // Length is summed per segment, so the gap between the end of one segment and the start of
        // the next adds no distance.
        n += pts.size();
        length += polyline_length(pts);
      }
      j["tracks"].push_back({{"name", import_item_name(doc->tracks[i].name, doc->name, "Track", i)}, {"points", n},
                             {"length_m", number_or_null(length)}});
    }
    for (auto& [m, here] : mark_known_markers(candidates_of(*doc), list))
      j["markers"].push_back({{"lat", number_or_null(m.lat)}, {"lon", number_or_null(m.lon)},
                              {"at_unix", number_or_null(m.at_unix)}, {"icon", m.icon}, {"name", m.name},
                              {"shown", m.shown}, {"here", here}});
  }
  j["dashboards"] = nlohmann::ordered_json::array();
  for (auto& d : dashboards) j["dashboards"].push_back(nlohmann::ordered_json::parse(d.dump()));
  j["dashboards_left_out"] = left_out;
  j["error"] = error ? nlohmann::ordered_json("Couldn't read this file: " + *error) : nlohmann::ordered_json(nullptr);
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Writes a new file at path and never replaces one, nor any other file: the text goes to a
// hidden temporary file of our own (a fresh name, created exclusively), is synced, and is
// linked to the final name, which fails when that name is taken (taken is then set). Only that
// temporary file is ever removed, so a failure leaves the folder as it was. Without
// with_folder_sync the caller syncs the folder once after many files.
Result<void> write_new_file(const std::string& path, std::string_view bytes, bool* taken = nullptr,
                            bool with_folder_sync = true) {
  // The temporary file has to be in the target's own folder, since a link cannot cross file
  // systems. For "a.gpx" that is ".", for "/a.gpx" it is "/", and for "/x/a.gpx" it is "/x".
  auto slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  auto part = write_part_file(folder, bytes);
  if (!part) return make_error(part.message());
  int failed = move_without_replacing(*part, path);
  // move_without_replacing gives 0 or an error number. unlink may change errno, so the messages
  // below are built from the number kept in failed.
  if (failed) ::unlink(part->c_str());
  if (failed == EEXIST) {
    if (taken) *taken = true;
    return make_error("a file named " + last_component(path) + " is already there");
  }
  if (failed) return make_error(errno_message(failed));
  if (with_folder_sync) sync_folder(folder);
  return {};
}

// The ".gpx" names of one saved folder, read once: each new item's free name ("name",
// "name (2)" ... "name (999)") is found without rescanning the folder, and the names given out
// stay taken. A name another writer takes meanwhile is found by the exclusive write.
class FolderNames {
 public:
  // A folder that cannot be opened leaves the set empty; names already there are then found by the
  // write itself. The size test skips a file called just ".gpx", which has no stem.
  explicit FolderNames(const std::string& folder) {
    if (DIR* d = ::opendir(folder.c_str())) {
      while (auto* e = ::readdir(d)) {
        std::string_view n = e->d_name;
        if (n.size() > 4 && n.substr(n.size() - 4) == ".gpx") taken_.insert(std::string(n.substr(0, n.size() - 4)));
      }
      ::closedir(d);
    }
  }
  // With "A" and "A (2)" taken, n goes 0, 2, 3 and "A (3)" is returned. The counter stays on the
  // returned number, so the caller must call take before asking again, or it gets the same name.
  // Once n passes 999 the stem gives nothing more.
  std::optional<std::string> next(const std::string& stem) {
    int& n = next_[stem];  // 0: the stem itself; then 2, 3 ...
    for (; n <= 999; n = n ? n + 1 : 2) {
      std::string s = n ? stem + " (" + std::to_string(n) + ")" : stem;
      if (!taken_.count(s)) return s;
    }
    return std::nullopt;
  }
  void take(const std::string& name) { taken_.insert(name); }

 private:
  std::unordered_set<std::string> taken_;
  std::unordered_map<std::string, int> next_;
};

// Writes one new saved file under the first free name for stem; all_taken tells when every
// name is taken.
Result<std::string> save_new_gpx(const std::string& folder, FolderNames& names, const std::string& stem,
                                 std::string_view text, bool& all_taken) {
  // The name is marked taken whatever the write gave, so that after a lost race next moves on to
  // another number. The loop ends because next has a limited set of names, and any failure other
  // than a taken name returns at once.
  for (;;) {
    auto free = names.next(stem);
    if (!free) return all_taken = true, make_error("every file name is taken");
    bool taken = false;
    auto w = write_new_file(join(folder, *free + ".gpx"), text, &taken, false);
    names.take(*free);
    if (w) return *free;
    if (!taken) return make_error(w.message());
  }
}

// The export's own path: one plain file name inside an existing folder (the chosen one).
Result<std::string> export_path(const std::string& path, const char* default_ext) {
  std::string name = last_component(path);
  if (name.empty() || name == "." || name == ".." || path.find('\0') != std::string::npos)
    return make_error("the file has no usable name");
  // The folder keeps its trailing slash, so folder + name rebuilds the path. It is empty for a
  // bare name, and then the existence check is skipped, as the file goes into the working
  // directory.
  std::string folder = path.substr(0, path.size() - name.size());
  if (folder.find("/../") != std::string::npos || folder.rfind("../", 0) == 0)
    return make_error("the folder is not a plain path");
  struct stat st;
  if (!folder.empty() && (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
    return make_error("the folder is not there");
  if (extension_of(name).empty()) name += default_ext;
  return folder + name;
}

}  // namespace

// The document's name steps in only when the item has none at all. An own name of just white space
// goes straight to the word and a number from 1: index 0 gives "Route 1".
std::string import_item_name(const std::optional<std::string>& own, const std::optional<std::string>& doc_name,
                             const std::string& word, std::size_t index) {
  std::string n = own ? *own : doc_name ? *doc_name : "";
  std::string t(trim_white_space(n));
  return t.empty() ? word + " " + std::to_string(index + 1) : t;
}

std::string join_with_and(const std::vector<std::string>& parts) {
  if (parts.empty()) return "";
  if (parts.size() == 1) return parts[0];
  std::string out;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) out += (i ? ", " : "") + parts[i];
  return out + " and " + parts.back();
}

// Reads and parses with the mutex free, as that can take long, and then publishes the preview and
// the document together under it. A failed read is published too, with its error and an empty
// document, so the previous import does not remain.
void handle_import_read(const RoutesHost& h, const std::string& path, const std::function<bool()>& still_wanted) {
  std::string file_name = replace_invalid_utf8(last_component(path));
  bool dash = ascii_lower(extension_of(last_component(path))) == "tldash";
  std::optional<std::string> error;
  std::optional<GpxDocument> doc;
  std::vector<nlohmann::json> dashboards;
  std::size_t left_out = 0;
  auto limit = dash ? kDashboardsImportLimit : kGpxImportLimit;
  auto text = read_text_file(path, limit);
  if (!text) {
    // Recognises the size error by the start of read_text_file's message, so the two texts must
    // change together.
    error = text.message().rfind("it is larger", 0) == 0 ? "it's too large" : text.message();
  } else if (dash) {
    auto r = settings::import_dashboards(replace_invalid_utf8(*text));
    if (!r) error = r.message();
    else dashboards = r->dashboards, left_out = r->skipped;
  } else {
    // Files from other programs come in Latin-1 or UTF-16 too; the reading itself is UTF-8.
    std::string utf8 = decode_gpx_bytes(std::move(*text));
    auto parsed = parse_gpx(utf8, kGpxImportPointLimit);
    // Gives the text's memory back before the preview is built; clear would normally keep the
    // buffer. Nothing may use utf8 after this.
    std::string().swap(utf8);
    if (auto* e = std::get_if<GpxError>(&parsed)) error = e->text();
    else doc = std::move(std::get<GpxDocument>(parsed));
  }
  std::lock_guard l(*h.mutex);
  // Asked under the mutex, so a handle_import_close cannot come between the answer and the two
  // writes below. An empty function means the result is wanted.
  if (still_wanted && !still_wanted()) return;
  h.set_import_json(preview_json(file_name, doc ? &*doc : nullptr, dashboards, left_out, error, *h.markers));
  *h.import_document = doc ? std::move(*doc) : GpxDocument{};
}

void handle_import_close(const RoutesHost& h) {
  std::lock_guard l(*h.mutex);
  h.import_document->reset();
  h.set_import_json(std::nullopt);
}

// The name is checked before it becomes part of a path. Every failure gives nullopt without a
// reason, and handle_export then leaves that item out.
std::optional<GpxDocument> read_saved_gpx(const std::string& saved_dir, const std::string& sub, const std::string& name) {
  if (!valid_saved_id(name)) return std::nullopt;
  auto text = read_text_file(join(join(saved_dir, sub), name + ".gpx"), kGpxImportLimit);
  if (!text) return std::nullopt;
  auto parsed = parse_gpx(*text);
  if (!std::holds_alternative<GpxDocument>(parsed)) return std::nullopt;
  return std::get<GpxDocument>(std::move(parsed));
}

// Empties the shared import state in one step, so one import can be added only once. The folder is
// read under the same lock; an unset one is passed on as an empty string, which add_import takes
// as a sign to look again.
std::optional<ImportTaken> take_import(const RoutesHost& h) {
  std::lock_guard l(*h.mutex);
  std::optional<GpxDocument> doc = std::move(*h.import_document);
  h.import_document->reset();
  h.set_import_json(std::nullopt);
  if (!doc) return std::nullopt;
  return ImportTaken{std::move(*doc), h.saved_dir->value_or("")};
}

void handle_import_add(const RoutesHost& h, const std::vector<std::uint64_t>& routes,
                       const std::vector<std::uint64_t>& tracks, const std::vector<std::uint64_t>& markers,
                       int utc_offset_min, double now) {
  if (auto taken = take_import(h)) add_import(h, std::move(*taken), routes, tracks, markers, utc_offset_min, now);
}

void add_import(const RoutesHost& h, ImportTaken taken, const std::vector<std::uint64_t>& routes,
                const std::vector<std::uint64_t>& tracks, const std::vector<std::uint64_t>& markers,
                int utc_offset_min, double now) {
  const std::optional<GpxDocument> doc = std::move(taken.doc);
  std::optional<std::string> dir = std::move(taken.dir);
  if (dir->empty()) {
    // Taken before a queued settings open had read its folder: the folder as it is now.
    std::lock_guard l(*h.mutex);
    dir = *h.saved_dir;
  }
  if (!dir) return;
  std::vector<std::string> failures;
  std::size_t routes_added = 0, tracks_added = 0, markers_added = 0;
  // Each saved folder is made and listed once, and synced once after its files.
  struct Folder {
    std::string path;
    std::optional<FolderNames> names;
    std::optional<std::string> refused;
    bool written = false;
  };
  std::map<std::string, Folder> folders;
  // Saves one item as its own file and returns whether it was written. The first use of a sub
  // folder makes and lists it; if making it fails, refused holds the reason and later items for
  // that folder fail with it without another try.
  auto save = [&](const std::string& sub, const std::string& name, double time, GpxDocument out) {
    auto& f = folders[sub];
    if (!f.names && !f.refused) {
      f.path = join(*dir, sub);
      if (auto m = make_private_folder(f.path); !m) f.refused = m.message();
      else f.names.emplace(f.path);
    }
    if (f.refused) return failures.push_back(*f.refused), false;
    out.name = name;
    out.time = std::round(time);
    // The text is built before its size is tested, since the written form is what counts against
    // the limit. Megabytes are rounded up for the message: one byte over 1 MiB is told as 2 MB.
    std::string text = write_gpx(out);
    // A file beyond the read limit would be saved but never listed: refuse it in words.
    if (text.size() > kSavedFileLimit)
      return failures.push_back("the " + std::string(sub == "routes" ? "route " : "track ") + name + " is too large to keep (" +
                                std::to_string((text.size() + (std::size_t{1} << 20) - 1) >> 20) + " MB; saved files hold at most " +
                                std::to_string(kSavedFileLimit >> 20) + " MB)"),
             false;
    bool all_taken = false;
    auto saved = save_new_gpx(f.path, *f.names, saved_file_stem(name, utc_offset_min, time), text, all_taken);
    if (!saved) return failures.push_back(all_taken ? "every file name for " + name + " is taken" : saved.message()), false;
    f.written = true;
    return true;
  };
  for (auto i : routes) {
    if (i >= doc->routes.size()) continue;
    auto& r = doc->routes[i];
    GpxRoute copy{};
    for (auto& p : r.points)
      if (valid_position(p)) copy.points.push_back(GpxPoint{p.lat, p.lon, {}, {}, {}, {}, {}});
    // Counted after points with invalid positions are dropped, so a route of three points with two
    // bad ones is skipped. The route is left out without a failure message.
    if (copy.points.size() < 2) continue;
    std::string name = import_item_name(r.name, doc->name, "Route", i);
    copy.name = name;
    copy.desc = r.desc;
    GpxDocument out;
    out.routes.push_back(std::move(copy));
    if (save("routes", name, doc->time ? *doc->time : now, std::move(out))) ++routes_added;
  }
  for (auto i : tracks) {
    if (i >= doc->tracks.size()) continue;
    auto& t = doc->tracks[i];
    GpxTrack copy{};
    std::size_t n = 0;
    // The track's time is that of its first kept point that has one, then the document's, then
    // now. saved_file_stem is given the same time.
    std::optional<double> first_time;
    for (auto& seg : t.segments) {
      std::vector<GpxPoint> kept;
      for (auto& p : seg)
        if (valid_position(p)) {
          kept.push_back(p);
          if (!first_time && p.time) first_time = p.time;
        }
      n += kept.size();
      if (!kept.empty()) copy.segments.push_back(std::move(kept));
    }
    // n counts over all segments, so two segments of one point each are enough.
    if (n < 2) continue;
    std::string name = import_item_name(t.name, doc->name, "Track", i);
    copy.name = name;
    copy.desc = t.desc;
    GpxDocument out;
    out.tracks.push_back(std::move(copy));
    if (save("tracks", name, first_time ? *first_time : doc->time ? *doc->time : now, std::move(out))) ++tracks_added;
  }
  for (auto& [sub, f] : folders)
    if (f.written) sync_folder(f.path);
  auto candidates = candidates_of(*doc);
  std::vector<MarkerView> with_new;
  {
    std::lock_guard l(*h.mutex);
    with_new = *h.markers;
  }
  for (auto i : markers) {
    if (i >= candidates.size()) continue;
    if (with_new.size() >= kMarkerLimit) break;
    auto m = candidates[i];
    // Compared against with_new, which includes the markers added earlier in this loop, so a
    // repeat inside the file is checked for as well. The time is filled in only afterwards, so the
    // comparison sees the time from the file.
    if (mark_known_markers({m}, with_new)[0].second) continue;
    if (m.at_unix <= 0) m.at_unix = std::round(now);
    with_new.push_back(std::move(m));
    ++markers_added;
  }
  number_markers(with_new);
  // The markers show only once they are on disk; a failed save adds none.
  bool markers_failed = markers_added && !commit_markers(h, std::move(with_new));
  if (markers_failed) markers_added = 0;
  std::optional<std::string> error;
  if (!failures.empty()) error = "Couldn't add everything: " + failures.front();
  // The folder is listed before the mutex is taken, to keep disk work out of the lock.
  auto list = list_saved_routes(join(*dir, "routes"));
  if (tracks_added && h.reload_tracks) h.reload_tracks(*dir, error);
  std::lock_guard l(*h.mutex);
  *h.saved_routes = std::move(list);
  // A markers save that failed keeps its own message unless an add failed too.
  if (error || !markers_failed) *h.saved_error = error;
  auto parts = count_parts(routes_added, tracks_added, markers_added, "marker");
  h.post_notice(parts.empty() ? "Nothing new to add" : "Added " + join_with_and(parts));
}

void handle_export(const RoutesHost& h, const std::string& path, const std::vector<std::string>& routes,
                   const std::vector<std::string>& tracks, const std::vector<std::uint64_t>& markers,
                   const std::vector<nlohmann::json>& dashboards, double now, bool next_free_name) {
  std::string text, what;
  Result<std::string> final_path = make_error("");
  // Dashboards go alone: when some are given, the routes, tracks and markers are ignored.
  if (!dashboards.empty()) {
    final_path = export_path(path, ".tldash");
    text = settings::export_dashboards(dashboards);
    what = counted(dashboards.size(), "dashboard");
  } else {
    std::optional<std::string> dir;
    std::map<std::string, std::string> listed;
    GpxDocument doc;
    doc.name = "Tidelark";
    doc.time = std::round(now);
    {
      std::lock_guard l(*h.mutex);
      dir = *h.saved_dir;
      if (!dir) return;
      if (h.saved_tracks) listed = listed_track_names(*h.saved_tracks);
      for (auto i : markers)
        if (i < h.markers->size()) doc.waypoints.push_back(marker_to_waypoint((*h.markers)[i]));
    }
    for (auto& n : routes)
      if (auto d = read_saved_gpx(*dir, "routes", n); d && !d->routes.empty()) doc.routes.push_back(std::move(d->routes[0]));
    for (auto& n : tracks)
      if (auto d = read_saved_gpx(*dir, "tracks", n); d && !d->tracks.empty()) {
        if (auto it = listed.find(n); it != listed.end()) d->tracks[0].name = it->second;
        doc.tracks.push_back(std::move(d->tracks[0]));
      }
    final_path = export_path(path, ".gpx");
    text = write_gpx(doc);
    // Counts what went into the document, so items that could not be read are not in the notice.
    what = join_with_and(count_parts(doc.routes.size(), doc.tracks.size(), doc.waypoints.size(), "waypoint"));
  }
  Result<void> written = !final_path    ? Result<void>(make_error(final_path.message()))
                         : !next_free_name ? write_new_file(*final_path, text)
                                           : Result<void>();
  if (final_path && next_free_name) {
    // A name taken since it was chosen: "name (2)", "name (3)" ... as the folder's own choice.
    const std::string chosen = *final_path, ext = extension_of(last_component(chosen));
    // For "/x/trip.gpx" the stem is "/x/trip", and the next names tried are "/x/trip (2).gpx" and
    // "/x/trip (3).gpx".
    const std::string stem = chosen.substr(0, chosen.size() - (ext.empty() ? 0 : ext.size() + 1));
    bool taken = false;
    written = write_new_file(chosen, text, &taken);
    for (int n = 2; !written && taken && n <= 999; ++n) {
      // write_new_file sets taken but never clears it, so it is reset before each try; otherwise a
      // later failure of another kind would look like a taken name and the loop would go on.
      taken = false;
      final_path = stem + " (" + std::to_string(n) + ")" + (ext.empty() ? "" : "." + ext);
      written = write_new_file(*final_path, text, &taken);
    }
  }
  std::lock_guard l(*h.mutex);
  if (!written) {
    *h.saved_error = "Couldn't export: " + written.message();
    return;
  }
  *h.saved_error = std::nullopt;
  h.post_notice("Exported " + what + " to " + replace_invalid_utf8(last_component(*final_path)));
}

}  // namespace navorin::routes
