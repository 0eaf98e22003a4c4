#include "style/style.h"
namespace navorin {
const std::vector<std::string>& chart_symbol_names() { static const std::vector<std::string> n; return n; }
std::optional<SymbolImage> draw_chart_symbol(std::string_view, int, unsigned) { return std::nullopt; }
std::optional<SymbolImage> draw_mark_symbol(const MarkSymbol&, int, unsigned) { return std::nullopt; }
std::vector<std::pair<float, float>> cable_wave_points(std::int32_t, std::int32_t) { return {}; }
std::array<std::uint8_t, 4> SymbolImage::rgba(int, int) const { return {}; }
}
