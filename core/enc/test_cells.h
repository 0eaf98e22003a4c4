// Builders of tiny ISO 8211 / S-57 files for the unit tests and the fuzzers' seeds.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace navorin::enc::testing {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Pads with zeros on the left but never cuts: digits(7, 3) is "007", while digits(1234, 3) stays
// "1234" and would shift whatever follows it. The comparison comes before the subtraction because
// the sizes are unsigned and would wrap.
inline std::string digits(std::size_t v, std::size_t width) {
  std::string s = std::to_string(v);
  return std::string(width > s.size() ? width - s.size() : 0, '0') + s;
}

// One record: leader, directory (field length 3 digits, position 4) and field area; each
// field's data gets its 0x1E terminator.
inline std::string record(const Fields& fields) {
  std::string directory, area;
  for (const auto& [tag, data] : fields) {
    std::string d = data + '\x1e';
    // The position is the area's size before this field is added, and the length includes the
    // terminator. After {"0001", "x"}, which takes 2 bytes, the next entry has position 0002.
    // Three digits limit a field to 998 bytes of data.
    directory += tag + digits(d.size(), 3) + digits(area.size(), 4);
    area += d;
  }
  directory += '\x1e';
  // The leader is 24 bytes and the directory's own terminator counts. A record with just {"0001",
  // "x"} has base 24 + 11 + 1 = 36 and length 38.
  const std::size_t base = 24 + directory.size();
  const std::size_t length = base + area.size();
  // The 3404 at the end must agree with the entries built above: 3 digits of length, 4 of position
  // and a 4-character tag.
  std::string leader = digits(length, 5) + " D     " + digits(base, 5) + "   3404";
  return leader + directory + area;
}

// A file: a data descriptive record (never read) and the given records.
inline std::string file(const std::vector<std::string>& records) {
  std::string out = record({{"0000", "descriptive"}});
  for (const auto& r : records) out += r;
  return out;
}

inline void put_u8(std::string& s, std::uint32_t v) { s += static_cast<char>(v & 0xFF); }
// Low byte first: 0x1234 becomes 34 12. Higher bits are dropped by put_u8, which lets put_u32 pass
// its whole value for the low half.
inline void put_u16(std::string& s, std::uint32_t v) {
  put_u8(s, v);
  put_u8(s, v >> 8);
}
inline void put_u32(std::string& s, std::uint32_t v) {
  put_u16(s, v);
  put_u16(s, v >> 16);
}

// name, edtn and updn are of free length and end in 0x1F. The dates have no terminator, so both
// must be 8 characters; a blank date is eight spaces, not an empty string.
inline std::string dsid(const std::string& name, const std::string& edtn, const std::string& updn,
                        const std::string& uadt = "20240101", const std::string& isdt = "20240102") {
  std::string s;
  put_u8(s, 10);
  put_u32(s, 1);
  put_u8(s, 1);
  put_u8(s, 1);
  s += name + '\x1f' + edtn + '\x1f' + updn + '\x1f' + uadt + isdt + "03.1" + '\x1f';
  return s;
}

// With the default factors, 38.9 degrees is written as 389000000 in SG2D or SG3D, and a depth of
// 12.3 m as 123.
inline std::string dspm(std::uint32_t comf = 10000000, std::uint32_t somf = 10, std::uint32_t cscl = 20000) {
  std::string s;
  put_u8(s, 20);
  put_u32(s, 1);
  put_u8(s, 2);   // HDAT
  put_u8(s, 17);  // VDAT
  put_u8(s, 23);  // SDAT
  put_u32(s, cscl);
  put_u8(s, 1);
  put_u8(s, 1);
  put_u8(s, 1);
  put_u8(s, 1);
  put_u32(s, comf);
  put_u32(s, somf);
  return s;
}

// The defaults insert a record at version 1. To modify that record, pass rver 2 and ruin 3.
inline std::string vrid(std::uint8_t rcnm, std::uint32_t rcid, std::uint16_t rver = 1, std::uint8_t ruin = 1) {
  std::string s;
  put_u8(s, rcnm);
  put_u32(s, rcid);
  put_u16(s, rver);
  put_u8(s, ruin);
  return s;
}

struct Yx {
  std::int32_t y, x;
};

// Points follow each other without a separator, 8 bytes each, y first. The cast keeps the bits of
// negative values, so -1 is written as four FF bytes. At most 124 points fit in one field of
// record().
inline std::string sg2d(const std::vector<Yx>& points) {
  std::string s;
  for (auto p : points) {
    put_u32(s, static_cast<std::uint32_t>(p.y));
    put_u32(s, static_cast<std::uint32_t>(p.x));
  }
  return s;
}

struct Yxz {
  std::int32_t y, x, z;
};

// At 12 bytes a point, record() has room for 83 points in one field.
inline std::string sg3d(const std::vector<Yxz>& points) {
  std::string s;
  for (auto p : points) {
    put_u32(s, static_cast<std::uint32_t>(p.y));
    put_u32(s, static_cast<std::uint32_t>(p.x));
    put_u32(s, static_cast<std::uint32_t>(p.z));
  }
  return s;
}

struct Vrpt {
  std::uint8_t rcnm;
  std::uint32_t rcid;
  std::uint8_t topi;
};

inline std::string vrpt(const std::vector<Vrpt>& pointers) {
  std::string s;
  for (auto p : pointers) {
    put_u8(s, p.rcnm);
    put_u32(s, p.rcid);
    put_u8(s, 255);  // ORNT
    put_u8(s, 255);  // USAG
    put_u8(s, p.topi);
    put_u8(s, 255);  // MASK
  }
  return s;
}

// Gives 12 bytes, exactly the length that apply_update needs to reach RUIN.
inline std::string frid(std::uint32_t rcid, std::uint8_t prim, std::uint16_t objl, std::uint16_t rver = 1,
                        std::uint8_t ruin = 1) {
  std::string s;
  put_u8(s, 100);
  put_u32(s, rcid);
  put_u8(s, prim);
  put_u8(s, 2);  // GRUP
  put_u16(s, objl);
  put_u16(s, rver);
  put_u8(s, ruin);
  return s;
}

// There is no count, so the 0x1F after each text is what separates it from the next code. A text
// of "\x7f" asks modify_feature to remove that attribute.
inline std::string attf(const std::vector<std::pair<std::uint16_t, std::string>>& attrs) {
  std::string s;
  for (const auto& [code, text] : attrs) {
    put_u16(s, code);
    s += text + '\x1f';
  }
  return s;
}

struct Fspt {
  std::uint8_t rcnm;
  std::uint32_t rcid;
  std::uint8_t ornt = 1;
};

inline std::string fspt(const std::vector<Fspt>& pointers) {
  std::string s;
  for (auto p : pointers) {
    put_u8(s, p.rcnm);
    put_u32(s, p.rcid);
    put_u8(s, p.ornt);
    put_u8(s, 1);    // USAG
    put_u8(s, 255);  // MASK
  }
  return s;
}

// FSPC, VRPC or SGCC: instruction, 1-based index, count.
inline std::string control(std::uint8_t instruction, std::uint16_t index, std::uint16_t count) {
  // Makes the 5 bytes that decode_control expects: control(1, 3, 2) gives 01 03 00 02 00.
  std::string s;
  put_u8(s, instruction);
  put_u16(s, index);
  put_u16(s, count);
  return s;
}

// Record builders.
inline std::string dsid_record(const std::string& updn, const std::string& edtn = "1") {
  // This builder takes updn before edtn, while dsid() takes edtn first. Both are strings, so a
  // mix-up compiles.
  return record({{"0001", "x"}, {"DSID", dsid("CELL", edtn, updn)}});
}
inline std::string dspm_record(std::uint32_t comf = 10000000, std::uint32_t somf = 10) {
  return record({{"0001", "x"}, {"DSPM", dspm(comf, somf)}});
}
inline std::string node_record(std::uint32_t rcid, Yx p) {
  return record({{"0001", "x"}, {"VRID", vrid(120, rcid)}, {"SG2D", sg2d({p})}});
}
inline std::string edge_record(std::uint32_t rcid, std::uint32_t begin, std::uint32_t end,
                               const std::vector<Yx>& inner) {
  // The ends are pointers to records with RCNM 120, the kind node_record makes, with topi 1 for
  // the beginning and 2 for the end. inner holds just the points between them.
  Fields f{{"0001", "x"}, {"VRID", vrid(130, rcid)}, {"VRPT", vrpt({{120, begin, 1}, {120, end, 2}})}};
  if (!inner.empty()) f.push_back({"SG2D", sg2d(inner)});
  return record(f);
}
inline std::string feature_record(std::uint32_t rcid, std::uint8_t prim, std::uint16_t objl,
                                  const std::vector<std::pair<std::uint16_t, std::string>>& attrs,
                                  const std::vector<Fspt>& pointers) {
  // Empty lists leave their field out altogether instead of adding one with no data.
  Fields f{{"0001", "x"}, {"FRID", frid(rcid, prim, objl)}};
  if (!attrs.empty()) f.push_back({"ATTF", attf(attrs)});
  if (!pointers.empty()) f.push_back({"FSPT", fspt(pointers)});
  return record(f);
}

}  // namespace navorin::enc::testing
