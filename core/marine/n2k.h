// NMEA 2000: gateway text lines (one CAN frame each), CAN identifiers, fast-packet
// reassembly and splitting, PGN decoding into SI units, the AIS PGNs, and the encoders.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "marine/ais.h"

namespace navorin::marine {

// A PGN whose second-lowest byte is below 240 is addressed: split_can_id then leaves its low byte
// zero and puts the address in destination. For other PGNs destination is 255, meaning all nodes,
// and join_can_id ignores it.
struct CanId {
  std::uint32_t pgn = 0;
  std::uint8_t priority = 0;
  std::uint8_t source = 0;
  std::uint8_t destination = 255;
  bool operator==(const CanId&) const = default;
};

// Holds either one CAN frame (up to 8 data bytes) or a whole reassembled message (up to 223
// bytes); the type does not tell which, so the caller must know which stage a packet comes from.
struct N2kPacket {
  CanId id;
  std::vector<std::uint8_t> data;
  bool operator==(const N2kPacket&) const = default;
};

struct GatewayLine {
  N2kPacket packet;
  // Milliseconds since midnight, without a date. Because second 60 is accepted, 23:59:60.999 gives
  // 86400999, which is past the end of a normal day.
  std::uint32_t time_of_day_ms = 0;
  bool transmitted = false;
};

// The parser stops at the first failure, going left to right: a bad time or direction is
// NotGatewayLine, and a missing identifier counts as BadCanId.
enum class GatewayLineError : std::uint8_t { NotGatewayLine, BadCanId, BadDataByte, TooManyBytes };
std::string_view gateway_error_text(GatewayLineError e);

Outcome<GatewayLine, GatewayLineError> parse_gateway_line(std::string_view line);
CanId split_can_id(std::uint32_t id);
std::uint32_t join_can_id(const CanId& id);
std::string format_gateway_line(std::uint32_t time_ms, bool transmitted, const N2kPacket& packet);

// Decides for both reassembly and splitting whether byte 0 of a frame is a fast-packet header. A
// PGN for which this is false is handled as a single frame.
bool is_fast_packet_pgn(std::uint32_t pgn);

// Only the state of reassembly; the friend function below does the work and is the one place that
// changes it. There is no locking, so threads sharing one store must take turns.
class FastPacketAssembler {
 public:
  // Messages begun but not finished. One whose last frame never arrives stays counted until a
  // later frame from the same source with the same PGN completes, replaces or drops it.
  std::size_t open_messages() const { return open_.size(); }

 private:
  friend std::optional<N2kPacket> reassemble_fast_packet(FastPacketAssembler&, const N2kPacket&);
  struct Partial {
    std::uint8_t sequence_id = 0;
    // Starts at 1 because frame 0 is what creates the entry.
    std::uint8_t next_counter = 1;
    // Payload length announced by frame 0, capped at 223: 6 bytes in frame 0 plus 7 in each of 31
    // further frames.
    std::size_t declared = 0;
    std::vector<std::uint8_t> bytes;
  };
  // The sequence number is not part of the key, so a source has one open message per PGN and a new
  // frame 0 overwrites the old one.
  std::unordered_map<std::uint64_t, Partial> open_;  // key: source << 32 | PGN
};

// Feed frames in the order received. The result is empty while a message is still incomplete, and
// also when a frame is dropped; a packet that is not fast-packet comes straight back.
std::optional<N2kPacket> reassemble_fast_packet(FastPacketAssembler& store, const N2kPacket& frame);
inline std::optional<N2kPacket> reassemble_fast_packet(FastPacketAssembler& store, const GatewayLine& line) {
  return reassemble_fast_packet(store, line.packet);
}
// Only the low three bits of sequence_id reach the wire, so 8 is sent as 0.
std::vector<N2kPacket> split_fast_packet(const CanId& id, std::span<const std::uint8_t> bytes, std::uint8_t sequence_id);

enum class N2kReference : std::uint8_t { True, Magnetic };
// Latitude and longitude share one struct so that an optional position is present or absent as a
// whole.
struct N2kPosition {
  double lat = 0, lon = 0;
  bool operator==(const N2kPosition&) const = default;
};

namespace n2k {
using Num = std::optional<double>;
using Code = std::optional<std::uint8_t>;
using Ref = std::optional<N2kReference>;
using Pos = std::optional<N2kPosition>;

// Optional fields keep an absent value distinct from a real zero. With the defaulted comparison
// two absent fields are equal, while two NaN values are not.
struct SystemTime { Num date, time; bool operator==(const SystemTime&) const = default; };
struct Rudder { Num position; Code instance; bool operator==(const Rudder&) const = default; };
struct VesselHeading { Num heading, deviation, variation; Ref reference; bool operator==(const VesselHeading&) const = default; };
struct RateOfTurn { Num rate; bool operator==(const RateOfTurn&) const = default; };
struct Attitude { Num yaw, pitch, roll; bool operator==(const Attitude&) const = default; };
struct MagneticVariation { Num variation; bool operator==(const MagneticVariation&) const = default; };
struct EngineRapid { Num speed, boost_pressure, tilt_trim; Code instance; bool operator==(const EngineRapid&) const = default; };
struct EngineDynamic {
  Num oil_pressure, oil_temperature, coolant_temperature, alternator_voltage, fuel_rate, engine_hours,
      coolant_pressure, fuel_pressure, engine_load, engine_torque;
  Code instance;
  bool operator==(const EngineDynamic&) const = default;
};
struct FluidLevel { Num level, capacity; Code instance, fluid_type; bool operator==(const FluidLevel&) const = default; };
struct DcDetailedStatus {
  Num state_of_charge, state_of_health, time_remaining, ripple_voltage, capacity;
  Code instance, dc_type;
  bool operator==(const DcDetailedStatus&) const = default;
};
struct BatteryStatus { Num voltage, current, temperature; Code instance; bool operator==(const BatteryStatus&) const = default; };
struct Speed { Num speed_water, speed_ground; bool operator==(const Speed&) const = default; };
struct WaterDepth { Num depth, offset; bool operator==(const WaterDepth&) const = default; };
struct DistanceLog { Num log, trip_log; bool operator==(const DistanceLog&) const = default; };
struct PositionRapid { Pos position; bool operator==(const PositionRapid&) const = default; };
struct CogSogRapid { Num cog, sog; Ref reference; bool operator==(const CogSogRapid&) const = default; };
struct GnssPosition { Pos position; Num altitude, hdop; Code method, satellites; bool operator==(const GnssPosition&) const = default; };
struct CrossTrackError { Num xte; bool operator==(const CrossTrackError&) const = default; };
struct NavigationData {
  Num distance, bearing;
  Pos destination;
  Num closing_velocity;
  Ref reference;
  bool operator==(const NavigationData&) const = default;
};
struct GnssDops { Num hdop; bool operator==(const GnssDops&) const = default; };
// reference: 0 true (north), 1 magnetic (north), 2 apparent, 3 true (boat), 4 true (water)
struct Wind { Num speed, angle; Code reference; bool operator==(const Wind&) const = default; };
struct OutsideEnvironment { Num water_temperature, air_temperature, pressure; bool operator==(const OutsideEnvironment&) const = default; };
struct EnvironmentalParameters {
  Num temperature, humidity, pressure;
  Code temperature_source, humidity_source;
  bool operator==(const EnvironmentalParameters&) const = default;
};
struct Temperature { Num actual, set; Code instance, source; bool operator==(const Temperature&) const = default; };
struct ActualPressure { Num pressure; Code instance, source; bool operator==(const ActualPressure&) const = default; };
struct DirectionData {
  Num cog, sog, heading, stw, set, drift;
  Ref cog_reference;
  bool operator==(const DirectionData&) const = default;
};
// One alternative of the variant serves all AIS PGNs; message_type and part inside the message
// tell them apart.
struct Ais { AisMessage message; bool operator==(const Ais&) const = default; };
}  // namespace n2k

using N2kMessage =
    std::variant<n2k::SystemTime, n2k::Rudder, n2k::VesselHeading, n2k::RateOfTurn, n2k::Attitude,
                 n2k::MagneticVariation, n2k::EngineRapid, n2k::EngineDynamic, n2k::FluidLevel, n2k::DcDetailedStatus,
                 n2k::BatteryStatus, n2k::Speed, n2k::WaterDepth, n2k::DistanceLog, n2k::PositionRapid,
                 n2k::CogSogRapid, n2k::GnssPosition, n2k::CrossTrackError, n2k::NavigationData, n2k::GnssDops,
                 n2k::Wind, n2k::OutsideEnvironment, n2k::EnvironmentalParameters, n2k::Temperature,
                 n2k::ActualPressure, n2k::DirectionData, n2k::Ais>;

std::optional<N2kMessage> decode_pgn(std::uint32_t pgn, std::span<const std::uint8_t> data);
// Needs the reassembled payload, not single frames. Empty for a PGN it does not handle or for
// fewer than five bytes; a longer but truncated payload still decodes, with the missing fields
// absent.
std::optional<AisMessage> decode_ais_pgn(std::uint32_t pgn, std::span<const std::uint8_t> data);

// Payload without addressing or framing: a CanId has to be supplied before split_fast_packet can
// turn it into frames.
struct EncodedPgn {
  std::uint32_t pgn = 0;
  std::vector<std::uint8_t> data;
};
EncodedPgn encode_pgn(const N2kMessage& m);
EncodedPgn encode_ais_pgn(const AisMessage& m);

// The variant's name ("VesselHeading") and, for JSON and tools, its fields by name.
std::string_view n2k_message_name(const N2kMessage& m);
void append_n2k_json_fields(std::string& out, const N2kMessage& m);  // ,"name":value ...

}  // namespace navorin::marine
