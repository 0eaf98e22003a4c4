// The fixed place-name substitutions applied wherever a charted place name is shown.
#pragma once

#include <string>
#include <string_view>

namespace navorin {

std::string substitute_names(std::string_view text);

}  // namespace navorin
