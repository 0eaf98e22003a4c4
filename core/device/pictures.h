// The pictures folder: the core's own copies of pictures the user chose, named by content.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/base.h"

namespace navorin::device {

constexpr std::uint64_t kPictureLimit = 26214400;  // 25 MiB

std::uint64_t fnv1a64(std::string_view bytes);
// Copies a PNG or JPEG into the folder under "<16 hex digits>.png|jpg" and answers that name;
// errors are the reasons the notice gives.
Result<std::string> keep_picture(const std::string& source, const std::string& folder);

}  // namespace navorin::device
