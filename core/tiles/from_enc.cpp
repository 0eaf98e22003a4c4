// The S-57 reader's cell made into the compiler's view of it.
#include "enc/enc.h"
#include "tiles/chart.h"

namespace navorin {

namespace {

GeoPart degrees(const enc::LonLatList& list) {
  GeoPart out;
  out.reserve(list.size());
  for (const enc::LonLat& p : list) out.push_back({p.lon, p.lat});
  return out;
}

}  // namespace

// Strings, warnings and attribute texts are moved out, so the caller must not rely on the cell's
// contents afterwards. Geometry is copied point by point, because the two sides use different
// point types.
ChartCell chart_cell_from(enc::Cell&& cell) {
  ChartCell c;
  c.name = std::move(cell.name);
  c.edition = cell.edition;
  c.update_no = cell.update_number;
  c.update_date = std::move(cell.update_date);
  c.issue_date = std::move(cell.issue_date);
  c.scale = cell.scale;
  c.vertical_datum = cell.vertical_datum;
  c.sounding_datum = cell.sounding_datum;
  c.warnings = std::move(cell.warnings);
  c.features.reserve(cell.features.size());
  for (enc::CellFeature& f : cell.features) {
    ChartFeature g;
    g.objl = f.class_code;
    // Without an acronym the field stays as constructed, and objl alone tells the class.
    if (f.class_acronym) g.class_acronym = std::string(*f.class_acronym);
    g.attributes.reserve(f.attributes.size());
    for (auto& [acronym, text] : f.attributes) g.attributes.emplace_back(std::string(acronym), std::move(text));
    g.other_attributes = std::move(f.other_attributes);
    const enc::FeatureGeometry& geo = f.geometry;
    switch (geo.kind) {
      case enc::GeometryKind::Point:
        g.geometry.kind = GeometryKind::point;
        g.geometry.point = {geo.point.lon, geo.point.lat};
        break;
      case enc::GeometryKind::Soundings:
        g.geometry.kind = GeometryKind::soundings;
        for (const enc::Sounding& s : geo.soundings) g.geometry.soundings.push_back({s.lon, s.lat, s.depth});
        break;
      // Lines and areas both carry a list of parts, copied in order. The order matters for areas,
      // as the polygon code takes ring 0 as the outer one.
      case enc::GeometryKind::Lines:
      case enc::GeometryKind::Area:
        g.geometry.kind = geo.kind == enc::GeometryKind::Lines ? GeometryKind::lines : GeometryKind::area;
        for (const enc::LonLatList& part : geo.parts) g.geometry.parts.push_back(degrees(part));
        break;
      // Any other kind leaves the geometry as constructed. The feature is still added, so
      // positions in c.features match those in the cell.
      default:
        break;
    }
    c.features.push_back(std::move(g));
  }
  return c;
}

Result<ChartCell> read_chart_cell_file(const std::string& base_path) {
  auto cell = enc::read_cell_files(base_path);
  // A failed read passes on just its message, and value() is reached only after this check.
  if (!cell) return make_error(cell.message());
  return chart_cell_from(std::move(cell.value()));
}

}  // namespace navorin
