// Helpers shared between the files of this folder only.
#pragma once

#include <string_view>

namespace navorin::style_detail {

// Removes the Unicode White_Space characters (UTF-8) from both ends.
std::string_view trim_white_space(std::string_view s);

}  // namespace navorin::style_detail
