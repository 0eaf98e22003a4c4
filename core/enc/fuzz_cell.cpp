// libFuzzer: the whole cell reader. The input is a base cell followed by update files, each
// after the separator "--update--".
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "enc/enc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::string_view separator = "--update--";
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> parts;
  for (;;) {
    std::size_t at = rest.find(separator);
    if (at == std::string_view::npos) break;
    parts.push_back(rest.substr(0, at));
    rest.remove_prefix(at + separator.size());
  }
  parts.push_back(rest);
  std::vector<std::string_view> updates(parts.begin() + 1, parts.end());
  auto cell = navorin::enc::read_cell(parts.front(), updates);
  if (!cell.ok()) (void)cell.message();
  return 0;
}
