// The instrument catalogue: display names, short labels, kinds, descriptions and sort ranks
// of instrument paths. Pure functions of the path text.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace navorin::vessel {

enum class ValueKind : std::uint8_t {
  speed, bearing, angle, depth, distance, temperature, voltage, current, percent, pressure, air_pressure, rpm,
  flow, hours, power, number, text,
};
std::string_view value_kind_word(ValueKind k);

std::pair<std::string, ValueKind> instrument_name(std::string_view path, bool value_is_text);
std::optional<std::string> instrument_short(std::string_view path);
std::optional<std::string_view> instrument_about(std::string_view path);
int path_rank(std::string_view path);

// Naming steps, exposed for the tests.
std::string camel_words(std::string_view s);
std::string upper_words(std::string_view s);

// An unsigned 32-bit decimal with an optional "+" (battery and engine ids, MMSIs in texts).
std::optional<std::uint32_t> plus_u32(std::string_view s);

}  // namespace navorin::vessel
