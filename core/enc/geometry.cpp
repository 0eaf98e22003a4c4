/*
 * Builds a feature's geometry by following its pointers, either to one vector record for a point
 * or soundings, or to edges and on to their end nodes for lines and areas. Each edge piece
 * includes both of its nodes, so neighbours share a point and the joining code drops one copy.
 * Joining compares raw coordinates and the division into degrees comes last, so no rounding can
 * part two ends. What a pointer fails to reach is left out.
 */
#include "enc/geometry.h"

#include <algorithm>
#include <set>
#include <unordered_map>

namespace navorin::enc {

namespace {

constexpr std::uint8_t kEdge = 130;

// The first 2-D pair of the node named by the edge's first pointer with this TOPI.
const RawPoint* node_point(const VectorMap& vectors, const VectorRecord& edge, std::uint8_t topi) {
  // The first pointer with this TOPI decides: if its node is missing or has no coordinates, later
  // ones are not tried. The result points into the map.
  for (const VectorPointer& vp : edge.pointers) {
    if (vp.topi != topi) continue;
    auto it = vectors.find(vector_key(vp.rcnm, vp.rcid));
    if (it == vectors.end() || it->second.sg2d.empty()) return nullptr;
    return &it->second.sg2d.front();
  }
  return nullptr;
}

// x is the longitude and y the latitude: with a COMF of 1e7, an x of -764000000 gives -76.4.
LonLat to_degrees(RawPoint p, double comf) { return LonLat{p.x / comf, p.y / comf}; }

FeatureGeometry line_geometry(const FeatureRecord& feature, const CellRecords& cell, const DatasetParameters& dp) {
  std::vector<RawPointList> lines;
  for (RawPointList& piece : edge_pieces(cell.vectors, feature.pointers)) {
    // A piece is compared only with the end of the line before it. Edges 1-2, 2-3 become one line,
    // but 1-2, 3-4, 2-3 stay three.
    if (!lines.empty() && !lines.back().empty() && !piece.empty() && piece.front() == lines.back().back())
      append_skipping_first(piece, lines.back());
    else
      lines.push_back(std::move(piece));
  }
  FeatureGeometry g;
  if (lines.empty()) return g;
  g.kind = GeometryKind::Lines;
  g.parts = parts_to_degrees(lines, dp);
  return g;
}

// y fills the upper 32 bits and x the lower. Without the cast to 32 bits first, a negative x would
// extend its sign over the half that belongs to y.
std::uint64_t point_key(RawPoint p) {
  return (std::uint64_t{static_cast<std::uint32_t>(p.y)} << 32) | static_cast<std::uint32_t>(p.x);
}

// Pending pieces indexed by their first and by their last point, so that "the first pending
// piece, in pointer order, that starts (or ends) at this point" is a look-up rather than a
// scan; a feature with many edges then cannot stall the reader.
class PendingPieces {
 public:
  explicit PendingPieces(std::vector<RawPointList>& pieces) : pieces_(pieces), used_(pieces.size(), false) {
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      by_first_[point_key(pieces[i].front())].insert(i);
      by_last_[point_key(pieces[i].back())].insert(i);
    }
  }
  bool empty() const { return next_ == pieces_.size(); }
  std::size_t first() const { return next_; }
  std::optional<std::size_t> starting_at(RawPoint p) const { return lowest(by_first_, p); }
  std::optional<std::size_t> ending_at(RawPoint p) const { return lowest(by_last_, p); }
  // The index entries are found through the piece's own points, so they are erased before the
  // caller can move the points away. next_ then passes all used pieces: of three, taking 0 sets it
  // to 1, taking 2 leaves it there, and taking 1 sets it to 3, which means empty.
  RawPointList& take(std::size_t i) {
    used_[i] = true;
    by_first_[point_key(pieces_[i].front())].erase(i);
    by_last_[point_key(pieces_[i].back())].erase(i);
    while (next_ < used_.size() && used_[next_]) ++next_;
    return pieces_[i];
  }

 private:
  using Index = std::unordered_map<std::uint64_t, std::set<std::size_t>>;
  static std::optional<std::size_t> lowest(const Index& index, RawPoint p) {
    auto it = index.find(point_key(p));
    if (it == index.end() || it->second.empty()) return std::nullopt;
    // The set is sorted, so its first element is the earliest piece in pointer order.
    return *it->second.begin();
  }
  std::vector<RawPointList>& pieces_;
  std::vector<bool> used_;
  Index by_first_, by_last_;
  std::size_t next_ = 0;
};

FeatureGeometry area_geometry(const FeatureRecord& feature, const CellRecords& cell, const DatasetParameters& dp) {
  // edge_points never gives an empty piece, so every piece has a first and a last point.
  std::vector<RawPointList> pieces = edge_pieces(cell.vectors, feature.pointers);
  PendingPieces pending(pieces);
  std::vector<RawPointList> rings;
  while (!pending.empty()) {
    RawPointList ring = std::move(pending.take(pending.first()));
    for (;;) {
      // Four points are the least for a ring, a triangle with its first point repeated. A shorter
      // piece with equal ends goes on looking for a continuation.
      if (ring.size() >= 4 && ring.front() == ring.back()) {
        rings.push_back(std::move(ring));
        break;
      }
      if (auto next = pending.starting_at(ring.back())) {
        append_skipping_first(pending.take(*next), ring);
        continue;
      }
      // Tried only when no piece starts here; a piece that ends here is walked backwards.
      if (auto next = pending.ending_at(ring.back())) {
        append_reversed_skipping_last(pending.take(*next), ring);
        continue;
      }
      // Nothing continues the ring, so it is closed straight across. A lone piece of two points
      // grows to three and is dropped. Each turn of the loop takes a piece or leaves, so it ends.
      ring.push_back(ring.front());
      if (ring.size() >= 4) rings.push_back(std::move(ring));
      break;
    }
  }
  FeatureGeometry g;
  if (rings.empty()) return g;
  g.kind = GeometryKind::Area;
  g.parts = parts_to_degrees(rings, dp);
  return g;
}

}  // namespace

std::optional<RawPointList> edge_points(const VectorMap& vectors, const SpatialPointer& pointer) {
  auto it = vectors.find(vector_key(pointer.rcnm, pointer.rcid));
  if (it == vectors.end()) return std::nullopt;
  const VectorRecord& edge = it->second;
  const RawPoint* begin = node_point(vectors, edge, 1);
  if (!begin) return std::nullopt;
  const RawPoint* end = node_point(vectors, edge, 2);
  if (!end) return std::nullopt;
  RawPointList points;
  points.reserve(edge.sg2d.size() + 2);
  points.push_back(*begin);
  points.insert(points.end(), edge.sg2d.begin(), edge.sg2d.end());
  points.push_back(*end);
  // Reversing comes after both nodes are in place, so the piece then starts at the end node. Any
  // other ORNT keeps the stored direction.
  if (pointer.ornt == 2) std::reverse(points.begin(), points.end());
  return points;
}

std::vector<RawPointList> edge_pieces(const VectorMap& vectors, const std::vector<SpatialPointer>& pointers) {
  std::vector<RawPointList> pieces;
  pieces.reserve(pointers.size());
  for (const SpatialPointer& sp : pointers) {
    if (sp.rcnm != kEdge) continue;
    if (auto pts = edge_points(vectors, sp)) pieces.push_back(std::move(*pts));
  }
  return pieces;
}

void append_skipping_first(const RawPointList& points, RawPointList& target) {
  // The target should already end with the point that is skipped; this is not checked. The size
  // test keeps begin() + 1 valid for an empty list.
  if (points.size() > 1) target.insert(target.end(), points.begin() + 1, points.end());
}

void append_reversed_skipping_last(const RawPointList& points, RawPointList& target) {
  // Adding {9,9}, {5,5}, {3,3} to a target that ends in {3,3} appends {5,5} and then {9,9}.
  if (points.size() > 1) target.insert(target.end(), points.rbegin() + 1, points.rend());
}

std::vector<LonLatList> parts_to_degrees(const std::vector<RawPointList>& parts, const DatasetParameters& dp) {
  std::vector<LonLatList> out;
  out.reserve(parts.size());
  for (const RawPointList& part : parts) {
    LonLatList line;
    line.reserve(part.size());
    for (RawPoint p : part) line.push_back(to_degrees(p, dp.comf));
    out.push_back(std::move(line));
  }
  return out;
}

FeatureGeometry feature_geometry(const FeatureRecord& feature, const CellRecords& cell, const DatasetParameters& dp) {
  FeatureGeometry g;
  switch (feature.prim) {
    case 1: {
      if (feature.pointers.empty()) return g;
      // Only the first pointer counts for a point feature, and if the record has 3-D coordinates
      // its 2-D ones are ignored.
      const SpatialPointer& sp = feature.pointers.front();
      auto it = cell.vectors.find(vector_key(sp.rcnm, sp.rcid));
      if (it == cell.vectors.end()) return g;
      const VectorRecord& v = it->second;
      if (!v.sg3d.empty()) {
        g.kind = GeometryKind::Soundings;
        g.soundings.reserve(v.sg3d.size());
        // Depths have their own divisor: a raw 123 with a SOMF of 10 is 12.3.
        for (const RawPoint3& p : v.sg3d) g.soundings.push_back(Sounding{p.x / dp.comf, p.y / dp.comf, p.z / dp.somf});
      } else if (!v.sg2d.empty()) {
        g.kind = GeometryKind::Point;
        g.point = to_degrees(v.sg2d.front(), dp.comf);
      }
      return g;
    }
    case 2: return line_geometry(feature, cell, dp);
    case 3: return area_geometry(feature, cell, dp);
    default: return g;
  }
}

}  // namespace navorin::enc
