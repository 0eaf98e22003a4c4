// The pictures folder: the core's own copies of pictures the user chose, named by content.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/base.h"

namespace navorin::device {

constexpr std::uint64_t kPictureLimit = 26214400;  // 25 MiB

// The hash that named pictures kept by earlier versions (16 hex digits); those files stay valid.
std::uint64_t fnv1a64(std::string_view bytes);
// 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view bytes);
// Copies a plain PNG or JPEG file into the folder under "<SHA-256 in hex>.png|jpg" and answers
// that name, or the 16-digit name the same bytes were kept under earlier; errors are the reasons
// the notice gives.
Result<std::string> keep_picture(const std::string& source, const std::string& folder);

}  // namespace navorin::device
