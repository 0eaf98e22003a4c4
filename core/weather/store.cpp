// The kept forecast: one GRIB2 file per downloaded piece, listed in "pieces.json".
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "base/base.h"
#include "weather/weather.h"

namespace fs = std::filesystem;

namespace navorin::weather {

namespace {

const char* tag_of(const ForecastGrid& g) {
  int r = grid_resolution(g);
  return r == 2 ? "hrrr" : r == 1 ? "gfs" : "gfs1";
}

// One plain name inside the folder: no separators, no "." or "..".
bool plain_name(const std::string& n) {
  return !n.empty() && n != "." && n != ".." && n.find('/') == std::string::npos && n.find('\0') == std::string::npos;
}

// A kept file read as the GRIB reader reads files: mapped, the integers copied a window at a
// time, never the whole file in memory beside its fields. The store's files are only ever
// replaced whole (renamed over), never rewritten in place.
std::optional<ForecastGrid> read_kept_file(const std::string& path) {
  auto r = scan_grib_file(path);
  if (!r.ok()) return std::nullopt;
  auto* g = std::get_if<ForecastGrid>(&*r);
  if (!g) return std::nullopt;
  return std::move(*g);
}

std::shared_ptr<const ForecastGrid> read_piece(const std::string& path, std::int64_t run) {
  auto g = read_kept_file(path);
  if (!g) return nullptr;
  auto out = std::make_shared<ForecastGrid>(std::move(*g));
  out->run = run;
  return out;
}

}  // namespace

std::string piece_name(const ForecastGrid& g, std::int64_t run) {
  Box b = grid_box(g);
  return std::string(tag_of(g)) + "-" + std::to_string(run) + "-" + format_double(b.west) + "_" +
         format_double(b.south) + "_" + format_double(b.east) + "_" + format_double(b.north) + ".grb2";
}

std::string notes_json(const std::vector<Note>& notes) {
  std::string o = "[";
  for (std::size_t k = 0; k < notes.size(); ++k) {
    if (k) o += ',';
    o += "{\"file\":";
    append_json_string(o, notes[k].file);
    o += ",\"run_unix\":" + std::to_string(notes[k].run_unix) + ",\"got_unix\":";
    append_json_number(o, std::round(notes[k].got_unix));
    o += '}';
  }
  return o + "]";
}

struct PiecesListing {
  std::mutex m;  // held only to hand the newest text over
  std::optional<std::pair<std::string, std::string>> wanted;  // path and text
  std::set<std::string> kept;  // the files the newest listing keeps
  std::vector<fs::path> drop;  // the files swept, still to be removed
  std::mutex writing;  // one write at a time, never under the state lock
};

namespace {

// A listing the file already holds is not written again: a start with nothing changed
// leaves "pieces.json" as it was.
void write_listing(const std::string& path, const std::string& text) {
  if (auto held = read_file(path, 16 << 20); held && *held == text) return;
  (void)write_file_atomic(path, text);
}

// Writes the newest listing handed over; one that a later write took already is done.
void write_wanted_listing(const std::shared_ptr<PiecesListing>& l) {
  std::lock_guard w(l->writing);
  std::optional<std::pair<std::string, std::string>> job;
  std::vector<fs::path> drop;
  std::set<std::string> kept;
  {
    std::lock_guard g(l->m);
    job = std::move(l->wanted);
    l->wanted.reset();
    drop.swap(l->drop);
    kept = l->kept;
  }
  // A file that a later listing keeps again (the same piece downloaded anew) stays.
  std::error_code ec;
  for (const auto& p : drop)
    if (!kept.count(p.filename().string())) fs::remove(p, ec);
  if (job) write_listing(job->first, job->second);
}

// Drops the obsolete pieces and the folder's stray piece files from kept, and names their files
// in drop; the listing of what is kept.
std::string sweep_forecast_pieces(const std::string& folder, KeptForecast& kept, double now,
                                  std::vector<fs::path>& drop) {
  for (std::size_t k : obsolete_grids(kept.grids, now)) {
    drop.push_back(fs::path(folder) / kept.notes[k].file);
    kept.grids.erase(kept.grids.begin() + static_cast<std::ptrdiff_t>(k));
    kept.notes.erase(kept.notes.begin() + static_cast<std::ptrdiff_t>(k));
  }
  std::set<std::string> names;
  for (const auto& n : kept.notes) names.insert(n.file);
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string n = it->path().filename().string();
    if (n.size() > 5 && n.ends_with(".grb2") && !n.starts_with("forecast") && !names.count(n)) drop.push_back(it->path());
  }
  return notes_json(kept.notes);
}

// The store's prune: the files it drops are removed and the listing written after the lock.
void prune_store_pieces(WeatherStore& w, KeptForecast& kept, double now) {
  std::vector<fs::path> drop;
  auto text = sweep_forecast_pieces(*w.folder, kept, now, drop);
  if (!w.listing) w.listing = std::make_shared<PiecesListing>();
  {
    std::lock_guard g(w.listing->m);
    w.listing->wanted = std::pair{(fs::path(*w.folder) / "pieces.json").string(), std::move(text)};
    w.listing->kept.clear();
    for (const auto& n : kept.notes) w.listing->kept.insert(n.file);
    w.listing->drop.insert(w.listing->drop.end(), drop.begin(), drop.end());
  }
  if (w.write_later) w.write_later([l = w.listing] { write_wanted_listing(l); });
  else write_wanted_listing(w.listing);
}

}  // namespace

void prune_forecast_pieces(const std::string& folder, KeptForecast& kept, double now) {
  std::vector<fs::path> drop;
  auto text = sweep_forecast_pieces(folder, kept, now, drop);
  std::error_code ec;
  for (const auto& p : drop) fs::remove(p, ec);
  write_listing((fs::path(folder) / "pieces.json").string(), text);
}

KeptForecast load_kept_forecast(const std::string& folder, double now, bool prune) {
  KeptForecast kept;
  std::vector<Note> listed;
  if (auto text = read_file((fs::path(folder) / "pieces.json").string(), 16 << 20)) {
    auto j = json_nested_deeper(*text) ? nlohmann::json() : nlohmann::json::parse(*text, nullptr, false);
    if (j.is_array())
      for (const auto& e : j) {
        if (!e.is_object() || !e.contains("file") || !e["file"].is_string() || !e.contains("run_unix") ||
            !e["run_unix"].is_number_integer() || !e.contains("got_unix") || !e["got_unix"].is_number())
          continue;
        listed.push_back({e["file"].get<std::string>(), e["run_unix"].get<std::int64_t>(), e["got_unix"].get<double>()});
      }
  }
  // The older single-file store becomes a piece.
  const auto old = (fs::path(folder) / "forecast.grb2").string();
  if (auto g = read_kept_file(old)) {
    auto run = static_cast<std::int64_t>(std::trunc(g->made));
    std::string name = piece_name(*g, run);
    std::error_code ec;
    fs::rename(old, fs::path(folder) / name, ec);
    if (!ec) {
      fs::remove(fs::path(folder) / "forecast.json", ec);
      listed.push_back({name, run, std::round(now)});
    }
  }
  for (auto& n : listed) {
    if (!plain_name(n.file)) continue;
    if (auto g = read_piece((fs::path(folder) / n.file).string(), n.run_unix)) {
      kept.grids.push_back(std::move(g));
      kept.notes.push_back(std::move(n));
    }
  }
  if (prune) prune_forecast_pieces(folder, kept, now);
  return kept;
}

void begin_forecast_load(WeatherStore& w) {
  ++w.load_generation;
  w.added_during_load.clear();
}

bool add_forecast_piece(WeatherStore& w, std::shared_ptr<const ForecastGrid> grid, Note note, double now) {
  KeptForecast kept{*w.grids, w.notes};
  const std::string file = note.file;
  w.added_during_load.push_back(note.file);
  kept.grids.push_back(std::move(grid));
  kept.notes.push_back(std::move(note));
  if (w.folder) prune_store_pieces(w, kept, now);
  w.grids = std::make_shared<const GridList>(std::move(kept.grids));
  w.notes = std::move(kept.notes);
  w.forecast = forecast_summary_json(*w.grids, now);
  return std::any_of(w.notes.begin(), w.notes.end(), [&](const Note& n) { return n.file == file; });
}

void install_loaded_forecast(WeatherStore& w, KeptForecast loaded, double now) {
  // Pieces that downloads added while the load read the folder, and that are still kept.
  for (const auto& file : w.added_during_load) {
    bool listed = false;
    for (const auto& n : loaded.notes) listed = listed || n.file == file;
    if (listed) continue;
    for (std::size_t k = 0; k < w.notes.size() && k < w.grids->size(); ++k)
      if (w.notes[k].file == file) {
        loaded.grids.push_back((*w.grids)[k]);
        loaded.notes.push_back(w.notes[k]);
        break;
      }
  }
  if (w.folder && !w.downloading) prune_store_pieces(w, loaded, now);
  w.grids = std::make_shared<const GridList>(std::move(loaded.grids));
  w.notes = std::move(loaded.notes);
  w.forecast = forecast_summary_json(*w.grids, now);
}

std::string forecast_summary_json(const GridList& grids, double now) {
  if (grids.empty()) return "null";
  bool hrrr = false, gfs = false;
  std::int64_t made = grids.front()->run;
  std::vector<double> times;
  for (const auto& g : grids) {
    (grid_resolution(*g) == 2 ? hrrr : gfs) = true;
    made = std::max(made, g->run);
    for (const auto& s : g->steps) times.push_back(s.time);
  }
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());
  auto after = std::upper_bound(times.begin(), times.end(), now);
  if (after != times.begin()) times.erase(times.begin(), after - 1);
  std::string o = "{\"source\":";
  o += hrrr && gfs ? "\"HRRR + GFS\"" : hrrr ? "\"HRRR\"" : "\"GFS\"";
  o += ",\"made_unix\":";
  append_json_number(o, static_cast<double>(made));
  o += ",\"first_unix\":";
  append_json_number(o, times.empty() ? 0 : times.front());
  o += ",\"last_unix\":";
  append_json_number(o, times.empty() ? 0 : times.back());
  o += ",\"times\":[";
  for (std::size_t k = 0; k < times.size(); ++k) {
    if (k) o += ',';
    append_json_number(o, times[k]);
  }
  o += "],\"pieces\":" + std::to_string(grids.size()) + "}";
  return o;
}

}  // namespace navorin::weather
