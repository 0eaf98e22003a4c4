#include <cstring>

#include "charts/charts.h"

namespace navorin::charts {

ChartsError ChartsError::os(int err) {
  return io(std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")");
}

ChartsError ChartsError::os(const std::string& path, int err) {
  return io(path + ": " + std::strerror(err) + " (os error " + std::to_string(err) + ")");
}

std::string ChartsError::message() const {
  switch (kind) {
    case Kind::Catalog: return "catalog isn't valid XML: " + inner;
    case Kind::Db: return inner;
    case Kind::Io: return inner;
    case Kind::Download: return "download failed: " + inner;
    case Kind::Canceled: return "canceled";
    case Kind::Install: return "couldn't install the chart: " + inner;
    case Kind::Read: return "couldn't read the chart: " + inner;
  }
  return inner;
}

}  // namespace navorin::charts
