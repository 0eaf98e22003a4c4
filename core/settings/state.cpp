#include "settings/state.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>

#include "settings/registry.h"

namespace navorin::settings {

namespace {

// Signal K tokens are secrets: a list stored by an older release may still carry them until
// the next open moves them out, and the state document never shows them.
bool carries_token(const Json& list) {
  if (!list.is_array()) return false;
  for (const auto& e : list)
    if (e.is_object() && e.contains("token")) return true;
  return false;
}

}  // namespace

std::string resolved_folder(const std::string& settings_file) {
  auto parent = std::filesystem::path(settings_file).parent_path().string();
  if (parent.empty()) parent = ".";
  char buf[PATH_MAX];
  if (::realpath(parent.c_str(), buf)) return buf;
  return parent;
}

struct FolderLock::Held {
  int dir_fd = -1, file_fd = -1;
  // Why settings.lock isn't held while the folder itself is.
  std::optional<std::string> file_unlocked;
  ~Held() {
    if (file_fd >= 0) ::close(file_fd);
    if (dir_fd >= 0) ::close(dir_fd);
  }
};

namespace {
// The folders this process holds: flock belongs to one open file, so a second open here
// would be refused like another copy's.
std::mutex held_mutex;
std::map<std::string, std::weak_ptr<FolderLock::Held>> held_folders;

std::string errno_text(int e) { return std::error_code(e, std::generic_category()).message(); }

// The folder the settings file itself lives in: a file link leads to another folder, whose
// database another copy may open directly. A link to a file not made yet leads to the folder
// SQLite will make it in.
std::string real_folder_of_file(std::string file) {
  for (int hops = 0; hops < 40; ++hops) {
    char buf[PATH_MAX];
    if (::realpath(file.c_str(), buf)) return resolved_folder(buf);
    struct stat st;
    if (::lstat(file.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    const ssize_t n = ::readlink(file.c_str(), buf, sizeof buf - 1);
    if (n <= 0) break;
    const std::string target(buf, static_cast<std::size_t>(n));
    file = target.front() == '/' ? target : (std::filesystem::path(file).parent_path() / target).string();
  }
  return resolved_folder(file);
}

enum class Taken { held, busy, failed };

// flock, exclusive and without waiting, with a signal's interruption retried.
Taken lock_exclusive(int fd) {
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    return errno == EWOULDBLOCK ? Taken::busy : Taken::failed;
  }
  return Taken::held;
}

// Locks one folder: its directory itself, which no deleting or replacing of a file undoes,
// and "settings.lock" in it, which older releases lock. A lock file that is not a plain file,
// or can't be opened or locked, leaves the folder locked against this release only, and says
// why; one that can't be made where nothing can be written needs no more than the folder's.
Result<std::shared_ptr<FolderLock::Held>> lock_folder(const std::string& folder) {
  if (auto held = held_folders[folder].lock()) return held;
  auto in_use = [&] {
    return make_error("the settings folder " + folder + " is in use by another running copy of Tidelark Navorin");
  };
  auto why = [&](const std::string& cause) { return "the settings folder " + folder + " can't be locked (" + cause + ")"; };
  auto cannot = [&](const std::string& cause) { return make_error(why(cause)); };
  auto held = std::make_shared<FolderLock::Held>();
  held->dir_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that isn't there holds nothing to lock; the open that follows fails in it.
  if (held->dir_fd < 0 && errno == ENOENT) return std::shared_ptr<FolderLock::Held>();
  if (held->dir_fd < 0) return cannot("it can't be opened: " + errno_text(errno));
  if (auto t = lock_exclusive(held->dir_fd); t != Taken::held) {
    if (t == Taken::busy) return in_use();
    // A file system that locks no folders (NFS): the lock file alone must hold it.
    ::close(held->dir_fd);
    held->dir_fd = -1;
  }
  // With neither lock held, the folder is refused like a folder in use.
  auto partly = [&](std::shared_ptr<FolderLock::Held>& held, const std::string& cause) -> Result<std::shared_ptr<FolderLock::Held>> {
    if (held->dir_fd < 0) return cannot(cause);
    held->file_unlocked = why(cause);
    return held;
  };
  const std::string file = folder + "/settings.lock";
  for (int tries = 0; tries < 8; ++tries) {
    struct stat st;
    if (::lstat(file.c_str(), &st) == 0) {
      if (S_ISLNK(st.st_mode)) return partly(held, "settings.lock there is a symbolic link");
      if (S_ISDIR(st.st_mode)) return partly(held, "settings.lock there is a folder");
      if (!S_ISREG(st.st_mode)) return partly(held, "settings.lock there isn't a plain file");
    }
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    const int made = fd < 0 ? errno : 0;
    if (fd < 0 && (made == EROFS || made == EACCES || made == EPERM || made == ENOSPC || made == EDQUOT))
      fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      const int e = errno;
      // Nothing can be made here, by this copy or another: the directory's lock holds it.
      if (e == ENOENT && made != 0 && made != ENOENT) {
        if (held->dir_fd < 0) return cannot("settings.lock can't be made there: " + errno_text(made));
        return held;
      }
      if (e == ENOENT) continue;  // deleted between the two opens
      return partly(held, "settings.lock there can't be opened: " + errno_text(made ? made : e));
    }
    struct stat opened;
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
      ::close(fd);
      return partly(held, "settings.lock there isn't a plain file");
    }
    if (auto t = lock_exclusive(fd); t != Taken::held) {
      const int e = errno;
      ::close(fd);
      if (t == Taken::busy) return in_use();
      return partly(held, "settings.lock there can't be locked: " + errno_text(e));
    }
    // A file deleted or replaced before it was locked locks nothing: the name is checked again.
    if (::lstat(file.c_str(), &st) == 0 && st.st_dev == opened.st_dev && st.st_ino == opened.st_ino) {
      held->file_fd = fd;
      return held;
    }
    ::close(fd);
  }
  return partly(held, "settings.lock there keeps being replaced");
}
}  // namespace

Result<FolderLock> FolderLock::take(const std::string& settings_file) {
  FolderLock lock;
  std::vector<std::string> folders{resolved_folder(settings_file)};
  if (auto real = real_folder_of_file(settings_file); real != folders.front()) folders.push_back(real);
  std::lock_guard guard(held_mutex);
  for (const auto& folder : folders) {
    auto held = lock_folder(folder);
    if (!held) return held.error();
    if (!*held) continue;
    held_folders[folder] = *held;
    lock.held_.push_back(std::move(*held));
  }
  return lock;
}

std::optional<std::string> FolderLock::unsafe_to_write() const {
  for (const auto& h : held_)
    if (h->file_unlocked) return h->file_unlocked;
  return std::nullopt;
}

SettingsView initial_settings_view() {
  SettingsView view;
  for (const auto& def : registry()) view.values[std::string(def.key)] = default_value(def);
  return view;
}

void refresh_settings_view(SettingsState& settings, const Result<void>& outcome) {
  if (!settings.store) return;
  SettingsView& view = settings.view;
  // Nothing is cached: every refresh reads all values and the boat name.
  if (auto values = settings.store->values()) view.values = std::move(*values);
  auto boat = settings.store->boat_name();
  view.boat = boat ? boat->second : std::string();
  view.version += 1;
  if (outcome)
    view.last_error.reset();
  else
    view.last_error = outcome.message();
}

namespace {

// A stored value that no longer reads would be overwritten by the next change of its key, and
// the user would lose it without a word: it goes into a private file beside the settings file
// first, its row goes only once that file is written, and the user is told where it is.
void set_aside_unreadable(SettingsState& settings, const std::string& path) {
  auto found = settings.store->unreadable();
  if (!found) return;
  const std::string folder = std::filesystem::path(path).parent_path().string();
  for (const auto& [key, text] : *found) {
    const std::string file = (folder.empty() ? std::string(".") : folder) + "/unreadable-" + key + "-" +
                             std::to_string(now_millis()) + ".json";
    if (!write_file_atomic(file, text, true)) {
      // Kept in the database, unchanged, until it can be kept elsewhere.
      settings.notices.push_back("The saved " + key + " couldn't be read, and couldn't be kept aside either.");
      continue;
    }
    // A row that can't be cleared (the file busy elsewhere) is still told: the copy is made,
    // and the next start keeps it aside again.
    auto cleared = settings.store->reset(key);
    const std::string left = cleared ? "" : " It couldn't be cleared from the settings: " + cleared.message() + ".";
    if (key == "dashboards.list")
      settings.notices.push_back("Your saved dashboards couldn't be read: they are kept in " + file +
                                 ", and the starting dashboards are shown." + left);
    else
      settings.notices.push_back("The saved " + key + " couldn't be read: it is kept in " + file +
                                 ", and its usual value is used." + left);
  }
}

bool folder_exists(const std::string& file) {
  const auto parent = std::filesystem::path(file).parent_path();
  struct stat st;
  return ::stat(parent.empty() ? "." : parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool zero_length_file(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0;
}

// What makes the thing at path unreadable as a settings file, when it is that rather than
// the folder, the disk or another program: a folder in its place or a file that isn't
// SQLite's (found before SQLite opens it: its failed open would delete the write-ahead log
// beside it), or, once an open failed with open_error, one whose pages no longer read. A
// database of another program is not damaged.
std::optional<std::string> damage_of(const std::string& path, const std::string* open_error) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  if (S_ISDIR(st.st_mode)) return "a folder is in its place";
  if (!S_ISREG(st.st_mode) || st.st_size == 0) return std::nullopt;
  static constexpr std::string_view kMagic("SQLite format 3\0", 16);
  char head[16];
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  const ssize_t got = ::read(fd, head, sizeof head);
  ::close(fd);
  if (got < 0) return std::nullopt;
  if (std::string_view(head, static_cast<std::size_t>(got)) != kMagic) return "it isn't a settings database";
  // SQLite's own words for a damaged file.
  if (open_error && (open_error->find("malformed") != std::string::npos || open_error->find("not a database") != std::string::npos))
    return "it is damaged";
  return std::nullopt;
}

// Moves the damaged file (and its write-ahead log) to a free name beside it, as
// "settings-unreadable.db", "settings-unreadable (2).db", ...; the name it got, as the user reads it.
Result<std::string> set_aside_damaged(const std::string& path) {
  const std::filesystem::path p(path);
  const std::string folder = p.parent_path().empty() ? std::string(".") : p.parent_path().string();
  const std::string stem = p.stem().string() + "-unreadable", ext = p.extension().string();
  struct stat st;
  for (int n = 1; n <= 999; ++n) {
    const std::string name = n == 1 ? stem + ext : stem + " (" + std::to_string(n) + ")" + ext;
    const std::string to = folder + "/" + name;
    if (::lstat(to.c_str(), &st) == 0 || ::lstat((to + "-wal").c_str(), &st) == 0) continue;
    if (::rename(path.c_str(), to.c_str()) != 0) return make_error(std::error_code(errno, std::generic_category()).message());
    for (const char* side : {"-wal", "-shm"})
      if (::lstat((path + side).c_str(), &st) == 0) (void)::rename((path + side).c_str(), (to + side).c_str());
    if (int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
    return name;
  }
  return make_error("every name for it is taken");
}

}  // namespace

bool open_settings_locked(SettingsState& settings, connections::SignalkTokens& tokens, const std::string& path) {
  // Nothing in a folder another copy uses is read, moved or written.
  auto lock = FolderLock::take(path);
  if (!lock) {
    settings.view.last_error = "Couldn't open the settings: " + lock.message();
    if (!settings.store) settings.open_error = lock.message();
    return false;
  }
  // What another copy could be writing meanwhile is read, never written, moved or made.
  const auto no_writing = lock->unsafe_to_write();
  // An empty file (as a damaged card leaves it) opens as a new database without a word.
  const bool was_empty = zero_length_file(path);
  std::optional<std::string> told;
  // A damaged file is kept aside before a new one is made in its place.
  auto keep_aside = [&](const std::string& damage, const std::string& why) -> Result<Store> {
    auto kept = set_aside_damaged(path);
    if (!kept) return make_error(why + ", and it couldn't be kept aside: " + kept.message());
    told = "Your settings couldn't be read (" + damage + "): the file is kept as " + *kept +
           ", and the usual settings are used.";
    return Store::open(path, no_writing);
  };
  Result<Store> store = make_error("");
  if (auto damage = damage_of(path, nullptr); damage && !no_writing) {
    store = keep_aside(*damage, *damage);
  } else {
    store = Store::open(path, no_writing);
    if (!store)
      if (auto later = damage_of(path, &store.message()); later && !no_writing) store = keep_aside(*later, store.message());
  }
  if (!store) {
    // The open store, if any, stays in place; only the message changes.
    settings.view.last_error = "Couldn't open the settings: " + store.message();
    if (!settings.store && folder_exists(path)) {
      // What is saved beside the file is still the sailor's: the other modules list it.
      settings.path = path;
      settings.open_error = store.message();
      settings.folder_lock = std::move(*lock);
    }
    return false;
  }
  settings.store.reset();
  settings.store.emplace(std::move(*store));
  settings.folder_lock = std::move(*lock);
  settings.path = path;
  settings.open_error.reset();
  settings.view.ready = true;
  tokens = connections::load_signalk_tokens(path);
  settings.tokens = &tokens;
  // A file that can only be read is in force, and the user learns that changes won't stay.
  if (const auto& why = settings.store->read_only()) {
    refresh_settings_view(settings, make_error(*why));
  } else {
    set_aside_unreadable(settings, path);
    refresh_settings_view(settings, {});
  }
  if (was_empty)
    told = "The settings file was empty, so the usual settings are used: dashboards, connections, brightness and the "
           "rest are as they first were.";
  // Kept in the section until the next change succeeds, and told as a notice.
  if (told) {
    settings.view.last_error = *told;
    settings.notices.push_back(*told);
  }
  return true;
}

void open_settings(std::mutex& lock, SettingsState& settings, connections::SignalkTokens& tokens,
                   const std::string& path) {
  bool opened = false;
  {
    std::lock_guard guard(lock);
    opened = open_settings_locked(settings, tokens, path);
  }
  if (opened) migrate_signalk_tokens(lock, settings, tokens);
}

namespace {
// While the settings can't be opened, a change is refused, and the section says why.
Refusal refuse_unopened(SettingsState& settings) {
  std::string why = "the settings can't be opened (" + *settings.open_error + ")";
  settings.view.last_error = "Setting not changed: " + why;
  settings.view.version += 1;
  return why;
}

// The view brought up to date after a change, and why it was refused.
Refusal changed(SettingsState& settings, const Result<void>& outcome) {
  refresh_settings_view(settings, outcome);
  if (outcome) return std::nullopt;
  const auto& store = *settings.store;
  if (store.read_only() && store.read_only_cause() && outcome.message() == *store.read_only())
    return "the settings can't be saved (" + *store.read_only_cause() + ")";
  return outcome.message();
}
}  // namespace

Refusal set_setting_locked(SettingsState& settings, std::string_view key, const Json& value) {
  // Before any open the value is dropped without a message.
  if (!settings.store) return settings.open_error ? refuse_unopened(settings) : std::nullopt;
  const SettingDef* def = find_setting_def(key);
  if (key == "connections.list" && carries_token(value) && def && !validate_value(*def, value) &&
      !settings.store->read_only()) {
    // Tokens go to their own private file before the list is stored, never into the database.
    Json list = value;
    if (settings.tokens) {
      connections::take_tokens_from_list(*settings.tokens, list);
    } else {
      for (auto& e : list)
        if (e.is_object()) e.erase("token");
    }
    return changed(settings, settings.store->set_erasing(key, list));
  }
  return changed(settings, settings.store->set(key, value));
}

void reset_setting_locked(SettingsState& settings, std::string_view key) {
  if (!settings.store) {
    if (settings.open_error) refuse_unopened(settings);
    return;
  }
  refresh_settings_view(settings, settings.store->reset(key));
}

Refusal set_setting(std::mutex& lock, SettingsState& settings, std::string_view key, const Json& value) {
  std::lock_guard guard(lock);
  return set_setting_locked(settings, key, value);
}

void reset_setting(std::mutex& lock, SettingsState& settings, std::string_view key) {
  std::lock_guard guard(lock);
  reset_setting_locked(settings, key);
}

void migrate_signalk_tokens(std::mutex& lock, SettingsState& settings, connections::SignalkTokens& tokens) {
  constexpr std::string_view key = "connections.list";
  Json list;
  {
    std::lock_guard guard(lock);
    if (settings.store) {
      auto v = settings.store->get(key);
      list = v ? std::move(*v) : view_value(settings.view, key);
    } else {
      list = view_value(settings.view, key);
    }
  }
  bool removed = false;
  {
    std::lock_guard guard(lock);
    removed = connections::take_tokens_from_list(tokens, list);
  }
  if (!removed) return;
  std::lock_guard guard(lock);
  if (settings.store) refresh_settings_view(settings, settings.store->set_erasing(key, list));
}

const Json& view_value(const SettingsView& view, std::string_view key) {
  static const Json null_value;
  auto it = view.values.find(key);
  return it == view.values.end() ? null_value : *it;
}

void append_settings_section(std::string& out, const SettingsView& view) {
  out += "{\"ready\":";
  out += view.ready ? "true" : "false";
  out += ",\"values\":";
  auto list = view.values.find("connections.list");
  // Tokens, certificate pins and whole Signal K client ids stay out of the document; the
  // "connection_list" view shows what the user may see of them.
  auto secret = [](const Json& e) {
    return e.is_object() && (e.contains("token") || e.contains("cert_sha256") || e.contains("client_id"));
  };
  if (list != view.values.end() && list->is_array() && std::any_of(list->begin(), list->end(), secret)) {
    Json values = view.values;
    for (auto& e : values["connections.list"])
      if (e.is_object()) e.erase("token"), e.erase("cert_sha256"), e.erase("client_id");
    append_compact_json(out, values);
  } else {
    append_compact_json(out, view.values);
  }
  out += ",\"version\":";
  out += std::to_string(view.version);
  out += ",\"boat\":";
  append_json_string(out, view.boat);
  out += ",\"last_error\":";
  if (view.last_error)
    append_json_string(out, *view.last_error);
  else
    out += "null";
  out += '}';
}

}  // namespace navorin::settings
