// Numbered chart sets in the charts folder: finding the current one, telling when it is out
// of date, building the next one through the tile compiler, and deleting old ones.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include <nlohmann/json.hpp>

#include "charts/charts.h"
#include "tiles/tiles.h"

namespace navorin::charts {

namespace fs = std::filesystem;

namespace {

// An empty folder leaves the name as it is, so the path is then relative to the working directory.
// A slash is added just when the folder lacks one: both "charts" and "charts/" give "charts/a".
std::string join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Walks the bytes one character at a time: the lead byte tells the length, and the bytes after it
// must have the continuation form 10xxxxxx. An empty string passes.
bool valid_utf8(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  std::size_t i = 0, n = s.size();
  while (i < n) {
    unsigned char c = p[i];
    // The top bits of the lead byte pick the length: 0xC3 >> 5 is 6, so 2 bytes; 0xE2 >> 4 is 14,
    // so 3. A stray continuation byte such as 0x80 matches no case and gets 0.
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // The length is tested against the end before the loop below reads the following bytes, so a
    // character cut off at the end fails without a read past the view.
    if (!len || i + len > n) return false;
    for (std::size_t k = 1; k < len; ++k)
      if ((p[i + k] & 0xC0) != 0x80) return false;
    i += len;
  }
  return true;
}

// A missing file, one nested too deep and one that isn't JSON all come back as nullopt; callers
// can't tell them apart and decide themselves what an unusable style means.
std::optional<nlohmann::json> read_style(const std::string& folder, const std::string& set_name) {
  auto text = read_whole_file(join(folder, set_name + ".style.json"));
  if (!text) return std::nullopt;
  // This works on the raw text, so it has to come before the parser builds nested values from it.
  if (json_nested_deeper(*text)) return std::nullopt;
  // The false turns exceptions off: a syntax error yields a discarded value, tested on the next
  // line.
  auto doc = nlohmann::json::parse(*text, nullptr, false);
  if (doc.is_discarded()) return std::nullopt;
  return doc;
}

// The result points into doc, so doc must outlive it and stay unchanged while it is used. Null
// covers a document or metadata of the wrong type as well as a missing key.
const nlohmann::json* metadata_member(const nlohmann::json& doc, const char* key) {
  if (!doc.is_object()) return nullptr;
  auto m = doc.find("metadata");
  if (m == doc.end() || !m->is_object()) return nullptr;
  auto v = m->find(key);
  return v == m->end() ? nullptr : &*v;
}

// build_chartset stores this list in the style and chartset_cells_differ compares against it.
// Sorting makes the order of the installed charts irrelevant; duplicates are kept.
std::vector<std::string> sorted_entries(const std::vector<InstalledChart>& installed) {
  std::vector<std::string> out;
  out.reserve(installed.size());
  for (const auto& c : installed) out.push_back(cell_list_entry(c));
  std::sort(out.begin(), out.end());
  return out;
}

// The result of unlink is dropped: a file that is already gone, or can't be removed, doesn't stop
// the cleanup around it.
void remove_quietly(const std::string& path) { ::unlink(path.c_str()); }

// SQLite's own check of every page, index and table: what it finds first, or nothing.
std::optional<std::string> database_check(sqlite::Database& db) {
  // The argument 1 ends the check at the first problem. A sound database answers with the single
  // row "ok".
  auto st = db.prepare("PRAGMA quick_check(1)");
  if (!st) return st.message();
  auto row = st->step();
  if (!row) return row.message();
  if (!*row || st->column_text(0) != "ok") return std::string(*row ? st->column_text(0) : "no check");
  return std::nullopt;
}

}  // namespace

// Takes a bare file name, not a path. Build files such as "chartset-5.building.mbtiles" are
// refused because "5.building" isn't all digits, so an unfinished build doesn't count as a set.
std::optional<std::uint64_t> chartset_number(std::string_view n) {
  // Prefix and suffix take 9 + 8 = 17 bytes. Refusing shorter names keeps the two from overlapping
  // and keeps the substr offsets below in range.
  if (!valid_utf8(n) || n.size() <= 16) return std::nullopt;
  constexpr std::string_view pre = "chartset-", suf = ".mbtiles";
  if (n.substr(0, pre.size()) != pre || n.substr(n.size() - suf.size()) != suf) return std::nullopt;
  std::string_view digits = n.substr(pre.size(), n.size() - pre.size() - suf.size());
  // One leading plus is accepted, so "chartset-+7.mbtiles" reads as 7, as does
  // "chartset-007.mbtiles". Paths built from the number use the plain form "chartset-7".
  if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  for (char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  std::uint64_t v = 0;
  auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  // A number too large for 64 bits sets ec and the name is refused rather than wrapped.
  if (ec != std::errc() || p != digits.data() + digits.size()) return std::nullopt;
  return v;
}

// Numbers come in directory order, unsorted, and one can appear twice if two names read as the
// same number. A folder that can't be opened gives an empty list, the same as a folder without
// sets.
std::vector<std::uint64_t> chartset_numbers(const std::string& folder) {
  std::vector<std::uint64_t> out;
  DIR* d = ::opendir(folder.c_str());
  if (!d) return out;
  while (dirent* e = ::readdir(d))
    if (auto n = chartset_number(e->d_name)) out.push_back(*n);
  ::closedir(d);
  return out;
}

std::string mbtiles_path(const std::string& folder, const std::string& set_name) {
  return join(folder, set_name + ".mbtiles");
}

std::string style_path(const std::string& folder, std::uint64_t n) {
  return join(folder, "chartset-" + std::to_string(n) + ".style.json");
}

// Picks the highest number that has both a tile file, found by the listing, and a style file,
// found by stat. With tile files 3, 4 and 5 and styles for 3 and 4, the result is "chartset-4".
// The name carries no extension.
std::optional<std::string> current_chartset(const std::string& folder) {
  std::optional<std::uint64_t> best;
  for (std::uint64_t n : chartset_numbers(folder)) {
    struct stat st{};
    if (::stat(style_path(folder, n).c_str(), &st) == 0 && (!best || n > *best)) best = n;
  }
  if (!best) return std::nullopt;
  return "chartset-" + std::to_string(*best);
}

// An unreadable style or an unusable format number counts as outdated, so doubt leads to true. A
// format newer than kStyleFormat is not outdated.
bool chartset_format_outdated(const std::string& folder, const std::string& set_name) {
  auto doc = read_style(folder, set_name);
  if (!doc) return true;
  const nlohmann::json* f = metadata_member(*doc, "navorin:format");
  // The sign is tested before the value is read as unsigned below; a negative number would
  // otherwise turn into a huge one and pass as new. A fraction such as 3.0 is no integer and
  // counts as outdated.
  if (!f || !(f->is_number_unsigned() || (f->is_number_integer() && f->get<std::int64_t>() >= 0))) return true;
  return f->get<std::uint64_t>() < static_cast<std::uint64_t>(kStyleFormat);
}

// The four bounds are read as west, south, east, north in degrees. Anything malformed gives
// nullopt; the result is latitude first, then longitude.
std::optional<std::pair<double, double>> chartset_middle(const std::string& folder, const std::string& set_name) {
  auto doc = read_style(folder, set_name);
  if (!doc) return std::nullopt;
  const nlohmann::json* b = metadata_member(*doc, "navorin:bounds");
  if (!b || !b->is_array() || b->size() != 4) return std::nullopt;
  double v[4];
  for (int i = 0; i < 4; ++i) {
    if (!(*b)[i].is_number()) return std::nullopt;
    v[i] = (*b)[i].get<double>();
    if (!std::isfinite(v[i])) return std::nullopt;
  }
  // Just the latitudes are held in order. West greater than east is allowed, since that is how an
  // area across the 180° meridian looks.
  if (v[1] < -90 || v[3] > 90 || v[1] > v[3]) return std::nullopt;
  // For such an area east is taken one turn further. West 175 and east -165 give (175 - 165 + 360)
  // / 2 = 185, which the next line brings back to -175; without the 360 the middle would be 5, on
  // the other side of the world.
  double lon = (v[0] + v[2] + (v[0] > v[2] ? 360.0 : 0.0)) / 2;
  if (lon > 180) lon -= 360;
  return std::pair{(v[1] + v[3]) / 2, lon};
}

// A style that can't be read, or whose cell list is missing or holds a non-string, counts as
// different.
bool chartset_cells_differ(const std::string& folder, const std::string& set_name,
                           const std::vector<InstalledChart>& installed) {
  auto doc = read_style(folder, set_name);
  if (!doc) return true;
  const nlohmann::json* cells = metadata_member(*doc, "navorin:cells");
  if (!cells || !cells->is_array()) return true;
  std::vector<std::string> stored;
  for (const auto& c : *cells) {
    if (!c.is_string()) return true;
    stored.push_back(c.get<std::string>());
  }
  // The comparison goes element by element, and the stored list isn't sorted here: it relies on
  // build_chartset having written it through sorted_entries. Any change to cell_list_entry's text
  // makes existing sets differ.
  return stored != sorted_entries(installed);
}

// Returns a description of the first problem found, or nullopt when there is none. The tests run
// from cheap to costly: file type, header, length, then queries. Tile contents are left to
// chartset_deep_damage.
std::optional<std::string> chartset_damage(const std::string& folder, const std::string& set_name) {
  const std::string path = mbtiles_path(folder, set_name);
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0) return std::string("missing: ") + std::strerror(errno);
  // The map reads the file by its name: a link or anything but a file is not the set built here.
  if (!S_ISREG(st.st_mode)) return std::string(S_ISLNK(st.st_mode) ? "a link" : "not a file");
  // SQLite's header gives the page size and, when its count is valid, the file's length in
  // pages: a file cut short shows here without reading it through.
  unsigned char h[100];
  // O_NOFOLLOW repeats the link test at the moment of opening, as the name could have changed
  // hands since lstat.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::string("unreadable: ") + std::strerror(errno);
  ssize_t got = ::pread(fd, h, sizeof h, 0);
  ::close(fd);
  // The magic string is 15 characters plus its terminating zero, which is why 16 bytes are
  // compared. A file shorter than the 100-byte header fails on the read count first.
  if (got != static_cast<ssize_t>(sizeof h) || std::memcmp(h, "SQLite format 3", 16) != 0)
    return std::string("not a database");
  auto be32 = [&](int at) {
    return (std::uint32_t{h[at]} << 24) | (std::uint32_t{h[at + 1]} << 16) | (std::uint32_t{h[at + 2]} << 8) | h[at + 3];
  };
  // The page size is a big-endian 16-bit field, which can't hold 65536; the format stores 1 for
  // it. Other sizes must be powers of two from 512 up.
  std::uint64_t page = (std::uint64_t{h[16]} << 8) | h[17];
  if (page == 1) page = 65536;
  if (page < 512 || (page & (page - 1)) != 0) return std::string("not a database");
  const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
  // The page count at offset 28 holds only if it is nonzero and the number at 92 equals the change
  // counter at 24. A writer that didn't maintain the count leaves these two unequal.
  bool counted = be32(28) != 0 && be32(92) == be32(24);
  // With pages of 4096 bytes and a count of 10 the file must be exactly 40960 bytes; a longer file
  // is reported just like a shorter one.
  if (counted && size != page * be32(28))
    return std::to_string(size) + " bytes, the database needs " + std::to_string(page * be32(28));
  auto db = sqlite::Database::open(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW);
  if (!db) return db.message();
  auto meta = db->query_int("SELECT count(*) FROM metadata");
  if (!meta) return meta.message();
  if (*meta == 0) return std::string("no metadata");
  // The object index answers the chart's questions: a table gone or of other columns is damage.
  if (auto r = db->query_int("SELECT count(*) FROM (SELECT id, feature, layer, props, shape, minzoom, maxzoom, geom, "
                             "datum FROM objects LIMIT 1)");
      !r)
    return r.message();
  // No tiles at all draws a blank chart, unless the set was built so (its style says how many).
  auto any = db->query_int("SELECT count(*) FROM (SELECT 1 FROM tiles LIMIT 1)");
  if (!any) return any.message();
  // A style without a tile count gives 1 here, so an empty tile table is damage unless the style
  // explicitly records 0.
  if (*any == 0 && chartset_tile_count(folder, set_name).value_or(1) != 0) return std::string("no tiles");
  // Without a valid page count the length proved nothing, so the slower check by SQLite takes its
  // place.
  if (!counted) {
    if (auto bad = database_check(*db)) return bad;
  }
  return std::nullopt;
}

// Nullopt means unknown, which callers must keep apart from a recorded 0. build_chartset writes
// the value as an unsigned integer, the one type accepted here.
std::optional<std::uint64_t> chartset_tile_count(const std::string& folder, const std::string& set_name) {
  auto doc = read_style(folder, set_name);
  if (!doc) return std::nullopt;
  const nlohmann::json* n = metadata_member(*doc, "navorin:tiles");
  if (!n || !n->is_number_unsigned()) return std::nullopt;
  return n->get<std::uint64_t>();
}

namespace {

// This side file holds the tile file's signature from the time it was marked as read through.
std::string read_through_path(const std::string& folder, const std::string& set_name) {
  return join(folder, set_name + ".checked");
}

// What a change to the tile file changes: a rewrite, a copy over it, a truncation.
std::optional<std::string> tile_file_signature(const std::string& folder, const std::string& set_name) {
  struct stat st{};
  if (::lstat(mbtiles_path(folder, set_name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  // Size, inode and both times go in with their nanoseconds. The change time also catches a file
  // whose modification time was set back after a rewrite. Altering this text makes existing marks
  // stop matching.
  return std::to_string(st.st_size) + " " + std::to_string(st.st_ino) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
         std::to_string(st.st_mtim.tv_nsec) + " " + std::to_string(st.st_ctim.tv_sec) + "." +
         std::to_string(st.st_ctim.tv_nsec) + "\n";
}

}  // namespace

// True if the tile file still has the signature saved by mark_chartset_read_through. No mark, no
// tile file or any difference gives false.
bool chartset_read_through(const std::string& folder, const std::string& set_name) {
  auto now = tile_file_signature(folder, set_name);
  auto kept = read_whole_file(read_through_path(folder, set_name));
  return now && kept && *kept == *now;
}

// Doesn't examine the tiles itself, so call it after chartset_deep_damage has found nothing. A
// failed write is ignored: without a matching mark the set simply doesn't count as read through.
void mark_chartset_read_through(const std::string& folder, const std::string& set_name) {
  if (auto now = tile_file_signature(folder, set_name)) (void)write_file_atomic(read_through_path(folder, set_name), *now);
}

// Reads the whole database, in contrast to chartset_damage: SQLite's structure check, the tile
// count against the style, then the data of each tile. It stops at the first problem.
std::optional<std::string> chartset_deep_damage(const std::string& folder, const std::string& set_name) {
  auto db = sqlite::Database::open(mbtiles_path(folder, set_name), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW);
  if (!db) return db.message();
  if (auto bad = database_check(*db)) return bad;
  // The style records how many tiles the set was built with (sets built before it say nothing).
  if (auto want = chartset_tile_count(folder, set_name)) {
    auto tiles = db->query_int("SELECT count(*) FROM tiles");
    if (!tiles) return tiles.message();
    if (static_cast<std::uint64_t>(*tiles) != *want)
      return std::to_string(*tiles) + " tiles, built with " + std::to_string(*want);
  }
  auto st = db->prepare("SELECT zoom_level, tile_column, tile_row, tile_data FROM tiles");
  if (!st) return st.message();
  for (;;) {
    auto row = st->step();
    if (!row) return row.message();
    if (!*row) break;
    // Column 3 is tile_data; columns 0 to 2 give the zoom, column and row named in the message.
    if (auto r = check_stored_tile(st->column_blob(3)); !r)
      return "tile " + std::to_string(st->column_int(0)) + "/" + std::to_string(st->column_int(1)) + "/" +
             std::to_string(st->column_int(2)) + ": " + r.message();
  }
  return std::nullopt;
}

// Keeps one set and deletes the style, tile file, read-through mark and sprites of the others.
// Newer numbers go too if they have no style, so it must not run while a build is between moving
// its tiles and writing its style.
void remove_old_chartsets(const std::string& folder) {
  // The set in use is the newest one with a style file. A tile file without one (a build cut
  // short after its move, or a stray copy) must never cost the user the set in use.
  std::optional<std::uint64_t> keep;
  // current_chartset gives a bare set name while chartset_number expects a tile file's name, hence
  // the added extension.
  if (auto cur = current_chartset(folder)) keep = chartset_number(*cur + ".mbtiles");
  auto numbers = chartset_numbers(folder);
  if (!keep) {
    if (numbers.empty()) return;
    // With no style in the folder at all, the highest-numbered tile file is spared.
    keep = *std::max_element(numbers.begin(), numbers.end());
  }
  // The names are collected before anything is deleted, so the directory doesn't change under
  // readdir.
  std::vector<std::string> names;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
    ::closedir(d);
  }
  for (std::uint64_t v : numbers) {
    if (v == *keep) continue;
    remove_quietly(style_path(folder, v));
    remove_quietly(join(folder, "chartset-" + std::to_string(v) + ".mbtiles"));
    remove_quietly(read_through_path(folder, "chartset-" + std::to_string(v)));
    // The text after the number keeps sets apart: "chartset-1-sprite-" doesn't match a sprite of
    // set 12.
    std::string sprite = "chartset-" + std::to_string(v) + "-sprite-";
    for (const auto& n : names)
      if (n.rfind(sprite, 0) == 0) remove_quietly(join(folder, n));
  }
}

// Goes by file names rather than by chartset_numbers, so it also takes build files, marks and
// styles whose tile file is gone.
void remove_all_chartsets(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
    ::closedir(d);
  }
  const std::string prefix = "chartset-";
  for (const auto& n : names) {
    if (n.rfind(prefix, 0) != 0) continue;
    std::size_t at = prefix.size();
    while (at < n.size() && n[at] >= '0' && n[at] <= '9') ++at;
    // A digit and then a dot or dash are required: "chartset-5.mbtiles" and "chartset-5-sprite-x"
    // go, "chartset-notes.txt" and "chartset-5" stay.
    if (at > prefix.size() && at < n.size() && (n[at] == '.' || n[at] == '-')) remove_quietly(join(folder, n));
  }
}

// Gives cells/NAME/NAME.000 for each chart, in the order of installed. build_chartset relies on
// that order to turn a failing index back into a chart.
std::vector<std::string> cell_base_paths(const std::string& folder, const std::vector<InstalledChart>& installed) {
  std::vector<std::string> out;
  out.reserve(installed.size());
  for (const auto& c : installed) out.push_back(join(join(join(folder, "cells"), c.name), c.name + ".000"));
  return out;
}

enc::S57Result<enc::Cell> read_installed_cell(const std::string& base_path) { return enc::read_cell_files(base_path); }

// Compiles under a building name, moves the tile file to its final name and writes the style last.
// Since current_chartset wants both files, the previous set stays current until that last write.
Outcome<BuiltSet> build_chartset(const std::string& folder, const std::vector<InstalledChart>& installed,
                                 const BuildProgress& progress, unsigned parallelism) {
  auto numbers = chartset_numbers(folder);
  // One above the highest tile file, with or without a style, so a leftover from an interrupted
  // build isn't overwritten. An empty folder starts at 1.
  std::uint64_t n = numbers.empty() ? 1 : *std::max_element(numbers.begin(), numbers.end()) + 1;
  std::string name = "chartset-" + std::to_string(n);
  std::string final_path = join(folder, name + ".mbtiles");
  std::string building = join(folder, name + ".building.mbtiles");
  std::string building_style = join(folder, name + ".building.style.json");
  auto paths = std::make_shared<const std::vector<std::string>>(cell_base_paths(folder, installed));

  // The lambda holds the path list through a shared pointer, so copies of the provider share one
  // list that lives as long as they do.
  CellProvider provider = [paths](std::uint64_t i) -> Result<ChartCell> {
    if (i >= paths->size()) return make_error(enc::S57Error::invalid("no such cell").message());
    return read_chart_cell_file((*paths)[i]);
  };
  // This wrapper holds progress by reference and is meant for the compile call below. An empty
  // progress function counts as "go on".
  ProgressFn fn = [&progress](std::uint64_t d, std::uint64_t t) { return progress ? progress(d, t) : true; };
  CompileResult r = compile_charts(paths->size(), provider, name, building, fn, parallelism);
  if (auto* e = std::get_if<CompileError>(&r)) {
    remove_quietly(building);
    remove_quietly(building_style);
    switch (e->kind) {
      case CompileErrorKind::cell: {
        // Named by its cell, so the user can tell which chart to remove or get again; the
        // reader's message names the file within the cell's folder.
        ChartsError err{ChartsError::Kind::Read, e->message};
        if (e->cell && *e->cell < installed.size()) {
          const std::string& cell = installed[*e->cell].name;
          std::string dir = join(join(folder, "cells"), cell) + "/";
          // The search resumes where the text was removed, so repeated mentions of the folder go
          // too. "charts/cells/AB1/AB1.000: bad" becomes "AB1.000: bad", which still names the
          // cell and needs no prefix.
          for (std::size_t at = 0; (at = err.inner.find(dir, at)) != std::string::npos;) err.inner.erase(at, dir.size());
          if (err.inner.find(cell) == std::string::npos) err.inner = cell + ": " + err.inner;
          err.subject = cell;
        }
        return err;
      }
      case CompileErrorKind::stopped: return ChartsError::canceled();
      default: return ChartsError::install(compile_error_message(*e));
    }
  }
  auto text = read_whole_file(building_style);
  if (!text) return text.error();
  std::string& t = *text;
  const std::string from = name + ".building.mbtiles", to = name + ".mbtiles";
  // The compiler's style refers to the building name, which is about to vanish. Moving on by the
  // length of the replacement keeps the loop from scanning its own output.
  for (std::size_t at = 0; (at = t.find(from, at)) != std::string::npos; at += to.size()) t.replace(at, from.size(), to);
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(t);
  } catch (const std::exception& ex) {
    return ChartsError::install(ex.what());
  }
  // The tiles as built, so that an opening can tell a set that has lost some.
  std::int64_t tiles = 0;
  {
    // The block closes the database before the file is renamed below.
    auto db = sqlite::Database::open(building, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW);
    if (!db) return ChartsError::install(db.message());
    auto n = db->query_int("SELECT count(*) FROM tiles");
    if (!n) return ChartsError::install(n.message());
    tiles = *n;
  }
  if (doc.is_object()) {
    auto m = doc.find("metadata");
    if (m != doc.end() && m->is_object()) {
      (*m)["navorin:cells"] = sorted_entries(installed);
      (*m)["navorin:tiles"] = static_cast<std::uint64_t>(tiles);
    }
  }
  std::error_code ec;
  // The tiles move before the style is written: the other way round, a style could exist for a set
  // whose tiles are not in place yet.
  fs::rename(building, final_path, ec);
  if (ec) return ChartsError::io(final_path + ": " + ec.message());
  if (auto w = write_file_atomic(style_path(folder, n), doc.dump(2)); !w) return ChartsError::io(w.message());
  if (::unlink(building_style.c_str()) != 0) return ChartsError::os(building_style, errno);
  struct stat st{};
  if (::stat(final_path.c_str(), &st) != 0) return ChartsError::os(final_path, errno);
  return BuiltSet{name, paths->size(), static_cast<std::uint64_t>(st.st_size),
                  std::move(std::get<CompileSummary>(r).warnings)};
}

}  // namespace navorin::charts
