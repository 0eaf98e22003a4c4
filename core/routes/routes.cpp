/*
 * Keeps the active route in the settings, saved routes as GPX files, and markers in one GPX file
 * with a text file of keys for the hidden ones. Handlers copy what they need under the host's
 * mutex, release it for settings writes and file work, then take it again to publish lists and
 * errors. load_saved_files sets saved_dir, without which the saved route handlers can't work on
 * files. Marker commands edit a copy of the list and pass it to commit_markers, which, once a
 * folder is known, publishes it only after both files are written.
 */
#include "routes/routes.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <set>
#include <unordered_set>

#include "base/base.h"

namespace navorin::routes {

namespace {

std::string join(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}
// A missing setting or one of another type reads as false. The pointer from setting is used while
// the caller holds the mutex.
bool setting_bool(const RoutesHost& h, std::string_view key) {
  auto* v = h.setting(key);
  return v && v->is_boolean() && v->get<bool>();
}
std::string setting_text(const RoutesHost& h, std::string_view key) {
  auto* v = h.setting(key);
  return v && v->is_string() ? v->get<std::string>() : std::string();
}
double round_half_away(double v) { return std::round(v); }

}  // namespace

// ---- The route setting -------------------------------------------------------------------

std::vector<LatLon> parse_route_text(std::string_view text) {
  std::vector<LatLon> out;
  // Nesting is checked before parsing, so deeply nested text never reaches the parser.
  if (json_nested_deeper(text, 8)) return out;
  // With exceptions turned off, broken JSON gives a discarded value, which isn't an array and so
  // ends as an empty route.
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_array()) return out;
  // A malformed entry rejects the whole route, while a well-formed pair out of range is only
  // dropped below. [[1,2],[3]] gives no points, but [[1,2],[95,0]] gives one.
  for (auto& p : j)
    if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) return {};
  for (auto& p : j) {
    double lat = p[0].get<double>(), lon = p[1].get<double>();
    if (std::isfinite(lat) && std::isfinite(lon) && std::fabs(lat) <= 90 && std::fabs(lon) <= 180) out.push_back({lat, lon});
  }
  return out;
}

std::vector<LatLon> read_route_points(const nlohmann::json* value) {
  if (!value || !value->is_string()) return {};
  return parse_route_text(value->get_ref<const std::string&>());
}

// Writes the form parse_route_text reads, an array of pairs with latitude first. The order must
// stay the same in both.
std::string route_text(const std::vector<LatLon>& points) {
  if (points.empty()) return "";
  std::string out = "[";
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i) out += ',';
    out += '[';
    append_json_number(out, points[i].lat);
    out += ',';
    append_json_number(out, points[i].lon);
    out += ']';
  }
  out += ']';
  return out;
}

std::optional<std::vector<LatLon>> apply_route_edit(std::vector<LatLon> points, const RouteEdit& edit) {
  // Edits stop at 85 degrees of latitude, tighter than the 90 that parse_route_text accepts from
  // stored text.
  auto ok = [](double lat, double lon) {
    return std::isfinite(lat) && std::isfinite(lon) && std::fabs(lat) <= 85 && std::fabs(lon) <= 180;
  };
  if (auto* e = std::get_if<RouteAdd>(&edit)) {
    if (!ok(e->lat, e->lon)) return std::nullopt;
    points.push_back({e->lat, e->lon});
  } else if (auto* e = std::get_if<RouteInsert>(&edit)) {
    // An index equal to the size is allowed and appends. With 3 points an insert takes 0 to 3,
    // while a move or delete takes 0 to 2.
    if (!ok(e->lat, e->lon) || e->index > points.size()) return std::nullopt;
    points.insert(points.begin() + static_cast<std::ptrdiff_t>(e->index), LatLon{e->lat, e->lon});
  } else if (auto* e = std::get_if<RouteMove>(&edit)) {
    if (!ok(e->lat, e->lon) || e->index >= points.size()) return std::nullopt;
    points[e->index] = {e->lat, e->lon};
  } else if (auto* e = std::get_if<RouteDelete>(&edit)) {
    if (e->index >= points.size()) return std::nullopt;
    points.erase(points.begin() + static_cast<std::ptrdiff_t>(e->index));
  } else {
    points.clear();
  }
  return points;
}

namespace {
// Takes the mutex itself, so callers release theirs first. Code that already holds it writes
// saved_error directly.
void set_error(const RoutesHost& h, std::optional<std::string> error) {
  std::lock_guard l(*h.mutex);
  *h.saved_error = std::move(error);
}

// Why nothing may be saved beside the settings although they were named; under the lock.
std::optional<std::string> saved_folder_refusal(const RoutesHost& h) {
  return h.saved_folder_refused ? h.saved_folder_refused() : std::nullopt;
}
}  // namespace

void handle_route_edit(const RoutesHost& h, const RouteEdit& edit) {
  std::vector<LatLon> points;
  {
    std::lock_guard l(*h.mutex);
    // The route can't be edited while it is being followed, and the edit is dropped without a
    // message.
    if (setting_bool(h, "nav.route_following")) return;
    points = read_route_points(h.setting("nav.route"));
  }
  // Clearing also cuts the link to the saved file, so a route drawn afterwards isn't written over
  // the one opened before.
  if (std::holds_alternative<RouteClear>(edit)) {
    h.set_setting("nav.route_leave", "");
    h.set_setting("nav.route_saved", "");
  }
  auto changed = apply_route_edit(std::move(points), edit);
  if (!changed) return;
  // The route lives in the settings: an edit they can't keep is told, and stays told until
  // something is saved.
  if (auto why = h.set_setting("nav.route", route_text(*changed))) set_error(h, "Couldn't change the route: " + *why);
}

void handle_route_follow(const RoutesHost& h, bool on) {
  bool has_points;
  {
    std::lock_guard l(*h.mutex);
    has_points = !read_route_points(h.setting("nav.route")).empty();
  }
  if (on && has_points) h.set_setting("nav.route_leave", "");
  // Following needs at least one point. Asking for it with an empty route stores false.
  h.set_setting("nav.route_following", on && has_points);
}

// Returns the reason when the settings refuse the route, and leaves it to the caller to report.
std::optional<std::string> replace_route(const RoutesHost& h, const std::vector<LatLon>& points) {
  h.set_setting("nav.route_leave", "");
  return h.set_setting("nav.route", route_text(points));
}

// ---- Saved routes -------------------------------------------------------------------------

std::string saved_folder_for(const std::string& settings_path) {
  auto slash = settings_path.rfind('/');
  if (slash == std::string::npos) return "saved";
  if (slash == 0) return "/saved";
  return settings_path.substr(0, slash) + "/saved";
}

namespace {

struct RouteFileContext {
  std::string folder;
  std::vector<LatLon> points;
  std::string route_saved;
  bool following = false;
};

// All fields are copied under one lock, so the points, the link and the following flag belong to
// the same moment. None is returned until load_saved_files has set the folder.
std::optional<RouteFileContext> route_context(const RoutesHost& h) {
  std::lock_guard l(*h.mutex);
  if (!*h.saved_dir) return std::nullopt;
  return RouteFileContext{join(**h.saved_dir, "routes"), read_route_points(h.setting("nav.route")),
                          setting_text(h, "nav.route_saved"), setting_bool(h, "nav.route_following")};
}

// The folder is read before the lock is taken, so slow file work doesn't hold up others. Passing
// no error clears the one shown before.
void refresh_saved_routes(const RoutesHost& h, const std::string& folder, std::optional<std::string> error) {
  auto list = list_saved_routes(folder);
  std::lock_guard l(*h.mutex);
  *h.saved_routes = std::move(list);
  *h.saved_error = std::move(error);
}


bool valid_utf8_name(const std::string& s) {
  // parse_gpx checks the text; names only need to be UTF-8 for the state document.
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The high bits of the lead byte give the length: 0xC3 >> 5 is 6, so 2 bytes, and 0xE2 >> 4 is
    // 14, so 3. A stray continuation byte such as 0x80 matches no case and gives 0, which is
    // refused, as is a sequence cut off by the end.
    int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (int k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

}  // namespace

// Handed to rename_saved_gpx as the change to make. It names the first route, the one
// list_saved_routes reads the name from.
void route_name_action(GpxDocument& doc, const std::string& name) {
  if (!doc.routes.empty()) doc.routes[0].name = name;
}

// A folder that can't be opened gives an empty list. Files that can't be read or parsed, or hold
// no route, are left out without an error, so one bad file doesn't hide the others.
std::vector<SavedRouteView> list_saved_routes(const std::string& folder) {
  std::vector<SavedRouteView> out;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return out;
  std::vector<std::string> names;
  while (auto* e = ::readdir(dir)) names.emplace_back(e->d_name);
  ::closedir(dir);
  for (auto& file : names) {
    // Requiring more than 4 characters skips a file called just .gpx, so an id is never empty and
    // can't match an empty nav.route_saved.
    if (file.size() <= 4 || file.compare(file.size() - 4, 4, ".gpx") != 0) continue;
    std::string id = file.substr(0, file.size() - 4);
    if (!valid_utf8_name(id)) continue;
    auto text = read_text_file(join(folder, file), kSavedFileLimit);
    if (!text) continue;
    auto parsed = parse_gpx(*text);
    auto* doc = std::get_if<GpxDocument>(&parsed);
    if (!doc || doc->routes.empty()) continue;
    auto& r = doc->routes[0];
    SavedRouteView v;
    v.id = id;
    v.name = r.name ? *r.name : id;
    v.saved_unix = doc->time;
    for (auto& p : r.points) {
      v.route_points.push_back({p.lat, p.lon});
      v.bounds.add(p.lat, p.lon);
    }
    v.points = v.route_points.size();
    v.length_m = polyline_length(v.route_points);
    out.push_back(std::move(v));
  }
  // readdir promises no order, so the list is sorted by id, highest first.
  std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.id > b.id; });
  return out;
}

// Takes the route and its link when the save is asked for. handle_route_save can then use them
// even if the settings have changed by the time it runs.
RouteAsked route_asked(const RoutesHost& h) {
  std::lock_guard l(*h.mutex);
  return {read_route_points(h.setting("nav.route")), setting_text(h, "nav.route_saved")};
}

void handle_route_save(const RoutesHost& h, int utc_offset_min, const std::optional<std::string>& name, double now,
                       const std::optional<RouteAsked>& asked) {
  auto ctx = route_context(h);
  if (ctx && asked) ctx->points = asked->points, ctx->route_saved = asked->route_saved;
  if (!ctx) {
    // Without a folder, a refusal reason is told first, then the general message if a settings
    // path is known. With neither, the save ends silently.
    bool tried;
    std::optional<std::string> refused;
    {
      std::lock_guard l(*h.mutex);
      tried = h.settings_path().has_value();
      refused = saved_folder_refusal(h);
    }
    if (refused) set_error(h, "Couldn't save the route: " + *refused);
    else if (tried) set_error(h, "Couldn't save the route: the saved folder beside the settings can't be used");
    return;
  }
  if (ctx->points.empty()) return;
  auto first = place_name_near(ctx->points.front().lat, ctx->points.front().lon);
  auto last = place_name_near(ctx->points.back().lat, ctx->points.back().lon);
  std::string suggestion = suggest_saved_name("Route", first, last, utc_offset_min, now);
  std::optional<std::string> given;
  // A name of nothing but white space counts as not given, so it doesn't force a new file.
  if (name) {
    std::string t(trim_white_space(*name));
    if (!t.empty()) given = take_chars(t, 200);
  }
  std::optional<std::pair<std::string, std::string>> linked;
  {
    // The link counts only while its id is in the loaded list. After that file is deleted and the
    // list refreshed, the route is saved as a new one.
    std::lock_guard l(*h.mutex);
    for (auto& r : *h.saved_routes)
      if (r.id == ctx->route_saved) linked = std::pair{r.id, r.name};
  }
  std::string id, route_name;
  std::optional<std::string> error;
  // Three cases follow. A linked route saved without a name goes back into its own file under its
  // old name. A given name makes a new file, even for a linked route. With no link and no name,
  // the suggestion names a new file. The id becomes part of a path, so it must pass
  // valid_saved_id.
  bool own_file = linked && !given && valid_saved_id(linked->first);
  if (own_file) id = linked->first, route_name = linked->second;
  else route_name = given ? *given : suggestion;
  GpxDocument doc;
  doc.name = route_name;
  doc.time = round_half_away(now);
  GpxRoute r;
  r.name = route_name;
  for (auto& p : ctx->points) r.points.push_back(GpxPoint{p.lat, p.lon, {}, {}, {}, {}, {}});
  doc.routes.push_back(std::move(r));
  std::string text = write_gpx(doc);
  if (own_file) {
    // Saving the route opened from this file again: replacing it is what was asked.
    if (auto w = write_file_atomically(join(ctx->folder, id + ".gpx"), text); !w)
      error = "Couldn't save the route: " + w.message();
  } else if (auto made = make_private_folder(ctx->folder); !made) {
    error = "Couldn't save the route: " + made.message();
  } else if (auto saved = save_new_gpx_file(ctx->folder, saved_file_stem(route_name, utc_offset_min, now), text)) {
    // The new file's id is the one save_new_gpx_file returns, not the stem asked for.
    id = *saved;
  } else {
    error = "Couldn't save the route: " + saved.message();
  }
  // The route is linked to its file only after a successful write. The list is refreshed either
  // way, and that also publishes or clears the error.
  if (!error) h.set_setting("nav.route_saved", id);
  refresh_saved_routes(h, ctx->folder, error);
}

void handle_route_suggest_name(const RoutesHost& h, int utc_offset_min, double now) {
  auto ctx = route_context(h);
  if (!ctx) return;
  // Stays empty for an empty route, which clears an earlier suggestion.
  std::optional<std::string> name;
  if (!ctx->points.empty())
    name = suggest_saved_name("Route", place_name_near(ctx->points.front().lat, ctx->points.front().lon),
                              place_name_near(ctx->points.back().lat, ctx->points.back().lon), utc_offset_min, now);
  std::lock_guard l(*h.mutex);
  *h.suggested_name = name;
}

void handle_route_open(const RoutesHost& h, const std::string& id) {
  auto ctx = route_context(h);
  // Opening would replace the route, so it is refused while one is being followed.
  if (!ctx || id.empty() || ctx->following || !valid_saved_id(id)) return;
  std::optional<std::string> message;
  std::vector<LatLon> points;
  auto text = read_text_file(join(ctx->folder, id + ".gpx"), kSavedFileLimit);
  if (!text) {
    message = text.message();
  } else {
    auto parsed = parse_gpx(*text);
    if (auto* e = std::get_if<GpxError>(&parsed)) {
      message = e->text();
    } else {
      auto& doc = std::get<GpxDocument>(parsed);
      if (doc.routes.empty() || doc.routes[0].points.empty()) message = "it has no route points";
      else
        for (auto& p : doc.routes[0].points) points.push_back({p.lat, p.lon});
    }
  }
  if (message) return set_error(h, "Couldn't open the route: " + *message);
  // The link is set only after the settings have taken the new points. Set earlier, a failed
  // replacement would leave the old route linked to this file, and the next save would overwrite
  // it.
  if (auto why = replace_route(h, points)) return set_error(h, "Couldn't open the route: " + *why);
  h.set_setting("nav.route_saved", id);
  set_error(h, std::nullopt);
}

void handle_route_saved_rename(const RoutesHost& h, const std::string& id, const std::string& name) {
  auto ctx = route_context(h);
  if (!ctx || !valid_saved_id(id) || trim_white_space(name).empty()) return;
  auto r = rename_saved_gpx(ctx->folder, id, name, route_name_action);
  std::optional<std::string> error;
  if (r) {
    // A rename can change the id, so the link moves to the returned one when it pointed at this
    // file.
    if (ctx->route_saved == id) h.set_setting("nav.route_saved", *r);
  } else {
    error = "Couldn't rename the route: " + r.message();
  }
  refresh_saved_routes(h, ctx->folder, error);
}

void handle_route_saved_delete(const RoutesHost& h, const std::string& id) {
  auto ctx = route_context(h);
  if (!ctx || !valid_saved_id(id)) return;
  std::optional<std::string> error;
  if (::unlink(join(ctx->folder, id + ".gpx").c_str()) != 0) error = "Couldn't delete the route: " + errno_message(errno);
  // Without this the setting would go on naming a file that has been deleted.
  if (ctx->route_saved == id) h.set_setting("nav.route_saved", "");
  refresh_saved_routes(h, ctx->folder, error);
}

// ---- Markers ------------------------------------------------------------------------------

namespace {
// tag is the stored kind and the GPX type, label is the name used when the user gives none, and
// symbol is the GPX sym.
struct Kind {
  const char *tag, *label, *symbol;
};
// The first row is the fallback in kind_of, so it must stay first. Symbols aren't unique: fish and
// crab_pot share one, so a kind can't always be read back from its symbol.
constexpr Kind kKinds[] = {{"marker", "Marker", "Waypoint"},        {"fish", "Fish", "Fishing Area"},
                           {"crab_pot", "Crab pots", "Fishing Area"}, {"rock", "Rock", "Danger Area"},
                           {"obstruction", "Obstruction", "Danger Area"}, {"anchorage", "Anchorage", "Anchor"},
                           {"favorite", "Favorite", "Flag, Blue"},  {"dive", "Dive site", "Diver Down Flag 1"}};
const Kind& kind_of(std::string_view icon) {
  for (auto& k : kKinds)
    if (icon == k.tag) return k;
  return kKinds[0];
}
}  // namespace

std::string normalize_marker_kind(std::string_view icon) { return kind_of(icon).tag; }
std::string marker_label(std::string_view icon) { return kind_of(icon).label; }
std::string marker_symbol(std::string_view icon) { return kind_of(icon).symbol; }

// A blank name becomes the label of the kind, so a rock without a name is called Rock.
std::string marker_name(std::string_view name, std::string_view icon) {
  std::string n = take_chars(trim_white_space(name), 200);
  return n.empty() ? marker_label(icon) : n;
}

// An exact type wins, which brings back the kinds that marker_to_waypoint wrote. Otherwise words
// in the symbol decide, and the first match counts: Danger Area gives obstruction, never rock, and
// Flag, Blue matches no word and gives marker.
std::string marker_kind_from_gpx(const GpxPoint& p) {
  if (p.type)
    for (auto& k : kKinds)
      if (*p.type == k.tag) return k.tag;
  const std::string s = ascii_lower(p.sym ? *p.sym : "");
  auto has = [&](const char* w) { return s.find(w) != std::string::npos; };
  if (has("fish")) return "fish";
  if (has("anchor")) return "anchorage";
  if (has("dive")) return "dive";
  if (has("danger") || has("hazard") || has("obstruction")) return "obstruction";
  if (has("rock")) return "rock";
  return "marker";
}

MarkerView waypoint_to_marker(const GpxPoint& p) {
  MarkerView m;
  m.icon = marker_kind_from_gpx(p);
  m.name = marker_name(p.name ? *p.name : "", m.icon);
  m.lat = p.lat;
  m.lon = p.lon;
  // 0 stands for an unknown time. marker_to_waypoint leaves the time out for 0 or less, so this
  // survives a save and a load.
  m.at_unix = p.time ? *p.time : 0;
  m.shown = true;
  return m;
}

GpxPoint marker_to_waypoint(const MarkerView& m) {
  GpxPoint p{m.lat, m.lon, {}, {}, {}, {}, {}};
  if (m.at_unix > 0) p.time = m.at_unix;
  p.name = marker_name(m.name, m.icon);
  p.sym = marker_symbol(m.icon);
  p.type = normalize_marker_kind(m.icon);
  return p;
}

std::string cleared_marker_key(const MarkerView& m) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%.7f %.7f %.0f", m.lat, m.lon, std::round(m.at_unix));
  std::string s = buf;
  // A time such as -0.3 rounds to negative zero and prints as -0. It is rewritten as 0 so that
  // both zeros give the same key.
  if (s.size() >= 3 && s.compare(s.size() - 3, 3, " -0") == 0) s.replace(s.size() - 2, 2, "0");
  return s;
}

std::vector<std::pair<MarkerView, bool>> mark_known_markers(const std::vector<MarkerView>& candidates,
                                                            const std::vector<MarkerView>& list) {
  std::vector<std::pair<MarkerView, bool>> out;
  for (auto& c : candidates) {
    // Position alone decides, within 0.00001 degrees on each axis, about 1.1 m of latitude. Name,
    // kind and time don't count, and candidates aren't compared with each other.
    bool known = std::any_of(list.begin(), list.end(), [&](auto& m) {
      return std::fabs(m.lat - c.lat) < 0.00001 && std::fabs(m.lon - c.lon) < 0.00001;
    });
    out.emplace_back(c, known);
  }
  return out;
}

// Reads the older form of the markers, JSON text in a setting. Broken structure or a field of the
// wrong type rejects the whole text, while markers with coordinates out of range are only dropped
// at the end.
std::vector<MarkerView> read_old_markers(const nlohmann::json* value) {
  if (!value || !value->is_string()) return {};
  const auto& text = value->get_ref<const std::string&>();
  if (json_nested_deeper(text, 8)) return {};
  // Repeated keys make the text unreadable: the parser callback sees every key.
  bool repeated = false;
  // A stack with one set of keys for each open object. Two markers may both have lat, but a second
  // lat inside one marker fails to insert and sets repeated.
  std::vector<std::set<std::string>> keys;
  auto j = nlohmann::json::parse(
      text,
      [&](int depth, nlohmann::json::parse_event_t ev, nlohmann::json& parsed) {
        if (ev == nlohmann::json::parse_event_t::object_start) keys.emplace_back();
        if (ev == nlohmann::json::parse_event_t::object_end && !keys.empty()) keys.pop_back();
        if (ev == nlohmann::json::parse_event_t::key && !keys.empty() && !keys.back().insert(parsed.get<std::string>()).second)
          repeated = true;
        (void)depth;
        return true;
      },
      false);
  if (repeated || !j.is_array()) return {};
  std::vector<MarkerView> out;
  for (auto& o : j) {
    if (!o.is_object()) return {};
    auto num = [&](const char* k) { return o.contains(k) && o[k].is_number(); };
    if (!num("lat") || !num("lon") || !num("at_unix")) return {};
    if (o.contains("icon") && !o["icon"].is_string()) return {};
    if (o.contains("name") && !o["name"].is_string()) return {};
    if (o.contains("shown") && !o["shown"].is_boolean()) return {};
    MarkerView m;
    m.lat = o["lat"].get<double>();
    m.lon = o["lon"].get<double>();
    m.at_unix = o["at_unix"].get<double>();
    m.icon = normalize_marker_kind(o.contains("icon") ? o["icon"].get<std::string>() : "marker");
    m.name = marker_name(o.contains("name") ? o["name"].get<std::string>() : "", m.icon);
    m.shown = o.contains("shown") ? o["shown"].get<bool>() : true;
    out.push_back(std::move(m));
  }
  std::erase_if(out, [](auto& m) {
    return !std::isfinite(m.lat) || !std::isfinite(m.lon) || std::fabs(m.lat) > 90 || std::fabs(m.lon) > 180;
  });
  return out;
}

namespace {
bool exists(const std::string& path) {
  struct stat st;
  // lstat doesn't follow links, so a symbolic link whose target is gone still counts as existing.
  return ::lstat(path.c_str(), &st) == 0;
}
// An unreadable markers file is moved out of the way under a free name before anything is
// written there, so that what the user saved is never overwritten.
Result<void> set_aside_unreadable(const std::string& saved_dir) {
  std::string path = join(saved_dir, "markers.gpx");
  if (!exists(path)) return {};
  auto text = read_text_file(path, kSavedFileLimit);
  if (text && std::holds_alternative<GpxDocument>(parse_gpx(*text))) return {};
  // The file may have gone since the first check, and then there is nothing left to move.
  if (!text && errno != 0 && !exists(path)) return {};
  if (auto moved = move_to_free_gpx_name(path, saved_dir, "markers-unreadable"); !moved)
    return make_error("the unreadable markers file could not be set aside: " + moved.message());
  return {};
}
}  // namespace

LoadedMarkers load_markers(const std::string& saved_dir, std::vector<MarkerView> old_markers) {
  LoadedMarkers out;
  std::string path = join(saved_dir, "markers.gpx");
  // The old markers are used only when there is no markers.gpx. One that exists but can't be read
  // gives an error and an empty list, not the old markers.
  if (!exists(path)) {
    out.markers = std::move(old_markers);
  } else {
    auto text = read_text_file(path, kSavedFileLimit);
    if (!text) {
      out.error = "Couldn't read the markers: " + text.message();
    } else {
      auto parsed = parse_gpx(*text);
      if (auto* e = std::get_if<GpxError>(&parsed)) {
        out.error = "Couldn't read the markers: " + e->text();
      } else {
        auto& doc = std::get<GpxDocument>(parsed);
        for (std::size_t i = 0; i < doc.waypoints.size() && i < kMarkerLimit; ++i)
          out.markers.push_back(waypoint_to_marker(doc.waypoints[i]));
      }
    }
  }
  // When this file can be read it sets shown for each loaded marker, and those whose key isn't
  // listed are shown.
  if (auto cleared = read_text_file(join(saved_dir, "markers-cleared.txt"), kSavedFileLimit)) {
    std::unordered_set<std::string> keys;
    std::string_view rest = *cleared;
    while (!rest.empty()) {
      auto nl = rest.find('\n');
      keys.insert(std::string(trim_white_space(rest.substr(0, nl))));
      // The last line counts even without a line break at its end.
      if (nl == std::string_view::npos) break;
      rest.remove_prefix(nl + 1);
    }
    for (auto& m : out.markers) m.shown = !keys.count(cleared_marker_key(m));
  }
  return out;
}

// Returns false with the reason in saved_error when the list can't be kept, and the list in memory
// then stays as it was.
bool commit_markers(const RoutesHost& h, std::vector<MarkerView> list) {
  std::string dir;
  {
    std::lock_guard l(*h.mutex);
    if (!*h.saved_dir) {
      // Once the settings were opened (or tried), a marker kept only in memory would be lost
      // without a word: it is refused instead.
      if (h.settings_path()) {
        *h.saved_error = "Couldn't save the markers: the saved folder beside the settings can't be used";
        return false;
      }
      if (auto why = saved_folder_refusal(h)) {
        *h.saved_error = "Couldn't save the markers: " + *why;
        return false;
      }
      // Nothing can be kept before the settings open; loading the saved folder replaces this.
      *h.markers = std::move(list);
      return true;
    }
    dir = **h.saved_dir;
  }
  GpxDocument doc;
  doc.name = "Markers";
  std::string cleared;
  for (auto& m : list) {
    doc.waypoints.push_back(marker_to_waypoint(m));
    // Only hidden markers are listed. The file is written even when none are, so keys from an
    // earlier save don't linger.
    if (!m.shown) cleared += cleared_marker_key(m) + "\n";
  }
  std::optional<std::string> error;
  // This must come before the write to markers.gpx, which would otherwise replace the unreadable
  // file. Each later step runs only if those before it succeeded.
  if (auto a = set_aside_unreadable(dir); !a) error = a.message();
  if (!error)
    if (auto w = write_file_atomically(join(dir, "markers.gpx"), write_gpx(doc)); !w) error = w.message();
  if (!error)
    if (auto w = write_file_atomically(join(dir, "markers-cleared.txt"), cleared); !w) error = w.message();
  std::lock_guard l(*h.mutex);
  if (error) {
    *h.saved_error = "Couldn't save the markers: " + *error;
    return false;
  }
  *h.markers = std::move(list);
  *h.saved_error = std::nullopt;
  return true;
}

void save_markers(const RoutesHost& h) {
  std::vector<MarkerView> list;
  {
    std::lock_guard l(*h.mutex);
    list = *h.markers;
  }
  commit_markers(h, std::move(list));
}

namespace {
// The marker list with one command's change, or none when the command changes nothing.
template <typename F>
std::optional<std::vector<MarkerView>> edited_markers(const RoutesHost& h, F change) {
  std::lock_guard l(*h.mutex);
  // The change is made to a copy, so readers don't see it before commit_markers has stored it. A
  // false from change means no files are written.
  auto list = *h.markers;
  if (!change(list)) return std::nullopt;
  return list;
}
}  // namespace

void add_marker(const RoutesHost& h, const std::string& icon, const std::string& name, double lat, double lon,
                double now) {
  if (!std::isfinite(lat) || !std::isfinite(lon) || std::fabs(lat) > 90 || std::fabs(lon) > 180) return;
  auto list = edited_markers(h, [&](std::vector<MarkerView>& list) {
    // A full list refuses the new marker without a message.
    if (list.size() >= kMarkerLimit) return false;
    MarkerView m;
    m.lat = lat;
    m.lon = lon;
    m.at_unix = round_half_away(now);
    m.icon = normalize_marker_kind(icon);
    m.name = marker_name(name, m.icon);
    m.shown = true;
    list.push_back(std::move(m));
    // Numbered before the commit, so the marker can be addressed by id as soon as the list is
    // published.
    number_markers(list);
    return true;
  });
  if (list) commit_markers(h, std::move(*list));
}

std::optional<LatLon> boat_position(const RoutesHost& h) {
  std::lock_guard l(*h.mutex);
  return h.fresh_position();
}

void handle_marker_at_boat(const RoutesHost& h, double now) {
  if (auto p = boat_position(h)) add_marker(h, "marker", "", p->lat, p->lon, now);
}

// An id of 0 means not yet numbered, and existing ids are kept: with next at 7, ids 3, 0, 0 become
// 3, 7, 8. Ids aren't written to the GPX file, so loaded markers get new ones.
void number_markers(std::vector<MarkerView>& markers) {
  static std::atomic<std::uint64_t> next{1};
  for (auto& m : markers)
    if (m.id == 0) m.id = next++;
}

namespace {
// Where the addressed marker is now, or the list's size when there is none.
std::size_t marker_place(const std::vector<MarkerView>& markers, std::uint64_t index, std::optional<std::uint64_t> id) {
  // With an id the index is ignored, so a list that has shifted since the command was sent doesn't
  // hit the wrong marker. For ids 4, 5, 6, index 1 with id 6 gives place 2. Without an id, an
  // index past the end becomes the size, which callers treat as not found.
  if (!id) return std::min<std::uint64_t>(index, markers.size());
  for (std::size_t i = 0; i < markers.size(); ++i)
    if (markers[i].id == *id) return i;
  return markers.size();
}
}  // namespace

void handle_marker_delete(const RoutesHost& h, std::uint64_t index, std::optional<std::uint64_t> id) {
  auto list = edited_markers(h, [&](std::vector<MarkerView>& list) {
    auto at = marker_place(list, index, id);
    if (at >= list.size()) return false;
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
  });
  if (list) commit_markers(h, std::move(*list));
}

void handle_marker_show(const RoutesHost& h, std::uint64_t index, bool shown, std::optional<std::uint64_t> id) {
  auto list = edited_markers(h, [&](std::vector<MarkerView>& list) {
    auto at = marker_place(list, index, id);
    // A marker already in the wanted state needs no write.
    if (at >= list.size() || list[at].shown == shown) return false;
    list[at].shown = shown;
    return true;
  });
  if (list) commit_markers(h, std::move(*list));
}

void handle_marker_rename(const RoutesHost& h, std::uint64_t index, const std::string& name,
                          std::optional<std::uint64_t> id) {
  auto list = edited_markers(h, [&](std::vector<MarkerView>& list) {
    auto at = marker_place(list, index, id);
    if (at >= list.size()) return false;
    auto& m = list[at];
    // Compared after trimming and defaulting, so a blank name for a marker that already has its
    // kind's label changes nothing.
    std::string n = marker_name(name, m.icon);
    if (n == m.name) return false;
    m.name = n;
    return true;
  });
  if (list) commit_markers(h, std::move(*list));
}

// ---- Loading the saved folder -----------------------------------------------------------

void load_saved_files(const RoutesHost& h) {
  std::string dir;
  std::vector<MarkerView> old;
  {
    std::lock_guard l(*h.mutex);
    auto path = h.settings_path();
    if (!path) return;
    dir = saved_folder_for(*path);
    old = read_old_markers(h.setting("nav.markers"));
  }
  // On failure saved_dir isn't set here, so if it was unset, later marker commits are refused with
  // a message instead of being kept in memory only.
  if (auto r = make_private_folder(dir); !r) return set_error(h, "Couldn't make the saved folder: " + r.message());
  auto markers = load_markers(dir, std::move(old));
  std::string routes = join(dir, "routes");
  (void)make_private_folder(routes);
  auto list = list_saved_routes(routes);
  {
    std::lock_guard l(*h.mutex);
    *h.saved_dir = dir;
    *h.markers = std::move(markers.markers);
    // The ids are given under the same lock that publishes the list, so no reader finds a marker
    // without one.
    number_markers(*h.markers);
    *h.saved_routes = std::move(list);
    *h.saved_error = markers.error;
  }
  if (h.load_tracks) h.load_tracks(dir);
  // Markers from the old setting move into markers.gpx once.
  if (exists(join(dir, "markers.gpx"))) return;
  {
    std::lock_guard l(*h.mutex);
    if (h.markers->empty()) return;
  }
  save_markers(h);
  // The old setting is emptied only once markers.gpx exists. If the save failed, the setting still
  // holds the markers for the next load.
  if (exists(join(dir, "markers.gpx"))) h.set_setting("nav.markers", "");
}

}  // namespace navorin::routes
