/*
 * Turns stored feature records into CellFeatures. The sequence walks the ids in cell.order, finds
 * each record and passes it to make_cell_feature, which sorts the attributes by whether their code
 * has an acronym and gets the shape from feature_geometry. The sequence keeps references, so the
 * cell and the parameters must outlive it.
 */
#include "enc/features.h"

#include "enc/codes.h"
#include "enc/geometry.h"

namespace navorin::enc {

CellFeature make_cell_feature(const FeatureRecord& record, const CellRecords& cell, const DatasetParameters& dp) {
  CellFeature f;
  f.record_id = record.rcid;
  f.class_code = record.objl;
  f.class_acronym = object_class_acronym(record.objl);
  for (const auto& [code, text] : record.attributes) {
    if (auto acronym = attribute_acronym(code)) {
      if (f.attributes.empty()) f.attributes.reserve(4);
      f.attributes.emplace_back(*acronym, text);
    } else {
      f.other_attributes.emplace_back(code, text);
    }
  }
  f.geometry = feature_geometry(record, cell, dp);
  return f;
}

std::optional<CellFeature> CellFeatureSequence::next() {
  while (pos_ < cell_.order.size()) {
    // The position moves on before the look-up, so an id without a record is not tried again.
    auto it = cell_.features.find(cell_.order[pos_++]);
    if (it != cell_.features.end()) return make_cell_feature(it->second, cell_, parameters_);
  }
  return std::nullopt;
}

CellFeatureSequence cell_features(const CellRecords& cell, const DatasetParameters& parameters) {
  return CellFeatureSequence(cell, parameters);
}

std::vector<CellFeature> collect_cell_features(const CellRecords& cell, const DatasetParameters& parameters) {
  std::vector<CellFeature> out;
  out.reserve(cell.order.size());
  auto seq = cell_features(cell, parameters);
  while (auto f = seq.next()) out.push_back(std::move(*f));
  return out;
}

}  // namespace navorin::enc
