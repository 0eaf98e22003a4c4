// Update files: record by record insert, delete and modify of the cell's feature and vector
// records, with the 1-based list instructions of FSPC, VRPC and SGCC.
#include "enc/s57_reader.h"

namespace navorin::enc {

namespace {

// An empty string counts as blank too, because the search finds no character other than a space
// and gives npos.
bool blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

struct ListControl {
  std::uint8_t instruction = 0;
  std::uint16_t index = 0;
  std::uint16_t count = 0;
};

// The length is checked once up front, so the three takes (1 + 2 + 2 = 5 bytes) can be
// dereferenced without a test of their own. Bytes after the fifth are ignored.
S57Result<ListControl> decode_control(std::string_view field, const char* name) {
  if (field.size() < 5) return S57Error::truncated(name);
  FieldCursor c(field);
  ListControl lc;
  lc.instruction = *c.take_u8(name);
  lc.index = *c.take_u16(name);
  lc.count = *c.take_u16(name);
  return lc;
}

// Changes the stored record in place. An S57Status is empty on success and holds the error
// otherwise, so a filled result from a step is handed straight to the caller.
S57Status modify_vector(CellRecords& cell, const Iso8211Record& rec, const VridHeader& h) {
  auto it = cell.vectors.find(vector_key(h.rcnm, h.rcid));
  if (it == cell.vectors.end()) return S57Error::missing("vector record");
  VectorRecord& v = it->second;
  // The update must be exactly one version ahead: a record at 3 takes 4 and rejects 3 and 5. The
  // sum is an int, so the cast is what lets 0 follow 65535.
  if (h.rver != static_cast<std::uint16_t>(v.rver + 1)) return S57Error::record_version(h.rver, v.rver);
  v.rver = h.rver;
  // VRPC carries the instruction and the place in the list, VRPT the pointers to work with. A VRPT
  // without a VRPC changes nothing here.
  if (const Iso8211Field* f = rec.find("VRPC")) {
    auto lc = decode_control(f->data, "VRPC");
    if (!lc) return lc.error();
    auto entries = decode_vrpt(rec);
    if (!entries) return entries.error();
    if (auto e = apply_list_instruction(v.pointers, lc->instruction, lc->index, lc->count, std::move(*entries)))
      return e;
  }
  if (const Iso8211Field* f = rec.find("SGCC")) {
    auto lc = decode_control(f->data, "SGCC");
    if (!lc) return lc.error();
    // One SGCC serves two lists. A record that already holds 3D points keeps using sg3d even if
    // the update brings no SG3D; a record with none goes there only when SG3D is present, and
    // otherwise to sg2d.
    if (!v.sg3d.empty() || rec.find("SG3D")) {
      auto entries = decode_sg3d(rec);
      if (!entries) return entries.error();
      return apply_list_instruction(v.sg3d, lc->instruction, lc->index, lc->count, std::move(*entries));
    }
    auto entries = decode_sg2d(rec);
    if (!entries) return entries.error();
    return apply_list_instruction(v.sg2d, lc->instruction, lc->index, lc->count, std::move(*entries));
  }
  return std::nullopt;
}

// Attributes are merged first, then the pointer list is edited. Attributes that the update doesn't
// name stay as they were.
S57Status modify_feature(CellRecords& cell, const Iso8211Record& rec, std::uint32_t rcid, std::uint16_t rver) {
  auto it = cell.features.find(rcid);
  if (it == cell.features.end()) return S57Error::missing("feature record");
  FeatureRecord& fr = it->second;
  if (rver != static_cast<std::uint16_t>(fr.rver + 1)) return S57Error::record_version(rver, fr.rver);
  fr.rver = rver;
  auto attf = decode_attf(rec);
  if (!attf) return attf.error();
  for (auto& [code, text] : *attf) {
    // A text that is the single byte 0x7F removes the attribute; an empty text is an ordinary
    // value and is stored.
    const bool remove = text == "\x7f";
    auto a = fr.attributes.begin();
    while (a != fr.attributes.end() && a->first != code) ++a;
    // A known code is changed where it stands and a new one goes to the end, so the order of the
    // others is kept. Removing a code that the feature lacks does nothing.
    if (a != fr.attributes.end()) {
      if (remove) fr.attributes.erase(a);
      else a->second = std::move(text);
    } else if (!remove) {
      fr.attributes.emplace_back(code, std::move(text));
    }
  }
  if (const Iso8211Field* f = rec.find("FSPC")) {
    auto lc = decode_control(f->data, "FSPC");
    if (!lc) return lc.error();
    auto entries = decode_fspt(rec);
    if (!entries) return entries.error();
    return apply_list_instruction(fr.pointers, lc->instruction, lc->index, lc->count, std::move(*entries));
  }
  return std::nullopt;
}

}  // namespace

// Applies the records in file order, straight into the cell, so changes made before an error stay
// in it. Deleting an absent record only adds a note, if notes isn't null, while modifying an
// absent one is an error.
S57Status apply_update(CellRecords& cell, const std::vector<Iso8211Record>& records, std::vector<std::string>* notes) {
  auto note = [&](const char* what, std::uint32_t rcid) {
    if (notes) notes->push_back(std::string("deletes ") + what + " " + std::to_string(rcid) + ", which the cell does not have");
  };
  for (const Iso8211Record& rec : records) {
    if (const Iso8211Field* f = rec.find("DSID")) {
      auto id = decode_dsid(f->data);
      if (!id) return id.error();
      // Updates must come without gaps or repeats: a cell at update 3 takes 4 and rejects 3 and 5.
      if (id->update_number != cell.id.update_number + 1)
        return S57Error::update_order(cell.id.update_number, id->update_number);
      cell.id.update_number = id->update_number;
      // Update files usually leave UADT blank (it belongs to the base cell); a blank date
      // would wipe the one we have, so only a date that is there replaces it.
      if (!blank(id->update_date)) cell.id.update_date = std::move(id->update_date);
      if (!blank(id->issue_date)) cell.id.issue_date = std::move(id->issue_date);
    } else if (const Iso8211Field* f = rec.find("VRID")) {
      auto h = decode_vrid(f->data);
      if (!h) return h.error();
      switch (h->ruin) {
        case 1: {
          auto v = decode_vector_fields(rec, h->rver);
          if (!v) return v.error();
          // Inserting an id that is already there replaces the whole record, with no version
          // check.
          cell.vectors.insert_or_assign(vector_key(h->rcnm, h->rcid), std::move(*v));
          break;
        }
        case 2:
          if (!cell.vectors.erase(vector_key(h->rcnm, h->rcid))) note("vector record", h->rcid);
          break;
        case 3:
          if (auto e = modify_vector(cell, rec, *h)) return e;
          break;
        default: return S57Error::invalid("vector update instruction (RUIN)");
      }
    } else if (const Iso8211Field* f = rec.find("FRID")) {
      // An update's FRID must reach its RUIN.
      static const char* const names[12] = {"RCNM", "RCID", "RCID", "RCID", "RCID", "PRIM",
                                            "GRUP", "OBJL", "OBJL", "RVER", "RVER", "RUIN"};
      // The field's size is the index of the first missing byte, so the table names the part cut
      // off. With 10 bytes, names[10] gives RVER, whose second byte is absent.
      if (f->data.size() < 12) return S57Error::truncated(names[f->data.size()]);
      FieldCursor c(f->data);
      // These takes only move the cursor on to RVER and RUIN. The 12 bytes checked above cover
      // them, so value() has something to return.
      c.take_u8("RCNM").value();
      const std::uint32_t rcid = *c.take_u32("RCID");
      c.take_u8("PRIM").value();
      c.take_u8("GRUP").value();
      c.take_u16("OBJL").value();
      const std::uint16_t rver = *c.take_u16("RVER");
      const std::uint8_t ruin = *c.take_u8("RUIN");
      switch (ruin) {
        case 1: {
          auto fr = decode_frid(rec);
          if (!fr) return fr.error();
          // A feature deleted earlier keeps its old place: its id is still in the order.
          if (!cell.features.contains(rcid) && !cell.deleted.contains(rcid)) cell.order.push_back(rcid);
          // The id leaves deleted once the feature is back, so a later insert of it finds it in
          // features instead.
          cell.deleted.erase(rcid);
          cell.features.insert_or_assign(rcid, std::move(*fr));
          break;
        }
        case 2:
          // The id stays in order after the feature is gone, so code that walks order must expect
          // ids with no entry in features.
          if (cell.features.erase(rcid)) cell.deleted.insert(rcid);
          else note("feature record", rcid);
          break;
        case 3:
          if (auto e = modify_feature(cell, rec, rcid, rver)) return e;
          break;
        default: return S57Error::invalid("feature update instruction (RUIN)");
      }
    }
  }
  return std::nullopt;
}

}  // namespace navorin::enc
