/*
 * Builds a chart cell from a base file and its updates. Records are decoded into one CellRecords,
 * which holds vectors by key and features by id; the updates are applied to it in sequence, and
 * only then are the finished features collected from it. Errors end the reading and are returned
 * to the caller, while pointers to absent records and gaps in the update files become warnings on
 * a cell that is still returned. The file functions at the end find and load the files, then pass
 * their bytes on to read_cell.
 */
#include "enc/s57_reader.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <set>

#include "enc/codes.h"
#include "enc/features.h"

namespace navorin::enc {

std::string S57Error::message() const {
  switch (kind) {
    case Kind::Truncated: return "file ends too early: " + name;
    case Kind::Invalid: return "not valid S-57: " + name;
    case Kind::NoParameters: return "no dataset parameters (DSPM) in the cell";
    case Kind::UpdateOrder:
      return "update files out of order: have update " + std::to_string(have) + ", next file is update " +
             std::to_string(next);
    // The two numbers change meaning here: have is the version the update expects, next the
    // version the record is at.
    case Kind::RecordVersion:
      return "update targets record version " + std::to_string(have) + ", but the record is at version " +
             std::to_string(next);
    case Kind::Missing: return "update modifies a " + name + " that doesn't exist";
    case Kind::File: return name;
  }
  return name;
}

namespace {

// EDTN and UPDN: trimmed, an unsigned decimal with an optional "+"; 0 otherwise.
std::uint32_t whole_or_zero(std::string_view text) {
  std::string_view t = trim_white_space(text);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return 0;
  std::uint64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
    // Tested after each digit, so v is below 2^32 before the next multiplication and 64 bits
    // cannot overflow. "4294967296" gives 0.
    if (v > 0xFFFFFFFFu) return 0;
  }
  return static_cast<std::uint32_t>(v);
}

// Reads four bytes without a bounds check; the caller must have made sure that they are there. No
// alignment is needed.
std::uint32_t le32(const char* p) {
  auto b = reinterpret_cast<const unsigned char*>(p);
  return std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) | (std::uint32_t{b[3]} << 24);
}

// Declares var from a result, or returns its error from the enclosing function. It expands to
// several statements and also declares var_r, so it needs a braced block and a name not yet used
// in that scope.
#define TRY_ASSIGN(var, expr)          \
  auto var##_r = (expr);               \
  if (!var##_r) return var##_r.error(); \
  auto var = std::move(*var##_r)

}  // namespace

S57Result<DatasetId> decode_dsid(std::string_view field) {
  FieldCursor c(field);
  DatasetId id;
  // These four values are not kept, but subfields have no offsets of their own: taking 1, 4, 1 and
  // 1 bytes is what brings the cursor to DSNM at offset 7.
  TRY_ASSIGN(rcnm, c.take_u8("RCNM"));
  TRY_ASSIGN(rcid, c.take_u32("RCID"));
  TRY_ASSIGN(expp, c.take_u8("EXPP"));
  TRY_ASSIGN(intu, c.take_u8("INTU"));
  (void)rcnm, (void)rcid, (void)expp, (void)intu;
  TRY_ASSIGN(dsnm, c.take_text("DSNM"));
  TRY_ASSIGN(edtn, c.take_text("EDTN"));
  TRY_ASSIGN(updn, c.take_text("UPDN"));
  TRY_ASSIGN(uadt, c.take_fixed_text(8, "UADT"));
  TRY_ASSIGN(isdt, c.take_fixed_text(8, "ISDT"));
  id.name = std::move(dsnm);
  // An edition or update number that is blank or malformed becomes 0 and does not fail the cell.
  id.edition = whole_or_zero(edtn);
  id.update_number = whole_or_zero(updn);
  id.update_date = std::move(uadt);
  id.issue_date = std::move(isdt);
  return id;
}

S57Result<DatasetParameters> decode_dspm(std::string_view field) {
  FieldCursor c(field);
  DatasetParameters p;
  // Unused subfields are taken for their width alone. CSCL is at offset 8, COMF at 16 and SOMF at
  // 20, so dropping one take would shift all that follow.
  TRY_ASSIGN(rcnm, c.take_u8("RCNM"));
  TRY_ASSIGN(rcid, c.take_u32("RCID"));
  TRY_ASSIGN(hdat, c.take_u8("HDAT"));
  TRY_ASSIGN(vdat, c.take_u8("VDAT"));
  TRY_ASSIGN(sdat, c.take_u8("SDAT"));
  TRY_ASSIGN(cscl, c.take_u32("CSCL"));
  TRY_ASSIGN(duni, c.take_u8("DUNI"));
  TRY_ASSIGN(huni, c.take_u8("HUNI"));
  TRY_ASSIGN(puni, c.take_u8("PUNI"));
  TRY_ASSIGN(coun, c.take_u8("COUN"));
  TRY_ASSIGN(comf, c.take_u32("COMF"));
  TRY_ASSIGN(somf, c.take_u32("SOMF"));
  (void)rcnm, (void)rcid, (void)hdat, (void)duni, (void)huni, (void)puni, (void)coun;
  // Stored coordinates and soundings are divided by these factors, so zero is refused before a
  // cell can carry it.
  if (comf == 0 || somf == 0) return S57Error::invalid("DSPM multiplication factors");
  p.vdat = vdat;
  p.sdat = sdat;
  p.cscl = cscl;
  p.comf = comf;
  p.somf = somf;
  return p;
}

// The record name and id become the key under which read_records stores the vector, and the
// version goes into the vector itself.
S57Result<VridHeader> decode_vrid(std::string_view field) {
  FieldCursor c(field);
  VridHeader h;
  TRY_ASSIGN(rcnm, c.take_u8("RCNM"));
  TRY_ASSIGN(rcid, c.take_u32("RCID"));
  TRY_ASSIGN(rver, c.take_u16("RVER"));
  TRY_ASSIGN(ruin, c.take_u8("RUIN"));
  h.rcnm = rcnm;
  h.rcid = rcid;
  h.rver = rver;
  h.ruin = ruin;
  return h;
}

S57Result<std::vector<std::pair<std::uint16_t, std::string>>> decode_attf(const Iso8211Record& record) {
  std::vector<std::pair<std::uint16_t, std::string>> out;
  const Iso8211Field* f = record.find("ATTF");
  // A record without the field, or with an empty one, has no attributes; that is not an error.
  if (!f || f->data.empty()) return out;
  out.reserve(4);
  FieldCursor c(f->data);
  // Each round takes at least the two bytes of ATTL, so the loop ends. A single byte left over
  // fails as ATTL, while a code with nothing after it gets an empty text. Order and repeated codes
  // are kept.
  while (!c.at_end()) {
    TRY_ASSIGN(attl, c.take_u16("ATTL"));
    TRY_ASSIGN(atvl, c.take_text("ATVL"));
    out.emplace_back(attl, std::move(atvl));
  }
  return out;
}

// Entries are eight bytes: RCNM 1, RCID 4, then ORNT, USAG and MASK at 1 each. MASK is not stored,
// but it must be present.
S57Result<std::vector<SpatialPointer>> decode_fspt(const Iso8211Record& record) {
  std::vector<SpatialPointer> out;
  const Iso8211Field* f = record.find("FSPT");
  if (!f || f->data.empty()) return out;
  const std::string_view d = f->data;
  out.reserve(d.size() / 8);
  std::size_t i = 0;
  for (; i + 8 <= d.size(); i += 8) {
    out.push_back(SpatialPointer{static_cast<std::uint8_t>(d[i]), le32(d.data() + i + 1),
                                 static_cast<std::uint8_t>(d[i + 5]), static_cast<std::uint8_t>(d[i + 6])});
  }
  // The remainder tells which subfield is cut off. 21 bytes hold two entries and 5 bytes more,
  // enough for RCNM and RCID, so ORNT is named. The entries already read are then dropped with the
  // error.
  const std::size_t rem = d.size() - i;
  if (rem == 0) return out;
  if (rem < 5) return S57Error::truncated("RCID");
  if (rem == 5) return S57Error::truncated("ORNT");
  if (rem == 6) return S57Error::truncated("USAG");
  return S57Error::truncated("MASK");
}

// Like decode_fspt but with nine bytes, as TOPI stands at offset 7 before MASK. Only RCNM, RCID
// and TOPI are kept.
S57Result<std::vector<VectorPointer>> decode_vrpt(const Iso8211Record& record) {
  std::vector<VectorPointer> out;
  const Iso8211Field* f = record.find("VRPT");
  if (!f || f->data.empty()) return out;
  const std::string_view d = f->data;
  out.reserve(d.size() / 9);
  std::size_t i = 0;
  for (; i + 9 <= d.size(); i += 9) {
    out.push_back(VectorPointer{static_cast<std::uint8_t>(d[i]), le32(d.data() + i + 1),
                                static_cast<std::uint8_t>(d[i + 7])});
  }
  const std::size_t rem = d.size() - i;
  if (rem == 0) return out;
  if (rem < 5) return S57Error::truncated("RCID");
  if (rem == 5) return S57Error::truncated("ORNT");
  if (rem == 6) return S57Error::truncated("USAG");
  if (rem == 7) return S57Error::truncated("TOPI");
  return S57Error::truncated("MASK");
}

// The latitude value YCOO comes before XCOO, and RawPoint is filled in that order. The casts bring
// back the sign: four bytes of FF give -1. A field of 12 bytes has one point and 4 bytes over, so
// XCOO is reported missing.
S57Result<std::vector<RawPoint>> decode_sg2d(const Iso8211Record& record) {
  std::vector<RawPoint> out;
  const Iso8211Field* f = record.find("SG2D");
  if (!f || f->data.empty()) return out;
  const std::string_view d = f->data;
  out.reserve(d.size() / 8);
  std::size_t i = 0;
  for (; i + 8 <= d.size(); i += 8)
    out.push_back(RawPoint{static_cast<std::int32_t>(le32(d.data() + i)),
                           static_cast<std::int32_t>(le32(d.data() + i + 4))});
  const std::size_t rem = d.size() - i;
  if (rem == 0) return out;
  return S57Error::truncated(rem < 4 ? "YCOO" : "XCOO");
}

// Triples of YCOO, XCOO and VE3D, twelve bytes in all. With 20 bytes, 8 are left after the first
// triple, so VE3D is the one cut off. The integers are stored unscaled.
S57Result<std::vector<RawPoint3>> decode_sg3d(const Iso8211Record& record) {
  std::vector<RawPoint3> out;
  const Iso8211Field* f = record.find("SG3D");
  if (!f || f->data.empty()) return out;
  const std::string_view d = f->data;
  out.reserve(d.size() / 12);
  std::size_t i = 0;
  for (; i + 12 <= d.size(); i += 12)
    out.push_back(RawPoint3{static_cast<std::int32_t>(le32(d.data() + i)),
                            static_cast<std::int32_t>(le32(d.data() + i + 4)),
                            static_cast<std::int32_t>(le32(d.data() + i + 8))});
  const std::size_t rem = d.size() - i;
  if (rem == 0) return out;
  return S57Error::truncated(rem < 4 ? "YCOO" : rem < 8 ? "XCOO" : "VE3D");
}

// Fields the record lacks come out as empty lists. The version is passed in because it stands in
// VRID, which the caller has already decoded.
S57Result<VectorRecord> decode_vector_fields(const Iso8211Record& record, std::uint16_t rver) {
  VectorRecord v;
  v.rver = rver;
  TRY_ASSIGN(sg2d, decode_sg2d(record));
  TRY_ASSIGN(sg3d, decode_sg3d(record));
  TRY_ASSIGN(vrpt, decode_vrpt(record));
  v.sg2d = std::move(sg2d);
  v.sg3d = std::move(sg3d);
  v.pointers = std::move(vrpt);
  return v;
}

S57Result<FeatureRecord> decode_frid(const Iso8211Record& record) {
  const Iso8211Field* f = record.find("FRID");
  // Without an FRID the cursor runs over nothing and the first take fails as a truncated RCNM, so
  // no null pointer is followed.
  FieldCursor c(f ? f->data : std::string_view{});
  FeatureRecord r;
  TRY_ASSIGN(rcnm, c.take_u8("RCNM"));
  TRY_ASSIGN(rcid, c.take_u32("RCID"));
  TRY_ASSIGN(prim, c.take_u8("PRIM"));
  TRY_ASSIGN(grup, c.take_u8("GRUP"));
  TRY_ASSIGN(objl, c.take_u16("OBJL"));
  TRY_ASSIGN(rver, c.take_u16("RVER"));
  (void)rcnm, (void)grup;
  r.rcid = rcid;
  r.prim = prim;
  r.objl = objl;
  r.rver = rver;
  TRY_ASSIGN(attf, decode_attf(record));
  TRY_ASSIGN(fspt, decode_fspt(record));
  r.attributes = std::move(attf);
  r.pointers = std::move(fspt);
  return r;
}

// The first of the four tags found, in the order tested, decides what a record is; a record with
// none of them is skipped. A later DSID or DSPM replaces an earlier one.
S57Result<CellRecords> read_records(const std::vector<Iso8211Record>& records) {
  CellRecords cell;
  cell.vectors.reserve(records.size());
  for (const Iso8211Record& rec : records) {
    if (const Iso8211Field* f = rec.find("DSID")) {
      TRY_ASSIGN(id, decode_dsid(f->data));
      cell.id = std::move(id);
    } else if (const Iso8211Field* f = rec.find("DSPM")) {
      TRY_ASSIGN(p, decode_dspm(f->data));
      cell.parameters = p;
    } else if (const Iso8211Field* f = rec.find("VRID")) {
      TRY_ASSIGN(h, decode_vrid(f->data));
      TRY_ASSIGN(v, decode_vector_fields(rec, h.rver));
      // A second record with the same name and id replaces the first.
      cell.vectors.insert_or_assign(vector_key(h.rcnm, h.rcid), std::move(v));
    } else if (rec.find("FRID")) {
      TRY_ASSIGN(fr, decode_frid(rec));
      // Copied before fr is moved from. The order list keeps the sequence of the file, which the
      // map does not, and a repeated id appears in it twice while the map holds only its last
      // record.
      const std::uint32_t id = fr.rcid;
      cell.order.push_back(id);
      cell.features.insert_or_assign(id, std::move(fr));
    }
  }
  return cell;
}

namespace {

const char* vector_kind(std::uint8_t rcnm) {
  switch (rcnm) {
    case 110: return "isolated node";
    case 120: return "connected node";
    case 130: return "edge";
    case 140: return "face";
    default: return "vector record";
  }
}

// At most this many warnings of one kind per file; the rest are counted.
constexpr std::size_t kWarningsPerFile = 10;

// With 13 notes this adds ten lines and then "and 3 more like these". The consequence is appended
// to each note as it stands, so it brings its own punctuation.
void add_warnings(std::vector<std::string>& out, const std::string& file, const std::vector<std::string>& notes,
                  const char* consequence) {
  for (std::size_t i = 0; i < notes.size() && i < kWarningsPerFile; ++i)
    out.push_back(file + ": " + notes[i] + consequence);
  if (notes.size() > kWarningsPerFile)
    out.push_back(file + ": and " + std::to_string(notes.size() - kWarningsPerFile) + " more like these");
}

}  // namespace

// Lists each pointer, from a feature or a vector, whose target is not in the cell. The result must
// be sorted and free of duplicates, because read_cell compares two such lists with set_difference.
std::vector<std::string> dangling_pointers(const CellRecords& cell) {
  std::vector<std::string> out;
  for (std::uint32_t id : cell.order) {
    auto it = cell.features.find(id);
    // An id in the order list need not have a feature in the map.
    if (it == cell.features.end()) continue;
    for (const SpatialPointer& p : it->second.pointers)
      if (!cell.vectors.contains(vector_key(p.rcnm, p.rcid)))
        out.push_back("feature " + std::to_string(id) + " points at " + vector_kind(p.rcnm) + " " +
                      std::to_string(p.rcid) + ", which the cell does not have");
  }
  // Unordered map: sort, so that the report does not change from run to run.
  std::vector<std::string> edges;
  // The key holds the record name in its upper 32 bits and the id in the lower 32, so the pointing
  // record can be named from the key alone.
  for (const auto& [key, v] : cell.vectors)
    for (const VectorPointer& p : v.pointers)
      if (!cell.vectors.contains(vector_key(p.rcnm, p.rcid)))
        edges.push_back(std::string(vector_kind(static_cast<std::uint8_t>(key >> 32))) + " " +
                        std::to_string(static_cast<std::uint32_t>(key)) + " points at " + vector_kind(p.rcnm) + " " +
                        std::to_string(p.rcid) + ", which the cell does not have");
  std::sort(edges.begin(), edges.end());
  out.insert(out.end(), edges.begin(), edges.end());
  std::sort(out.begin(), out.end());
  // A feature that points twice at the same absent edge gives two equal lines, which sorting has
  // placed side by side; one stays.
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// Updates are applied in the order given, so the caller has to sort them. In names, index 0 is the
// base and i + 1 is updates[i]; gaps at the end get a generic name.
S57Result<Cell> read_cell(std::string_view base, const std::vector<std::string_view>& updates,
                          const std::vector<std::string>& names) {
  const bool named = !names.empty();
  auto name_of = [&](std::size_t i) {
    if (i < names.size()) return names[i];
    return i == 0 ? std::string("base cell") : "update file " + std::to_string(i);
  };
  // With names, every error says which file it comes from.
  auto fail = [&](std::size_t i, const S57Error& e) -> S57Error {
    if (!named) return e;
    // The original kind is lost here: with names, callers get a File error whose text holds the
    // whole message.
    return S57Error::file(name_of(i) + ": " + e.message());
  };
  std::vector<std::string> warnings;
  // Inside the lambda TRY_ASSIGN returns only from the lambda, so a parse error still passes
  // through fail.
  auto cell_r = [&]() -> S57Result<CellRecords> {
    // The parsed base records are dropped as soon as they are decoded.
    TRY_ASSIGN(parsed, parse_iso8211_record(base));
    return read_records(parsed);
  }();
  if (!cell_r) return fail(0, cell_r.error());
  CellRecords cell = std::move(*cell_r);
  // Saved before the updates run, since apply_update is handed the whole cell to change. It is
  // used below to recognise an update file given as the base.
  const std::uint32_t base_update = cell.id.update_number;
  std::vector<std::string> dangling = dangling_pointers(cell);
  add_warnings(warnings, name_of(0), dangling, "; that part of its geometry is left out");
  for (std::size_t i = 0; i < updates.size(); ++i) {
    auto urecs = parse_iso8211_record(updates[i]);
    if (!urecs) return fail(i + 1, urecs.error());
    std::vector<std::string> notes;
    // Here a true value means failure: apply_update returns an error or nothing, and puts lesser
    // remarks into notes.
    if (auto e = apply_update(cell, *urecs, &notes)) return fail(i + 1, *e);
    add_warnings(warnings, name_of(i + 1), notes, "");
    // Only what this update left dangling is its own doing.
    std::vector<std::string> now = dangling_pointers(cell), fresh;
    // If A and B dangled before and B and C do now, only C is reported; A has been repaired. The
    // next round compares with the new list, so nothing is blamed on two updates in a row.
    std::set_difference(now.begin(), now.end(), dangling.begin(), dangling.end(), std::back_inserter(fresh));
    add_warnings(warnings, name_of(i + 1), fresh, "; that part of its geometry is left out");
    dangling = std::move(now);
  }
  // Updates never carry dataset parameters, so only the base cell's count.
  if (!cell.parameters) {
    // An update file read as a cell: what is missing is its base cell, not its parameters.
    if (base_update > 0)
      return fail(0, S57Error::file("this is update " + std::to_string(base_update) +
                                    " of a cell, not a base cell: its base cell (.000) is missing"));
    return fail(0, S57Error::no_parameters());
  }
  const DatasetParameters& p = *cell.parameters;
  Cell out;
  out.name = cell.id.name;
  out.edition = cell.id.edition;
  out.update_number = cell.id.update_number;
  out.update_date = cell.id.update_date;
  out.issue_date = cell.id.issue_date;
  out.scale = p.cscl;
  out.vertical_datum = p.vdat;
  out.sounding_datum = p.sdat;
  out.features = collect_cell_features(cell, p);
  out.warnings = std::move(warnings);
  return out;
}

S57Result<Cell> read_cell(std::string_view base, const std::vector<std::string_view>& updates) {
  // Without names, errors keep their own kind and are not prefixed with a file.
  return read_cell(base, updates, {});
}

S57Result<Cell> read_cell(std::string_view base) { return read_cell(base, {}, {}); }

CellUpdateFiles cell_update_files(const std::string& base_path) {
  namespace fs = std::filesystem;
  fs::path p(base_path);
  std::string stem = p.stem().string();
  fs::path folder = p.parent_path();
  // The numbers present beside the cell: ".001" to ".999".
  std::set<int> present;
  std::error_code ec;
  // Uses the error code forms, so an unreadable folder ends the loop without an exception and
  // yields the numbers found so far. A bare file name has no parent path and means the current
  // folder.
  for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const fs::path& f = it->path();
    std::string ext = f.extension().string();
    // The extension includes its dot, hence four characters for three digits.
    if (f.stem().string() != stem || ext.size() != 4) continue;
    if (ext[1] < '0' || ext[1] > '9' || ext[2] < '0' || ext[2] > '9' || ext[3] < '0' || ext[3] > '9') continue;
    int n = (ext[1] - '0') * 100 + (ext[2] - '0') * 10 + (ext[3] - '0');
    // Number 0 is the base cell itself.
    if (n > 0) present.insert(n);
  }
  CellUpdateFiles out;
  auto path_of = [&](int n) {
    std::string ext = std::to_string(n);
    // 7 becomes "007". Numbers stop at 999, so 3 - ext.size() cannot wrap.
    ext.insert(0, 3 - ext.size(), '0');
    fs::path up = p;
    up.replace_extension("." + ext);
    return up.string();
  };
  int expected = 1;
  for (int n : present) {
    // With 1, 2, 4 and 5 present, 1 and 2 go to paths, 3 is missing, and 4 and 5 are not applied.
    // Only the first gap is recorded. An absent file after the highest number cannot be noticed.
    if (!out.missing && n != expected) out.missing = path_of(expected);
    if (out.missing) {
      out.not_applied.push_back(path_of(n));
    } else {
      out.paths.push_back(path_of(n));
      ++expected;
    }
  }
  return out;
}

namespace {

std::string file_name(const std::string& path) {
  auto cut = path.find_last_of('/');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool is_update_name(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  return ext.size() == 4 && ext != ".000" && std::all_of(ext.begin() + 1, ext.end(), [](char c) {
           return c >= '0' && c <= '9';
         });
}

}  // namespace

S57Result<Cell> read_cell_files(const std::string& base_path) {
  namespace fs = std::filesystem;
  // An update file given in place of its cell, or update files whose base cell is gone: say
  // which base cell is missing rather than what the update lacks.
  if (is_update_name(base_path)) {
    fs::path base = fs::path(base_path).replace_extension(".000");
    std::error_code ec;
    // With an error code, exists does not throw but returns false, so a base whose status cannot
    // be read is reported as missing too.
    if (!fs::exists(base, ec))
      return S57Error::file(base_path + ": this is an update file, and its base cell " + file_name(base.string()) +
                            " is missing");
    return S57Error::file(base_path + ": this is an update file, not a cell: open its base cell " + base.string() +
                          ", which is read with its updates");
  }
  // Looked up before the base is read, because the message for a missing base depends on whether
  // updates were found.
  CellUpdateFiles files = cell_update_files(base_path);
  auto base = read_file(base_path, kCellFileLimit);
  if (!base) {
    std::error_code ec;
    if (!files.paths.empty() && !fs::exists(base_path, ec))
      return S57Error::file("the base cell " + base_path + " is missing, so its update files (" +
                            file_name(files.paths.front()) + " …) cannot be read");
    return S57Error::file(base.message());
  }
  std::vector<std::string> updates;
  std::vector<std::string> names{base_path};
  for (const std::string& up : files.paths) {
    auto data = read_file(up, kCellFileLimit);
    if (!data) return S57Error::file(data.message());
    updates.push_back(std::move(*data));
    names.push_back(up);
  }
  // Made only after the last push_back: growing the vector moves the strings, and the bytes of a
  // short string move with it. Both updates and base must outlive the call below.
  std::vector<std::string_view> views(updates.begin(), updates.end());
  auto cell = read_cell(*base, views, names);
  // A gap does not fail the reading. The cell is returned as of the last update before the gap,
  // with the missing file recorded and a warning added.
  if (cell && files.missing) {
    cell->missing_update = files.missing;
    // Not empty here: the number that reveals a gap is itself put into not_applied.
    std::string later = file_name(files.not_applied.front());
    if (files.not_applied.size() > 1) later += " to " + file_name(files.not_applied.back());
    cell->warnings.push_back("update file " + *files.missing + " is missing, so " + later +
                             (files.not_applied.size() > 1 ? " were" : " was") +
                             " not applied and the cell is not fully updated");
  }
  return cell;
}

}  // namespace navorin::enc
