// The S-57 cell reader: the records of a base cell and its update files, turned into a Cell
// of features with attributes and finished geometry in degrees.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/base.h"
#include "enc/iso8211.h"

namespace navorin::enc {

// The error type of the whole S-57 reader.
struct S57Error {
  enum class Kind : std::uint8_t {
    Truncated,      // name: the structure or subfield cut off
    Invalid,        // name: what is malformed
    NoParameters,
    UpdateOrder,    // have, next: the cell's update number, the file's
    RecordVersion,  // have = the update's version, next = the stored one
    Missing,        // name: "vector record" or "feature record"
    File,           // name: the file error's own text
  };
  Kind kind = Kind::Invalid;
  std::string name;
  std::uint32_t have = 0;
  std::uint32_t next = 0;

  S57Error() = default;
  S57Error(Kind k, std::string n, std::uint32_t h = 0, std::uint32_t x = 0)
      : kind(k), name(std::move(n)), have(h), next(x) {}
  // The ISO 8211 layer's errors read as the cell's own: cut off, or not valid S-57.
  S57Error(const Iso8211Error& e)
      : kind(e.kind == Iso8211Error::Kind::Truncated ? Kind::Truncated : Kind::Invalid), name(e.name) {}

  static S57Error truncated(std::string what) { return {Kind::Truncated, std::move(what)}; }
  static S57Error invalid(std::string what) { return {Kind::Invalid, std::move(what)}; }
  static S57Error no_parameters() { return {Kind::NoParameters, {}}; }
  static S57Error update_order(std::uint32_t have, std::uint32_t next) {
    return {Kind::UpdateOrder, {}, have, next};
  }
  static S57Error record_version(std::uint16_t update, std::uint16_t stored) {
    return {Kind::RecordVersion, {}, update, stored};
  }
  static S57Error missing(std::string what) { return {Kind::Missing, std::move(what)}; }
  static S57Error file(std::string text) { return {Kind::File, std::move(text)}; }

  std::string message() const;
  Error to_error() const { return Error{message()}; }
  bool operator==(const S57Error&) const = default;

};

// For test failure output.
inline void PrintTo(const S57Error& e, std::ostream* os) { *os << e.message(); }

// The value of an S-57 reading step, or the error that ended it.
template <typename T>
using S57Result = Outcome<T, S57Error>;

// Success, or the error that ended the step.
using S57Status = std::optional<S57Error>;

// ---- The finished cell ----------------------------------------------------------------------

struct LonLat {
  double lon = 0;
  double lat = 0;
  bool operator==(const LonLat&) const = default;
};

struct Sounding {
  double lon = 0;
  double lat = 0;
  double depth = 0;  // metres, positive down
  bool operator==(const Sounding&) const = default;
};

using LonLatList = std::vector<LonLat>;

enum class GeometryKind : std::uint8_t { None, Point, Soundings, Lines, Area };

// Geometry in degrees. Lines: `parts` are the lines. Area: `parts` are closed rings (first
// point repeated at the end), the first one grown from the first boundary edge.
struct FeatureGeometry {
  GeometryKind kind = GeometryKind::None;
  LonLat point;
  std::vector<Sounding> soundings;
  std::vector<LonLatList> parts;
};

struct CellFeature {
  std::uint32_t record_id = 0;  // RCID, for diagnostics and comparisons
  std::uint16_t class_code = 0;  // OBJL
  std::optional<std::string_view> class_acronym;  // constant table text
  std::vector<std::pair<std::string_view, std::string>> attributes;     // (acronym, text)
  std::vector<std::pair<std::uint16_t, std::string>> other_attributes;  // (code, text)
  FeatureGeometry geometry;
};

struct Cell {
  std::string name;
  std::uint32_t edition = 0;
  std::uint32_t update_number = 0;
  std::string update_date;
  std::string issue_date;
  std::uint32_t scale = 0;
  std::uint8_t vertical_datum = 0;
  std::uint8_t sounding_datum = 0;
  std::vector<CellFeature> features;
  // Things the reader let pass but the user should hear of (an update pointing at records the
  // cell does not have, a vertex outside the world), each naming the file it comes from.
  std::vector<std::string> warnings;
  // The first update file missing from the numbered sequence while later ones are there: the
  // cell was read without those later updates and is not fully up to date.
  std::optional<std::string> missing_update;
};

// ---- The working set while a cell is read and updated ---------------------------------------

struct DatasetId {
  std::string name;
  std::uint32_t edition = 0;
  std::uint32_t update_number = 0;
  std::string update_date;
  std::string issue_date;
};

struct DatasetParameters {
  double comf = 1;
  double somf = 1;
  std::uint32_t cscl = 0;
  std::uint8_t vdat = 0;
  std::uint8_t sdat = 0;
};

struct SpatialPointer {
  std::uint8_t rcnm = 0;
  std::uint32_t rcid = 0;
  std::uint8_t ornt = 0;  // 2 = reverse
  std::uint8_t usag = 0;
  bool operator==(const SpatialPointer&) const = default;
};

struct FeatureRecord {
  std::uint32_t rcid = 0;
  std::uint16_t rver = 0;
  std::uint16_t objl = 0;
  std::uint8_t prim = 0;  // 1 point, 2 line, 3 area
  std::vector<std::pair<std::uint16_t, std::string>> attributes;
  std::vector<SpatialPointer> pointers;
};

// A raw coordinate pair as stored (YCOO, XCOO); compared on the integers.
struct RawPoint {
  std::int32_t y = 0;
  std::int32_t x = 0;
  bool operator==(const RawPoint&) const = default;
};

struct RawPoint3 {
  std::int32_t y = 0;
  std::int32_t x = 0;
  std::int32_t z = 0;
  bool operator==(const RawPoint3&) const = default;
};

struct VectorPointer {
  std::uint8_t rcnm = 0;
  std::uint32_t rcid = 0;
  std::uint8_t topi = 0;  // 1 beginning node, 2 end node
  bool operator==(const VectorPointer&) const = default;
};

struct VectorRecord {
  std::uint16_t rver = 0;
  std::vector<RawPoint> sg2d;
  std::vector<RawPoint3> sg3d;
  std::vector<VectorPointer> pointers;
};

constexpr std::uint64_t vector_key(std::uint8_t rcnm, std::uint32_t rcid) {
  return (std::uint64_t{rcnm} << 32) | rcid;
}

using VectorMap = std::unordered_map<std::uint64_t, VectorRecord>;

struct CellRecords {
  DatasetId id;
  std::optional<DatasetParameters> parameters;
  std::unordered_map<std::uint32_t, FeatureRecord> features;
  std::vector<std::uint32_t> order;
  // Ids deleted by an update: still in the order, so a later insert keeps their place.
  std::unordered_set<std::uint32_t> deleted;
  VectorMap vectors;
};

// ---- Reading --------------------------------------------------------------------------------

// Reads a base cell and applies its update files in the given order. Pure; any thread.
S57Result<Cell> read_cell(std::string_view base, const std::vector<std::string_view>& updates);
S57Result<Cell> read_cell(std::string_view base);
// The same with the files' names (base first, then each update): every error then is of the
// File kind and begins with the name of the file it comes from, and so do the warnings.
S57Result<Cell> read_cell(std::string_view base, const std::vector<std::string_view>& updates,
                          const std::vector<std::string>& names);

// Reads "<name>.000" from disk with its updates ".001", ".002", … up to the first missing
// number. Updates after such a gap cannot be applied (each builds on the one before), so the
// cell is read as far as it goes and `missing_update` says so. Errors are of the File kind
// and name the file.
constexpr std::size_t kCellFileLimit = std::size_t{128} << 20;
S57Result<Cell> read_cell_files(const std::string& base_path);
// The update files beside a base cell: the ones that can be applied, in order, and when the
// numbers have a gap, the first missing file and those after it.
struct CellUpdateFiles {
  std::vector<std::string> paths;
  std::optional<std::string> missing;
  std::vector<std::string> not_applied;
};
CellUpdateFiles cell_update_files(const std::string& base_path);

// The steps of read_cell.
S57Result<CellRecords> read_records(const std::vector<Iso8211Record>& records);
// `notes` (when given) gets what the update did not find to delete.
S57Status apply_update(CellRecords& cell, const std::vector<Iso8211Record>& records,
                       std::vector<std::string>* notes = nullptr);
// The pointers of features and edges to vector records the cell does not have.
std::vector<std::string> dangling_pointers(const CellRecords& cell);

// Field decoders (binary implementation, little-endian).
S57Result<DatasetId> decode_dsid(std::string_view field);
S57Result<DatasetParameters> decode_dspm(std::string_view field);
struct VridHeader {
  std::uint8_t rcnm = 0;
  std::uint32_t rcid = 0;
  std::uint16_t rver = 0;
  std::uint8_t ruin = 0;
};
S57Result<VridHeader> decode_vrid(std::string_view field);
S57Result<FeatureRecord> decode_frid(const Iso8211Record& record);
S57Result<std::vector<std::pair<std::uint16_t, std::string>>> decode_attf(const Iso8211Record& record);
S57Result<std::vector<SpatialPointer>> decode_fspt(const Iso8211Record& record);
S57Result<std::vector<RawPoint>> decode_sg2d(const Iso8211Record& record);
S57Result<std::vector<RawPoint3>> decode_sg3d(const Iso8211Record& record);
S57Result<std::vector<VectorPointer>> decode_vrpt(const Iso8211Record& record);
S57Result<VectorRecord> decode_vector_fields(const Iso8211Record& record, std::uint16_t rver);

// Changes a list by one update instruction (1 insert, 2 delete, 3 modify) at the 1-based
// index; the list is unchanged when the instruction does not fit it.
template <typename T>
S57Status apply_list_instruction(std::vector<T>& list, std::uint8_t instruction, std::uint16_t index,
                                 std::uint16_t count, std::vector<T> entries) {
  if (index == 0) return S57Error::invalid("update index 0");
  const std::size_t n = list.size();
  const std::size_t j = std::size_t{index} - 1;
  const std::size_t k = count;
  switch (instruction) {
    case 1:
      if (j > n) break;
      list.insert(list.begin() + static_cast<std::ptrdiff_t>(j), std::make_move_iterator(entries.begin()),
                  std::make_move_iterator(entries.end()));
      return std::nullopt;
    case 2:
      if (j + k > n) break;
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(j), list.begin() + static_cast<std::ptrdiff_t>(j + k));
      return std::nullopt;
    case 3:
      if (j + k > n || entries.size() != k) break;
      for (std::size_t m = 0; m < k; ++m) list[j + m] = std::move(entries[m]);
      return std::nullopt;
    default:
      break;
  }
  return S57Error::invalid("update instruction out of range");
}

}  // namespace navorin::enc
