// Installing a cell archive. Only the cell's own files are taken out of the archive, into
// NAME.installing; once the ENC reader has read them, the folders are swapped by renames
// (NAME -> NAME.old, NAME.installing -> NAME), so that a crash at any moment leaves a
// complete old or new cell, which recover_cells then keeps.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <chrono>
#include <filesystem>

#include "charts/charts.h"

namespace navorin::charts {

namespace fs = std::filesystem;

namespace {

// An empty first part gives the second alone, so no leading slash turns a relative path into an
// absolute one. A slash already there isn't doubled.
std::string join(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  return a.back() == '/' ? a + b : a + "/" + b;
}

// lstat doesn't follow links, so a symbolic link with a missing target still counts as existing.
bool exists(const std::string& p) {
  struct stat st{};
  return ::lstat(p.c_str(), &st) == 0;
}

Status remove_tree(const std::string& p) {
  std::error_code ec;
  fs::remove_all(p, ec);
  if (ec) return ChartsError::io(p + ": " + ec.message());
  return ok();
}

// Works on folders as well as files; syncing a folder makes the renames and new names in it
// durable. Failures are ignored, so callers can't take it as a guarantee.
void sync_path(const std::string& p) {
  int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// Accepts NAME, a dot and three digits, with case significant. For US4MD81M, "US4MD81M.003" has 8
// + 4 characters and passes, ".0001" is one too long and ".TXT" has no digits. The length is
// compared first, so the later indexing stays inside base.
bool is_cell_file(std::string_view base, std::string_view name) {
  if (base.size() != name.size() + 4 || base.substr(0, name.size()) != name || base[name.size()] != '.') return false;
  for (char c : base.substr(name.size() + 1))
    if (c < '0' || c > '9') return false;
  return true;
}

// Closes the archive on every early return; zip_discard writes nothing back. An Entry is declared
// after it and so closes before it.
struct Archive {
  zip_t* z = nullptr;
  ~Archive() {
    if (z) zip_discard(z);
  }
};
struct Entry {
  zip_file_t* f = nullptr;
  ~Entry() {
    if (f) zip_fclose(f);
  }
};

// Brings one cell's folders to a complete state after an interrupted swap.
bool recover_one(const std::string& cells, const std::string& name) {
  std::string cell = join(cells, name), old = cell + ".old", staging = cell + ".installing";
  bool changed = false;
  // NAME.old exists only from the first rename of a swap until its removal, so it shows that a
  // swap was cut off. Whether NAME exists beside it tells on which side of the second rename that
  // happened.
  if (exists(old)) {
    if (exists(cell)) {
      (void)remove_tree(old);  // the new folder arrived whole
    } else {
      ::rename(old.c_str(), cell.c_str());  // the new one never arrived: keep the old
      sync_path(cells);
    }
    changed = true;
  }
  // A staging folder is never promoted, even if it was complete; the install has to run again.
  // Alone it doesn't count as a change, since the installed cell wasn't touched.
  if (exists(staging)) (void)remove_tree(staging);
  if (exists(cell + ".unrecorded")) changed = true;  // cleared once the row is written
  return changed;
}

}  // namespace

std::string cell_folder(const std::string& folder, const std::string& name) {
  return join(join(folder, "cells"), name);
}

// Called before an install, with mark_recorded after the store row is written. If the process dies
// in between, the mark makes recover_cells report the cell, so that its row can be brought into
// line with the folder. The folder is synced so that the mark is on disk before the swap begins.
Status mark_unrecorded(const std::string& folder, const std::string& name) {
  if (!is_cell_name(name)) return ChartsError::install("not a cell name: " + name);
  std::string cells = join(folder, "cells");
  std::error_code ec;
  fs::create_directories(cells, ec);
  std::string mark = cell_folder(folder, name) + ".unrecorded";
  int fd = ::open(mark.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return ChartsError::os(mark, errno);
  ::close(fd);
  sync_path(cells);
  return ok();
}

void mark_recorded(const std::string& folder, const std::string& name) {
  if (is_cell_name(name)) ::unlink((cell_folder(folder, name) + ".unrecorded").c_str());
}

std::vector<std::string> recover_cells(const std::string& folder) {
  std::string cells = join(folder, "cells");
  // Names are gathered first and acted on after closedir, because recovery renames and deletes
  // entries of the very folder being read.
  std::vector<std::string> names;
  if (DIR* d = ::opendir(cells.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      for (std::string suffix : {".old", ".installing", ".unrecorded"})
        if (n.size() == 8 + suffix.size() && n.compare(8, std::string::npos, suffix) == 0 && is_cell_name(n.substr(0, 8)))
          names.push_back(n.substr(0, 8));
    }
    ::closedir(d);
  }
  std::vector<std::string> changed;
  // One cell can leave several leftovers and so appear more than once in names. An .unrecorded
  // mark makes recover_one answer true each time, hence the search for duplicates.
  for (const auto& n : names)
    if (recover_one(cells, n) && std::find(changed.begin(), changed.end(), n) == changed.end()) changed.push_back(n);
  return changed;
}

namespace {
Outcome<InstalledChart> install_into(const std::string& archive, const std::string& source, const std::string& name,
                                     const std::string& folder, const std::function<void(int)>& hook,
                                     std::string* note);
}

// Empty when no update is missing. Otherwise only the file name of the missing update is shown,
// since its folder means nothing to the user.
std::string not_fully_updated_note(const std::string& name, const enc::Cell& cell) {
  if (!cell.missing_update) return {};
  std::string missing = *cell.missing_update;
  if (auto cut = missing.find_last_of('/'); cut != std::string::npos) missing.erase(0, cut + 1);
  return name + " is not fully updated: its update file " + missing +
         " is missing, so the updates after it are not applied. Get the chart again once NOAA has the "
         "missing update.";
}

Outcome<InstalledChart> install_cell(const std::string& archive, const std::string& source, const std::string& name,
                                     const std::string& folder, const std::function<void(int)>& hook,
                                     std::string* note) {
  // The cleanup sits in this wrapper because install_into has many ways out. The name is checked
  // again before the removal, as a refused name such as ".." must not become part of a path to
  // delete.
  auto r = install_into(archive, source, name, folder, hook, note);
  // A failed install leaves nothing half done behind: its staging folder goes too.
  if (!r && is_cell_name(name)) (void)remove_tree(cell_folder(folder, name) + ".installing");
  return r;
}

namespace {
Outcome<InstalledChart> install_into(const std::string& archive, const std::string& source, const std::string& name,
                                     const std::string& folder, const std::function<void(int)>& hook,
                                     std::string* note) {
  if (!is_cell_name(name)) return ChartsError::install("not a cell name: " + name);
  std::string cells = join(folder, "cells");
  std::string cell = join(cells, name), staging = cell + ".installing", old = cell + ".old";
  // Clears what an earlier crash left. A leftover NAME.old would otherwise stand in the way of the
  // first rename of the swap.
  recover_one(cells, name);
  if (exists(staging))
    if (auto r = remove_tree(staging); !r) return r.error();
  std::error_code ec;
  fs::create_directories(staging, ec);
  if (ec) return ChartsError::io(staging + ": " + ec.message());

  {
    // Opened only to get the system's own error, such as a missing file, with its errno, before
    // libzip reports in its own terms.
    int fd = ::open(archive.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return ChartsError::os(archive, errno);
    ::close(fd);
  }
  Archive za;
  int zerr = 0;
  // ZIP_CHECKCONS asks libzip for extra consistency checks, so some damaged archives are refused
  // before anything is extracted.
  za.z = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &zerr);
  if (!za.z) {
    zip_error_t e;
    zip_error_init_with_code(&e, zerr);
    std::string text = zip_error_strerror(&e);
    zip_error_fini(&e);
    return ChartsError::install(text);
  }
  zip_int64_t count = zip_get_num_entries(za.z, 0);
  std::uint64_t total = 0;
  std::vector<char> buf(65536);
  for (zip_int64_t i = 0; i < count; ++i) {
    auto idx = static_cast<zip_uint64_t>(i);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za.z, idx, ZIP_FL_ENC_GUESS, &st) != 0 || !st.name)
      return ChartsError::install(zip_strerror(za.z));
    std::string entry_name = st.name;
    // Both slashes count as separators, so "ENC_ROOT\\US4MD81M\\US4MD81M.000" gives the base name
    // US4MD81M.000.
    auto cut = entry_name.find_last_of("/\\");
    std::string base = cut == std::string::npos ? entry_name : entry_name.substr(cut + 1);
    bool is_dir = !entry_name.empty() && (entry_name.back() == '/' || entry_name.back() == '\\');
    // Only the base name is ever used, so no entry name can lead outside the staging folder.
    if (is_dir || !is_cell_file(base, name)) continue;
    // An early refusal on the stated size alone; the copy loop counts the real bytes, since the
    // stated size may be wrong or absent.
    if ((st.valid & ZIP_STAT_SIZE) && st.size > kEntryLimit) return ChartsError::install(base + " is too big");
    Entry entry;
    entry.f = zip_fopen_index(za.z, idx, 0);
    if (!entry.f) return ChartsError::install(zip_strerror(za.z));
    std::string out = join(staging, base);
    int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) return ChartsError::os(out, errno);
    std::uint64_t copied = 0;
    std::optional<ChartsError> failure;
    // The loop ends after the first chunk that passes the limit, so at most one buffer of 65536
    // bytes too much is written before the check below refuses the file.
    while (copied <= kEntryLimit) {
      zip_int64_t n = zip_fread(entry.f, buf.data(), buf.size());
      if (n < 0) {
        failure = ChartsError::io(base + ": " + zip_file_strerror(entry.f));
        break;
      }
      if (n == 0) break;
      for (zip_int64_t off = 0; off < n;) {
        ssize_t w = ::write(fd, buf.data() + off, static_cast<std::size_t>(n - off));
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) {
          failure = ChartsError::os(out, errno);
          break;
        }
        off += w;
      }
      if (failure) break;
      copied += static_cast<std::uint64_t>(n);
      // total holds the files already finished and copied the current one, so the limit covers
      // everything extracted, not each file by itself.
      if (total + copied > kArchiveLimit) {
        failure = ChartsError::install("the download holds more than " + std::to_string(kArchiveLimit >> 20) +
                                       " MiB of chart files");
        break;
      }
    }
    if (!failure && copied > kEntryLimit) failure = ChartsError::install(base + " is too big");
    if (!failure && (st.valid & ZIP_STAT_SIZE) && copied != st.size)
      failure = ChartsError::install(base + ": the archive states a wrong size");
    // The data must be on disk before the swap; otherwise a crash could leave the new name on a
    // file with missing contents.
    if (!failure && ::fsync(fd) != 0) failure = ChartsError::os(out, errno);
    // close comes first in the condition so that it runs even after a failure, and the earlier
    // failure is kept.
    if (::close(fd) != 0 && !failure) failure = ChartsError::os(out, errno);
    if (failure) {
      ::unlink(out.c_str());
      return *failure;
    }
    total += copied;
    // Entries report 100 plus their index in the archive, skipped ones included in the count, and
    // the swap below reports 0 to 4. The tests kill the process at these steps.
    if (hook) hook(100 + static_cast<int>(i));
  }
  // Set to null after the discard, or the destructor would discard the archive a second time.
  zip_discard(za.z);
  za.z = nullptr;

  std::string base_file = join(staging, name + ".000");
  if (!exists(base_file)) {
    // Updates without their base cell get a message of their own, because the download did hold
    // files of this cell.
    auto updates = enc::cell_update_files(base_file);
    if (!updates.paths.empty() || !updates.not_applied.empty())
      return ChartsError::install(name + ".000 not found in the download: it holds update files of " + name +
                                  " but its base cell is missing");
    return ChartsError::install(name + ".000 not found in the download");
  }
  // Reading the staged copy before the swap means that an unreadable cell never replaces a working
  // one.
  auto read = read_installed_cell(base_file);
  if (!read) {
    // The reader names its file by the staging path, which is gone after this.
    ChartsError e = ChartsError::read(read.error());
    // Cuts each "<staging>/" out of the text, leaving a bare "US4MD81M.000". The search goes on
    // from the place of the cut, where the next text now begins.
    for (std::size_t at = 0; (at = e.inner.find(staging + "/", at)) != std::string::npos;)
      e.inner.erase(at, staging.size() + 1);
    e.subject = name;
    return e;
  }
  // Written on every successful read, so a complete cell clears the note of an earlier install.
  if (note) *note = not_fully_updated_note(name, *read);
  sync_path(staging);
  if (hook) hook(0);

  // The swap: every moment between these renames leaves one complete folder.
  bool had_old = exists(cell);
  if (had_old && ::rename(cell.c_str(), old.c_str()) != 0) return ChartsError::os(cell, errno);
  if (hook) hook(1);
  // If the new folder can't take its place, the old one is put back. errno is saved first because
  // that second rename may change it.
  if (::rename(staging.c_str(), cell.c_str()) != 0) {
    int e = errno;
    if (had_old) ::rename(old.c_str(), cell.c_str());
    return ChartsError::os(cell, e);
  }
  if (hook) hook(2);
  // Both renames are synced before the old folder is deleted, so a crash can't lose the new name
  // after the old copy has gone.
  sync_path(cells);
  if (hook) hook(3);
  if (had_old)
    if (auto r = remove_tree(old); !r) return r.error();
  if (hook) hook(4);

  InstalledChart row;
  row.source = source;
  row.name = name;
  row.edition = read->edition;
  row.update_no = read->update_number;
  row.issue_date = read->issue_date;
  row.size = folder_size(cell);
  row.installed_at = utc_timestamp();
  return row;
}
}  // namespace

// A cell that isn't there counts as removed, so the call can be repeated.
Status remove_cell(const std::string& folder, const std::string& name) {
  if (!is_cell_name(name)) return ChartsError::install("not a cell name: " + name);
  std::string cell = cell_folder(folder, name);
  if (!exists(cell)) return ok();
  return remove_tree(cell);
}

// Not recursive: a subfolder adds the size of its own entry, not of its contents. A folder that
// can't be opened gives 0.
std::uint64_t folder_size(const std::string& folder) {
  std::uint64_t total = 0;
  DIR* d = ::opendir(folder.c_str());
  if (!d) return 0;
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    struct stat st{};
    if (::lstat(join(folder, n).c_str(), &st) == 0) total += static_cast<std::uint64_t>(st.st_size);
  }
  ::closedir(d);
  return total;
}

std::string utc_timestamp_at(std::int64_t secs) {
  // Times before 1970 become 1970-01-01T00:00:00Z, which also keeps the divisions below on
  // non-negative numbers.
  if (secs < 0) secs = 0;
  std::int64_t days = secs / 86400, rem = secs % 86400;
  // Civil date from a day count (proleptic Gregorian).
  std::int64_t z = days + 719468;
  // For secs 86400, days is 1 and z 719469; era is 4, doe 135081, yoe 369, so y is 1969. doy is
  // then 307, mp 10, d 2 and m 1, and the step to the next year gives 1970-01-02.
  std::int64_t era = z / 146097;
  std::int64_t doe = z - era * 146097;
  std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t y = yoe + era * 400;
  std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  std::int64_t mp = (5 * doy + 2) / 153;
  std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
  std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
  // Years run from March to February in this reckoning, which puts the leap day last, so January
  // and February belong to the next civil year.
  if (m <= 2) ++y;
  char buf[128];
  std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ", static_cast<long long>(y),
                static_cast<long long>(m), static_cast<long long>(d), static_cast<long long>(rem / 3600),
                static_cast<long long>(rem / 60 % 60), static_cast<long long>(rem % 60));
  return buf;
}

std::string utc_timestamp() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  return utc_timestamp_at(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

}  // namespace navorin::charts
