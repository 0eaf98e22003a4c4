// Feature geometry: S-57 topology (features pointing to edges, edges to nodes) turned into
// points, soundings, joined lines and closed rings in degrees.
#pragma once

#include <optional>
#include <vector>

#include "enc/s57_reader.h"

namespace navorin::enc {

using RawPointList = std::vector<RawPoint>;

// The whole feature geometry; never fails, leaves out what cannot be built.
FeatureGeometry feature_geometry(const FeatureRecord& feature, const CellRecords& cell,
                                 const DatasetParameters& parameters);

// The points of one edge with its beginning and end nodes, reversed for ORNT 2.
std::optional<RawPointList> edge_points(const VectorMap& vectors, const SpatialPointer& pointer);
// edge_points of every edge pointer (RCNM 130), in order; others and failures skipped.
std::vector<RawPointList> edge_pieces(const VectorMap& vectors, const std::vector<SpatialPointer>& pointers);
void append_skipping_first(const RawPointList& points, RawPointList& target);
void append_reversed_skipping_last(const RawPointList& points, RawPointList& target);
std::vector<LonLatList> parts_to_degrees(const std::vector<RawPointList>& parts,
                                         const DatasetParameters& parameters);

}  // namespace navorin::enc
