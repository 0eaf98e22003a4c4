#include "style/style.h"
namespace navorin {
std::optional<SpriteSheet> paint_sprite_sheet(const std::vector<MarkSymbol>&, int, unsigned) { return std::nullopt; }
Result<void> write_sprite_sheets(const std::vector<MarkSymbol>&, std::string_view, const std::string&) { return make_error("couldn't draw the chart symbols"); }
}
