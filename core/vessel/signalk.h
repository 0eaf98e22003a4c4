// Reading Signal K hello and delta messages into the store's Delta record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "base/base.h"
#include "vessel/store.h"

namespace navorin::vessel {

inline constexpr std::size_t kMaxDeltaBytes = 524288;
inline constexpr int kMaxJsonDepth = 128;
inline constexpr std::size_t kMaxUpdates = 256;
inline constexpr std::size_t kMaxValues = 4096;

struct SignalkStream {
  std::string connection_id;
  std::uint8_t source_number = 0;
  std::uint8_t preference = 255;
  std::optional<std::string> self_id;
};

struct Hello {
  std::optional<std::string> self_id;
};
struct NothingToUse {};
using DeltaMessage = std::variant<Delta, Hello, NothingToUse>;

struct DeltaError {
  enum class Kind { TooLong, NotJson };
  Kind kind = Kind::NotJson;
  std::size_t length = 0;  // TooLong
  std::string message;     // NotJson: the reader's text
};

SignalkStream new_signalk_stream(std::uint8_t source_number, std::uint8_t preference, std::string connection_id);
std::variant<DeltaMessage, DeltaError> read_signalk_delta(SignalkStream& stream, std::string_view text,
                                                          std::int64_t receive_ms);
std::optional<Update> read_update(const nlohmann::json& item, const SignalkStream& stream, std::int64_t receive_ms);
Result<Value> read_value(const nlohmann::json& v);
DeltaContext context_from_text(std::string_view text);
std::optional<std::int64_t> parse_timestamp(std::string_view text);
inline PathKey path_key_from_text(std::string_view text) { return PathKey::from_text(text); }
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d);

// The Delta as JSON ({"context", "updates": [{"source", "timestamp", "values": [{"path", "value"}]}]}),
// for the developer tool and the reference comparisons.
nlohmann::json delta_to_json(const Delta& d);

}  // namespace navorin::vessel
