// libFuzzer: the ISO 8211 record parser on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "enc/iso8211.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto records = navorin::enc::parse_iso8211_record(bytes);
  if (records.ok()) {
    // Adding up the sizes visits every field of every record in the result, and the cast to void
    // keeps the unused sum from causing a warning.
    std::size_t total = 0;
    for (const auto& r : records.value())
      for (const auto& f : r.fields) total += f.data.size() + f.tag.size();
    (void)total;
  } else {
    (void)records.message();
  }
  return 0;
}
