// AIS: fragment assembly of VDM/VDO payloads, the six-bit payload, message decoding of the
// types the plotter uses, and the encoder back to bits and sentences.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "marine/nmea0183.h"

namespace navorin::marine {

// Bits in transmission order, packed eight to a byte, first bit in the high bit.
class AisBits {
 public:
  std::size_t size() const { return size_; }
  // The index is tested before the byte is touched, so out-of-range reads return false. Index 0 is
  // the 0x80 bit of the first byte.
  bool bit(std::size_t i) const { return i < size_ && (bytes_[i >> 3] >> (7 - (i & 7)) & 1); }
  void push_bit(bool b);
  void truncate(std::size_t n);
  // Readers: a bit beyond the end reads as 0; width at most 32.
  std::uint32_t read_unsigned(std::size_t pos, unsigned width) const;
  std::int32_t read_signed(std::size_t pos, unsigned width) const;
  bool read_flag(std::size_t pos) const { return bit(pos); }
  // Writers (encoder).
  void push_bits(std::uint64_t value, unsigned width);
  void push_flag(bool b) { push_bit(b); }
  void reserve(std::size_t bits) { bytes_.reserve((bits + 7) / 8); }
  // Comparing whole bytes works only because unused bits of the last byte are kept at zero by the
  // push functions and truncate.
  bool operator==(const AisBits& o) const { return size_ == o.size_ && bytes_ == o.bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t size_ = 0;
};

// Degrees, north and east positive. The decoder yields only values within 90 and 180.
struct AisPosition {
  double lat = 0, lon = 0;
  bool operator==(const AisPosition&) const = default;
};

// An empty optional means the sender gave the not-available code or the message type lacks the
// field. The plain bools and maneuver have no such state: false or 0 may also mean not
// transmitted.
struct AisMotion {
  std::optional<AisPosition> position;
  std::optional<double> sog_knots, cog_deg;
  std::optional<std::uint16_t> heading_deg;
  std::optional<std::uint8_t> nav_status;
  // Raw rate-of-turn code as transmitted; -128 is never stored by the decoder.
  std::optional<std::int8_t> rot;
  std::optional<std::uint8_t> timestamp_s;
  bool accuracy = false, raim = false;
  std::uint8_t maneuver = 0;
  bool operator==(const AisMotion&) const = default;
};

// Distances from the position reference point to the ship's sides. On the wire they have 9 bits
// for bow and stern (up to 511) and 6 for port and starboard (up to 63).
struct AisDimensions {
  std::uint16_t to_bow = 0, to_stern = 0;
  std::uint8_t to_port = 0, to_starboard = 0;
  bool operator==(const AisDimensions&) const = default;
};

// The defaults differ from the not-available code, which is hour 24 and minute 60 with month and
// day 0. An absent ETA is an empty optional, not AisEta{}.
struct AisEta {
  std::uint8_t month = 0, day = 0, hour = 0, minute = 0;
  bool operator==(const AisEta&) const = default;
};

struct AisAton {
  bool virtual_aid = false, off_position = false;
  std::uint8_t aid_type = 0;
  bool operator==(const AisAton&) const = default;
};

// Shared by types 5, 19, 21 and 24, which fill different subsets. For type 21 the name can reach
// 34 characters, and aton is set for that type alone.
struct AisStaticData {
  std::optional<double> draught_m;
  std::optional<std::string> name, call_sign, destination;
  std::optional<std::uint32_t> imo;
  std::optional<AisDimensions> dimensions;
  std::optional<std::uint8_t> ship_type;
  std::optional<AisEta> eta;
  std::optional<AisAton> aton;
  bool operator==(const AisStaticData&) const = default;
};

// message_type decides which optionals decode_ais fills and which fields encode_ais writes.
// safety_text belongs to type 14 and part to type 24.
struct AisMessage {
  std::uint8_t message_type = 0;
  std::uint8_t repeat = 0;
  std::uint32_t mmsi = 0;
  std::optional<AisMotion> motion;
  std::optional<AisStaticData> static_data;
  std::optional<std::string> safety_text;
  std::optional<std::uint8_t> part;
  bool operator==(const AisMessage&) const = default;
};

struct AisError {
  enum class Kind : std::uint8_t { BadPayload, TooShort, MissingFragments };
  Kind kind = Kind::BadPayload;
  // Stays 0 for the other kinds, as does bits.
  std::uint8_t message_type = 0;  // TooShort
  std::size_t bits = 0;           // TooShort
  std::string message() const;
};

// The fragment was accepted and more are needed; neither a message nor an error.
struct AisPending {};

using AisOutcome = std::variant<AisMessage, AisPending, AisError>;

// Keeps unfinished multi-fragment messages between calls to assemble_ais, the only function that
// changes them. Use the same object for the whole stream, or later fragments will find no
// beginning.
class AisAssembler {
 public:
  std::size_t open_messages() const { return open_.size(); }

 private:
  friend AisOutcome assemble_ais(AisAssembler&, const VdmRecord&, bool);
  // from_vdo, sequence_id and channel identify the message, and two empty optionals compare equal.
  // next_fragment starts at 2 because a partial is created from fragment 1.
  struct Partial {
    bool from_vdo = false;
    std::optional<std::uint8_t> sequence_id;
    std::optional<char> channel;
    std::uint8_t fragments = 0, next_fragment = 2;
    std::string payload;
  };
  std::vector<Partial> open_;  // oldest first, at most 8
};

AisOutcome assemble_ais(AisAssembler& assembler, const VdmRecord& record, bool from_vdo);
Outcome<AisBits, AisError> payload_bits(std::string_view payload, std::uint8_t fill_bits);
Outcome<AisMessage, AisError> decode_payload(std::string_view payload, std::uint8_t fill_bits);
Outcome<AisMessage, AisError> decode_ais(const AisBits& bits);

std::string read_text(const AisBits& bits, std::size_t pos, std::size_t count);
std::optional<std::string> read_trimmed_text(const AisBits& bits, std::size_t pos, std::size_t count);
std::optional<AisDimensions> read_dimensions(const AisBits& bits, std::size_t pos);

// Encoder.
AisBits encode_ais(const AisMessage& m);
struct ArmouredPayload {
  std::string payload;
  std::uint8_t fill_bits = 0;
};
ArmouredPayload armour_bits(const AisBits& bits);
// Needs one to nine sentences; sequence is used only when there is more than one.
std::vector<std::string> encode_ais_sentences(const AisMessage& m, bool own, std::optional<char> channel,
                                              std::uint8_t sequence);
void push_text(AisBits& bits, std::string_view text, std::size_t count);
void push_dimensions(AisBits& bits, const std::optional<AisDimensions>& d);

}  // namespace navorin::marine
