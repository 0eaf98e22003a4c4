// The fuzzers' input for a whole cell: a base cell followed by update files, each after the
// separator "--update--".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace navorin::enc {

struct FuzzCellInput {
  std::string_view base;
  std::vector<std::string_view> updates;
};

inline FuzzCellInput split_fuzz_input(const std::uint8_t* data, std::size_t size) {
  constexpr std::string_view separator = "--update--";
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  FuzzCellInput in;
  std::size_t at = rest.find(separator);
  in.base = rest.substr(0, at);
  while (at != std::string_view::npos) {
    rest.remove_prefix(at + separator.size());
    at = rest.find(separator);
    in.updates.push_back(rest.substr(0, at));
  }
  return in;
}

}  // namespace navorin::enc
