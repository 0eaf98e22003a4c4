// settings.db: one JSON value per setting key and owner (this device, the user or the active
// boat), with when and by which device each row was last changed.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/base.h"
#include "settings/json_text.h"
#include "settings/registry.h"
#include "sqlite/sqlite.h"

namespace navorin::settings {

// The error of every store operation, as the user reads it: SQLite's own message, "there is
// no setting called {key}", or "{key} {message}".
using SettingsError = Error;
Error no_such_setting(std::string_view key);
Error invalid_value(std::string_view key, std::string_view message);

// The schema steps this build knows; a file at this version or above runs none.
inline constexpr int kSchemaVersion = 2;

class Store {
 public:
  // Opens or creates the file and brings its schema up to date. A file that can be read but
  // not written, or whose device is full, opens read-only (see read_only); a file that holds
  // another program's tables is refused before anything in it changes.
  // With no_writing, a file that could take changes opens read-only with that cause, and a
  // missing one is not made.
  static Result<Store> open(const std::string& path, const std::optional<std::string>& no_writing = std::nullopt);
  // Why changes cannot be saved, as the user reads it; set and reset then fail with it.
  const std::optional<std::string>& read_only() const { return read_only_; }
  // The cause alone ("the file … is read-only"), for messages that say it within a sentence.
  const std::optional<std::string>& read_only_cause() const { return read_only_cause_; }

  Result<Json> get(std::string_view key);
  Result<void> set(std::string_view key, const Json& value);
  Result<void> reset(std::string_view key);
  // set, leaving no copy of the value it replaces in the file or its write-ahead log (a
  // connection list whose tokens were just moved out).
  Result<void> set_erasing(std::string_view key, const Json& value);
  // Every registry key with its value as get gives it: a JSON object.
  Result<Json> values();
  // The stored texts that no longer read (not JSON, or refused by the registry's rules as they
  // are now), by key: get gives the usual value for them, and the next set would overwrite them.
  Result<std::vector<std::pair<std::string, std::string>>> unreadable();
  // (active boat id, its name); the name is empty when the boat has no row.
  Result<std::pair<std::string, std::string>> boat_name();

  const std::string& device_id() const { return device_id_; }
  const std::string& user_id() const { return user_id_; }
  const std::string& active_boat() const { return active_boat_; }

  Store(Store&&) noexcept = default;
  Store& operator=(Store&&) noexcept = default;

 private:
  Store() = default;
  static Result<Store> open_writable(const std::string& path, const std::optional<std::string>& no_writing);
  static Result<Store> open_read_only_store(const std::string& file, const std::string& cause);
  Result<void> prepare();
  Result<void> prepare_read_only();
  Result<void> prepare_statements();
  const std::string& owner_for(Scope scope) const;
  Result<void> remove_row(const SettingDef& def);

  sqlite::Database db_;
  std::string device_id_, user_id_, active_boat_;
  std::optional<std::string> read_only_, read_only_cause_;
  // Kept prepared: every refresh reads all values, one query per key.
  sqlite::Statement get_, upsert_, delete_, boat_;
};

// Milliseconds since 1970 as the rows record them: 0 before 1970, capped at 2^63 - 1.
std::int64_t now_millis();

}  // namespace navorin::settings
