// The dashboards file reader on arbitrary bytes, read as an import reads them (bad UTF-8
// replaced): it must never crash, whatever it accepts nests within the bound for JSON from
// outside, and the accepted dashboards written as a file read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "settings/dashfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace navorin;
  using namespace navorin::settings;
  const std::string text = replace_invalid_utf8(std::string(reinterpret_cast<const char*>(data), size));
  auto read = import_dashboards(text);
  if (!read) {
    if (read.message().empty()) std::abort();  // every refusal says why
    return 0;
  }
  if (read->dashboards.size() > kMaxImportedDashboards) std::abort();
  // The walks that follow an import (the preview's writer, the file's writer) recurse.
  const std::string written = export_dashboards(read->dashboards);
  if (json_nested_deeper(written)) std::abort();
  for (const auto& d : read->dashboards) (void)compact_json(d);
  auto again = import_dashboards(written);
  if (!again || again->skipped != 0 || again->dashboards.size() != read->dashboards.size()) std::abort();
  for (std::size_t i = 0; i < read->dashboards.size(); ++i)
    if (!json_exactly_equal(again->dashboards[i], read->dashboards[i])) std::abort();
  return 0;
}
