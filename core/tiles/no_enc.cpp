// Built only while the S-57 reader is absent from the tree.
#include "tiles/chart.h"

namespace navorin {

Result<ChartCell> read_chart_cell_file(const std::string& base_path) {
  return make_error(base_path + ": this build has no S-57 reader");
}

}  // namespace navorin
