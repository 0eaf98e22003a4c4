// Signal K access requests and tokens, kept per client id in "signalk-tokens.json" beside the
// settings file. They are secrets of the boat's server: never in the settings, the state
// document or a log, and the file is readable by its owner only.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace navorin::connections {

inline constexpr std::string_view kTokensFileName = "signalk-tokens.json";

struct SignalkTokens {
  // Nothing until the settings have been opened once; nothing is saved before that.
  std::optional<std::string> path;
  std::map<std::string, std::string> tokens;    // client id -> token
  std::map<std::string, std::string> requests;  // client id -> status path of the request
  // The file there did not read; it is moved aside before a new one replaces it.
  bool set_aside_first = false;
};

// The store of the settings file's folder; a missing or malformed file gives empty maps.
// Never fails.
SignalkTokens load_signalk_tokens(const std::string& settings_path);
// Writes the whole file (0600, atomically). Failures leave the old file and are not reported.
void save_signalk_tokens(SignalkTokens& store);
// The file's text: {"tokens":{...},"requests":{...}}, pretty, no final line break.
std::string signalk_tokens_text(const SignalkTokens& store);
// Reads a file's text; nothing when it is not a tokens file.
std::optional<SignalkTokens> parse_signalk_tokens(std::string_view text);

std::optional<std::string> token_for_client(const SignalkTokens& store, std::string_view client_id);
std::optional<std::string> request_for_client(const SignalkTokens& store, std::string_view client_id);
// Set, or remove when given nothing; the file is saved at once when that changed a map.
void set_token(SignalkTokens& store, const std::string& client_id, std::optional<std::string> token);
void set_request(SignalkTokens& store, const std::string& client_id, std::optional<std::string> request);

// The "client_id" texts of a connection list's entries, in list order.
std::vector<std::string> connection_client_ids(const nlohmann::json& list);
// The client id of the connection with this id, when it has one.
std::optional<std::string> client_id_for_connection(const nlohmann::json& list, std::string_view connection_id);
std::optional<std::string> token_for_connection(const SignalkTokens& store, const nlohmann::json& list,
                                                std::string_view connection_id);

// Takes `lock` itself: the token of a connection of `list` (a list kept behind that lock),
// stored under the connection's client id; without a client id, nothing happens.
void store_connection_token(std::mutex& lock, SignalkTokens& store, const nlohmann::json& list,
                            std::string_view connection_id, std::optional<std::string> token);

// Forgets every token and request of a client id not in the list; saves once when any went.
void prune_signalk_tokens(SignalkTokens& store, const std::vector<std::string>& client_ids);

// Moves the "token" members of an older connection list into the store (entries whose
// token or client id is not a text just lose it), then prunes to the list's client ids.
// True when any entry lost a "token" member: the caller stores the changed list.
bool take_tokens_from_list(SignalkTokens& store, nlohmann::json& list);

}  // namespace navorin::connections
