// Naming, writing and renaming of the files in the saved folder, and small text pieces.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/base.h"
#include "routes/gpx.h"
#include "views/views.h"

namespace navorin::routes {

using views::LatLon;

// Every distance and bearing of routes, tracks and markers is on the mean Earth sphere.
inline double great_circle_distance(LatLon a, LatLon b) {
  return geodesy::distance_m(a.lat, a.lon, b.lat, b.lon, geodesy::kMeanEarthRadiusM);
}
inline double initial_bearing(LatLon a, LatLon b) { return geodesy::initial_bearing_deg(a.lat, a.lon, b.lat, b.lon); }
double polyline_length(const std::vector<LatLon>& points);

// Private folders (0700), parents included; an existing folder is kept as it is.
Result<void> make_private_folder(const std::string& path);
// Atomic private write: "<path>.part" (0600, exclusive, no links), fsync, rename, fsync folder.
Result<void> write_file_atomically(const std::string& path, std::string_view bytes);
void sync_folder(const std::string& folder);
// A hidden temporary file of our own in folder (a fresh name, created exclusively, 0600),
// holding bytes, synced. Gives its path.
Result<std::string> write_part_file(const std::string& folder, std::string_view bytes);
// Moves from to to unless to is there (link, or a no-replace rename where links are missing).
// Gives 0, or the errno: EEXIST when to is taken; from then stays where it was.
int move_without_replacing(const std::string& from, const std::string& to);
// Moves from to the first free "stem.gpx", "stem (2).gpx" ... in folder, never replacing a
// file (a name taken meanwhile is passed over). Gives the stem used.
Result<std::string> move_to_free_gpx_name(const std::string& from, const std::string& folder, const std::string& stem);
// A new saved file under the first free name for stem, never replacing one. Gives the stem used.
Result<std::string> save_new_gpx_file(const std::string& folder, const std::string& stem, std::string_view bytes);
struct LocalDateParts {
  long long year = 0;
  int month = 0, day = 0, hour = 0, minute = 0;
};
std::optional<LocalDateParts> local_date_parts(double time, int utc_offset_min);
std::string date_text(const LocalDateParts& p);
std::string clock_text(const LocalDateParts& p);
std::string saved_file_stem(const std::string& name, int utc_offset_min, double time);
std::string suggest_saved_name(const std::string& word, const std::optional<std::string>& first,
                               const std::optional<std::string>& last, int utc_offset_min, double now);
std::optional<std::string> place_name_near(double lat, double lon);

bool valid_saved_id(std::string_view id);
std::string clean_file_stem(std::string_view text);
std::string take_chars(std::string_view text, std::size_t n);
std::string strip_control_chars(std::string_view text, std::size_t n);
std::string safe_file_name(std::string_view text);

// Renames a saved file: its document gets the name through set_name, the date prefix of the
// id stays, and the file moves to a free id. Gives the new id, or a message.
using SetName = std::function<void(GpxDocument&, const std::string&)>;
Result<std::string> rename_saved_gpx(const std::string& folder, const std::string& id, const std::string& name,
                                     const SetName& set_name);

// The file system's message for errno, plain: "No such file or directory".
std::string errno_message(int err);
// A whole saved file as text (regular files only, bounded).
Result<std::string> read_text_file(const std::string& path, std::size_t limit);

}  // namespace navorin::routes
