// The places browser: the device's files folder and the removable drives, walked folder by
// folder, with the files the app can import listed and exports written into the folder shown.
// A place's top folder is a fence: no name, ".." or symbolic link leads outside it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/drives.h"

namespace navorin::device {

struct PlaceFile {
  std::string name, path;
  std::uint64_t size_bytes = 0;
  double modified_unix = 0;
  bool operator==(const PlaceFile&) const = default;
};

struct FolderListing {
  std::vector<std::string> folders;
  std::vector<PlaceFile> files;
};

constexpr std::size_t kPlaceListLimit = 500;

// The sub-folders and importable files of folder, sorted; entries (symbolic links among them)
// whose real place lies outside root are left out. An unreadable folder gives empty lists.
FolderListing list_place_folder(const std::string& folder, const std::string& root);

// True when path is root or lies under it, compared part by part ("/a/bc" is not under "/a/b").
bool path_inside(std::string_view root, std::string_view path);
// Like path_inside, but for the real places both lead to, symbolic links followed.
bool really_inside(const std::string& root, const std::string& path);
// One plain path part: not empty, ".", "..", no "/", "\" or NUL, at most 255 bytes.
bool plain_part(std::string_view name);
// The export's base name from the user's name (trimmed, trailing ".ext" cut, unsafe
// characters removed, "Tidelark" when nothing is left).
std::string export_base_name(std::string_view name, std::string_view ext);
// The first of "base.ext", "base (2).ext" ... "base (999).ext" that isn't in folder (the base
// name alone when all are taken); answers the name without the extension.
std::string free_export_name(const std::string& folder, const std::string& base, const std::string& ext);

struct PlacesView {
  std::vector<Drive> drives;  // the places after "device"
  std::string open = "device", folder, path;
  FolderListing listing;
  bool busy = false, read_only = false;
  std::optional<std::string> error, detail;
};
// The "places" section for a browser that is on.
std::string places_json(const PlacesView& v);

// The browser's working data, kept in the core's shared state behind its mutex.
struct PlacesBrowser {
  std::optional<PlacesView> view;  // none while the browser is off
  std::vector<Drive> drives;
  std::vector<std::string> mounted_here, read_only_here;
  std::optional<std::string> home, transfer_folder;
  std::string root, shown;
  std::optional<std::string> export_notice;
  bool refresh_wanted = false;
  std::optional<std::chrono::steady_clock::time_point> listed_at;
  std::string sys_block = "/sys/block";
};

// How the browser reaches the core: its lock, its data, the worker pool and the notices.
struct PlacesHost {
  std::shared_ptr<void> keep;  // keeps mutex and browser alive in jobs
  std::mutex* mutex = nullptr;
  PlacesBrowser* browser = nullptr;
  std::function<void()> publish;                       // under the lock, after the view changed
  std::function<void(std::function<void()>)> submit;   // a blocking job on the pool
  std::function<void(std::string)> post_notice;        // under the lock
  // Writes the export to the full path (without the lock); answers the notice it posted, if any.
  std::function<std::optional<std::string>(const std::string& path)> write_export;
};

void places_watch(const PlacesHost& h, bool on, const std::optional<std::string>& home,
                  const std::optional<std::string>& folder);
void place_open(const PlacesHost& h, const std::string& id);
void place_folder(const PlacesHost& h, const std::string& into);
void place_export(const PlacesHost& h, const std::string& name, bool dashboards);
// The same in two steps, for an export written after later commands have run: the folder the
// browser shows when it is asked (takes the lock; none while nothing can be written there), and
// the export into that folder, whatever the browser shows by then.
struct PlaceExportTarget {
  std::string open, shown, root;
};
std::optional<PlaceExportTarget> place_export_target(const PlacesHost& h);
void place_export_to(const PlacesHost& h, const PlaceExportTarget& target, const std::string& name, bool dashboards);

// The places task's tick, under the lock: true when the drives are to be listed now.
bool places_listing_due(PlacesBrowser& b, std::chrono::steady_clock::time_point now);
// The drive listing's answer (takes the lock).
void places_drives_listed(const PlacesHost& h, std::vector<Drive> drives);

}  // namespace navorin::device
