// The settings part of the core's shared state and the four operations every settings change
// goes through. The caller owns the state lock and the records behind it; the operations
// that take the lock themselves are given it.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>
#include <string_view>

#include "base/base.h"
#include "connections/connections.h"
#include "settings/json_text.h"
#include "settings/store.h"

namespace navorin::settings {

// The "settings" section of the state document.
struct SettingsView {
  bool ready = false;
  Json values = Json::object();  // every registry key, ascending byte order
  std::uint64_t version = 0;
  std::string boat;
  std::optional<std::string> last_error;
};

// An advisory lock on "settings.lock" in a settings folder, held while a core uses the folder
// and dropped by the system when the process ends, however it ends: a second copy of the core
// (or of the window) on the same folder is refused instead of overwriting the first's files.
class FolderLock {
 public:
  // Locks the folder of settings_file, and the folder the file really lives in when a link
  // leads elsewhere. The error when another process holds either, or when either can't be
  // locked (then nothing there may be written); the cores of one process share its lock.
  static Result<FolderLock> take(const std::string& settings_file);
  // Why nothing should be written there though the lock was taken: a settings.lock that older
  // releases lock couldn't be locked (a folder, a link, another user's file in its place).
  std::optional<std::string> unsafe_to_write() const;
  struct Held;

 private:
  std::vector<std::shared_ptr<Held>> held_;
};

// The folder of settings_file with symbolic links resolved, or the folder as given when it
// can't be resolved.
std::string resolved_folder(const std::string& settings_file);

// Before any database is open: the defaults, version 0, no boat, no error.
SettingsView initial_settings_view();

struct SettingsState {
  SettingsView view = initial_settings_view();
  // The lock on the folder of the open file (or of a failed open's, while its files are used).
  // The core lets it go when its thread, the only writer, has ended; declared before the store,
  // so that otherwise it goes only once the store has closed.
  FolderLock folder_lock;
  std::optional<Store> store;
  // Set by a successful open, and by a failed one while none is open: other modules find the
  // folder beside the settings file by it, and the files saved there are still theirs.
  std::optional<std::string> path;
  // Why the last open failed, while no store is open: every change is refused with it.
  std::optional<std::string> open_error;
  // The token store beside the open file (kept behind the same lock): a connection list that
  // is stored with tokens gives them to it, so that no token rests in the database.
  connections::SignalkTokens* tokens = nullptr;
  // What the user must be told about the open file (stored values that no longer read and were
  // kept aside); the runtime posts them as notices and empties the list.
  std::vector<std::string> notices;
};

// Each of these takes `lock` itself, so the caller must not hold it.
void open_settings(std::mutex& lock, SettingsState& settings, connections::SignalkTokens& tokens,
                   const std::string& path);
// Why a change was refused, as words that can follow "Setting not changed: " in one sentence;
// none when it was stored (or dropped, before any open).
using Refusal = std::optional<std::string>;
Refusal set_setting(std::mutex& lock, SettingsState& settings, std::string_view key, const Json& value);
void reset_setting(std::mutex& lock, SettingsState& settings, std::string_view key);
// Moves tokens of an older connection list into the token store; when any entry had one,
// stores the list without them (as set_setting does), leaving no copy of the old value.
void migrate_signalk_tokens(std::mutex& lock, SettingsState& settings, connections::SignalkTokens& tokens);

// The same with the lock already held (for callers inside a locked span). They do not take
// the lock and do not migrate tokens.
// True when the database opened (the caller then runs migrate_signalk_tokens unlocked).
bool open_settings_locked(SettingsState& settings, connections::SignalkTokens& tokens, const std::string& path);
Refusal set_setting_locked(SettingsState& settings, std::string_view key, const Json& value);
void reset_setting_locked(SettingsState& settings, std::string_view key);

// With the lock held: brings the view up to date after an operation with this outcome.
void refresh_settings_view(SettingsState& settings, const Result<void>& outcome);

// The section's object, {"ready":..,"values":{..},"version":..,"boat":..,"last_error":..},
// appended compactly (without the "settings" name before it).
void append_settings_section(std::string& out, const SettingsView& view);

// The current value of a key as the view shows it (the default before any open).
const Json& view_value(const SettingsView& view, std::string_view key);

}  // namespace navorin::settings
