// s57-dump: reads a cell with its update files and prints every feature as one GeoJSON
// feature per line, for comparison with other readers.
#include <cstdio>
#include <iostream>

#include "enc/enc.h"
#include "tool.h"

namespace {

using namespace navorin;
using namespace navorin::enc;

// Longitude goes first, as GeoJSON wants it, the reverse of the usual spoken order.
void append_position(std::string& out, double lon, double lat) {
  out += '[';
  append_json_number(out, lon);
  out += ',';
  append_json_number(out, lat);
  out += ']';
}

// The comma goes before each position but the first, so an empty list still gives a valid "[]".
void append_line(std::string& out, const LonLatList& line) {
  out += '[';
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (i) out += ',';
    append_position(out, line[i].lon, line[i].lat);
  }
  out += ']';
}

// Adds one more level of brackets around the lines, the nesting that both MultiLineString and
// Polygon coordinates need.
void append_parts(std::string& out, const std::vector<LonLatList>& parts) {
  out += '[';
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += ',';
    append_line(out, parts[i]);
  }
  out += ']';
}

// Writes the value of the "geometry" member. Each kind that opens an object leaves its last brace
// to the shared line after the switch; None returns early because "null" has no brace to close.
void append_geometry(std::string& out, const FeatureGeometry& g) {
  switch (g.kind) {
    case GeometryKind::None: out += "null"; return;
    case GeometryKind::Point:
      out += "{\"type\":\"Point\",\"coordinates\":";
      append_position(out, g.point.lon, g.point.lat);
      break;
    case GeometryKind::Soundings:
      // All soundings of a feature become one MultiPoint, with the depth as the third number:
      // [lon,lat,depth].
      out += "{\"type\":\"MultiPoint\",\"coordinates\":[";
      for (std::size_t i = 0; i < g.soundings.size(); ++i) {
        const Sounding& s = g.soundings[i];
        if (i) out += ',';
        out += '[';
        append_json_number(out, s.lon);
        out += ',';
        append_json_number(out, s.lat);
        out += ',';
        append_json_number(out, s.depth);
        out += ']';
      }
      out += ']';
      break;
    case GeometryKind::Lines:
      // A single part is written as a plain LineString. Any other number, zero included, becomes a
      // MultiLineString.
      if (g.parts.size() == 1) {
        out += "{\"type\":\"LineString\",\"coordinates\":";
        append_line(out, g.parts.front());
      } else {
        out += "{\"type\":\"MultiLineString\",\"coordinates\":";
        append_parts(out, g.parts);
      }
      break;
    case GeometryKind::Area:
      out += "{\"type\":\"Polygon\",\"coordinates\":";
      // Parts become the polygon's rings in the order they are stored; nothing here sorts or
      // closes them.
      append_parts(out, g.parts);
      break;
  }
  out += '}';
}

// Text fields go through append_json_string for quoting and escaping, while the numbers are
// written bare. The result is a complete line of its own, not a GeoJSON feature.
void append_header(std::string& out, const Cell& c) {
  out += "{\"cell\":{\"name\":";
  append_json_string(out, c.name);
  out += ",\"edition\":" + std::to_string(c.edition);
  out += ",\"update_number\":" + std::to_string(c.update_number);
  out += ",\"update_date\":";
  append_json_string(out, c.update_date);
  out += ",\"issue_date\":";
  append_json_string(out, c.issue_date);
  out += ",\"scale\":" + std::to_string(c.scale);
  out += ",\"vertical_datum\":" + std::to_string(c.vertical_datum);
  out += ",\"sounding_datum\":" + std::to_string(c.sounding_datum);
  out += "}}\n";
}

int run_s57_dump(std::vector<std::string> args) {
  // The option counts only as the first argument. It is then erased, so that the check below sees
  // just the cell path.
  const bool header = !args.empty() && args[0] == "--header";
  if (header) args.erase(args.begin());
  if (args.size() != 1) {
    std::cerr << "usage: navorin-tools s57-dump [--header] CELL.000\n"
                 "  --header  first print one line with the cell's identification and parameters\n";
    return 2;
  }
  auto cell = read_cell_files(args[0]);
  if (!cell) {
    // The message names the file it comes from (the base cell or one of its updates).
    std::cerr << "s57-dump: " << cell.message() << "\n";
    return 1;
  }
  // Warnings go to the error stream, which keeps standard output pure JSON lines.
  for (const std::string& w : cell->warnings) std::cerr << "s57-dump: warning: " << w << "\n";
  std::string out;
  if (header) append_header(out, *cell);
  for (const CellFeature& f : cell->features) {
    out += "{\"type\":\"Feature\",\"properties\":{\"OBJL\":";
    out += std::to_string(f.class_code);
    out += ",\"class\":";
    // A class without an acronym gets null; its number is still there as OBJL.
    if (f.class_acronym) append_json_string(out, *f.class_acronym);
    else out += "null";
    out += ",\"RCID\":";
    out += std::to_string(f.record_id);
    out += ",\"attributes\":{";
    bool first = true;
    // Both attribute loops fill the same JSON object and share the flag, so the comma between the
    // two groups comes out right even when the first group is empty.
    for (const auto& [acronym, text] : f.attributes) {
      if (!first) out += ',';
      first = false;
      append_json_string(out, acronym);
      out += ':';
      append_json_string(out, text);
    }
    for (const auto& [code, text] : f.other_attributes) {
      if (!first) out += ',';
      first = false;
      append_json_string(out, unknown_attribute_key(code));
      out += ':';
      append_json_string(out, text);
    }
    // Closes "attributes" and "properties"; the feature itself is closed after the geometry.
    out += "}},\"geometry\":";
    append_geometry(out, f.geometry);
    out += "}\n";
    // Checked between features, so the buffer is written out once it passes 1048576 bytes and
    // holds only about one feature more than that, however large the cell.
    if (out.size() > (1 << 20)) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  }
  // Writes what is left, which for a small cell is the whole output.
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

}  // namespace

NAVORIN_TOOL_COMMAND(s57_dump, "s57-dump", "read an S-57 cell with its updates, print its features as GeoJSON lines",
                     run_s57_dump)
