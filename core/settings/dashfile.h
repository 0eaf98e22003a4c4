// Dashboards files ("tldash"): a list of dashboards as pretty JSON text, and back.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/base.h"
#include "settings/json_text.h"

namespace navorin::settings {

inline constexpr std::string_view kDashboardsFormat = "tidelark-dashboards";
inline constexpr std::string_view kDashboardsExtension = "tldash";
inline constexpr std::size_t kMaxImportedDashboards = 20;

struct ImportedDashboards {
  std::vector<Json> dashboards;  // accepted, in file order
  std::size_t skipped = 0;       // items not accepted
};

// The values are written as they are; nothing is checked.
std::string export_dashboards(const std::vector<Json>& dashboards);
// One of four plain messages when the text is not a dashboards file this version reads.
Result<ImportedDashboards> import_dashboards(std::string_view text);

}  // namespace navorin::settings
