/*
 * Runs the file browser for the device's own folder and for removable drives, and chooses where
 * exports are written. State lives in the PlacesBrowser behind the host's mutex: commands change
 * it under the lock, publish, and leave mounting and listing to submitted jobs. Opening a place
 * runs open_job, stores its root and goes on to show_folder, whose job fills in the listing. Each
 * job locks again when it finishes and drops its result if the browser has moved on. Paths are
 * checked both as text and with symbolic links resolved, so browsing stays below the root.
 */
#include "device/places.h"

#include <dirent.h>
#include <locale.h>
#include <sys/stat.h>
#include <wctype.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/base.h"

namespace navorin::device {
namespace {

// A lone "/" stays as it is, and "/a//" becomes "/a". The result is a view into the argument, so
// the argument must outlive it.
std::string_view without_trailing_slashes(std::string_view p) {
  while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
  return p;
}

// Resolves links and ".." parts; a path that doesn't exist gives nullopt. A NUL is refused first
// because c_str() would end there and another path would be resolved. The buffer from realpath
// belongs to the caller, hence the free.
std::optional<std::string> real_path(const std::string& p) {
  if (p.find('\0') != std::string::npos) return std::nullopt;
  char* r = ::realpath(p.c_str(), nullptr);
  if (!r) return std::nullopt;
  std::string out(r);
  std::free(r);
  return out;
}

// stat follows links, so a link to a folder counts as one. Callers add really_inside to find out
// where it leads.
bool is_directory(const std::string& p) {
  struct stat st;
  return p.find('\0') == std::string::npos && ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string joined(const std::string& folder, std::string_view name) {
  std::string out = folder;
  if (out.empty() || out.back() != '/') out += '/';
  out += name;
  return out;
}

// "/a/b/" gives "/a", while "/a" and "/" both give "/". Text without a slash comes back unchanged.
std::string parent_of(const std::string& p) {
  auto s = std::string(without_trailing_slashes(p));
  auto slash = s.rfind('/');
  if (slash == std::string::npos) return s;
  return slash == 0 ? "/" : s.substr(0, slash);
}

// The folder relative to root, its parts joined by "/"; "" at the top or outside it.
std::string relative_folder(const std::string& root, const std::string& path) {
  auto r = without_trailing_slashes(root), p = without_trailing_slashes(path);
  if (!path_inside(r, p) || p.size() == r.size()) return "";
  // With root "/media/usb" and path "/media/usb/a/b" the rest is "/a/b", and the loop below drops
  // the leading slash. With root "/" there is no slash left to drop.
  auto rest = p.substr(r.size());
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  return replace_invalid_utf8(rest);
}

bool same_path(std::string_view a, std::string_view b) {
  return without_trailing_slashes(a) == without_trailing_slashes(b);
}

// Expects valid UTF-8; list_place_folder cleans names before they get here. The lead byte gives
// the length and each later byte adds six bits: C3 A9 has length 2, starts as 3, and becomes 3 *
// 64 + 41 = 233, U+00E9. The bound on i + k stops a cut sequence at the end of the text.
std::u32string decode_utf8(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 1 : c >> 5 == 6 ? 2 : c >> 4 == 14 ? 3 : 4;
    char32_t cp = n == 1 ? c : n == 2 ? c & 0x1f : n == 3 ? c & 0x0f : c & 0x07;
    for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
    out += cp;
    i += static_cast<std::size_t>(n);
  }
  return out;
}

// The reverse of decode_utf8: U+00E9 is below 0x800, so it becomes 0xC0 | 3 and 0x80 | 0x29, the
// bytes C3 A9.
void encode_utf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xc0 | (cp >> 6)), out += static_cast<char>(0x80 | (cp & 0x3f));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xe0 | (cp >> 12)), out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (cp >> 18)), out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f)), out += static_cast<char>(0x80 | (cp & 0x3f));
  }
}

// Unicode lower case through the C library's UTF-8 tables (independent of the process locale).
std::string lower_case(std::string_view s) {
  // Created once and kept for the life of the program. If the locale can't be made it is null, and
  // letters outside ASCII then keep their case.
  static locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  std::string out;
  out.reserve(s.size());
  for (char32_t cp : decode_utf8(s)) {
    if (cp < 0x80)
      cp = cp >= 'A' && cp <= 'Z' ? cp + 32 : cp;
    else if (utf8)
      cp = static_cast<char32_t>(::towlower_l(static_cast<wint_t>(cp), utf8));
    encode_utf8(cp, out);
  }
  return out;
}

// Only the text after the last dot counts, in any ASCII case: "Photo.JPG" passes, "a.gpx.bak" and
// a name without a dot don't.
bool importable(std::string_view name) {
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string ext = ascii_lower(name.substr(dot + 1));
  return ext == "gpx" || ext == "tldash" || ext == "jpg" || ext == "jpeg" || ext == "png";
}

bool hidden(std::string_view name) {
  return name.empty() || name[0] == '$' || name[0] == '.' || name == "lost+found" || name == "System Volume Information";
}

bool contains(const std::vector<std::string>& list, const std::string& id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

// The pointer leads into the given vector, so it is valid only until that vector changes.
// open_place copies the drive before it lets go of the lock.
const Drive* find_drive(const std::vector<Drive>& drives, const std::string& id) {
  for (const auto& d : drives)
    if (d.id == id) return &d;
  return nullptr;
}

// What open_job found: the top folder that browsing may not leave, and the folder to show first.
// mount_point is filled only when this job did the mounting.
struct Opened {
  std::string root, first;
  bool mounted_now = false, read_only_now = false;
  std::string mount_point;
};

// Opens a place without the lock: finds its top folder and first folder, mounting when needed.
DriveResult<Opened> open_job(const std::optional<Drive>& drive, const std::optional<std::string>& home,
                             const std::optional<std::string>& transfer, const std::string& sys_block) {
  DriveResult<Opened> out;
  // No drive means the device's own place, whose root is the home folder.
  if (!drive) {
    if (!home) {
      out.error = {"There's no folder for files on this device.", std::nullopt};
      return out;
    }
    Opened o;
    o.root = std::string(without_trailing_slashes(*home));
    o.first = o.root;
    if (transfer) {
      auto t = std::string(without_trailing_slashes(*transfer));
      // The transfer folder is shown first only if it lies below home by its text, exists, and
      // still lies there once links are resolved. Otherwise the place opens at home.
      if (path_inside(o.root, t) && is_directory(t) && really_inside(o.root, t)) o.first = t;
    }
    out.value = std::move(o);
    return out;
  }
  if (drive->mount_point) {
    auto m = std::string(without_trailing_slashes(*drive->mount_point));
    // Already mounted, so mounted_now stays false and the drive isn't added to the list that
    // places_watch unmounts.
    out.value = Opened{m, m, false, false, {}};
    return out;
  }
  auto mounted = mount_drive(drive->id, drive->fstype, sys_block);
  if (!mounted.ok()) {
    out.error = mounted.error;
    return out;
  }
  auto m = std::string(without_trailing_slashes(mounted.value->mount_point));
  out.value = Opened{m, m, true, mounted.value->read_only, mounted.value->mount_point};
  return out;
}

void reset_places(PlacesBrowser& b) {
  // Replaces the whole view, so no listing or error from an earlier session is left; only the
  // known drives are carried over.
  b.view.emplace();
  b.view->drives = b.drives;
}

void show_folder(const PlacesHost& h, const std::string& path);

void open_place(const PlacesHost& h, const std::string& id) {
  std::optional<Drive> drive;
  std::optional<std::string> home, transfer;
  std::string sys_block;
  {
    std::lock_guard l(*h.mutex);
    auto& b = *h.browser;
    // No view means that the browser is closed.
    if (!b.view) return;
    const Drive* d = id == "device" ? nullptr : find_drive(b.drives, id);
    if (id != "device" && !d) return;
    auto& v = *b.view;
    v.open = id;
    // An empty path marks the place as not yet shown. Until the job is done, b.shown and b.root
    // still belong to the previous place, and place_export_target relies on this mark to refuse
    // them.
    v.folder.clear(), v.path.clear();
    v.listing = {};
    v.error.reset(), v.detail.reset();
    v.read_only = contains(b.read_only_here, id);
    // Only a drive that has to be mounted first makes the view busy.
    v.busy = d && !d->mount_point;
    if (d) drive = *d;
    home = b.home, transfer = b.transfer_folder, sys_block = b.sys_block;
    h.publish();
  }
  // The job works on copies, since the browser's drives may be replaced while it waits for the
  // mount.
  h.submit([h, id, drive, home, transfer, sys_block] {
    DriveResult<Opened> r;
    try {
      r = open_job(drive, home, transfer, sys_block);
    } catch (...) {
      r = {};
      r.error = {"Couldn't open it.", std::nullopt};
    }
    std::string first;
    {
      std::lock_guard l(*h.mutex);
      auto& b = *h.browser;
      // Noted before the check for a stale view: the drive is mounted even if the user has gone
      // elsewhere, and it has to be unmounted later.
      if (r.ok() && r.value->mounted_now) {
        if (!contains(b.mounted_here, id)) b.mounted_here.push_back(id);
        if (r.value->read_only_now && !contains(b.read_only_here, id)) b.read_only_here.push_back(id);
        for (auto& d : b.drives)
          if (d.id == id) d.mount_point = r.value->mount_point;
      }
      // Another place was opened, or the browser closed, while this job ran; its root and error
      // must not touch the newer view.
      if (!b.view || b.view->open != id) return;
      auto& v = *b.view;
      v.busy = false;
      if (!r.ok()) {
        v.error = r.error.message;
        v.detail = r.error.detail;
        h.publish();
        return;
      }
      b.root = r.value->root;
      v.read_only = (r.value->mounted_now && r.value->read_only_now) || contains(b.read_only_here, id);
      first = r.value->first;
    }
    // Called after the lock is released because show_folder takes the mutex itself. It reads
    // b.root, which was set just above.
    show_folder(h, first);
  });
}

void show_folder(const PlacesHost& h, const std::string& path) {
  std::string root;
  {
    std::lock_guard l(*h.mutex);
    auto& b = *h.browser;
    // shown keeps the path's real bytes for file access, while view->path holds a copy made valid
    // for display.
    b.shown = path;
    root = b.root;
    if (b.view) {
      b.view->folder = relative_folder(root, path);
      b.view->path = replace_invalid_utf8(path);
      b.view->listing = {};
      b.view->error.reset(), b.view->detail.reset();
      h.publish();
    }
  }
  // The listing job outlives the command that asked for it: it gets no export writer.
  PlacesHost jh = h;
  jh.write_export = nullptr;
  h.submit([h = std::move(jh), path, root] {
    FolderListing listing;
    try {
      listing = list_place_folder(path, root);
    } catch (...) {
      listing = {};
    }
    std::lock_guard l(*h.mutex);
    auto& b = *h.browser;
    // A slow listing can finish after another folder was chosen, and is dropped then.
    if (!b.view || !same_path(b.shown, path)) return;
    b.view->listing = std::move(listing);
    h.publish();
  });
}

}  // namespace

// Compares text only. The character after the root must be a slash: "/media/pi" contains
// "/media/pi/x" but not "/media/pirate", where that character is 'r'. An empty root contains
// nothing.
bool path_inside(std::string_view root, std::string_view path) {
  root = without_trailing_slashes(root);
  path = without_trailing_slashes(path);
  if (root.empty() || path.size() < root.size() || path.compare(0, root.size(), root) != 0) return false;
  return path.size() == root.size() || root == "/" || path[root.size()] == '/';
}

// Both paths must exist, since each is resolved first. This catches a link below the root that
// leads out of it, which path_inside alone can't see.
bool really_inside(const std::string& root, const std::string& path) {
  auto r = real_path(root), p = real_path(path);
  return r && p && path_inside(*r, *p);
}

// Accepts a single folder name and nothing that could move elsewhere. The explicit length 3 keeps
// the NUL in the set of refused characters.
bool plain_part(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.size() <= NAME_MAX &&
         name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// Any failure to resolve or open the folder gives an empty listing, not an error.
FolderListing list_place_folder(const std::string& folder, const std::string& root) {
  FolderListing out;
  auto real_root = real_path(root);
  auto real_folder = real_path(folder);
  if (!real_root || !real_folder || !path_inside(*real_root, *real_folder)) return out;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return out;
  while (auto* e = ::readdir(dir)) {
    std::string_view name = e->d_name;
    if (name == "." || name == ".." || hidden(name)) continue;
    const std::string full = joined(folder, name);
    struct stat lst, st;
    // lstat tells whether the entry is a link, and stat describes what it leads to. A link with no
    // target fails the second call and is skipped.
    if (::lstat(full.c_str(), &lst) != 0 || ::stat(full.c_str(), &st) != 0) continue;
    // A symbolic link is followed only while it stays inside the place.
    if (S_ISLNK(lst.st_mode)) {
      auto target = real_path(full);
      if (!target || !path_inside(*real_root, *target)) continue;
    }
    if (S_ISDIR(st.st_mode)) {
      if (out.folders.size() < kPlaceListLimit) out.folders.push_back(replace_invalid_utf8(name));
    } else if (out.files.size() < kPlaceListLimit && importable(name)) {
      double modified = static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
      // Times before 1970 are given as 0.
      out.files.push_back({replace_invalid_utf8(name), replace_invalid_utf8(full), static_cast<std::uint64_t>(st.st_size),
                           modified > 0 ? modified : 0});
    }
    // Folders and files have separate limits, so reading goes on until both are full.
    if (out.folders.size() >= kPlaceListLimit && out.files.size() >= kPlaceListLimit) break;
  }
  ::closedir(dir);
  std::vector<std::pair<std::string, std::string>> keyed;
  // std::move is only a cast here, so lower_case still reads the whole name before it is moved
  // into the pair.
  for (auto& f : out.folders) keyed.emplace_back(lower_case(f), std::move(f));
  // Names that differ only in case have equal keys and keep the order in which the folder gave
  // them.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  out.folders.clear();
  for (auto& k : keyed) out.folders.push_back(std::move(k.second));
  // Newest first, with equal times ordered by name.
  std::stable_sort(out.files.begin(), out.files.end(), [](const PlaceFile& a, const PlaceFile& b) {
    if (a.modified_unix != b.modified_unix) return a.modified_unix > b.modified_unix;
    return a.name < b.name;
  });
  return out;
}

std::string export_base_name(std::string_view name, std::string_view ext) {
  std::string s(trim_white_space(name));
  const std::string suffix = "." + std::string(ext);
  // Repeated endings all go, so "Trip.gpx.gpx" becomes "Trip" and the caller adds a single one.
  // The comparison is case-sensitive.
  while (s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0)
    s.erase(s.size() - suffix.size());
  std::string kept;
  for (char c : s)  // a NUL would cut the path short, so it goes too
    if (c != '\0' && !std::strchr("\"*/:<>?\\|", c)) kept += c;
  s = std::string(trim_white_space(kept));
  // Room for " (999)", the extension and the writer's ".part" within a file name's 255 bytes.
  if (s.size() > 200) {
    // If byte 200 continues a character, the cut moves back to that character's first byte: a
    // two-byte letter at 199 and 200 is dropped whole.
    std::size_t cut = 200;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xc0) == 0x80) --cut;
    s = std::string(trim_white_space(s.substr(0, cut)));
  }
  return s.empty() ? "Tidelark" : s;
}

std::string free_export_name(const std::string& folder, const std::string& base, const std::string& ext) {
  // lstat also finds a link whose target is gone, so that name counts as taken. With "Trip" taken,
  // "Trip (2)" is tried next.
  auto taken = [&](const std::string& n) {
    struct stat st;
    return ::lstat(joined(folder, n + "." + ext).c_str(), &st) == 0;
  };
  if (!taken(base)) return base;
  for (int i = 2; i <= 999; ++i) {
    auto n = base + " (" + std::to_string(i) + ")";
    if (!taken(n)) return n;
  }
  return base;
}

std::string places_json(const PlacesView& v) {
  std::string out;
  JsonWriter w(out);
  w.begin_object().key("places").begin_array();
  // The device comes first, even when no drives are known.
  w.begin_object().member("id", "device").member("kind", "device").member("label", "").key("size_bytes").unsigned_integer(0).end_object();
  for (const auto& d : v.drives) {
    w.begin_object().member("id", replace_invalid_utf8(d.id)).member("kind", d.kind == DriveKind::Sd ? "sd" : "usb");
    w.member("label", replace_invalid_utf8(d.label)).key("size_bytes").unsigned_integer(d.size_bytes).end_object();
  }
  w.end_array();
  // folder, path and the listed names were made valid UTF-8 when they were stored; the ids and
  // labels of drives are cleaned here.
  w.member("open", replace_invalid_utf8(v.open)).member("folder", v.folder).member("path", v.path);
  w.key("folders").texts(v.listing.folders);
  w.key("files").begin_array();
  for (const auto& f : v.listing.files) {
    w.begin_object().member("name", f.name).member("path", f.path).key("size_bytes").unsigned_integer(f.size_bytes);
    w.key("modified_unix").number(f.modified_unix).end_object();
  }
  w.end_array();
  w.key("busy").boolean(v.busy).key("read_only").boolean(v.read_only);
  w.key("error").opt_text(v.error).key("detail").opt_text(v.detail).end_object();
  return out;
}

void places_watch(const PlacesHost& h, bool on, const std::optional<std::string>& home,
                  const std::optional<std::string>& folder) {
  std::vector<std::string> to_unmount;
  std::optional<std::string> notice;
  {
    std::lock_guard l(*h.mutex);
    auto& b = *h.browser;
    if (on) {
      // An absent or empty home keeps the earlier one, while the transfer folder is replaced each
      // time, even by none.
      if (home && !home->empty()) b.home = *home;
      b.transfer_folder = folder && !folder->empty() ? folder : std::nullopt;
      // Makes places_listing_due answer yes without waiting out its two seconds.
      b.refresh_wanted = true;
      reset_places(b);
    } else {
      b.view.reset();
      b.read_only_here.clear();
      // Taken out of the browser under the lock, so just one job unmounts these drives.
      to_unmount = std::exchange(b.mounted_here, {});
      notice = std::exchange(b.export_notice, std::nullopt);
    }
    h.publish();
  }
  if (on) {
    open_place(h, "device");
    return;
  }
  if (to_unmount.empty()) return;
  h.submit([h, to_unmount, notice] {
    bool all = false;
    try {
      all = unmount_drives(to_unmount);
    } catch (...) {
      all = false;
    }
    // An export notice waits for the unmount attempt, so that it can say whether the drive may be
    // taken out.
    if (!notice) return;
    std::lock_guard l(*h.mutex);
    h.post_notice(*notice + (all ? ". You can take out the drive now." : ". Wait a moment before taking out the drive."));
  });
}

void place_open(const PlacesHost& h, const std::string& id) { open_place(h, id); }

void place_folder(const PlacesHost& h, const std::string& into) {
  std::string shown, root;
  {
    std::lock_guard l(*h.mutex);
    auto& b = *h.browser;
    if (!b.view || b.view->busy) return;
    shown = b.shown, root = b.root;
  }
  if (root.empty() || shown.empty()) return;
  std::optional<std::string> next;
  if (into == "..") {
    // At the top of the place there is nothing further up to show.
    if (same_path(shown, root)) return;
    auto up = parent_of(shown);
    if (path_inside(root, up) && is_directory(up) && really_inside(root, up)) next = up;
  } else if (plain_part(into)) {
    auto down = joined(shown, into);
    // The part is plain, but it may be a link, so its real location is checked as well.
    if (is_directory(down) && really_inside(root, down)) next = down;
  }
  if (!next) return;
  {
    // The browser may have moved on while the folder was looked at.
    std::lock_guard l(*h.mutex);
    if (!h.browser->view || h.browser->shown != shown) return;
  }
  show_folder(h, *next);
}

std::optional<PlaceExportTarget> place_export_target(const PlacesHost& h) {
  std::lock_guard l(*h.mutex);
  auto& b = *h.browser;
  if (!b.view || b.view->busy || b.view->read_only || b.view->path.empty()) return std::nullopt;
  // A copy of the place as it is now, so the export can go there even if the user browses on.
  return PlaceExportTarget{b.view->open, b.shown, b.root};
}

void place_export(const PlacesHost& h, const std::string& name, bool dashboards) {
  if (auto target = place_export_target(h)) place_export_to(h, *target, name, dashboards);
}

void place_export_to(const PlacesHost& h, const PlaceExportTarget& target, const std::string& name, bool dashboards) {
  const std::string ext = dashboards ? "tldash" : "gpx";
  const std::string &open = target.open, &shown = target.shown, &root = target.root;
  // The folder shown may have been swapped for a link since it was listed.
  if (!really_inside(root, shown)) return;
  auto base = export_base_name(name, ext);
  auto file = free_export_name(shown, base, ext);
  // Runs without the lock, so writing a file doesn't hold up the browser's other work.
  auto notice = h.write_export(joined(shown, file + "." + ext));
  bool still_shown = false;
  {
    std::lock_guard l(*h.mutex);
    auto& b = *h.browser;
    // For a drive mounted by the browser, the notice is kept until places_watch closes it and
    // unmounts the drive.
    if (open != "device" && contains(b.mounted_here, open)) b.export_notice = notice;
    still_shown = b.view && same_path(b.shown, shown) && b.root == root;
  }
  // The listing shows the new file; a browser gone elsewhere meanwhile stays where it is.
  if (still_shown) show_folder(h, shown);
}

// Due at once when nothing was listed yet or a refresh is wanted, otherwise two seconds after the
// last time: listed at 10.0 s, it says no at 11.5 s and yes at 12.0 s. It takes no lock itself.
bool places_listing_due(PlacesBrowser& b, std::chrono::steady_clock::time_point now) {
  if (!b.view) return false;
  if (!b.refresh_wanted && b.listed_at && now - *b.listed_at < std::chrono::seconds(2)) return false;
  b.listed_at = now;
  return true;
}

void places_drives_listed(const PlacesHost& h, std::vector<Drive> drives) {
  bool back_home = false;
  {
    std::lock_guard l(*h.mutex);
    auto& b = *h.browser;
    b.refresh_wanted = false;
    // A listing started before a mount finished can lack its mount point. For drives mounted here
    // the known one is kept, so they aren't mounted again.
    for (auto& d : drives)
      if (!d.mount_point && contains(b.mounted_here, d.id))
        if (auto* old = find_drive(b.drives, d.id)) d.mount_point = old->mount_point;
    // Drives that were pulled out are forgotten, and the read-only marks go with them. The order
    // matters, because the second step reads the list that the first one trimmed.
    std::erase_if(b.mounted_here, [&](const std::string& id) { return !find_drive(drives, id); });
    std::erase_if(b.read_only_here, [&](const std::string& id) { return !contains(b.mounted_here, id); });
    b.drives = std::move(drives);
    if (!b.view) return;
    b.view->drives = b.drives;
    // The open drive is gone, so the browser falls back to the device's own place once the lock is
    // released.
    back_home = b.view->open != "device" && !find_drive(b.drives, b.view->open);
    h.publish();
  }
  if (back_home) open_place(h, "device");
}

}  // namespace navorin::device
