// The vessel data store: the own vessel and every AIS target as path values with their
// arrival times and sources, and the rules that decide which source to believe.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "vessel/geometry.h"

namespace navorin::vessel {

using MonoTime = std::chrono::steady_clock::time_point;

// The paths that the views read, kept as small keys; every other path is held as text.
enum class Known : std::uint8_t {
  Position, CogTrue, CogMagnetic, Sog, HeadingTrue, HeadingMagnetic, MagneticVariation, MagneticDeviation,
  Satellites, HorizontalDilution, MethodQuality, AntennaAltitude, RateOfTurn, State, Destination, Name,
  Callsign, AisShipType, Length, Beam, Draft, AisClass, FromBow, FromCenter, AtonType, Virtual, OffPosition,
  SafetyText,
};
inline constexpr int kKnownPaths = 28;
std::string_view known_path_text(Known k);
int known_freshness_s(Known k);

class PathKey {
 public:
  PathKey(Known k) : known_(k) {}
  // A text that spells a known path becomes that known key.
  static PathKey from_text(std::string_view text);

  bool is_known() const { return known_.has_value(); }
  Known known() const { return *known_; }
  std::string_view text() const { return known_ ? known_path_text(*known_) : std::string_view(text_); }
  int freshness_s() const { return known_ ? known_freshness_s(*known_) : 10; }

  bool operator==(const PathKey& o) const { return known_ == o.known_ && text_ == o.text_; }
  bool operator<(const PathKey& o) const {
    if (known_ && o.known_) return *known_ < *o.known_;
    if (known_ || o.known_) return known_.has_value();
    return text_ < o.text_;
  }

 private:
  PathKey() = default;
  std::optional<Known> known_;
  std::string text_;
};

// number, text, position or any other JSON value.
using Value = std::variant<double, std::string, Position, nlohmann::json>;

struct PathEntry {
  Value value;
  MonoTime received{};
  std::uint8_t source = 0;
  std::uint8_t preference = 255;
};
using VesselMap = std::map<PathKey, PathEntry>;

struct PathValue {
  PathKey key;
  Value value;
};

struct Update {
  std::optional<std::int64_t> timestamp_ms;
  std::string source;
  std::vector<PathValue> values;
  std::uint8_t source_number = 0;
  std::uint8_t preference = 255;
};

struct OwnVessel {};
struct OtherContext {
  std::string text;
};
using DeltaContext = std::variant<OwnVessel, std::uint32_t, OtherContext>;

struct Delta {
  DeltaContext context = OwnVessel{};
  std::vector<Update> updates;
  // The own vessel's MMSI when the source names it (own transponder, Signal K self).
  std::optional<std::uint32_t> own_mmsi;
};

struct SourceMark {
  MonoTime time{};
  std::uint8_t source = 0, preference = 255;
};
struct GoodCourse {
  MonoTime time{};
  double cog = 0;
  std::uint8_t source = 0, preference = 255;
};
struct Target {
  MonoTime heard{};
  VesselMap values;
  std::uint8_t source = 0;
  std::uint64_t version = 0;  // new at every change of its values (unique within the store)
  // The version at the last change of anything but its motion (position, course, speed and
  // heading, whose values and times change with every report): the rest of its view stands.
  std::uint64_t settled = 0;
};

// The values of a target's motion, which its reports carry every time.
inline bool is_motion_path(const PathKey& key) {
  if (!key.is_known()) return false;
  const Known k = key.known();
  return k == Known::Position || k == Known::CogTrue || k == Known::Sog || k == Known::HeadingTrue;
}

inline constexpr std::size_t kMaxTextPaths = 1000;
inline constexpr std::size_t kMaxTargets = 2000;

struct VesselStore {
  std::optional<GoodCourse> last_good_course;
  std::optional<SourceMark> speed_filter;
  double smoothed_knots = 0;
  std::optional<MonoTime> course_run_start;
  VesselMap own;
  bool moving = false;
  std::optional<SourceMark> ais_source;
  std::map<std::uint32_t, Target> targets;
  std::uint64_t target_changes = 0;  // the last target version given
  std::optional<std::uint32_t> own_mmsi;  // never listed as a target of itself
  std::optional<MonoTime> targets_swept;  // when targets unheard for long were last let go
};

struct FixSummary {
  std::string quality;
  std::optional<std::uint8_t> satellites;
  std::optional<double> hdop;
  MonoTime time{};
  std::uint8_t source = 0, preference = 255;
};

// Age at now, never negative.
std::chrono::nanoseconds age_at(MonoTime received, MonoTime now);
bool is_stale(const PathKey& key, const PathEntry& e, MonoTime now);

void apply_path_values(VesselStore& store, const Delta& delta, MonoTime now);
bool insert_path_value(VesselMap& map, const PathKey& key, Value value, MonoTime now, std::uint8_t source,
                       std::uint8_t preference);
std::optional<FixSummary> fix_word(const VesselMap& own);
bool weak_fix(const VesselMap& own, MonoTime now);

// Lookups used by the views.
const PathEntry* find_entry(const VesselMap& map, const PathKey& key);
std::optional<double> number_of(const PathEntry* e);
std::optional<std::string> text_of(const VesselMap& map, const PathKey& key);

}  // namespace navorin::vessel
