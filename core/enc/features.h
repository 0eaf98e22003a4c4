// Cell feature assembly: the stored feature records of a cell, in record order, made into
// CellFeatures with split attributes and finished geometry.
#pragma once

#include <cstddef>
#include <optional>
#include <type_traits>
#include <vector>

#include "enc/s57_reader.h"

namespace navorin::enc {

// Yields the features one at a time, skipping ids whose record was deleted.
class CellFeatureSequence {
 public:
  CellFeatureSequence(const CellRecords& cell, const DatasetParameters& parameters)
      : cell_(cell), parameters_(parameters) {}
  std::optional<CellFeature> next();

 private:
  const CellRecords& cell_;
  const DatasetParameters& parameters_;
  std::size_t pos_ = 0;
};

CellFeatureSequence cell_features(const CellRecords& cell, const DatasetParameters& parameters);
std::vector<CellFeature> collect_cell_features(const CellRecords& cell, const DatasetParameters& parameters);
// One feature record made into a CellFeature.
CellFeature make_cell_feature(const FeatureRecord& record, const CellRecords& cell,
                              const DatasetParameters& parameters);

// The mark symbols of every point feature of the cells, in order: `describe` (the tile
// compiler's mark_description) gives an optional symbol per feature.
template <typename Describe>
auto point_marks(const std::vector<Cell>& cells, Describe describe) {
  using Symbol = typename std::invoke_result_t<Describe, const CellFeature&>::value_type;
  std::vector<Symbol> marks;
  for (const Cell& cell : cells)
    for (const CellFeature& f : cell.features)
      if (f.geometry.kind == GeometryKind::Point)
        if (auto mark = describe(f)) marks.push_back(std::move(*mark));
  return marks;
}

}  // namespace navorin::enc
