/*
 * Keeps access tokens and pending requests per client id in memory and mirrors them to one JSON
 * file. load_signalk_tokens derives the path and notes whether a file there could not be read; the
 * setters and the prune change the maps and call save_signalk_tokens only when something really
 * changed. A save rewrites the whole file, after moving an unreadable one aside. The connection
 * list is passed in as JSON and links a connection's id to the client id that the maps use as key.
 * Only store_connection_token takes a lock; for the other functions the caller must prevent
 * concurrent use.
 */
#include "connections/signalk_tokens.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "base/base.h"
#include "records/records.h"

namespace navorin::connections {

namespace {

using Json = nlohmann::json;

void append_map(std::string& out, const std::map<std::string, std::string>& map) {
  if (map.empty()) {
    out += "{}";
    return;
  }
  out += '{';
  bool first = true;
  for (const auto& [client, value] : map) {
    // The separator comes before each entry, so no comma follows the last one. The map is sorted
    // by key, so equal stores give equal text.
    out += first ? "\n    " : ",\n    ";
    first = false;
    append_json_string(out, client);
    out += ": ";
    append_json_string(out, value);
  }
  out += "\n  }";
}

bool exists(const std::string& path) {
  struct stat st;
  // lstat doesn't follow links, so a dangling symbolic link counts as present and is moved aside
  // like a file.
  return ::lstat(path.c_str(), &st) == 0;
}

// Keeps an unreadable file under a free name beside it, so that nothing it held is lost.
bool move_aside(const std::string& path) {
  // Nothing to move is a success, and the save can go ahead.
  if (!exists(path)) return true;
  for (int n = 0; n < 1000; ++n) {
    // Tries ".bad", then ".bad.1" up to ".bad.999". An earlier kept file is never chosen, as
    // rename would silently replace it.
    std::string aside = path + ".bad" + (n ? "." + std::to_string(n) : std::string());
    if (exists(aside)) continue;
    return std::rename(path.c_str(), aside.c_str()) == 0;
  }
  return false;
}

// Returns true only when the map changed, which is what the setters use to decide on a save.
// Removing an absent key or storing an equal value changes nothing.
bool set_entry(std::map<std::string, std::string>& map, const std::string& key, std::optional<std::string> value) {
  auto it = map.find(key);
  if (!value) {
    if (it == map.end()) return false;
    map.erase(it);
    return true;
  }
  if (it != map.end() && it->second == *value) return false;
  map[key] = std::move(*value);
  return true;
}

std::optional<std::string> lookup(const std::map<std::string, std::string>& map, std::string_view key) {
  // The map compares std::string keys only, so the view has to be copied for the search.
  auto it = map.find(std::string(key));
  if (it == map.end()) return std::nullopt;
  return it->second;
}

}  // namespace

std::optional<SignalkTokens> parse_signalk_tokens(std::string_view text) {
  // The file's record reader: object or array form, a member given twice refused, a key given
  // twice inside tokens or requests keeping its last value.
  auto file = read_signalk_tokens(text);
  if (!file) return std::nullopt;
  SignalkTokens store;
  store.tokens = std::move(file->tokens);
  store.requests = std::move(file->requests);
  return store;
}

SignalkTokens load_signalk_tokens(const std::string& settings_path) {
  // Only the last path component is exchanged: "/d/settings.db" becomes "/d/signalk-tokens.json".
  std::string path = std::filesystem::path(settings_path).replace_filename(kTokensFileName).string();
  SignalkTokens store;
  auto text = read_file(path);
  if (text) {
    if (auto parsed = parse_signalk_tokens(*text)) {
      store = std::move(*parsed);
    } else {
      store.set_aside_first = true;
    }
  } else if (exists(path)) {
    store.set_aside_first = true;
  }
  // Set last, because taking over the parsed store above replaces every member, including path.
  store.path = std::move(path);
  return store;
}

std::string signalk_tokens_text(const SignalkTokens& store) {
  std::string out = "{\n  \"tokens\": ";
  append_map(out, store.tokens);
  out += ",\n  \"requests\": ";
  append_map(out, store.requests);
  out += "\n}";
  return out;
}

void save_signalk_tokens(SignalkTokens& store) {
  if (!store.path) return;
  if (store.set_aside_first) {
    // Without a place for the old file the new one waits: the old one is not overwritten.
    if (!move_aside(*store.path)) return;
    // Cleared only after the move succeeded, so a failed move is tried again at the next save.
    store.set_aside_first = false;
  }
  // A failed write keeps the old file; the whole store is written again at the next change.
  (void)write_file_atomic(*store.path, signalk_tokens_text(store), true);
}

std::optional<std::string> token_for_client(const SignalkTokens& store, std::string_view client_id) {
  return lookup(store.tokens, client_id);
}

std::optional<std::string> request_for_client(const SignalkTokens& store, std::string_view client_id) {
  return lookup(store.requests, client_id);
}

void set_token(SignalkTokens& store, const std::string& client_id, std::optional<std::string> token) {
  if (set_entry(store.tokens, client_id, std::move(token))) save_signalk_tokens(store);
}

void set_request(SignalkTokens& store, const std::string& client_id, std::optional<std::string> request) {
  if (set_entry(store.requests, client_id, std::move(request))) save_signalk_tokens(store);
}

// Entries that aren't objects, or whose client_id is missing or not a text, are skipped, so
// positions here don't match positions in the list.
std::vector<std::string> connection_client_ids(const Json& list) {
  std::vector<std::string> ids;
  if (!list.is_array()) return ids;
  for (const auto& entry : list) {
    if (!entry.is_object()) continue;
    auto it = entry.find("client_id");
    if (it != entry.end() && it->is_string()) ids.push_back(it->get<std::string>());
  }
  return ids;
}

std::optional<std::string> client_id_for_connection(const Json& list, std::string_view connection_id) {
  if (!list.is_array()) return std::nullopt;
  for (const auto& entry : list) {
    if (!entry.is_object()) continue;
    auto id = entry.find("id");
    if (id == entry.end() || !id->is_string() || id->get_ref<const std::string&>() != connection_id) continue;
    auto client = entry.find("client_id");
    if (client != entry.end() && client->is_string()) return client->get<std::string>();
    // The first entry with this id decides, even when it has no client id; a later entry with the
    // same id isn't consulted.
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::string> token_for_connection(const SignalkTokens& store, const Json& list,
                                                std::string_view connection_id) {
  auto client = client_id_for_connection(list, connection_id);
  if (!client) return std::nullopt;
  return token_for_client(store, *client);
}

void store_connection_token(std::mutex& lock, SignalkTokens& store, const Json& list,
                            std::string_view connection_id, std::optional<std::string> token) {
  // Held across both the lookup and the save, so the list can't change between them. The mutex
  // isn't recursive: a caller that already holds it must not call this.
  std::lock_guard guard(lock);
  if (auto client = client_id_for_connection(list, connection_id)) set_token(store, *client, std::move(token));
}

void prune_signalk_tokens(SignalkTokens& store, const std::vector<std::string>& client_ids) {
  auto keep = [&](const std::string& id) {
    return std::find(client_ids.begin(), client_ids.end(), id) != client_ids.end();
  };
  // The erasures can only shrink the maps, so a smaller total is enough to show that something
  // went. An empty client_ids forgets everything.
  size_t before = store.tokens.size() + store.requests.size();
  std::erase_if(store.tokens, [&](const auto& e) { return !keep(e.first); });
  std::erase_if(store.requests, [&](const auto& e) { return !keep(e.first); });
  if (store.tokens.size() + store.requests.size() < before) save_signalk_tokens(store);
}

bool take_tokens_from_list(SignalkTokens& store, Json& list) {
  bool removed = false;
  if (list.is_array()) {
    for (auto& entry : list) {
      if (!entry.is_object()) continue;
      auto it = entry.find("token");
      if (it == entry.end()) continue;
      // Moved out first, since erase destroys the element that it points to.
      Json token = std::move(*it);
      entry.erase(it);
      removed = true;
      auto client = entry.find("client_id");
      if (token.is_string() && client != entry.end() && client->is_string())
        set_token(store, client->get<std::string>(), token.get<std::string>());
    }
  }
  // Runs after the moves and even when no token was found, so entries left by removed connections
  // go as well.
  prune_signalk_tokens(store, connection_client_ids(list));
  return removed;
}

}  // namespace navorin::connections
