#include "charts/manager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <map>

#include "base/base.h"

namespace navorin::charts {

namespace {

std::string join(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  return a.back() == '/' ? a + b : a + "/" + b;
}

template <typename F>
auto locked(const ChartsHost& h, F f) {
  std::lock_guard l(*h.mutex);
  return f(*h.state);
}

}  // namespace

// ---- Reload ----------------------------------------------------------------------------------

void reload_installed_charts(const ChartsHost& h) {
  std::string folder;
  std::optional<Area> area;
  std::shared_ptr<const Catalogue> cat;
  std::uint64_t ticket, veil_count;
  std::vector<VeilKey> veil_keys;
  bool read_only = false;
  bool go = locked(h, [&](ChartsState& s) {
    if (!s.folder) return false;
    folder = *s.folder;
    read_only = s.read_only;
    area = s.area;
    cat = s.catalogue;
    ticket = ++s.reload_started;
    veil_count = s.veil_catalogue_count;
    veil_keys = s.veil_keys;
    return true;
  });
  if (!go) return;
  std::vector<InstalledChart> rows;
  {
    // A store that can't be read now (busy, or its folder unreachable) says nothing about
    // which charts are installed: the lists stay as they were rather than go empty.
    auto store = open_chart_store(join(folder, "charts.db"), read_only);
    if (!store) return;
    auto l = list_installed(*store);
    if (!l) return;
    rows = std::move(*l);
  }
  std::vector<CellStatus> area_list;
  if (area) area_list = cells_in_area(cat, rows, *area);
  std::vector<VeilKey> keys;
  for (const auto& r : rows) keys.emplace_back(r.name, r.edition, r.update_no);
  // The polygon work runs here, off the lock; the text is swapped in below.
  std::optional<std::string> veil;
  if (cat->size() != veil_count || keys != veil_keys) veil = veil_geojson_text(veil_polygons(coverage_union(*cat, rows)));
  std::vector<CellStatus> installed_list;
  for (auto& c : cells_in_area(cat, rows, kWorldArea))
    if (c.installed) installed_list.push_back(std::move(c));
  std::map<std::string, OnDeviceGroup> by_title;
  for (const auto& r : rows) {
    std::string title = r.name;
    for (const auto& c : installed_list)
      if (c.entry->name == r.name) {
        title = c.entry->title;
        break;
      }
    auto& g = by_title[title];
    g.title = title;
    ++g.count;
    g.size += r.size;
    g.names.push_back(r.name);
  }
  std::vector<OnDeviceGroup> groups;
  for (auto& [t, g] : by_title) groups.push_back(std::move(g));
  std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.size > b.size; });
  std::uint64_t size = 0;
  for (const auto& r : rows) size += r.size;

  locked(h, [&](ChartsState& s) {
    if (ticket < s.reload_stored) return;  // a reload that started later has already stored
    s.reload_stored = ticket;
    s.installed_cells = std::move(installed_list);
    s.on_device = std::move(groups);
    if (veil && (keys != s.veil_keys || cat->size() != s.veil_catalogue_count)) {
      s.veil_geojson = std::move(*veil);
      s.veil_keys = keys;
      s.veil_catalogue_count = cat->size();
      ++s.veil_version;
    }
    s.installed_count = rows.size();
    s.installed_size = size;
    s.area_cells = std::move(area_list);
    ++s.coverage_version;
  });
}

void set_charts_area(const ChartsHost& h, const Area& area) {
  locked(h, [&](ChartsState& s) { s.area = area; });
  h.submit([h] { reload_installed_charts(h); });
}

// ---- Jobs ------------------------------------------------------------------------------------

std::optional<std::string> tls_refusal_message(const std::string& text) {
  const std::string t = ascii_lower(text);
  if (t.find("notvalidyet") != std::string::npos || t.find("not valid yet") != std::string::npos ||
      t.find("expired") != std::string::npos)
    return "NOAA's secure connection was refused because this device's date and time look wrong. Leave it connected "
           "to the internet for a minute so it can set its clock, then try again.";
  if (t.find("invalid peer certificate") != std::string::npos || t.find("unknownissuer") != std::string::npos)
    return "The connection to NOAA wasn't trusted. A marina or café Wi-Fi that asks you to sign in on a web page "
           "does this, and the plotter can't show that page: use another network, such as your phone's hotspot, to "
           "download charts.";
  return std::nullopt;
}

std::string size_words(std::uint64_t bytes) {
  double mb = static_cast<double>(bytes) / 1e6;
  if (mb < 0.1) return "under 0.1 MB";
  if (mb < 10) {
    std::string t = std::to_string(static_cast<long long>(std::floor(mb * 10 + 0.5)));
    if (t.size() < 2) t.insert(t.begin(), '0');
    return t.substr(0, t.size() - 1) + "." + t.substr(t.size() - 1) + " MB";
  }
  return std::to_string(static_cast<long long>(std::floor(mb + 0.5))) + " MB";
}

namespace {

const char* kListStays = " The charts list stays as it was.";
const char* kSignIn =
    " A marina or café Wi-Fi that asks you to sign in on a web page does this, and the plotter can't show that page: "
    "use another network, such as your phone's hotspot.";

std::string status_words(long status) {
  std::string n = std::to_string(status);
  if (status == 404) return "HTTP 404, not found";
  if (status == 403) return "HTTP 403, refused";
  if (status >= 500) return "HTTP " + n + ", a fault of the server";
  return "HTTP " + n;
}

std::string no_space_text(const ChartsError& e, bool building) {
  std::string t = building ? "This device's storage is full, so the charts couldn't be prepared for the map."
                           : "This device's storage is full, so the charts couldn't be downloaded and installed.";
  std::string what = building ? " That" : " They";
  if (e.need_bytes > e.free_bytes)
    t += what + " need" + (building ? "s" : "") + " about " + size_words(e.need_bytes) + " free, and there's " +
         size_words(e.free_bytes) + ".";
  else if (e.need_bytes > 0)
    t += what + " need" + (building ? "s" : "") + " more than the " + size_words(e.free_bytes) + " that's free.";
  return t + " Make room (the Storage page shows what takes it), then try again.";
}

}  // namespace

std::string job_error_text(const ChartsError& e, JobKind kind) {
  if (e.kind == ChartsError::Kind::Canceled) return "Stopped. Charts already downloaded are kept.";
  if (e.no_space()) return no_space_text(e, e.building || kind == JobKind::upgrade || kind == JobKind::remove ||
                                                kind == JobKind::remove_area || kind == JobKind::remove_titled);
  const bool catalogue = kind == JobKind::catalogue;
  if (e.kind == ChartsError::Kind::Catalog) {
    if (e.cause != ChartsError::Cause::not_catalogue)
      return "NOAA's chart catalogue came back damaged (" + e.message() + "), so it wasn't used." + kListStays;
    if (ascii_lower(e.subject) == "html")
      return std::string("NOAA's chart server sent a web page instead of the chart catalogue.") + kSignIn + kListStays;
    if (e.subject == "EncProductCatalog")
      return std::string("NOAA's chart catalogue came back with no charts in it, so it wasn't used.") + kListStays;
    return "NOAA's chart server sent " + (e.subject.empty() ? std::string("nothing") : "a document <" + e.subject + ">") +
           " instead of the chart catalogue, so it wasn't used." + kListStays;
  }
  if (e.kind == ChartsError::Kind::Download) {
    const std::string chart = e.subject.empty() ? std::string("a chart") : e.subject;
    if (e.cause == ChartsError::Cause::too_big) {
      std::uint64_t limit = e.limit ? e.limit : catalogue ? kUnsizedLimit : kSizedLimit;
      if (catalogue)
        return "NOAA's chart catalogue was bigger than the plotter accepts (" + std::to_string(limit >> 20) +
               " MiB), so it wasn't used." + kListStays;
      return "A chart download was bigger than the plotter accepts (" + std::to_string(limit >> 20) +
             " MiB), so it wasn't downloaded. The chart catalogue may be damaged: check for new charts and try "
             "again.";
    }
    if (e.cause == ChartsError::Cause::trust_store)
      return "The plotter couldn't read the certificate authority file " +
             (e.subject.empty() ? std::string("of the system") : e.subject) +
             " that it checks NOAA's secure connection with, so nothing was downloaded. This is a problem on the "
             "plotter, not with the internet connection.";
    if (e.cause == ChartsError::Cause::web_page)
      return std::string("NOAA's chart server sent a web page instead of ") +
             (catalogue ? std::string("the chart catalogue.") : "the chart " + chart + ".") + kSignIn +
             (catalogue ? kListStays : "");
    if (e.cause == ChartsError::Cause::wrong_length) {
      std::string got = size_words(e.got), want = size_words(e.expected);
      if (got == want) got = std::to_string(e.got) + " bytes", want = std::to_string(e.expected) + " bytes";
      return "NOAA's chart server sent " + got + " for the chart " + chart + ", which NOAA's catalogue gives as " +
             want + ", so it wasn't used. The catalogue may be out of date: check for new charts and try again.";
    }
    if (e.cause == ChartsError::Cause::http_status) {
      if (catalogue)
        return "NOAA's chart server wouldn't give the chart catalogue (" + status_words(e.status) + ")." + kListStays +
               " Try again later.";
      if (e.status == 404 || e.status == 410)
        return "NOAA's chart server hasn't got the chart " + chart + " (" + status_words(e.status) +
               "). The catalogue may be out of date: check for new charts and try again.";
      return "NOAA's chart server wouldn't give the chart " + chart + " (" + status_words(e.status) +
             "). Try again later to carry on where it stopped.";
    }
    if (auto m = tls_refusal_message(e.inner)) return *m;
    if (catalogue && e.cause == ChartsError::Cause::cut_short)
      return std::string("NOAA's answer was cut short while checking for new charts.") + kListStays + " Try again.";
    if (catalogue) return "Couldn't reach NOAA to check for new charts. Is the internet connected?";
    return "A download failed. Is the internet connected? Try again to carry on where it stopped.";
  }
  return e.message();
}

namespace {

void job_changed(const ChartsHost& h, const ChartsState& s) {
  if (h.job_seen && s.job) h.job_seen(*s.job);
}

void set_job_progress(const ChartsHost& h, const char* phase, std::uint64_t done, std::uint64_t bytes_done,
                      const std::string& current) {
  locked(h, [&](ChartsState& s) {
    if (!s.job) return;
    s.job->phase = phase;
    s.job->done = done;
    s.job->bytes_done = bytes_done;
    s.job->current = current;
    job_changed(h, s);
  });
}

// The build counts in the compiler's own units, not in bytes: it starts from nothing of an
// unknown total, so that the bar does not show the downloads' full total and then drop back.
void enter_building(const ChartsHost& h, std::uint64_t done) {
  locked(h, [&](ChartsState& s) {
    if (!s.job) return;
    s.job->phase = "building";
    s.job->done = done;
    s.job->bytes_done = 0;
    s.job->bytes_total = 0;
    s.job->current.clear();
    job_changed(h, s);
  });
}

// A set built with problems (features left out, updates that miss their records) is still
// the best chart there is, so it goes in; the problems go to the log, each naming its file.
void log_build_warnings(const BuiltSet& built) {
  if (built.warnings.empty()) return;
  constexpr std::size_t kShown = 20;
  std::fprintf(stderr, "charts: %s was built with %zu problem%s:\n", built.name.c_str(), built.warnings.size(),
               built.warnings.size() == 1 ? "" : "s");
  for (std::size_t i = 0; i < built.warnings.size() && i < kShown; ++i)
    std::fprintf(stderr, "charts:   %s\n", built.warnings[i].c_str());
  if (built.warnings.size() > kShown)
    std::fprintf(stderr, "charts:   and %zu more\n", built.warnings.size() - kShown);
}

// Measured on NOAA cells: an archive unpacks to about 2.7 times its size, and a chart set
// takes about 1.4 times the cells it is built from. The estimates round both up.
std::uint64_t unpacked_estimate(std::uint64_t archive_bytes) { return archive_bytes * 3; }
std::uint64_t chartset_estimate(std::uint64_t cell_bytes) { return cell_bytes + cell_bytes / 2; }

std::uint64_t free_space(const std::string& folder) {
  struct statvfs v{};
  if (::statvfs(folder.c_str(), &v) != 0) return 0;
  return static_cast<std::uint64_t>(v.f_bavail) * v.f_frsize;
}

Status rebuild_chart_set(const ChartsHost& h, const std::string& folder, ChartStore& store) {
  auto rows = list_installed(store);
  if (!rows) return rows.error();
  if (rows->empty()) {
    locked(h, [](ChartsState& s) {
      s.chartset.reset();
      s.chartset_home.reset();
      s.unreadable_cell.reset();
      s.build_failure.reset();
      s.rebuilding_damaged = false;
    });
    // Nothing draws from them any more, and no later opening would take the last one away.
    remove_all_chartsets(folder);
    return ok();
  }
  auto cancel = locked(h, [](ChartsState& s) { return s.cancel; });
  auto built = build_chartset(
      folder, *rows,
      [&](std::uint64_t d, std::uint64_t t) {
        locked(h, [&](ChartsState& s) {
          if (!s.job) return;
          s.job->phase = "building";
          s.job->bytes_done = d;
          s.job->bytes_total = t;
          job_changed(h, s);
        });
        return !cancel->load();
      },
      h.compile_workers);
  if (!built) {
    ChartsError e = built.error();
    if (e.kind == ChartsError::Kind::Canceled) return e;
    std::uint64_t cells = 0;
    for (const auto& r : *rows) cells += r.size;
    const std::uint64_t need = chartset_estimate(cells), free = free_space(folder);
    // The compiler's write failures do not all carry their cause; a device with less room
    // than the set takes is full whatever the words (its part-built files are gone by now).
    if (e.no_space() || (e.kind != ChartsError::Kind::Read && free < need)) {
      e.cause = ChartsError::Cause::no_space;
      e.building = true;
      e.need_bytes = need;
      e.free_bytes = free;
    }
    locked(h, [&](ChartsState& s) {
      s.rebuilding_damaged = false;
      // The page offers to remove the cell that stops every build.
      if (e.kind == ChartsError::Kind::Read && !e.subject.empty()) s.unreadable_cell = e.subject;
      // The window's banner goes on with "Don't rely on them."
      s.build_failure = e.no_space()                        ? "Charts can't be shown: this device is full"
                        : e.kind == ChartsError::Kind::Read ? "Charts can't be shown: one on this device can't be read"
                                                            : "Charts can't be shown: they couldn't be prepared for the map";
    });
    return e;
  }
  log_build_warnings(*built);
  auto middle = chartset_middle(folder, built->name);
  locked(h, [&](ChartsState& s) {
    s.chartset = built->name;
    s.chartset_home = middle;
    s.unreadable_cell.reset();
    s.build_failure.reset();
    s.rebuilding_damaged = false;
  });
  return ok();
}

Status download_and_install(const ChartsHost& h, const std::string& folder, std::vector<CellStatus> cells) {
  if (cells.empty()) return ok();
  auto cancel = locked(h, [](ChartsState& s) { return s.cancel; });
  auto store = open_chart_store(join(folder, "charts.db"));
  if (!store) return store.error();
  HttpAgent agent = http_agent();
  std::stable_sort(cells.begin(), cells.end(), [](const CellStatus& a, const CellStatus& b) {
    if (a.entry->band != b.entry->band) return a.entry->band < b.entry->band;
    return a.entry->name < b.entry->name;
  });
  std::uint64_t bytes_total = 0;
  for (const auto& c : cells) bytes_total += c.entry->zip_size;
  locked(h, [&](ChartsState& s) {
    if (!s.job) return;
    s.job->total = cells.size();
    s.job->bytes_total = bytes_total;
    job_changed(h, s);
  });
  std::string downloads = join(folder, "downloads");
  std::error_code ec;
  std::filesystem::create_directories(downloads, ec);

  std::optional<ChartsError> failure;
  bool installed_any = false;
  std::uint64_t before = 0;
  std::size_t at = 0;  // the cell being worked on, or the one that failed
  auto fetch = h.download ? h.download : download_file;
  for (std::size_t i = 0; i < cells.size() && !failure; ++i) {
    at = i;
    const CatalogueEntry& e = *cells[i].entry;
    set_job_progress(h, "downloading", i, before, e.title);
    std::string archive = join(downloads, e.name + ".zip");
    std::optional<std::uint64_t> expected;
    if (e.zip_size > 0) expected = e.zip_size;
    auto got = fetch(agent, e.zip_location, archive, expected, cancel, [&](std::uint64_t d, std::uint64_t) {
      locked(h, [&](ChartsState& s) {
        if (!s.job) return;
        // Within this cell's share of the total, and never back: a server that starts a
        // resumed file again from its first byte does not move the bar back.
        std::uint64_t shown = before + std::min<std::uint64_t>(d, e.zip_size);
        if (shown > s.job->bytes_done) s.job->bytes_done = shown;
        job_changed(h, s);
      });
    });
    if (!got) {
      failure = got.error();
      if (failure->kind == ChartsError::Kind::Download && failure->cause != ChartsError::Cause::trust_store)
        failure->subject = e.title;
      break;
    }
    set_job_progress(h, "installing", i, before + e.zip_size, e.title);
    if (auto m = mark_unrecorded(folder, e.name); !m) {
      failure = m.error();
      break;
    }
    std::string note;
    auto row = install_cell(archive, e.source, e.name, folder, {}, &note);
    if (!row) {
      mark_recorded(folder, e.name);  // nothing changed on disk
      failure = row.error();
      break;
    }
    if (auto u = upsert_installed(*store, *row); !u) {
      failure = u.error();
      break;
    }
    mark_recorded(folder, e.name);
    if (!note.empty()) locked(h, [&](ChartsState& s) { s.job_notes.push_back(note); });
    ::unlink(archive.c_str());
    installed_any = true;
    before += e.zip_size;
    reload_installed_charts(h);
  }
  if (failure && failure->no_space()) {
    // The archives still to come, each beside its unpacked cell, then the set built from all.
    std::uint64_t archives = 0, largest = 0, cells_now = 0;
    for (std::size_t k = at; k < cells.size(); ++k) {
      archives += cells[k].entry->zip_size;
      largest = std::max(largest, cells[k].entry->zip_size);
    }
    locked(h, [&](ChartsState& s) { cells_now = s.installed_size; });
    std::uint64_t unpacked = unpacked_estimate(archives);
    failure->need_bytes = std::max(largest + unpacked, unpacked + chartset_estimate(cells_now + unpacked));
    failure->free_bytes = free_space(folder);
  }
  if (!failure) {
    enter_building(h, cells.size());
    return rebuild_chart_set(h, folder, *store);
  }
  if (!installed_any) return *failure;
  if (failure->kind == ChartsError::Kind::Canceled) {
    // A stop ends the downloads, not the charts already installed: the set is still built
    // with them, and a second stop request can end that build.
    locked(h, [](ChartsState& s) { s.cancel = std::make_shared<std::atomic<bool>>(false); });
  }
  // The set is built with the cells before the failed one; the job still shows where it stopped.
  enter_building(h, at);
  auto r = rebuild_chart_set(h, folder, *store);
  if (!r) return r.error();
  return *failure;
}

Status remove_installed_charts(const ChartsHost& h, const std::string& folder, const std::vector<std::string>& names,
                               bool only_first) {
  auto store = open_chart_store(join(folder, "charts.db"));
  if (!store) return store.error();
  auto rows = list_installed(*store);
  if (!rows) return rows.error();
  bool any = false;
  for (const auto& r : *rows) {
    if (std::find(names.begin(), names.end(), r.name) == names.end()) continue;
    if (auto x = remove_cell(folder, r.name); !x) return x.error();
    if (auto x = delete_installed(*store, r.source, r.name); !x) return x.error();
    any = true;
    if (only_first) break;
  }
  if (only_first && !any) return ok();
  return rebuild_chart_set(h, folder, *store);
}

Status fetch_catalogue(const ChartsHost& h, const std::string& folder) {
  std::string target = join(folder, "noaa-catalogue.xml");
  std::string part = target + ".part";
  ::unlink(part.c_str());
  ::unlink((part + ".validator").c_str());
  auto cancel = locked(h, [](ChartsState& s) { return s.cancel; });
  auto got = download_part(http_agent(), chart_server().catalogue_url, target, std::nullopt, cancel,
                           [&](std::uint64_t d, std::uint64_t t) {
                             locked(h, [&](ChartsState& s) {
                               if (!s.job) return;
                               s.job->bytes_done = d;
                               s.job->bytes_total = t;
                             });
                           });
  if (!got) return got.error();
  // The answer replaces the saved catalogue only once it has proved to be one: a damaged or
  // foreign answer would otherwise be read again at every start in place of the good one.
  auto bytes = read_whole_file(part);
  if (!bytes) return bytes.error();
  auto parsed = read_catalogue(*bytes);
  if (!parsed) {
    ::unlink(part.c_str());
    ::unlink((part + ".validator").c_str());
    return parsed.error();
  }
  if (::rename(part.c_str(), target.c_str()) != 0) return ChartsError::os(target, errno);
  ::unlink((part + ".validator").c_str());
  if (int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
  auto cat = std::make_shared<const Catalogue>(std::move(*parsed));
  double now = h.wall_now();
  locked(h, [&](ChartsState& s) {
    s.catalogue = cat;
    s.checked_at = now;
  });
  return ok();
}

Status job_body(const ChartsHost& h, const JobRequest& req, const std::string& folder) {
  switch (req.kind) {
    case JobKind::get:
    case JobKind::update: {
      std::optional<Area> area;
      std::shared_ptr<const Catalogue> cat;
      locked(h, [&](ChartsState& s) {
        area = s.area;
        cat = s.catalogue;
      });
      if (req.kind == JobKind::update) area = kWorldArea;
      if (!area) return ok();
      auto store = open_chart_store(join(folder, "charts.db"));
      if (!store) return store.error();
      auto rows = list_installed(*store);
      if (!rows) return rows.error();
      std::vector<CellStatus> wanted;
      for (auto& c : cells_in_area(cat, *rows, *area))
        if (c.status == CellState::update || (req.kind == JobKind::get && c.status == CellState::missing))
          wanted.push_back(std::move(c));
      return download_and_install(h, folder, std::move(wanted));
    }
    case JobKind::remove: return remove_installed_charts(h, folder, {req.name_or_title}, true);
    case JobKind::remove_area: {
      auto names = locked(h, [](ChartsState& s) { return installed_names_in_area(s.area, s.area_cells); });
      return remove_installed_charts(h, folder, names, false);
    }
    case JobKind::remove_titled: {
      std::optional<std::vector<std::string>> names = locked(h, [&](ChartsState& s) {
        for (const auto& g : s.on_device)
          if (g.title == req.name_or_title) return std::optional<std::vector<std::string>>(g.names);
        return std::optional<std::vector<std::string>>();
      });
      if (!names) return ok();
      return remove_installed_charts(h, folder, *names, false);
    }
    case JobKind::catalogue: return fetch_catalogue(h, folder);
    case JobKind::upgrade: {
      auto store = open_chart_store(join(folder, "charts.db"));
      if (!store) return store.error();
      return rebuild_chart_set(h, folder, *store);
    }
  }
  return ok();
}

const char* kind_name(JobKind k) {
  switch (k) {
    case JobKind::get: return "get";
    case JobKind::update: return "update";
    case JobKind::catalogue: return "catalogue";
    case JobKind::upgrade: return "upgrade";
    default: return "remove";
  }
}

}  // namespace

namespace {

// A set found damaged that no build took (stopped, nothing may be written): the map has no
// charts, and the indicator says so.
void settle_damaged(const ChartsHost& h) {
  locked(h, [](ChartsState& s) {
    if (!s.rebuilding_damaged || s.job) return;
    s.rebuilding_damaged = false;
    if (!s.chartset && !s.build_failure && s.installed_count > 0)
      s.build_failure = "Charts can't be shown: they couldn't be prepared for the map";
  });
}

void run_one_job(const ChartsHost& h, const JobRequest& req);

void run_job(const ChartsHost& h, const JobRequest& req) {
  run_one_job(h, req);
  // A set found damaged while this job ran is built now.
  if (req.kind != JobKind::upgrade && locked(h, [](ChartsState& s) { return s.rebuilding_damaged && !s.job; }))
    run_one_job(h, {JobKind::upgrade, {}});
  settle_damaged(h);
}

void run_one_job(const ChartsHost& h, const JobRequest& req) {
  std::string folder;
  bool go = locked(h, [&](ChartsState& s) {
    if (!s.folder || s.job) return false;
    // Nothing could be kept: the words stay in place of a job that would fail half way.
    if (s.read_only) {
      s.last_error = read_only_text(*s.folder);
      return false;
    }
    folder = *s.folder;
    *s.cancel = false;
    s.last_error.reset();
    s.job_notes.clear();
    ChartJob j;
    j.kind = kind_name(req.kind);
    j.phase = req.kind == JobKind::upgrade ? "building" : req.kind == JobKind::catalogue ? "checking" : "downloading";
    s.job = j;
    s.offer.reset();
    return true;
  });
  if (!go) return;
  Status outcome = ok();
  try {
    outcome = job_body(h, req, folder);
  } catch (const std::exception& e) {
    outcome = ChartsError::io(e.what());
  }
  // The installed charts are read again before the job is cleared: a job seen to end has its
  // results in the same state document.
  reload_installed_charts(h);
  locked(h, [&](ChartsState& s) {
    s.job.reset();
    std::string text;
    if (!outcome) text = job_error_text(outcome.error(), req.kind);
    for (const std::string& n : s.job_notes) text += (text.empty() ? "" : " ") + n;
    s.job_notes.clear();
    if (text.empty())
      s.last_error.reset();
    else
      s.last_error = std::move(text);
  });
}

}  // namespace

void run_chart_job(const ChartsHost& h, const JobRequest& req) {
  bool held = locked(h, [&](ChartsState& s) {
    if (s.opening == 0) return false;
    bool same = std::any_of(s.held.begin(), s.held.end(), [&](const JobRequest& r) {
      return r.kind == req.kind && r.name_or_title == req.name_or_title;
    });
    if (!same) s.held.push_back(req);
    return true;
  });
  if (!held) run_job(h, req);
}

std::string read_only_text(const std::string& dir) {
  return "The charts folder " + dir +
         " can't be written to, so the charts on this device are shown as they are: getting, updating or removing "
         "charts can't be saved there.";
}

void begin_opening(const ChartsHost& h) {
  locked(h, [](ChartsState& s) { ++s.opening; });
}

// ---- Opening the charts folder ---------------------------------------------------------------

namespace {

// Brings charts.db in line with the cell folders after a crash: folders whose swap was
// finished or undone, folders without a row, and rows without a folder.
void reconcile_store(const std::string& dir, const std::vector<std::string>& changed) {
  auto store = open_chart_store(join(dir, "charts.db"));
  if (!store) return;
  auto rows = list_installed(*store);
  if (!rows) return;
  std::vector<std::string> folders;
  if (DIR* d = ::opendir(join(dir, "cells").c_str())) {
    while (dirent* e = ::readdir(d))
      if (is_cell_name(e->d_name)) folders.emplace_back(e->d_name);
    ::closedir(d);
  }
  for (const auto& name : folders) {
    bool has_row = std::any_of(rows->begin(), rows->end(), [&](const auto& r) { return r.name == name; });
    if (has_row && std::find(changed.begin(), changed.end(), name) == changed.end()) continue;
    std::string cell = cell_folder(dir, name);
    auto read = read_installed_cell(join(cell, name + ".000"));
    InstalledChart row;
    row.source = "noaa";
    for (const auto& r : *rows)
      if (r.name == name) row.source = r.source;
    row.name = name;
    if (read) {
      row.edition = read->edition;
      row.update_no = read->update_number;
      row.issue_date = read->issue_date;
    } else {
      // Still recorded: left out, the cell would sit in the folder unseen. Recorded, it is
      // listed (edition 0, so an update replaces it), and the chart set build names it with
      // the reader's message so that the user can remove it.
      std::fprintf(stderr, "charts: %s is on the device but can't be read: %s\n", name.c_str(),
                   read.error().message().c_str());
    }
    row.size = folder_size(cell);
    row.installed_at = utc_timestamp();
    (void)upsert_installed(*store, row);
  }
  for (const auto& r : *rows)
    if (std::find(folders.begin(), folders.end(), r.name) == folders.end())
      (void)delete_installed(*store, r.source, r.name);
  for (const auto& name : changed) mark_recorded(dir, name);
}

}  // namespace

namespace {

void open_folder(const ChartsHost& h, const std::string& dir);

}  // namespace

void open_charts_folder(const ChartsHost& h, const std::string& dir) {
  try {
    open_folder(h, dir);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "charts: opening %s: %s\n", dir.c_str(), e.what());
  }
  // The jobs asked for while the folder opened run now, one after the other.
  for (;;) {
    auto next = locked(h, [](ChartsState& s) -> std::optional<JobRequest> {
      // Another opening still to end runs them after its own steps.
      if (s.opening > 1 || s.held.empty()) {
        if (s.opening > 0) --s.opening;
        return std::nullopt;
      }
      JobRequest r = s.held.front();
      s.held.erase(s.held.begin());
      return r;
    });
    if (!next) return;
    run_job(h, *next);
  }
}

namespace {

// A folder that can be read but not written (a card mounted read-only, a folder of another
// owner): its charts are shown as they are.
bool readable_only(const std::string& dir, int write_errno) {
  if (write_errno != EACCES && write_errno != EROFS && write_errno != EPERM) return false;
  struct stat st{};
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(dir.c_str(), R_OK | X_OK) == 0;
}

// A set read through whole at an earlier start is not read again at this one; asked again while
// open (the map found a tile it can't read), it is.
void check_whole_set(const ChartsHost& h, const std::string& dir, const std::string& set, bool again) {
  if (!again && chartset_read_through(dir, set)) return;
  auto damage = chartset_deep_damage(dir, set);
  if (!damage) {
    mark_chartset_read_through(dir, set);
    return;
  }
  std::fprintf(stderr, "charts: %s is damaged (%s); it is built again\n", set.c_str(), damage->c_str());
  bool ours = locked(h, [&](ChartsState& s) {
    if (s.folder != dir || s.chartset != set) return false;
    s.chartset.reset();
    s.chartset_home.reset();
    s.rebuilding_damaged = true;
    return true;
  });
  if (ours) run_chart_job(h, {JobKind::upgrade, {}});
}

void open_folder(const ChartsHost& h, const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(join(dir, "downloads"), ec);
  int write_errno = ec ? ec.value() : ::access(dir.c_str(), R_OK | W_OK | X_OK) != 0 ? errno : 0;
  const bool read_only = write_errno != 0 && readable_only(dir, write_errno);
  // A folder that can't hold charts is told, and nothing is fetched that couldn't be kept.
  if (write_errno != 0 && !read_only) {
    std::string why = ec ? ec.message() : std::strerror(write_errno);
    locked(h, [&](ChartsState& s) { s.last_error = "Can't use the charts folder " + dir + ": " + why; });
    return;
  }
  if (!read_only) {
    reconcile_store(dir, recover_cells(dir));
    remove_old_chartsets(dir);
  }
  auto current = current_chartset(dir);
  bool damaged = false;
  if (current) {
    // A tile file that doesn't open draws a blank chart: it is built again from the cells.
    if (auto damage = chartset_damage(dir, *current)) {
      std::fprintf(stderr, "charts: %s can't be used (%s); it is built again\n", current->c_str(), damage->c_str());
      current.reset();
      damaged = true;
    }
  }
  auto middle = current ? chartset_middle(dir, *current) : std::nullopt;
  // Opened again with the same set in use: the map asks when a tile of it couldn't be read.
  const bool again = current && locked(h, [&](ChartsState& s) { return s.folder == dir && s.chartset == current; });
  locked(h, [&](ChartsState& s) {
    s.folder = dir;
    s.read_only = read_only;
    s.chartset = current;
    s.chartset_home = middle;
    s.rebuilding_damaged = damaged;
  });
  reload_installed_charts(h);
  std::vector<InstalledChart> rows;
  if (auto store = open_chart_store(join(dir, "charts.db"), read_only))
    if (auto l = list_installed(*store)) rows = std::move(*l);
  auto set = locked(h, [](ChartsState& s) { return s.chartset; });
  bool rebuild = set ? (chartset_format_outdated(dir, *set) || chartset_cells_differ(dir, *set, rows)) : !rows.empty();
  if (rebuild && !read_only) run_job(h, {JobKind::upgrade, {}});
  settle_damaged(h);
  // Damage inside the file (a page, a tile) shows only when it is read through, which takes
  // seconds on a large set: the map has the set meanwhile, and the opening goes on.
  if (set && !rebuild) h.submit([h, dir, set = *set, again] { check_whole_set(h, dir, set, again); });
  std::string path = join(dir, "noaa-catalogue.xml");
  if (auto bytes = read_whole_file(path)) {
    if (auto parsed = parse_catalogue(*bytes)) {
      std::optional<double> mtime;
      struct stat st{};
      if (::stat(path.c_str(), &st) == 0)
        mtime = static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
      auto cat = std::make_shared<const Catalogue>(std::move(*parsed));
      locked(h, [&](ChartsState& s) {
        s.catalogue = cat;
        s.checked_at = mtime;
      });
    }
  }
  reload_installed_charts(h);
  double now = h.wall_now();
  bool stale = !read_only && locked(h, [&](ChartsState& s) { return !s.checked_at || now - *s.checked_at > 86400; });
  if (stale) {
    run_job(h, {JobKind::catalogue, {}});
    // A check asked for meanwhile has just been done.
    locked(h, [](ChartsState& s) {
      if (s.last_error) return;
      std::erase_if(s.held, [](const JobRequest& r) { return r.kind == JobKind::catalogue; });
    });
  }
}

}  // namespace

}  // namespace navorin::charts
