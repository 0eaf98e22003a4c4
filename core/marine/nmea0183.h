// NMEA 0183: framing (TAG blocks, checksums, address field), field readers and writers, the
// typed records of the 28 sentence types the plotter reads, and the sentence writer.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/base.h"

namespace navorin::marine {

// Carries NMEA 0183 data between raw text and typed records. A line is stripped of its TAG block
// and framed into a FramedSentence. Its field slices are then presented as Fields to a per-type
// parser, whose record travels in a Sentence beside its SentenceKind. Writing runs the other way,
// from kind and record to a list of field strings and then one line. The framing structs and
// Fields hold views, so the input text must outlive them, while the records own their data.
// Failures come back as SentenceError values, and GsvAssembler is the one type here that keeps
// state between sentences.
struct SentenceError {
  // The kind decides which of the members below mean anything; the rest stay zero or empty.
  enum class Kind : std::uint8_t {
    NonAscii,
    NoStartCharacter,
    ChecksumNotHex,
    ChecksumMismatch,
    MalformedTagBlock,
    BadAddressField,
    UnsupportedType,
    InvalidField,
  };
  Kind kind = Kind::NonAscii;
  std::uint8_t given = 0;     // ChecksumMismatch
  std::uint8_t computed = 0;  // ChecksumMismatch
  std::string text;           // UnsupportedType: the type; InvalidField: the field's text
  std::string sentence_type;  // InvalidField
  std::string field;          // InvalidField: the reader's name of the field

  std::string message() const;
  // The braces fill the members by position, so adding or reordering a member means changing this
  // list too. Details are set afterwards, as invalid_field does.
  static SentenceError of(Kind k) { return SentenceError{k, 0, 0, {}, {}, {}}; }
};

// For the optional-valued readers there are three outcomes: an error for text that does not read,
// success with an empty optional for an empty field, and success with a value. Check ok() before
// value(), then check the optional.
template <typename T>
using Parsed = Outcome<T, SentenceError>;

// ---- Framing -------------------------------------------------------------------------------

struct TagBlock {
  std::string_view rest;               // the line after the block (the whole line without one)
  // A view into the line, like `rest`; copy it if it must outlive the line.
  std::optional<std::string_view> source;  // "s:"
  std::optional<std::int64_t> time;        // "c:"
};

struct FramedSentence {
  // Two talker letters and three type letters make up the address field, so "GPRMC" is talker "GP"
  // and type "RMC". The arrays are not null-terminated and must not be passed as C strings.
  std::array<char, 2> talker{};
  std::array<char, 3> sentence_type{};
  std::vector<std::string_view> fields;  // slices of the caller's text
};

Parsed<TagBlock> split_tag_block(std::string_view line);
Parsed<FramedSentence> frame_sentence(std::string_view text);
// The standard's checksum is the exclusive or of the characters between the start character and
// "*", with both of those left out.
std::uint8_t sentence_checksum(std::string_view bytes);
std::optional<std::uint8_t> read_checksum_digits(std::string_view text);
std::string write_tag_block(std::int64_t time, std::optional<std::string_view> source);

// ---- Fields --------------------------------------------------------------------------------

struct Fields {
  std::string_view type;  // the parser's own three-letter name, used in error texts
  // Borrows both the array of slices and the text they point to. Readers may be given an index
  // past the end: a sentence with its trailing fields cut off reads as if those fields were empty.
  std::span<const std::string_view> list;
};

struct UtcTime {
  // read_time accepts second 60, the leap second, so code that converts this must not assume 59 as
  // the top.
  std::uint8_t hour = 0, minute = 0, second = 0;
  std::uint16_t millisecond = 0;
  bool operator==(const UtcTime&) const = default;
};

struct UtcDate {
  // The full year, not the two digits that read_date takes. A default-constructed date is all
  // zeros and is no calendar day.
  std::uint16_t year = 0;
  std::uint8_t month = 0, day = 0;
  bool operator==(const UtcDate&) const = default;
};

enum class ModeIndicator : std::uint8_t {
  // The order is tied to the letter string "ADEMSNPRF" in read_mode and write_mode, which convert
  // by position. Insert or move a name here and both strings must change with it.
  Autonomous, Differential, Estimated, Manual, Simulator, NotValid, Precise, RealTimeKinematic, FloatRtk
};

struct Position {
  // Signed decimal degrees, south and west negative. read_position keeps lat within 90 and lon
  // within 180 either side of zero.
  double lat = 0, lon = 0;
  bool operator==(const Position&) const = default;
};

// Has no Fields to hand and so cannot build an error; a caller turns nullopt into a SentenceError
// with invalid_field.
std::optional<double> parse_number(std::string_view text);
SentenceError invalid_field(const Fields& f, std::string_view name, std::size_t index);

Parsed<std::optional<double>> read_number(const Fields& f, std::size_t i, std::string_view name);
Parsed<std::optional<double>> read_non_negative(const Fields& f, std::size_t i, std::string_view name);
Parsed<std::optional<double>> read_angle(const Fields& f, std::size_t i, std::string_view name);
Parsed<std::optional<std::uint8_t>> read_u8(const Fields& f, std::size_t i, std::string_view name);
Parsed<std::optional<std::uint16_t>> read_u16(const Fields& f, std::size_t i, std::string_view name);
Parsed<std::optional<std::int8_t>> read_i8(const Fields& f, std::size_t i, std::string_view name);
Parsed<std::optional<char>> read_char(const Fields& f, std::size_t i, std::string_view name);
// Takes no name because it reports its errors under the fixed name "time"; the date, mode, status
// and position readers work likewise.
Parsed<std::optional<UtcTime>> read_time(const Fields& f, std::size_t i);
Parsed<std::optional<UtcDate>> read_date(const Fields& f, std::size_t i);
Parsed<std::optional<ModeIndicator>> read_mode(const Fields& f, std::size_t i);
Parsed<std::optional<bool>> read_status(const Fields& f, std::size_t i);
// Covers four fields from i: latitude, N/S, longitude, E/W. The next free index is i + 4.
Parsed<std::optional<Position>> read_position(const Fields& f, std::size_t i);
Parsed<std::optional<double>> read_signed_angle(const Fields& f, std::size_t i, std::string_view value_name,
                                                std::string_view letter_name);
// Checks without producing a value, so the result matters only for its ok() or its error.
Parsed<std::monostate> expect_unit(const Fields& f, std::size_t i, std::string_view unit);

// In these writers an unset optional becomes an empty string, which the readers take back as
// unset, so absence survives a round trip.
std::string write_time(const std::optional<UtcTime>& t);
std::string write_date(const std::optional<UtcDate>& d);
// Appends four fields even when there is no position, so that the fields after it keep their
// places. write_variation does the same with two.
void write_position(std::vector<std::string>& out, const std::optional<Position>& p);
// Writes the magnitude alone; the hemisphere letter is a separate field that write_position adds.
std::string write_coordinate(double value, int degree_digits, char positive, char negative);
void write_variation(std::vector<std::string>& out, const std::optional<double>& v);
std::string write_angle(const std::optional<double>& v);
std::string write_number(const std::optional<double>& v, int decimals);
std::string write_mode(const std::optional<ModeIndicator>& m);
std::string write_status(bool valid);
// Text fields are written as given, less the characters that would break the sentence
// ("*", "$", "!", "\", CR, LF and anything outside printable ASCII), which become "?".
std::string write_text(const std::optional<std::string>& text);

// ---- Records -------------------------------------------------------------------------------

struct GgaRecord {
  std::optional<UtcTime> time;
  std::optional<Position> position;
  // Not optional: zero is the standard's own code for no fix, so the default already says that.
  std::uint8_t quality = 0;
  std::optional<std::uint8_t> satellites;
  std::optional<double> hdop, altitude, geoid_separation, dgps_age;
  std::optional<std::uint16_t> dgps_station;
  bool operator==(const GgaRecord&) const = default;
};
struct GllRecord {
  std::optional<Position> position;
  std::optional<UtcTime> time;
  // Defaults to false, so a record nobody has filled in does not claim a valid fix.
  bool valid = false;
  std::optional<ModeIndicator> mode;
  bool operator==(const GllRecord&) const = default;
};
struct RmcRecord {
  std::optional<UtcTime> time;
  bool valid = false;
  std::optional<Position> position;
  std::optional<double> speed_knots, course_true;
  std::optional<UtcDate> date;
  // Signed degrees with east positive, the form read_signed_angle returns and write_variation
  // takes: "3.1,W" is -3.1.
  std::optional<double> magnetic_variation;
  std::optional<ModeIndicator> mode;
  bool operator==(const RmcRecord&) const = default;
};
struct VtgRecord {
  std::optional<double> course_true, course_magnetic, speed_knots;
  std::optional<ModeIndicator> mode;
  bool operator==(const VtgRecord&) const = default;
};
struct VhwRecord {
  std::optional<double> heading_true, heading_magnetic, speed_knots;
  bool operator==(const VhwRecord&) const = default;
};
struct ZdaRecord {
  std::optional<UtcTime> time;
  std::optional<UtcDate> date;
  // One count of minutes, so that zones off the full hour fit: 5 h 30 min is 330, too large for
  // eight bits.
  std::optional<std::int16_t> utc_offset_minutes;
  bool operator==(const ZdaRecord&) const = default;
};
// HDT and HDM
struct HeadingRecord {
  // Whether this is true or magnetic is not stored here. Only the SentenceKind, HDT or HDM, tells,
  // so do not pass the record on without it.
  std::optional<double> heading;
  bool operator==(const HeadingRecord&) const = default;
};
struct HdgRecord {
  std::optional<double> heading, deviation, variation;
  bool operator==(const HdgRecord&) const = default;
};
enum class SelectionMode : std::uint8_t { Manual, Automatic };
// Numbered from 1 to match the digit in the GSA sentence. Zero is no named value; a missing fix
// type is an empty optional instead.
enum class FixType : std::uint8_t { NoFix = 1, Fix2D = 2, Fix3D = 3 };
struct GsaRecord {
  std::optional<SelectionMode> mode;
  std::optional<FixType> fix_type;
  // The sentence has twelve satellite slots, but the vector's type sets no such limit.
  std::vector<std::uint16_t> satellites;
  std::optional<double> pdop, hdop, vdop;
  std::optional<std::uint8_t> system_id;
  bool operator==(const GsaRecord&) const = default;
};
struct Satellite {
  std::uint16_t id = 0;
  std::optional<std::uint8_t> elevation;
  // Needs 16 bits because azimuth runs to 359; elevation, at most 90, fits in eight.
  std::optional<std::uint16_t> azimuth;
  std::optional<std::uint8_t> snr;
  bool operator==(const Satellite&) const = default;
};
struct GsvRecord {
  // Messages count from 1. The standard puts up to four satellites in one, so a view of 11 takes
  // three messages: 4 + 4 + 3.
  std::uint8_t total_messages = 1, message_number = 1;
  std::optional<std::uint8_t> in_view;
  std::vector<Satellite> satellites;
  std::optional<std::uint8_t> signal_id;
  bool operator==(const GsvRecord&) const = default;
};
struct VdmRecord {
  std::uint8_t fragments = 1, fragment_number = 1;
  // Ties together the fragments of one AIS message that was split over several sentences.
  std::optional<std::uint8_t> sequence_id;
  std::optional<char> channel;
  std::string payload;
  // Each payload character carries six bits, and this says how many at the end are padding. A
  // 424-bit message needs 71 characters, which hold 426 bits, so fill_bits is 2.
  std::uint8_t fill_bits = 0;
  bool operator==(const VdmRecord&) const = default;
};
struct DptRecord {
  // Depth is measured from the transducer. By the standard a positive offset is the distance up to
  // the waterline and a negative one the distance down to the keel.
  std::optional<double> depth, offset, range;
  bool operator==(const DptRecord&) const = default;
};
// DBT, DBS and DBK
struct DepthRecord {
  // The kind gives the reference point: transducer for DBT, surface for DBS, keel for DBK.
  std::optional<double> depth;
  bool operator==(const DepthRecord&) const = default;
};
enum class WindReference : std::uint8_t { Relative, True };
struct MwvRecord {
  std::optional<double> angle;
  // An angle means nothing without this: it is counted from the bow when Relative and from north
  // when True.
  std::optional<WindReference> reference;
  std::optional<double> speed;
  bool valid = false;
  bool operator==(const MwvRecord&) const = default;
};
struct MwdRecord {
  std::optional<double> direction_true, direction_magnetic, speed;
  bool operator==(const MwdRecord&) const = default;
};
struct MtwRecord {
  std::optional<double> temperature;
  bool operator==(const MtwRecord&) const = default;
};
struct VlwRecord {
  std::optional<double> total, trip;
  bool operator==(const VlwRecord&) const = default;
};
struct VdrRecord {
  std::optional<double> set_true, set_magnetic, drift;
  bool operator==(const VdrRecord&) const = default;
};
struct RsaRecord {
  // A vessel with a single rudder reports it in the starboard field.
  std::optional<double> starboard, port;
  bool operator==(const RsaRecord&) const = default;
};
struct RotRecord {
  // Degrees per minute, negative when the bow turns to port.
  std::optional<double> rate_of_turn;
  bool operator==(const RotRecord&) const = default;
};
enum class RpmSource : std::uint8_t { Shaft, Engine };
struct RpmRecord {
  RpmSource source = RpmSource::Shaft;
  std::uint8_t number = 0;
  std::optional<double> rpm, pitch;
  bool operator==(const RpmRecord&) const = default;
};
struct MdaRecord {
  std::optional<double> pressure, air_temperature, water_temperature, relative_humidity, dew_point,
      wind_direction_true, wind_direction_magnetic, wind_speed;
  bool operator==(const MdaRecord&) const = default;
};
struct AlrRecord {
  std::optional<UtcTime> time;
  std::uint16_t number = 0;
  // Two separate facts: an alarm can be acknowledged while its condition is still active.
  bool active = false, acknowledged = false;
  std::string description;
  bool operator==(const AlrRecord&) const = default;
};
struct XdrMeasurement {
  char transducer_type = 'C';
  std::optional<double> value;
  std::optional<char> unit;
  std::string name;
  bool operator==(const XdrMeasurement&) const = default;
};
struct XdrRecord {
  // Each measurement takes four fields in the sentence (type, value, unit, name), so eight fields
  // make two entries.
  std::vector<XdrMeasurement> measurements;
  bool operator==(const XdrRecord&) const = default;
};

// The kinds in the order of the type test and of the writer's table.
enum class SentenceKind : std::uint8_t {
  RMC, GGA, GLL, VTG, HDT, HDM, HDG, ZDA, GSA, GSV, VDM, VDO, DPT, DBT, DBS, DBK,
  MWV, MWD, MTW, VHW, VLW, VDR, RSA, ROT, RPM, MDA, ALR, XDR,
};
// Kept by hand; it must equal the number of names in SentenceKind, 16 in the first row and 12 in
// the second.
inline constexpr int kSentenceKinds = 28;
std::string_view sentence_type_name(SentenceKind k);

using SentenceRecord =
    std::variant<RmcRecord, GgaRecord, GllRecord, VtgRecord, HeadingRecord, HdgRecord, ZdaRecord, GsaRecord,
                 GsvRecord, VdmRecord, DptRecord, DepthRecord, MwvRecord, MwdRecord, MtwRecord, VhwRecord,
                 VlwRecord, VdrRecord, RsaRecord, RotRecord, RpmRecord, MdaRecord, AlrRecord, XdrRecord>;

struct Sentence {
  std::array<char, 2> talker{};
  // Not the same as the variant's index: 28 kinds share 24 record types, since HDT and HDM, for
  // one, both use HeadingRecord. The default RMC agrees with the variant's default, its first
  // alternative RmcRecord.
  SentenceKind kind = SentenceKind::RMC;
  SentenceRecord record;  // the record type that belongs to `kind`
  bool operator==(const Sentence&) const = default;
};

// Typed access for callers that already know the kind.
template <typename R>
const R* record_of(const Sentence& s) { return std::get_if<R>(&s.record); }

Parsed<Sentence> parse_sentence(std::string_view line);
std::string write_sentence(std::array<char, 2> talker, const Sentence& s);
std::string talker_text(std::array<char, 2> talker);
// Builds a Sentence for a kind from its record; the record's type must match the kind.
Sentence make_sentence(std::array<char, 2> talker, SentenceKind kind, SentenceRecord record);

// Per-type parsers and field writers.
Parsed<GgaRecord> parse_gga(const Fields& f);
Parsed<GllRecord> parse_gll(const Fields& f);
Parsed<RmcRecord> parse_rmc(const Fields& f);
Parsed<VtgRecord> parse_vtg(const Fields& f);
Parsed<VhwRecord> parse_vhw(const Fields& f);
Parsed<ZdaRecord> parse_zda(const Fields& f);
// Returns the same type as parse_hdm, so the caller has to keep the kind to know which heading it
// got.
Parsed<HeadingRecord> parse_hdt(const Fields& f);
Parsed<HeadingRecord> parse_hdm(const Fields& f);
Parsed<HdgRecord> parse_hdg(const Fields& f);
Parsed<RotRecord> parse_rot(const Fields& f);
Parsed<RsaRecord> parse_rsa(const Fields& f);
Parsed<RpmRecord> parse_rpm(const Fields& f);
Parsed<GsaRecord> parse_gsa(const Fields& f);
Parsed<GsvRecord> parse_gsv(const Fields& f);
Parsed<VdmRecord> parse_vdm(const Fields& f);
Parsed<DptRecord> parse_dpt(const Fields& f);
Parsed<DepthRecord> parse_dbt(const Fields& f);
Parsed<MtwRecord> parse_mtw(const Fields& f);
Parsed<VlwRecord> parse_vlw(const Fields& f);
Parsed<VdrRecord> parse_vdr(const Fields& f);
Parsed<MwvRecord> parse_mwv(const Fields& f);
Parsed<MwdRecord> parse_mwd(const Fields& f);
Parsed<MdaRecord> parse_mda(const Fields& f);
Parsed<AlrRecord> parse_alr(const Fields& f);
Parsed<XdrRecord> parse_xdr(const Fields& f);

// Needs the kind as well as the record, because the variant alone cannot tell HDT from HDM or DBT
// from DBK.
std::vector<std::string> write_fields(SentenceKind kind, const SentenceRecord& r);

// Joins the GSV sentences of one satellite view.
struct SatelliteView {
  std::array<char, 2> talker{};
  std::optional<std::uint8_t> signal_id;
  std::vector<Satellite> satellites;
};

// Keeps one Open entry for each view still being collected. push hands back a SatelliteView when
// there is one to give and nullopt otherwise, so feed it the GSV records in the order they arrive
// and use one assembler per stream.
class GsvAssembler {
 public:
  std::optional<SatelliteView> push(std::array<char, 2> talker, const GsvRecord& r);
  std::size_t open_views() const { return views_.size(); }

 private:
  struct Open {
    std::array<char, 2> talker;
    std::optional<std::uint8_t> signal_id;
    // `next` is the message number awaited; it starts at 1 because GSV numbering does.
    std::uint8_t total = 0, next = 1;
    std::vector<Satellite> satellites;
  };
  std::vector<Open> views_;
};

}  // namespace navorin::marine
