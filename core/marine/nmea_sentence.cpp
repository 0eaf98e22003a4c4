// The sentence set: dispatch of a framed line to its type's parser, the AIS carrier
// sentences VDM and VDO, the satellite sentences with their view assembler, and the writer.
#include "marine/nmea_util.h"

namespace navorin::marine {

namespace {
// A field past the end reads as empty, so the parsers need no separate length test for sentences
// that stop early.
std::string_view at(const Fields& f, std::size_t i) { return i < f.list.size() ? f.list[i] : std::string_view{}; }
// The two ranges hold 40 and 24 characters, together the 64 values of a six-bit digit. The gap
// from 88 to 95 belongs to neither.
bool six_bit_char(char c) { return (c >= 48 && c <= 87) || (c >= 96 && c <= 119); }
}  // namespace

// ---- VDM / VDO -----------------------------------------------------------------------------

Parsed<VdmRecord> parse_vdm(const Fields& f) {
  VdmRecord r;
  MARINE_TRY(n, read_u8(f, 0, "fragments"));
  // Fragment count and number are required, and the number must lie within the count: "2,1" and
  // "2,2" pass, "2,3" fails. The sequence ID and channel may be absent.
  if (!n || *n == 0 || *n > 9) return invalid_field(f, "fragments", 0);
  MARINE_TRY(k, read_u8(f, 1, "fragment number"));
  if (!k || *k == 0 || *k > *n) return invalid_field(f, "fragment number", 1);
  MARINE_TRY(seq, read_u8(f, 2, "sequential message ID"));
  if (seq && *seq > 9) return invalid_field(f, "sequential message ID", 2);
  MARINE_TRY(ch, read_char(f, 3, "channel"));
  if (ch && *ch != '1' && *ch != '2' && *ch != 'A' && *ch != 'B') return invalid_field(f, "channel", 3);
  auto payload = at(f, 4);
  if (payload.empty()) return invalid_field(f, "payload", 4);
  // Checked here so that later decoding can rely on each character mapping to a six-bit value.
  for (char c : payload)
    if (!six_bit_char(c)) return invalid_field(f, "payload", 4);
  MARINE_TRY(fill, read_u8(f, 5, "fill bits"));
  // At most five bits can be padding, since a sixth would be a whole character. A missing value
  // counts as 0.
  if (fill && *fill > 5) return invalid_field(f, "fill bits", 5);
  r.fragments = *n, r.fragment_number = *k, r.sequence_id = seq, r.channel = ch;
  r.payload = std::string(payload);
  r.fill_bits = fill.value_or(0);
  return r;
}

std::vector<std::string> write_vdm_fields(const VdmRecord& r) {
  // Works on a copy, so the record keeps its payload even when characters are replaced.
  std::string payload = r.payload;
  for (char& c : payload)
    if (!six_bit_char(c)) c = '0';  // only six-bit characters may stand in a payload
  return {padded(r.fragments, 1), padded(r.fragment_number, 1), r.sequence_id ? padded(*r.sequence_id, 1) : "",
          r.channel ? write_text(std::string(1, *r.channel)) : "", payload, padded(r.fill_bits, 1)};
}

// ---- GSA / GSV -----------------------------------------------------------------------------

Parsed<GsaRecord> parse_gsa(const Fields& f) {
  GsaRecord r;
  auto sel = at(f, 0);
  // An empty selection leaves the mode unset, and any other letter is an error. write_gsa_fields
  // turns the unset mode back into an empty field.
  if (sel == "M") r.mode = SelectionMode::Manual;
  else if (sel == "A") r.mode = SelectionMode::Automatic;
  else if (!sel.empty()) return invalid_field(f, "selection", 0);
  MARINE_TRY(fix, read_u8(f, 1, "fix type"));
  if (fix && (*fix < 1 || *fix > 3)) return invalid_field(f, "fix type", 1);
  // The range test above is what makes this cast valid; a new fix type needs both changed.
  if (fix) r.fix_type = static_cast<FixType>(*fix);
  // Twelve satellite slots at fixed positions. Empty ones are skipped, so the list is packed and
  // the slot an ID came from is lost; the writer fills slots from the front.
  for (std::size_t i = 2; i <= 13; ++i) {
    MARINE_TRY(id, read_u16(f, i, "satellite ID"));
    if (id) r.satellites.push_back(*id);
  }
  // Read before the three DOP values although it follows them in the sentence. The order decides
  // which error is returned when several fields are bad.
  MARINE_TRY(sys, read_u8(f, 17, "system ID"));
  if (sys && (*sys == 0 || *sys > 15)) return invalid_field(f, "system ID", 17);
  r.system_id = sys;
  MARINE_TRY(p, read_non_negative(f, 14, "PDOP"));
  MARINE_TRY(h, read_non_negative(f, 15, "HDOP"));
  MARINE_TRY(v, read_non_negative(f, 16, "VDOP"));
  r.pdop = p, r.hdop = h, r.vdop = v;
  return r;
}

Parsed<GsvRecord> parse_gsv(const Fields& f) {
  GsvRecord r;
  MARINE_TRY(total, read_u8(f, 0, "total messages"));
  if (!total || *total == 0) return invalid_field(f, "total messages", 0);
  MARINE_TRY(num, read_u8(f, 1, "message number"));
  if (!num || *num == 0 || *num > *total) return invalid_field(f, "message number", 1);
  r.total_messages = *total, r.message_number = *num;
  // Fields after the three header fields. Twelve fields in all give n = 9: two blocks of four and
  // one signal ID.
  std::size_t n = f.list.size() > 3 ? f.list.size() - 3 : 0;
  std::size_t sat_fields = n;
  // Satellites take four fields each, so a remainder of 1 marks a trailing signal ID. Remainders 2
  // and 3 are a last block cut short: n = 7 gives (7 + 3) / 4 = 2 blocks, the second with three
  // fields.
  if (n % 4 == 1) {
    MARINE_TRY(sig, read_u8(f, f.list.size() - 1, "signal ID"));
    r.signal_id = sig;
    sat_fields = n - 1;
  }
  std::size_t blocks = (sat_fields + 3) / 4;
  // Four blocks end at index 3 + 16 - 1 = 18, so 19 is the first field beyond them and the one
  // reported.
  if (blocks > 4) return invalid_field(f, "satellite", 19);
  for (std::size_t b = 0; b < blocks; ++b) {
    std::size_t i = 3 + 4 * b;
    auto part = [&](std::size_t k) { return i + k < 3 + sat_fields ? at(f, i + k) : std::string_view{}; };
    // Senders may pad a message with empty blocks. A block with some data but no satellite ID is
    // refused further down.
    if (part(0).empty() && part(1).empty() && part(2).empty() && part(3).empty()) continue;
    // Fields past the satellite fields read as empty, so a short last block never sees the signal ID.
    std::array<std::string_view, 4> blk{part(0), part(1), part(2), part(3)};
    // Wraps one block as its own field list, so the readers below use indexes 0 to 3 whatever the
    // block's place in the sentence.
    Fields bf{f.type, blk};
    Satellite s;
    MARINE_TRY(id, read_u16(bf, 0, "satellite ID"));
    if (!id) return invalid_field(bf, "satellite ID", 0);
    s.id = *id;
    MARINE_TRY(el, read_u8(bf, 1, "elevation"));
    if (el && *el > 90) return invalid_field(bf, "elevation", 1);
    MARINE_TRY(az, read_u16(bf, 2, "azimuth"));
    if (az && *az > 359) return invalid_field(bf, "azimuth", 2);
    MARINE_TRY(snr, read_u8(bf, 3, "SNR"));
    if (snr && *snr > 99) return invalid_field(bf, "SNR", 3);
    s.elevation = el, s.azimuth = az, s.snr = snr;
    r.satellites.push_back(s);
  }
  // Read last, so a bad satellite block is reported before a bad count. The count is not compared
  // with the blocks, because one message carries only part of the view.
  MARINE_TRY(iv, read_u8(f, 2, "satellites in view"));
  r.in_view = iv;
  return r;
}

std::vector<std::string> write_gsa_fields(const GsaRecord& r) {
  std::vector<std::string> o;
  o.push_back(!r.mode ? "" : *r.mode == SelectionMode::Automatic ? "A" : "M");
  o.push_back(r.fix_type ? padded(static_cast<unsigned>(*r.fix_type), 1) : "");
  // Always writes twelve slots, since the DOP values after them are found by position. IDs beyond
  // the twelfth are dropped.
  for (std::size_t i = 0; i < 12; ++i) o.push_back(i < r.satellites.size() ? padded(r.satellites[i], 2) : "");
  o.push_back(write_number(r.pdop, 1));
  o.push_back(write_number(r.hdop, 1));
  o.push_back(write_number(r.vdop, 1));
  // Appended only when present, at index 2 + 12 + 3 = 17, where parse_gsa looks for it.
  if (r.system_id) o.push_back(padded(*r.system_id, 1));
  return o;
}

std::vector<std::string> write_gsv_fields(const GsvRecord& r) {
  std::vector<std::string> o{padded(r.total_messages, 1), padded(r.message_number, 1),
                             r.in_view ? padded(*r.in_view, 2) : ""};
  // At most four satellites fit in one message; the caller has to spread a longer list over
  // several records.
  for (std::size_t i = 0; i < r.satellites.size() && i < 4; ++i) {
    auto& s = r.satellites[i];
    o.push_back(padded(s.id, 2));
    o.push_back(s.elevation ? padded(*s.elevation, 2) : "");
    o.push_back(s.azimuth ? padded(*s.azimuth, 3) : "");
    o.push_back(s.snr ? padded(*s.snr, 2) : "");
  }
  // Satellites are written as whole blocks of four, so this extra field gives the remainder 1 by
  // which parse_gsv recognises a signal ID.
  if (r.signal_id) o.push_back(padded(*r.signal_id, 1));
  return o;
}

// Collects the messages of one satellite view and returns it when the last arrives, otherwise
// nullopt. Views are kept apart by talker and signal ID, so interleaved groups do not mix.
// Messages must arrive in order: after 1 of 3, a 3 of 3 discards the open view, and a later 2 of 3
// is ignored because nothing is open. Message 1 always starts afresh.
std::optional<SatelliteView> GsvAssembler::push(std::array<char, 2> talker, const GsvRecord& r) {
  auto it = views_.begin();
  for (; it != views_.end(); ++it)
    if (it->talker == talker && it->signal_id == r.signal_id) break;
  if (it != views_.end()) {
    if (r.message_number == 1) {
      // A new first message replaces an unfinished view in place, dropping the satellites gathered
      // so far.
      it->satellites.clear();
      it->total = r.total_messages;
      it->next = 1;
    } else if (r.total_messages != it->total || r.message_number != it->next) {
      views_.erase(it);
      return std::nullopt;
    }
  } else {
    if (r.message_number != 1) return std::nullopt;
    // Bounds the memory held by groups that never finish: with 16 open, the one at the front,
    // opened earliest, makes room. This must happen before push_back, and the iterator is taken
    // again afterwards.
    if (views_.size() >= 16) views_.erase(views_.begin());
    views_.push_back(Open{talker, r.signal_id, r.total_messages, 1, {}});
    it = views_.end() - 1;
  }
  it->satellites.insert(it->satellites.end(), r.satellites.begin(), r.satellites.end());
  it->next = static_cast<std::uint8_t>(it->next + 1);
  if (r.message_number >= it->total) {
    // The satellites are moved out before the erase, which invalidates the iterator. A group of
    // one message opens and completes in the same call.
    SatelliteView v{it->talker, it->signal_id, std::move(it->satellites)};
    views_.erase(it);
    return v;
  }
  return std::nullopt;
}

// ---- Dispatch and writer -------------------------------------------------------------------

namespace {
// The order must match SentenceKind: parse_sentence turns an index into a kind and
// sentence_type_name does the reverse. A swapped pair would send a sentence to the wrong parser.
constexpr std::array<std::string_view, kSentenceKinds> kNames = {
    "RMC", "GGA", "GLL", "VTG", "HDT", "HDM", "HDG", "ZDA", "GSA", "GSV", "VDM", "VDO", "DPT", "DBT",
    "DBS", "DBK", "MWV", "MWD", "MTW", "VHW", "VLW", "VDR", "RSA", "ROT", "RPM", "MDA", "ALR", "XDR"};

// Lifts a parser's own record type into the common SentenceRecord and passes an error through
// unchanged.
template <typename R>
Parsed<SentenceRecord> wrap(Parsed<R> p) {
  if (!p) return p.error();
  return SentenceRecord(std::move(p).value());
}

// VDM and VDO share one parser, as do DBT, DBS and DBK. Their records do not say which sentence
// they came from, so the kind has to travel beside them in Sentence.
Parsed<SentenceRecord> parse_kind(SentenceKind k, const Fields& f) {
  using K = SentenceKind;
  switch (k) {
    case K::RMC: return wrap(parse_rmc(f));
    case K::GGA: return wrap(parse_gga(f));
    case K::GLL: return wrap(parse_gll(f));
    case K::VTG: return wrap(parse_vtg(f));
    case K::HDT: return wrap(parse_hdt(f));
    case K::HDM: return wrap(parse_hdm(f));
    case K::HDG: return wrap(parse_hdg(f));
    case K::ZDA: return wrap(parse_zda(f));
    case K::GSA: return wrap(parse_gsa(f));
    case K::GSV: return wrap(parse_gsv(f));
    case K::VDM:
    case K::VDO: return wrap(parse_vdm(f));
    case K::DPT: return wrap(parse_dpt(f));
    case K::DBT:
    case K::DBS:
    case K::DBK: return wrap(parse_dbt(f));
    case K::MWV: return wrap(parse_mwv(f));
    case K::MWD: return wrap(parse_mwd(f));
    case K::MTW: return wrap(parse_mtw(f));
    case K::VHW: return wrap(parse_vhw(f));
    case K::VLW: return wrap(parse_vlw(f));
    case K::VDR: return wrap(parse_vdr(f));
    case K::RSA: return wrap(parse_rsa(f));
    case K::ROT: return wrap(parse_rot(f));
    case K::RPM: return wrap(parse_rpm(f));
    case K::MDA: return wrap(parse_mda(f));
    case K::ALR: return wrap(parse_alr(f));
    case K::XDR: return wrap(parse_xdr(f));
  }
  // Reached only for a value outside the enumeration, since every listed kind returns above.
  return SentenceError::of(SentenceError::Kind::UnsupportedType);
}
}  // namespace

std::string_view sentence_type_name(SentenceKind k) { return kNames[static_cast<std::size_t>(k)]; }

// Runs the stages in order: TAG block, framing, lookup by type name, field parser. The first error
// ends the parse. The TAG block's source and time are checked here but are not part of the
// returned Sentence; a caller that wants them calls split_tag_block itself.
Parsed<Sentence> parse_sentence(std::string_view line) {
  auto tag = split_tag_block(line);
  if (!tag) return tag.error();
  auto framed = frame_sentence(tag->rest);
  if (!framed) return framed.error();
  const FramedSentence& fs = framed.value();
  std::string_view type(fs.sentence_type.data(), 3);
  for (std::size_t k = 0; k < kNames.size(); ++k) {
    if (kNames[k] != type) continue;
    auto kind = static_cast<SentenceKind>(k);
    auto rec = parse_kind(kind, Fields{kNames[k], fs.fields});
    if (!rec) return rec.error();
    return Sentence{fs.talker, kind, std::move(rec).value()};
  }
  // A well-formed address of unknown type: "GPXXX" reports "XXX", without the talker.
  auto e = SentenceError::of(SentenceError::Kind::UnsupportedType);
  e.text = std::string(type);
  return e;
}

std::string talker_text(std::array<char, 2> talker) {
  // Two bytes are valid UTF-8 only as ASCII or as one two-byte sequence.
  auto a = static_cast<unsigned char>(talker[0]), b = static_cast<unsigned char>(talker[1]);
  bool ascii = a < 128 && b < 128;
  // Lead bytes 0xC0 and 0xC1 could only form overlong encodings, so the range starts at 0xC2. The
  // second byte must have the form 10xxxxxx.
  bool pair = a >= 0xC2 && a <= 0xDF && (b & 0xC0) == 0x80;
  if (!ascii && !pair) return "??";
  return std::string(talker.data(), 2);
}

// The kind and the record type must belong together. Nothing is tested here, and write_fields
// throws std::bad_variant_access when they differ.
Sentence make_sentence(std::array<char, 2> talker, SentenceKind kind, SentenceRecord record) {
  return Sentence{talker, kind, std::move(record)};
}

// Uses the talker argument, not the one stored in the sentence, so a sentence can be sent on under
// another talker. No line ending is appended.
std::string write_sentence(std::array<char, 2> talker, const Sentence& s) {
  bool ais = s.kind == SentenceKind::VDM || s.kind == SentenceKind::VDO;
  std::string body = write_text(talker_text(talker));
  body += sentence_type_name(s.kind);
  for (auto& field : write_fields(s.kind, s.record)) {
    body += ',';
    body += field;
  }
  static const char* hex = "0123456789ABCDEF";
  // Computed before the start character and "*" are added, because neither is part of the sum.
  // Those two and the two hex digits are the 4 extra bytes reserved.
  auto sum = sentence_checksum(body);
  std::string out;
  out.reserve(body.size() + 4);
  out += ais ? '!' : '$';
  out += body;
  out += '*';
  out += hex[sum >> 4];
  out += hex[sum & 15];
  return out;
}

}  // namespace navorin::marine
