// CoreBridge's shared core: its start and end, the poll that mirrors the state document in
// its properties, and the one road of every command to the core. Each subsystem's
// invokables live in core_bridge_<subsystem>.cpp.
#include "core_bridge.h"

#include <QMetaMethod>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <type_traits>
#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "commands/commands.h"
#include "core_bridge_support.h"
#include "json_variant.h"
#include "vessel_geojson.h"

using namespace navorin::app;

namespace {
struct TopSpan {
  std::uint32_t key, key_size, value, value_size;
};
}  // namespace

struct CoreBridge::PollMemory {
  struct Section {
    std::string text;  // empty when the document has no such member
    Value value;       // parsed, for the sections the poll reads
    Value previous;    // the value before this poll's change (only while a poll runs)
    bool dirty = false;
    std::string_view now;  // this poll's text, when seen this poll
    std::uint64_t seen = 0;
  };
  struct Ship {
    std::uint32_t at = 0, size = 0;  // its text, within the last document
    std::vector<std::pair<std::uint32_t, std::uint32_t>> keys, values;  // spans of its text
    Value value;
    std::string features;  // its GeoJSON features
    ShipPairSpans pairs;   // where the features show its position and vector
    std::size_t position_at = 0, vector_at = 0;  // where those members were in its object
    std::vector<QVariant*> member_slots;  // each member's variant in its map (see the poll)
    const void* slots_of = nullptr;         // the map's first node when they were found
    std::vector<int> member_rank;           // each member's place in the map's order, or -1
    qsizetype ranked_size = -1;             // the map's size when those were taken
  };
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };

  std::unordered_map<std::string, Section, KeyHash, std::equal_to<>> sections;
  std::vector<Ship> ships;
  // The last document's "ships" text, and each ship's, as spans of that document.
  const std::string* last = nullptr;
  std::uint32_t ships_at = 0, ships_size = 0;
  std::string_view shipsText() const { return std::string_view(*last).substr(ships_at, ships_size); }
  std::string_view shipText(std::size_t i) const { return std::string_view(*last).substr(ships[i].at, ships[i].size); }
  std::uint64_t polls = 0;
  std::string features;              // scratch
  std::vector<QVariant*> rankSlots;  // scratch: a ship map's values in its order
  // The ships of this poll's document, scanned with it: each element, and its members.
  std::vector<std::string_view> elements;
  std::vector<std::vector<TextMember>> parts;
  bool ships_scanned = false;
  // The last document's members as spans of its text (when it was an object).
  std::vector<TopSpan> top;
  bool top_valid = false;
  bool primed = false;  // after the first poll, which announces every group

  Section& at(std::string_view key) {
    auto it = sections.find(key);
    if (it == sections.end()) it = sections.emplace(std::string(key), Section()).first;
    return it->second;
  }
  const Value& value(std::string_view key) { return at(key).value; }
  bool dirty(std::string_view key) { return at(key).dirty; }

  // This poll's changes, staged before any is applied. The buffers are kept from poll to
  // poll, so that a busy poll allocates no lists of its own.
  struct Staged {
    Section* section;
    std::string_view text;
    Value value;
  };
  struct ShipChange {
    std::size_t index;
    std::string_view text;
    bool whole;                                    // parsed whole, or member by member
    Value value;                                   // whole
    std::size_t first_member = 0, end_member = 0;  // its changed members, in memberChanges
    const std::vector<TextMember>* parts;          // the members' texts
  };
  std::vector<Staged> staged;
  std::vector<ShipChange> shipChanges;
  // A changed member of a ship: its value, or for a small object of plain values (a
  // position) its keys and values, to be put into the object in place.
  struct MemberChange {
    static constexpr std::size_t kRoom = 4;
    std::size_t index;  // its position among the ship's members
    Value value;
    std::size_t small = 0;  // members of a small object; 0: value holds it
    std::string_view keys[kRoom];
    Value values[kRoom];
  };
  std::vector<MemberChange> memberChanges;  // of every ship
  std::vector<std::string_view> shipTexts;
  std::vector<char> sameMember;  // scratch: a ship's members known to be the same as before
  std::string_view shipsTextNow;
  bool shipsSame = false;
  bool first = false;  // this is the first poll, which announces every group

  // A group's section changed in this poll (always on the first).
  bool changedObject(std::string_view key);
  bool changedArray(std::string_view key);
  const Value& object(std::string_view key);
  const Value& array(std::string_view key);
  QString topText(std::string_view key) {
    const Value& v = value(key);
    return v.is_string() ? QString::fromUtf8(v.get_string().data(), static_cast<qsizetype>(v.get_string().size()))
                         : QString();
  }
  bool topBool(std::string_view key) {
    const Value& v = value(key);
    return v.is_bool() && v.get_bool();
  }
  double topNumber(std::string_view key) {
    const Value& v = value(key);
    return v.is_number() ? toDouble(v) : 0.0;
  }
};

// ---- The poll ----
//
// The document is our own compact JSON: its sections are found by skipping strings and
// brackets, and only a section whose text changed is parsed (Boost.JSON) and compared with
// its last value; an unchanged section costs one comparison of its text. The ships are taken
// one by one and, within a ship, member by member, so that a moving ship updates the few
// values that moved in its map rather than building it anew.

namespace {

// The sections the poll reads (besides "ships", which goes its own way).
constexpr std::string_view kRead[] = {
    "vessel", "position_source", "position_signal", "network_look", "find", "display", "system", "tap_from_boat",
    "route", "saved_routes", "import", "places", "saved_error", "route_suggested_name", "pictures_dir",
    "route_unsaved", "picture_added", "tracks", "track_recording", "tracks_version", "markers", "wifi", "time_zone",
    "connections", "boat_values", "connection_list", "network", "notice", "charts", "settings", "ahead", "explain",
    "tide", "current", "current_arrows", "weather_barbs", "chart_tide", "current_views", "weather", "wind_along",
    "wind", "ghost", "course_ghost", "route_plan", "sky", "alarm", "timer"};

const Value& emptyObject() {
  static const Value v = boost::json::object();
  return v;
}
const Value& emptyArray() {
  static const Value v = boost::json::array();
  return v;
}
const Value& asObject(const Value& v) { return v.is_object() ? v : emptyObject(); }
const Value& asArray(const Value& v) { return v.is_array() ? v : emptyArray(); }

}  // namespace

bool CoreBridge::PollMemory::changedObject(std::string_view key) {
  const Section& s = at(key);
  return first || (s.dirty && asObject(s.previous) != asObject(s.value));
}
bool CoreBridge::PollMemory::changedArray(std::string_view key) {
  const Section& s = at(key);
  return first || (s.dirty && asArray(s.previous) != asArray(s.value));
}
const Value& CoreBridge::PollMemory::object(std::string_view key) { return asObject(value(key)); }
const Value& CoreBridge::PollMemory::array(std::string_view key) { return asArray(value(key)); }

namespace {

std::pair<std::uint32_t, std::uint32_t> span(std::string_view part, std::string_view whole) {
  return {static_cast<std::uint32_t>(part.data() - whole.data()), static_cast<std::uint32_t>(part.size())};
}
std::string_view view(std::string_view whole, std::pair<std::uint32_t, std::uint32_t> s) {
  return whole.substr(s.first, s.second);
}

// How many bytes a and b begin with alike (of at most n), eight at a time.
std::size_t commonPrefix(const char* a, const char* b, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) break;
  }
  while (i < n && a[i] == b[i]) ++i;
  return i;
}
// How many bytes the texts ending at a and b end with alike (of at most n).
std::size_t commonSuffix(const char* a, const char* b, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a - i - 8, 8);
    std::memcpy(&y, b - i - 8, 8);
    if (x != y) break;
  }
  while (i < n && a[-1 - static_cast<std::ptrdiff_t>(i)] == b[-1 - static_cast<std::ptrdiff_t>(i)]) ++i;
  return i;
}

// Equal texts; short ones (most keys and values) by two fixed-size loads, not a library call.
inline bool sameText(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  const char* x = a.data();
  const char* y = b.data();
  auto load8 = [](const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
  };
  auto load4 = [](const char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  };
  if (n >= 8 && n <= 16) return load8(x) == load8(y) && load8(x + n - 8) == load8(y + n - 8);
  if (n >= 4 && n < 8) return load4(x) == load4(y) && load4(x + n - 4) == load4(y + n - 4);
  if (n < 4) {
    for (std::size_t i = 0; i < n; ++i)
      if (x[i] != y[i]) return false;
    return true;
  }
  return std::memcmp(x, y, n) == 0;
}

// A map's key and a key of the document's text alike (plain ASCII compared as it stands).
bool sameKey(const QString& name, std::string_view key) {
  if (static_cast<std::size_t>(name.size()) != key.size()) {
    for (char c : key)
      if (static_cast<unsigned char>(c) >= 0x80) return name == keyString(key);
    return false;
  }
  const QChar* q = name.constData();
  for (std::size_t i = 0; i < key.size(); ++i) {
    const auto c = static_cast<unsigned char>(key[i]);
    if (c >= 0x80) return name == keyString(key);
    if (q[i].unicode() != c) return false;
  }
  return true;
}

// The variant of a value, made by changing the one it replaces where they have the same
// shape (a position's latitude and longitude), so that no map is built anew.
void assignInPlace(QVariant& slot, const Value& v) {
  if (v.is_object() && slot.metaType().id() == QMetaType::QVariantMap) {
    auto* map = static_cast<QVariantMap*>(slot.data());
    const auto& object = v.get_object();
    if (static_cast<std::size_t>(map->size()) == object.size()) {
      // The same keys, found once each among the map's (a map of as many keys holds no
      // others): a walk of a few entries rather than a look-up for each.
      QVariant* found[8];
      bool same = object.size() <= 8;
      std::size_t n = 0;
      QVariantMap::iterator entries[8];
      std::size_t count = 0;
      if (same)
        for (auto it = map->begin(); it != map->end(); ++it) entries[count++] = it;
      for (auto kv = object.begin(); same && kv != object.end(); ++kv) {
        const std::string_view key(kv->key().data(), kv->key().size());
        std::size_t i = 0;
        while (i < count && !sameKey(entries[i].key(), key)) ++i;
        if (i == count)
          same = false;
        else
          found[n++] = &entries[i].value();
      }
      if (same) {
        n = 0;
        for (const auto& kv : object) assignInPlace(*found[n++], kv.value());
        return;
      }
    }
  }
  slot = toVariant(v);
}

// One member after p (just past the object's '{' when first, else just past a value); p
// moves past its value. 1: a member, 0: the object's end (nothing after it), -1: not made
// like an object.
int nextMember(const char* base, const char*& p, const char* end, bool first, TopSpan& out,
               CoreBridge::PollMemory& m) {
  p = skipJsonSpace(p, end);
  if (p == end) return -1;
  if (*p == '}') return skipJsonSpace(p + 1, end) == end ? 0 : -1;
  if (!first) {
    if (*p != ',') return -1;
    p = skipJsonSpace(p + 1, end);
  }
  if (p == end || *p != '"') return -1;
  const char* k = skipJsonString(p, end);
  if (!k) return -1;
  out.key = static_cast<std::uint32_t>(p + 1 - base);
  out.key_size = static_cast<std::uint32_t>(k - p - 2);
  p = skipJsonSpace(k, end);
  if (p == end || *p != ':') return -1;
  p = skipJsonSpace(p + 1, end);
  const char* v = nullptr;
  if (out.key_size == 5 && std::memcmp(base + out.key, "ships", 5) == 0 && p < end && *p == '[') {
    // The ships are taken apart as they are stepped over (the last of a repeated key wins).
    v = splitArrayOfObjectsAt(p, end, m.elements, m.parts);
    m.ships_scanned = v != nullptr;
  } else {
    v = skipJsonValue(p, end);
  }
  if (!v || v == p) return -1;
  out.value = static_cast<std::uint32_t>(p - base);
  out.value_size = static_cast<std::uint32_t>(v - p);
  p = v;
  return 1;
}

// The document's members, into top. Where the text begins or ends as the last one did, the
// members there are taken from the last one's spans without reading them again.
bool splitTop(const std::string& text, const std::string& last, std::vector<TopSpan>& top, bool& top_valid,
              CoreBridge::PollMemory& m) {
  const char* base = text.data();
  const char* end = base + text.size();
  std::vector<TopSpan> old;
  old.swap(top);
  const bool reuse = top_valid && !last.empty() && text.size() < (1u << 31) && last.size() < (1u << 31);
  top_valid = false;
  std::size_t prefix = 0, suffix = 0;
  if (reuse) {
    const std::size_t n = std::min(text.size(), last.size());
    while (prefix + 64 <= n && std::memcmp(base + prefix, last.data() + prefix, 64) == 0) prefix += 64;
    while (prefix < n && text[prefix] == last[prefix]) ++prefix;
    const char* a = end;
    const char* b = last.data() + last.size();
    while (suffix + 64 <= n - prefix && std::memcmp(a - suffix - 64, b - suffix - 64, 64) == 0) suffix += 64;
    while (suffix < n - prefix && a[-1 - static_cast<std::ptrdiff_t>(suffix)] == b[-1 - static_cast<std::ptrdiff_t>(suffix)])
      ++suffix;
  }
  const char* p = skipJsonSpace(base, end);
  if (p == end || *p != '{') return false;
  ++p;
  bool first = true;
  if (reuse) {
    // Members whose value and the character after it lie in the common beginning.
    std::size_t i = 0;
    while (i < old.size() && static_cast<std::size_t>(old[i].value) + old[i].value_size + 1 <= prefix) ++i;
    if (i > 0) {
      top.assign(old.begin(), old.begin() + static_cast<std::ptrdiff_t>(i));
      p = base + old[i - 1].value + old[i - 1].value_size;
      first = false;
    }
  }
  const std::ptrdiff_t shift = static_cast<std::ptrdiff_t>(text.size()) - static_cast<std::ptrdiff_t>(last.size());
  for (;;) {
    const auto at = static_cast<std::size_t>(p - base);
    if (reuse && !first && at >= text.size() - suffix) {
      // From here on the text is the last one's: if a member of it ended here, the rest follow.
      const auto was = static_cast<std::uint32_t>(static_cast<std::ptrdiff_t>(at) - shift);
      auto it = std::lower_bound(old.begin(), old.end(), was,
                                 [](const TopSpan& s, std::uint32_t v) { return s.value + s.value_size < v; });
      if (it != old.end() && it->value + it->value_size == was) {
        for (++it; it != old.end(); ++it) {
          TopSpan s = *it;
          s.key = static_cast<std::uint32_t>(s.key + shift);
          s.value = static_cast<std::uint32_t>(s.value + shift);
          top.push_back(s);
        }
        top_valid = true;
        return true;
      }
    }
    TopSpan s{};
    const int r = nextMember(base, p, end, first, s, m);
    if (r < 0) return false;
    if (r == 0) break;
    top.push_back(s);
    first = false;
  }
  top_valid = true;
  return true;
}

}  // namespace

namespace {

// The groups of values a poll hands over, in the order of their signals. The boat's groups
// come just before stateChanged (every poll emits it), which goes with the position's.
enum Group : unsigned {
  gRoute, gSaved, gTracks, gMarkers, gFix, gSpeed, gMotion, gCourse, gOrientation, gPositionSource, gNetworkLook,
  gFinding, gDisplay, gSystem, gTapFromBoat, gVessel, gWifi, gTimeZone, gConnections, gBoatValues, gConnectionList,
  gNotice, gCharts, gSettings, gAhead, gExplain, gTide, gCurrent, gViewAnswers, gWeather, gWindAlong, gWind,
  gGhost, gRoutePlan, gChartsCoverage, gChartsVeil, gOwnShip, gShipList, gShips, gSky, gAlarm, gTimer, gCount
};

// Each group's signal, by group.
using GroupSignal = void (CoreBridge::*)();
constexpr GroupSignal kGroupSignals[gCount] = {
    &CoreBridge::routeChanged,       &CoreBridge::savedChanged,         &CoreBridge::tracksChanged,
    &CoreBridge::markersChanged,     &CoreBridge::fixChanged,            &CoreBridge::speedChanged,
    &CoreBridge::motionChanged,
    &CoreBridge::courseChanged,      &CoreBridge::orientationChanged,    &CoreBridge::positionSourceChanged,
    &CoreBridge::networkLookingChanged, &CoreBridge::findingChanged,    &CoreBridge::displayChanged,
    &CoreBridge::systemChanged,      &CoreBridge::tapFromBoatChanged,    &CoreBridge::vesselChanged,
    &CoreBridge::wifiChanged,
    &CoreBridge::timeZoneChanged,    &CoreBridge::connectionsChanged,   &CoreBridge::boatValuesChanged,
    &CoreBridge::connectionListChanged, &CoreBridge::noticeChanged,     &CoreBridge::chartsChanged,
    &CoreBridge::settingsChanged,    &CoreBridge::aheadChanged,         &CoreBridge::explainChanged,
    &CoreBridge::tideChanged,        &CoreBridge::currentChanged,       &CoreBridge::viewAnswersChanged,
    &CoreBridge::weatherChanged,     &CoreBridge::windAlongChanged,     &CoreBridge::windChanged,
    &CoreBridge::ghostChanged,       &CoreBridge::routePlanChanged,     &CoreBridge::chartsCoverageChanged,
    &CoreBridge::chartsVeilChanged,  &CoreBridge::ownShipChanged,       &CoreBridge::shipListChanged,
    &CoreBridge::shipsChanged,       &CoreBridge::skyChanged,           &CoreBridge::alarmChanged,
    &CoreBridge::timerChanged};
static_assert(gCount <= 64, "a poll's groups are bits of one 64-bit word");
// Beside the groups in the poll's times: taking the values from the poller, and the alarm's sound.
constexpr unsigned kTakeTime = gCount, kSoundTime = gCount + 1;
static_assert([] {
  for (GroupSignal s : kGroupSignals)
    if (!s) return false;
  return true;
}(), "every group has its signal");

// Each group's members of two sets of values, to f (swapped or copied by the caller).
template <class F>
void eachMember(PolledValues& a, PolledValues& b, unsigned group, F&& f) {
  switch (group) {
    case gRoute: f(a.route_, b.route_); break;
    case gSaved:
      f(a.savedRoutes_, b.savedRoutes_);
      f(a.savedError_, b.savedError_);
      f(a.routeUnsaved_, b.routeUnsaved_);
      f(a.routeSuggestedName_, b.routeSuggestedName_);
      f(a.importFile_, b.importFile_);
      f(a.places_, b.places_);
      f(a.picturesDir_, b.picturesDir_);
      f(a.pictureAdded_, b.pictureAdded_);
      break;
    case gTracks:
      f(a.tracks_, b.tracks_);
      f(a.trackRecording_, b.trackRecording_);
      f(a.tracksVersion_, b.tracksVersion_);
      break;
    case gMarkers: f(a.markers_, b.markers_); break;
    case gFix:
      f(a.hasPosition_, b.hasPosition_);
      f(a.positionStale_, b.positionStale_);
      f(a.weakFix_, b.weakFix_);
      break;
    case gVessel:
      f(a.latitude_, b.latitude_);
      f(a.longitude_, b.longitude_);
      break;
    case gSpeed: f(a.sogKnots_, b.sogKnots_); break;
    case gMotion:
      f(a.hasSog_, b.hasSog_);
      f(a.moving_, b.moving_);
      break;
    case gCourse: f(a.cogDeg_, b.cogDeg_); break;
    case gOrientation:
      f(a.orientationDeg_, b.orientationDeg_);
      f(a.orientationSource_, b.orientationSource_);
      f(a.orientationUncertain_, b.orientationUncertain_);
      break;
    case gPositionSource:
      f(a.positionSource_, b.positionSource_);
      f(a.positionSignal_, b.positionSignal_);
      break;
    case gNetworkLook: f(a.networkLooking_, b.networkLooking_); break;
    case gFinding: f(a.finding_, b.finding_); break;
    case gDisplay: f(a.display_, b.display_); break;
    case gSystem: f(a.system_, b.system_); break;
    case gTapFromBoat: f(a.tapFromBoat_, b.tapFromBoat_); break;
    case gWifi: f(a.wifi_, b.wifi_); break;
    case gTimeZone: f(a.timeZone_, b.timeZone_); break;
    case gConnections: f(a.connections_, b.connections_); break;
    case gBoatValues: f(a.boatValues_, b.boatValues_); break;
    case gConnectionList:
      f(a.connectionList_, b.connectionList_);
      f(a.network_, b.network_);
      break;
    case gCharts: f(a.charts_, b.charts_); break;
    case gSettings:
      f(a.settings_, b.settings_);
      f(a.settingsReady_, b.settingsReady_);
      f(a.settingsError_, b.settingsError_);
      break;
    case gAhead: f(a.ahead_, b.ahead_); break;
    case gExplain: f(a.explain_, b.explain_); break;
    case gTide: f(a.tide_, b.tide_); break;
    case gCurrent: f(a.current_, b.current_); break;
    case gViewAnswers: f(a.viewAnswers_, b.viewAnswers_); break;
    case gWeather: f(a.weather_, b.weather_); break;
    case gWindAlong: f(a.windAlongSeq_, b.windAlongSeq_); break;
    case gWind: f(a.wind_, b.wind_); break;
    case gGhost:
      f(a.ghost_, b.ghost_);
      f(a.courseGhost_, b.courseGhost_);
      break;
    case gRoutePlan: f(a.routePlan_, b.routePlan_); break;
    case gChartsCoverage: f(a.chartsCoverage_, b.chartsCoverage_); break;
    case gChartsVeil: f(a.chartsVeil_, b.chartsVeil_); break;
    case gOwnShip: f(a.ownShip_, b.ownShip_); break;
    case gShipList:
      f(a.shipList_, b.shipList_);
      f(a.shipIndex_, b.shipIndex_);
      break;
    case gShips: f(a.ships_, b.ships_); break;
    case gSky: f(a.sky_, b.sky_); break;
    case gAlarm: f(a.alarm_, b.alarm_); break;
    case gTimer: f(a.timer_, b.timer_); break;
    default: break;
  }
}

double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

}  // namespace

// What one poll found, for the bridge to announce: the groups that changed, the core's new
// notice, and the alarm's sound.
struct CoreBridge::PollOutcome {
  std::uint64_t groups = 0;
  QString notice;
  bool read = false;  // a new text was read (else the same as the last)
  bool alarming = false;
  bool chime = false;
  // Times of the documents it covers (CPU time of their threads, in ms).
  std::vector<double> write_ms, read_ms;
};

// The poll's reading of the documents: it parses and compares each document with the last,
// writes the values that changed and says which groups they are. Over the real core it runs
// on a thread of its own with values of its own, handed to the bridge at the next poll, so
// that the window's thread only swaps them in and emits the signals.
struct CoreBridge::Poller {
  Poller(chartcore_ffi::ffi::CoreLink* link, PolledValues* values) : core(link), v(values ? *values : own) {
    m.last = &last_state_;
  }
  ~Poller() { stop(); }

  chartcore_ffi::ffi::CoreLink* core;
  PolledValues own;  // the values of a poller on its own thread
  PolledValues& v;   // the values it writes
  PollMemory m;
  std::string last_state_;  // the document text of the last poll
  qint64 explain_seq_ = 0;
  qint64 tide_seq_ = 0;
  qint64 current_seq_ = 0;
  qint64 coverage_version_ = -1;
  qint64 veil_version_ = -1;
  qint32 last_chime_ = -1;
  qint32 coreNoticeSeq_ = 0;  // the core's last notice number
  bool connectionsRead_ = false;  // the connections announced once, as every group is at first
  // This poll's findings.
  std::uint64_t changed = 0;
  QString noticeText;
  bool alarming = false;
  bool chime = false;

  void mark(Group g) { changed |= std::uint64_t(1) << g; }
  // One document, read into the values; false for the very same text as last time (which
  // gives the very same values).
  bool read(std::string& text);
  void stageChanges(const std::string& text);
  bool stageShips(std::string_view shipsText);
  void indexShips();
  bool shipsReindex = true;  // a ship came, went or may have another MMSI since the index was made
  void applyVesselValues();
  void applySavedGroups();
  void applyConnectionGroups();
  void applyAnswerGroups();
  void applyShips(const std::string& text);
  bool applyShipChange(std::size_t change, bool& featuresChanged);  // one of this poll's ship changes
  void applyAlarms();

  // ---- On a thread of its own.
  // The groups read since the bridge last took them, with their values (the bridge's old
  // values come back in them, to be freed here rather than on the window's thread).
  struct Pending {
    PolledValues values;
    PollOutcome outcome;
    bool any = false;  // a document was read (perhaps the same as the last)
  };
  std::mutex mutex;
  std::condition_variable wake, ready;
  bool asked = true;  // the first document was asked for as the bridge was made
  bool stopping = false;
  bool measured = false;
  Pending pending;
  std::thread thread;

  void start() {
    thread = std::thread([this] { run(); });
  }
  void stop() {
    {
      std::lock_guard l(mutex);
      stopping = true;
    }
    wake.notify_all();
    if (thread.joinable()) thread.join();
  }
  void run();
  // The bridge's side: what was read since the last take, swapped into its values. Before
  // the first document it waits for it, up to limit_ms.
  bool take(PolledValues& to, PollOutcome& outcome, bool first, int limit_ms);
};

void CoreBridge::Poller::run() {
  std::string text;
  bool firstRound = true;
  for (;;) {
    {
      std::unique_lock l(mutex);
      wake.wait(l, [&] { return asked || stopping; });
      if (stopping) return;
      asked = false;
    }
    // A document for each poll, asked for once the last was handed over.
    if (!firstRound) core->request_state();
    firstRound = false;
    double writeMs = -1;
    bool fresh = false;
    for (;;) {
      fresh = core->take_state(text, &writeMs);
      if (fresh) break;
      {
        std::lock_guard l(mutex);
        if (stopping) return;
      }
      // A writer that has stopped answers at once: then the poller waits instead of spinning.
      const auto asked_at = std::chrono::steady_clock::now();
      if (!core->wait_state(100) && std::chrono::steady_clock::now() - asked_at < std::chrono::milliseconds(50)) {
        std::unique_lock l(mutex);
        wake.wait_for(l, std::chrono::milliseconds(100), [&] { return stopping; });
      }
    }
    const double start = threadCpuMs();
    const bool changes = read(text);
    const double spent = threadCpuMs() - start;
    std::lock_guard l(mutex);
    PollOutcome& o = pending.outcome;
    pending.any = true;
    if (measured) {
      if (writeMs >= 0) o.write_ms.push_back(writeMs);
      o.read_ms.push_back(spent);
    }
    if (changes) {
      o.groups |= changed;
      for (unsigned g = 0; g < gCount; ++g)
        if (changed & (std::uint64_t(1) << g))
          eachMember(pending.values, own, g, [](auto& to, auto& from) { to = from; });
      if (changed & (std::uint64_t(1) << gNotice)) o.notice = noticeText;
      o.read = true;
      o.alarming = alarming;
      o.chime = o.chime || chime;
    }
    ready.notify_all();
  }
}

bool CoreBridge::Poller::take(PolledValues& to, PollOutcome& outcome, bool first, int limit_ms) {
  std::unique_lock l(mutex);
  if (first && !pending.any) ready.wait_for(l, std::chrono::milliseconds(limit_ms), [&] { return pending.any; });
  asked = true;
  wake.notify_one();
  if (!pending.any) return false;
  PollOutcome& o = pending.outcome;
  for (unsigned g = 0; g < gCount; ++g)
    if (o.groups & (std::uint64_t(1) << g)) eachMember(to, pending.values, g, [](auto& a, auto& b) { std::swap(a, b); });
  std::swap(outcome, o);
  o = PollOutcome();
  pending.any = false;
  return true;
}

bool CoreBridge::Poller::read(std::string& text) {
  changed = 0;
  chime = false;
  if (!last_state_.empty() && text == last_state_) return false;
  stageChanges(text);
  applyVesselValues();
  applySavedGroups();
  applyConnectionGroups();
  applyAnswerGroups();
  applyShips(text);
  applyAlarms();
  for (PollMemory::Staged& st : m.staged) st.section->previous = Value();
  last_state_.swap(text);
  return true;
}

const QString& emptyFeatureCollection() {
  static const QString text = QStringLiteral("{\"type\":\"FeatureCollection\",\"features\":[]}");
  return text;
}
namespace {
// Made before main runs, as the user interface's first GeoJSON values.
const QString& kEmptyAtStart = emptyFeatureCollection();
}  // namespace

CoreBridge::CoreBridge(QObject* parent) : CoreBridge(chartcore_ffi::ffi::start(), Reading::OwnThread, parent) {}

CoreBridge::CoreBridge(std::unique_ptr<chartcore_ffi::ffi::CoreLink> core, QObject* parent)
    : CoreBridge(std::move(core), Reading::InPoll, parent) {}

CoreBridge::CoreBridge(std::unique_ptr<chartcore_ffi::ffi::CoreLink> core, Reading reading, QObject* parent)
    : QObject(parent), core_(std::move(core)), threaded_(reading == Reading::OwnThread) {
  poller_ = std::make_unique<Poller>(core_.get(), threaded_ ? nullptr : static_cast<PolledValues*>(this));
  Json schema = parseObject(core_->settings_schema_json());
  settingsSchema_ = toList(arrayAt(schema, "settings"));
  // A sound that can't be heard is told like the core's notices: the user must not rely on it.
  connect(&alarm_sound_, &AlarmSound::soundFailed, this, [this](const QString& message) {
    noticeSeq_ += 1;
    notice_ = message;
    emit noticeChanged();
    alarmSoundFault_ = message;
    emit alarmSoundFaultChanged();
  });
  connect(&alarm_sound_, &AlarmSound::soundRecovered, this, [this] {
    alarmSoundFault_.clear();
    emit alarmSoundFaultChanged();
  });
  poll_timer_.setInterval(100);
  connect(&poll_timer_, &QTimer::timeout, this, &CoreBridge::poll);
  poll_timer_.start();
  // The first document is written while the window is made, ready for the first poll.
  core_->request_state();
  if (threaded_) poller_->start();
  if (qEnvironmentVariableIntValue("NAVORIN_PRINT_TIMES") == 1) {
    measurePolls(true);
    connect(&times_print_, &QTimer::timeout, this, [this] {
      PollTimes t = takePollTimes();
      auto line = [](std::vector<double>& v) {
        if (v.empty()) return std::string("none");
        std::sort(v.begin(), v.end());
        char buf[96];
        std::snprintf(buf, sizeof buf, "min %.3f median %.3f max %.3f ms (%zu)", v.front(), v[v.size() / 2], v.back(),
                      v.size());
        return std::string(buf);
      };
      std::printf("poll on the GUI thread: %s\nstate document written: %s\nstate document read: %s\n",
                  line(t.poll_ms).c_str(), line(t.write_ms).c_str(), line(t.read_ms).c_str());
      // The signals behind the longest polls, longest first.
      std::vector<std::pair<double, unsigned>> slow;
      for (auto [g, ms] : t.signal_max_ms)
        if (ms >= 0.2) slow.push_back({ms, g});
      std::sort(slow.rbegin(), slow.rend());
      std::string parts;
      for (size_t i = 0; i < slow.size() && i < 5; ++i) {
        char buf[80];
        // The boat's group goes with stateChanged, which every poll sends.
        const unsigned g = slow[i].second;
        const QByteArray name = g == kTakeTime    ? QByteArray("values taken")
                                : g == kSoundTime ? QByteArray("alarm sound")
                                                  : QMetaMethod::fromSignal(kGroupSignals[g]).name() +
                                                        (g == gVessel ? QByteArray("+stateChanged") : QByteArray());
        std::snprintf(buf, sizeof buf, "%s%s %.2f", i ? ", " : "", name.constData(), slow[i].first);
        parts += buf;
      }
      if (!parts.empty()) std::printf("longest signals of a poll (ms): %s\n", parts.c_str());
      std::fflush(stdout);
    });
    times_print_.start(2000);
  }
}

CoreBridge::~CoreBridge() {
  // No poll may reach a half-destroyed object; the core handle goes last.
  poll_timer_.stop();
  poller_->stop();
}

bool CoreBridge::finish(int timeLimitMs) {
  poll_timer_.stop();
  poller_->stop();
  struct Done {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
  };
  auto done = std::make_shared<Done>();
  // The core handle outlives a stop that runs late: the process ends without destructors.
  std::thread([core = core_.get(), done] {
    core->stop();
    std::lock_guard l(done->m);
    done->done = true;
    done->cv.notify_all();
  }).detach();
  std::unique_lock l(done->m);
  return done->cv.wait_for(l, std::chrono::milliseconds(timeLimitMs), [&] { return done->done; });
}

namespace {

// A group of one section, announced by its signal when that section changed.
void mapGroup(CoreBridge::Poller& b, CoreBridge::PollMemory& m, std::string_view key, QVariantMap& property,
              Group group) {
  if (m.changedObject(key)) {
    property = toMap(m.object(key));
    b.mark(group);
  }
}
void listGroup(CoreBridge::Poller& b, CoreBridge::PollMemory& m, std::string_view key, QVariantList& property,
               Group group) {
  if (m.changedArray(key)) {
    property = toList(m.array(key));
    b.mark(group);
  }
}
// An answer with a sequence number: announced when its number moves.
void seqGroup(CoreBridge::Poller& b, CoreBridge::PollMemory& m, std::string_view key, qint64& seen, QVariantMap& property,
              Group group) {
  if (!m.dirty(key)) return;
  const Value& value = m.object(key);
  qint64 seq = integerAt(value, "seq");
  if (seq != seen) {
    seen = seq;
    property = toMap(value);
    b.mark(group);
  }
}

}  // namespace

namespace {
// A poll's time on the GUI thread, signals and what their handlers do included.
struct PollClock {
  CoreBridge::PollTimes* times;
  double start = times ? threadCpuMs() : 0;
  ~PollClock() {
    if (times) times->poll_ms.push_back(threadCpuMs() - start);
  }
};
}  // namespace

void CoreBridge::measurePolls(bool on) {
  if (!on)
    times_.reset();
  else if (!times_)
    times_ = std::make_unique<PollTimes>();
  std::lock_guard l(poller_->mutex);
  poller_->measured = on;
}

CoreBridge::PollTimes CoreBridge::takePollTimes() {
  PollTimes t;
  if (times_) std::swap(t, *times_);
  return t;
}

// One poll. Over the real core the documents are read on the poller's thread: the poll takes
// what it read since the last poll (nothing new reads as the same text again) and asks for
// the next. Over any other source the poll reads the newest document itself. Then each
// group that changed is announced, in the order of the signals.
void CoreBridge::poll() {
  PollClock clock{times_.get()};
  PollOutcome o;
  bool got = false;
  if (threaded_) {
    // The first poll waits for the first document (asked for when the bridge was made), so
    // that it announces every group as it always has.
    const double start = times_ && documented_ ? threadCpuMs() : 0;
    got = poller_->take(*this, o, !documented_, 1000);
    if (times_ && documented_) {
      double& longest = times_->signal_max_ms[kTakeTime];
      longest = std::max(longest, threadCpuMs() - start);
    }
  } else {
    std::string text;
    double writeMs = -1;
    got = core_->take_state(text, &writeMs);
    if (!got && !documented_ && core_->wait_state(1000)) got = core_->take_state(text, &writeMs);
    if (got) {
      if (times_ && writeMs >= 0) o.write_ms.push_back(writeMs);
      if (poller_->read(text)) {
        o.read = true;
        o.groups = poller_->changed;
        o.notice = poller_->noticeText;
        o.alarming = poller_->alarming;
        o.chime = poller_->chime;
      }
    }
    core_->request_state();
  }
  if (times_) {
    times_->write_ms.insert(times_->write_ms.end(), o.write_ms.begin(), o.write_ms.end());
    times_->read_ms.insert(times_->read_ms.end(), o.read_ms.begin(), o.read_ms.end());
  }
  if (!got && !documented_) {
    emit stateChanged();  // before the first document
    return;
  }
  documented_ = true;
  announce(o);
}

// The groups that changed, each by its signal; stateChanged fires at every poll. The very
// same text again gives the same values and only stateChanged, and the alarm is asked for
// again (a failed repeat may have stopped it).
void CoreBridge::announce(const PollOutcome& o) {
  for (unsigned g = 0; g < gCount; ++g) {
    // Only the signals sent are timed: reading the thread's clock is a system call.
    const bool timed = times_ && (g == gVessel || (o.groups & (std::uint64_t(1) << g)));
    const double start = timed ? threadCpuMs() : 0;
    if (g == gVessel) {
      if (o.groups & (std::uint64_t(1) << g)) emit vesselChanged();
      emit stateChanged();
    } else if (o.groups & (std::uint64_t(1) << g)) {
      if (g == gNotice) {
        noticeSeq_ += 1;
        notice_ = o.notice;
      }
      emit(this->*kGroupSignals[g])();
    }
    if (timed) {
      double& longest = times_->signal_max_ms[g];
      longest = std::max(longest, threadCpuMs() - start);
    }
    if (g == gAlarm) {
      if (o.read) last_alarming_ = o.alarming;
      // Timed only when a sound may start (a player's start is a new process).
      const bool soundTimed = times_ && (o.chime || last_alarming_);
      const double soundStart = soundTimed ? threadCpuMs() : 0;
      alarm_sound_.setAlarming(last_alarming_);
      if (o.chime) alarm_sound_.chime();
      if (soundTimed) {
        double& longest = times_->signal_max_ms[kSoundTime];
        longest = std::max(longest, threadCpuMs() - soundStart);
      }
    }
  }
}

// What changed, parsed; a document that is not JSON reads as an empty one. The staged
// sections take their new values here; the groups are applied by the steps after it.
void CoreBridge::Poller::stageChanges(const std::string& text) {
  m.staged.clear();
  m.shipChanges.clear();
  m.memberChanges.clear();
  m.shipTexts.clear();
  m.shipsTextNow = std::string_view();
  m.shipsSame = false;
  m.ships_scanned = false;
  bool valid = splitTop(text, last_state_, m.top, m.top_valid, m);
  m.first = !m.primed;
  m.primed = true;
  if (valid) {
    for (auto& s : m.sections) s.second.dirty = false;
    std::string_view shipsText;
    if (m.first)
      for (std::string_view key : kRead) m.at(key);
    const std::uint64_t poll = ++m.polls;
    for (const TopSpan& sp : m.top) {
      const std::string_view key(text.data() + sp.key, sp.key_size), value(text.data() + sp.value, sp.value_size);
      if (key == "ships") shipsText = m.shipsTextNow = value;
      auto it = m.sections.find(key);
      if (it == m.sections.end()) continue;  // a section the poll does not read
      it->second.now = value;  // the last of a repeated key counts, as in a parse
      it->second.seen = poll;
    }
    for (std::string_view key : kRead) {
      PollMemory::Section& s = m.at(key);
      const std::string_view t = s.seen == poll ? s.now : std::string_view();
      if (t == s.text && !m.first) continue;
      Value v;
      if (!t.empty()) {
        bool ok = false;
        v = parseValue(t, ok);
        if (!ok) {
          valid = false;
          break;
        }
      }
      m.staged.push_back({&s, t, std::move(v)});
    }
    m.shipsSame = !m.first && shipsText == m.shipsText();
    if (valid && !m.shipsSame) valid = stageShips(shipsText);
  }
  if (!valid) {
    // Every section empties, as for "{}".
    m.staged.clear();
    m.shipChanges.clear();
    m.shipTexts.clear();
    m.shipsTextNow = std::string_view();
    m.shipsSame = false;
    m.top.clear();
    m.top_valid = false;
    for (std::string_view key : kRead) {
      PollMemory::Section& s = m.at(key);
      s.dirty = false;
      if (!s.text.empty() || m.first) m.staged.push_back({&s, std::string_view(), Value()});
    }
  }
  for (PollMemory::Staged& st : m.staged) {
    st.section->previous = std::move(st.section->value);
    st.section->value = std::move(st.value);
    st.section->text.assign(st.text);
    st.section->dirty = true;
  }
}

// The ships that changed, each parsed whole or, when its members are the same keys in the
// same order as before, member by member. False when a ship's text is not JSON.
bool CoreBridge::Poller::stageShips(std::string_view shipsText) {
    if (!m.ships_scanned) {
    // Not scanned with the document: not an array (read as none), or not there.
    m.elements.clear();
    if (!shipsText.empty() && shipsText.front() == '[') {
      const char* e = splitArrayOfObjectsAt(shipsText.data(), shipsText.data() + shipsText.size(), m.elements,
                                            m.parts);
      if (!e) return false;
    }
  }
  m.shipTexts = m.elements;
  for (std::size_t i = 0; i < m.shipTexts.size(); ++i) {
    if (i < m.ships.size() && m.shipText(i) == m.shipTexts[i]) continue;
    if (m.shipChanges.empty()) {
      m.shipChanges.reserve(m.shipTexts.size());
      m.memberChanges.reserve(m.shipTexts.size() * 4);
    }
    PollMemory::ShipChange c{i, m.shipTexts[i], true, Value(), m.memberChanges.size(), m.memberChanges.size(), &m.parts[i]};
    const std::vector<TextMember>& parts = m.parts[i];
    // Member by member when the ship has the same members in the same order as before.
    if (i < m.ships.size() && m.ships[i].value.is_object() && !parts.empty() &&
        parts.size() == m.ships[i].keys.size()) {
      const auto& old = m.ships[i];
      const std::string_view was = m.shipText(i), now = m.shipTexts[i];
      // A member at the same place within the stretch both texts begin with, or end with,
      // is the same without comparing it (a moving ship changes a few members inside).
      const std::size_t prefix = commonPrefix(now.data(), was.data(), std::min(now.size(), was.size()));
      const std::size_t suffix = commonSuffix(now.data() + now.size(), was.data() + was.size(),
                                              std::min(now.size(), was.size()) - prefix);
      const auto shift = static_cast<std::uint32_t>(now.size() - was.size());  // modulo 2^32, as the spans
      const auto tail = static_cast<std::uint32_t>(now.size() - suffix);
      m.sameMember.assign(parts.size(), 0);
      bool same = true;
      for (std::size_t j = 0; j < parts.size() && same; ++j) {
        const auto key = span(parts[j].key, now), value = span(parts[j].value, now);
        const bool inPrefix = key == old.keys[j] && value == old.values[j] && value.first + value.second <= prefix;
        const bool inSuffix = key.first >= tail && key.second == old.keys[j].second &&
                              value.second == old.values[j].second && key.first == old.keys[j].first + shift &&
                              value.first == old.values[j].first + shift;
        m.sameMember[j] = inPrefix || inSuffix;
        same = m.sameMember[j] || sameText(parts[j].key, view(was, old.keys[j]));
      }
      if (same) {
        c.whole = false;
        for (std::size_t j = 0; j < parts.size(); ++j) {
          if (m.sameMember[j] || sameText(parts[j].value, view(was, old.values[j]))) continue;
          PollMemory::MemberChange& mc = m.memberChanges.emplace_back();
          mc.index = j;
          c.end_member = m.memberChanges.size();
          if (parseSmallObject(parts[j].value, mc.keys, mc.values, PollMemory::MemberChange::kRoom, mc.small) &&
              mc.small > 0)
            continue;
          mc.small = 0;
          bool ok = false;
          mc.value = parseValue(parts[j].value, ok);
          if (!ok) return false;
        }
      }
    }
    if (c.whole) {
      bool ok = false;
      c.value = parseValue(m.shipTexts[i], ok);
      if (!ok) return false;
    }
    m.shipChanges.push_back(std::move(c));
  }
  return true;
}

// The boat's values, each group announced when one of its values differs.
void CoreBridge::Poller::applyVesselValues() {
  if (!m.first && !m.dirty("vessel") && !m.dirty("position_source") && !m.dirty("position_signal") &&
      !m.dirty("network_look") && !m.dirty("find") && !m.dirty("display") && !m.dirty("system") &&
      !m.dirty("tap_from_boat"))
    return;
  // Announced when a value differs, not its text (the same members in another order).
  static constexpr Group kBoatGroups[] = {gFix,     gVessel,      gSpeed,   gMotion,  gCourse, gOrientation,
                                           gPositionSource, gNetworkLook, gFinding, gDisplay, gSystem, gTapFromBoat};
  PolledValues was;
  for (Group g : kBoatGroups) eachMember(was, v, g, [](auto& to, auto& from) { to = from; });
  if (m.dirty("vessel")) {
    const Value& vessel = m.object("vessel");
    const Value& position = member(vessel, "position");
    v.hasPosition_ = position.is_object() && !position.get_object().empty();
    v.positionStale_ = boolAt(position, "stale");
    v.weakFix_ = boolAt(vessel, "weak_fix");
    const Value& at = objectAt(position, "value");
    v.latitude_ = numberAt(at, "lat");
    v.longitude_ = numberAt(at, "lon");
    const Value& sog = member(objectAt(vessel, "sog_knots"), "value");
    v.hasSog_ = sog.is_number();
    v.sogKnots_ = v.hasSog_ ? toDouble(sog) : 0.0;
    v.moving_ = boolAt(vessel, "moving");
    v.cogDeg_ = numberAt(objectAt(vessel, "cog_true_deg"), "value", std::numeric_limits<double>::quiet_NaN());
    const Value& orientation = objectAt(vessel, "orientation");
    v.orientationDeg_ = numberAt(orientation, "deg");
    v.orientationSource_ = textAt(orientation, "source");
    v.orientationUncertain_ = boolAt(orientation, "uncertain");
  }
  if (m.dirty("position_source")) v.positionSource_ = m.topText("position_source");
  if (m.dirty("position_signal")) v.positionSignal_ = toMap(m.object("position_signal"));
  if (m.dirty("network_look")) v.networkLooking_ = toMap(m.object("network_look"));
  if (m.dirty("find")) v.finding_ = toMap(m.object("find"));
  if (m.dirty("display")) v.display_ = toMap(m.object("display"));
  if (m.dirty("system")) v.system_ = toMap(m.object("system"));
  if (m.dirty("tap_from_boat")) v.tapFromBoat_ = toMap(m.object("tap_from_boat"));
  for (Group g : kBoatGroups) {
    bool same = !m.first;
    eachMember(was, v, g, [&](const auto& a, const auto& b) {
      if constexpr (std::is_same_v<std::decay_t<decltype(a)>, double>)
        same = same && (a == b || (std::isnan(a) && std::isnan(b)));
      else
        same = same && a == b;
    });
    if (!same) mark(g);
  }
}

// The route, the saved routes, imports, places, pictures, tracks and markers.
void CoreBridge::Poller::applySavedGroups() {
    // 1 route
  if (m.changedObject("route")) {
    v.route_ = toMap(m.object("route"));
    mark(gRoute);
  }
  // 2 saved routes, imports, places and pictures
  {
    bool textsChanged = m.changedArray("saved_routes") || m.changedObject("import") || m.changedObject("places");
    QString savedError = m.topText("saved_error");
    QString suggested = m.topText("route_suggested_name");
    QString pictures = m.topText("pictures_dir");
    bool unsaved = m.topBool("route_unsaved");
    bool same = !textsChanged && savedError == v.savedError_ && suggested == v.routeSuggestedName_ &&
                pictures == v.picturesDir_ && unsaved == v.routeUnsaved_;
    QVariantMap pictureAdded;
    if (m.dirty("picture_added") || !same) {
      pictureAdded = toMap(m.object("picture_added"));
      same = same && pictureAdded == v.pictureAdded_;
    }
    if (!same) {
      v.savedRoutes_ = toList(m.array("saved_routes"));
      v.savedError_ = savedError;
      v.routeUnsaved_ = unsaved;
      v.routeSuggestedName_ = suggested;
      v.importFile_ = toMap(m.object("import"));
      v.places_ = toMap(m.object("places"));
      v.picturesDir_ = pictures;
      v.pictureAdded_ = pictureAdded;
      mark(gSaved);
    }
  }
  // 3 tracks
  {
    double version = m.topNumber("tracks_version");
    if (m.changedArray("tracks") || m.changedObject("track_recording") || version != v.tracksVersion_) {
      v.tracks_ = toList(m.array("tracks"));
      v.trackRecording_ = toMap(m.object("track_recording"));
      v.tracksVersion_ = version;
      mark(gTracks);
    }
  }
  // 4 markers
  if (m.changedArray("markers")) {
    v.markers_ = toList(m.array("markers"));
    mark(gMarkers);
  }
}

// Wi-Fi, time zone, connections, boat values, the connection list and the core's notice.
void CoreBridge::Poller::applyConnectionGroups() {
    mapGroup(*this, m, "wifi", v.wifi_, gWifi);
  mapGroup(*this, m, "time_zone", v.timeZone_, gTimeZone);
  // A link's running count of sentences moves with every poll and the window never shows it:
  // left out, the list (and every binding that reads it) changes only when something shown does.
  if (m.changedArray("connections")) {
    QVariantList list = toList(m.array("connections"));
    for (QVariant& link : list) {
      QVariantMap shown = link.toMap();
      shown.remove(QStringLiteral("sentences"));
      link = shown;
    }
    if (!connectionsRead_ || list != v.connections_) {
      connectionsRead_ = true;
      v.connections_ = std::move(list);
      mark(gConnections);
    }
  }
  listGroup(*this, m, "boat_values", v.boatValues_, gBoatValues);
  if (m.changedArray("connection_list") || m.changedObject("network")) {
    v.connectionList_ = toList(m.array("connection_list"));
    v.network_ = toMap(m.object("network"));
    mark(gConnectionList);
  }
  if (m.dirty("notice")) {
    const Value& notice = m.object("notice");
    auto seq = static_cast<qint32>(integerAt(notice, "seq"));
    if (seq != coreNoticeSeq_) {
      coreNoticeSeq_ = seq;
      noticeText = textAt(notice, "text");
      mark(gNotice);
    }
  }
}

// Charts, settings, the look-ahead, the answers (explain, tide, current, per-view, weather,
// wind), the ghosts, the plan, chart coverage and veil, and the own ship's GeoJSON.
void CoreBridge::Poller::applyAnswerGroups() {
    mapGroup(*this, m, "charts", v.charts_, gCharts);
  if (m.changedObject("settings")) {
    const Value& settings = m.object("settings");
    v.settings_ = toMap(objectAt(settings, "values"));
    v.settingsReady_ = boolAt(settings, "ready");
    v.settingsError_ = textAt(settings, "last_error");
    mark(gSettings);
  }
  mapGroup(*this, m, "ahead", v.ahead_, gAhead);
  seqGroup(*this, m, "explain", explain_seq_, v.explain_, gExplain);
  seqGroup(*this, m, "tide", tide_seq_, v.tide_, gTide);
  seqGroup(*this, m, "current", current_seq_, v.current_, gCurrent);
  if (m.changedObject("current_arrows") || m.changedObject("weather_barbs") || m.changedObject("chart_tide") ||
      m.changedObject("current_views")) {
    // Per view: its arrows' and barbs' sequence numbers, its wind speeds grid, its chart
    // tide and its current, as one map.
    QVariantMap views;
    auto entry = [&](std::string_view view, const char* name, const QVariant& v) {
      const QString& key = keyString(view);
      QVariantMap e = views.value(key).toMap();
      e.insert(QString::fromLatin1(name), v);
      views.insert(key, e);
    };
    auto touch = [&](std::string_view view) {
      const QString& key = keyString(view);
      if (!views.contains(key)) views.insert(key, QVariantMap());
    };
    for (const auto& kv : m.object("current_arrows").get_object()) {
      const std::string_view view(kv.key().data(), kv.key().size());
      const Value& seq = member(kv.value(), "seq");
      touch(view);
      if (!seq.is_null()) entry(view, "currentArrowsSeq", toVariant(seq));
    }
    for (const auto& kv : m.object("weather_barbs").get_object()) {
      const std::string_view view(kv.key().data(), kv.key().size());
      touch(view);
      if (kv.value().is_object()) {
        const auto& o = kv.value().get_object();
        if (auto it = o.find("seq"); it != o.end()) entry(view, "windBarbsSeq", toVariant(it->value()));
        if (auto it = o.find("speeds"); it != o.end()) entry(view, "windSpeeds", toVariant(it->value()));
      }
    }
    for (const auto& kv : m.object("chart_tide").get_object())
      entry(std::string_view(kv.key().data(), kv.key().size()), "chartTide", toVariant(kv.value()));
    for (const auto& kv : m.object("current_views").get_object())
      entry(std::string_view(kv.key().data(), kv.key().size()), "current", toVariant(kv.value()));
    if (m.first || views != v.viewAnswers_) {
      v.viewAnswers_ = views;
      mark(gViewAnswers);
    }
  }
  mapGroup(*this, m, "weather", v.weather_, gWeather);
  if (m.dirty("wind_along")) {
    qint64 seq = integerAt(m.object("wind_along"), "seq");
    if (seq != v.windAlongSeq_) {
      v.windAlongSeq_ = seq;
      mark(gWindAlong);
    }
  }
  mapGroup(*this, m, "wind", v.wind_, gWind);
  if (m.changedObject("ghost") || m.changedObject("course_ghost")) {
    v.ghost_ = toMap(m.object("ghost"));
    v.courseGhost_ = toMap(m.object("course_ghost"));
    mark(gGhost);
  }
  mapGroup(*this, m, "route_plan", v.routePlan_, gRoutePlan);
  if (m.dirty("charts")) {
    const Value& charts = m.object("charts");
    qint64 coverage = integerAt(charts, "coverage_version");
    if (coverage != coverage_version_) {
      coverage_version_ = coverage;
      v.chartsCoverage_ = QString::fromStdString(core->charts_coverage_json());
      mark(gChartsCoverage);
    }
    qint64 veil = integerAt(charts, "veil_version");
    if (veil != veil_version_) {
      veil_version_ = veil;
      v.chartsVeil_ = QString::fromStdString(core->charts_veil_json());
      mark(gChartsVeil);
    }
  }
  if (m.dirty("vessel")) {
    QString own = QString::fromStdString(ownShipGeoJson(m.object("vessel")));
    if (own != v.ownShip_) {
      v.ownShip_ = own;
      mark(gOwnShip);
    }
  }
}

namespace {
// A ship's member, looked for first where it was last time (a ship's members come in one
// order); null when it has none.
const Value& shipMember(const Value& ship, std::string_view key, std::size_t& at) {
  static const Value none;
  const auto& object = ship.get_object();
  auto is = [&](std::size_t i) {
    const auto& k = object.begin()[i].key();
    return std::string_view(k.data(), k.size()) == key;
  };
  if (at < object.size() && is(at)) return object.begin()[at].value();
  for (std::size_t i = 0; i < object.size(); ++i)
    if (is(i)) {
      at = i;
      return object.begin()[i].value();
    }
  return none;
}
}  // namespace

// One ship's change into its map, in place where it can be, and its GeoJSON features.
// True when the ship moved (some value of it changed).
bool CoreBridge::Poller::applyShipChange(std::size_t change, bool& featuresChanged) {
    PollMemory::ShipChange& c = m.shipChanges[change];
  const bool added = c.index >= m.ships.size();
  if (added) {
    m.ships.emplace_back();
    v.shipList_.append(QVariant());
    shipsReindex = true;
  }
  PollMemory::Ship& ship = m.ships[c.index];
  bool moved = added;
  bool featuresMoved = added || c.whole;  // some member that the ship's features show changed
  bool pairsOnly = !featuresMoved;        // and only its position or vector's end among them
  if (c.whole) {
    if (added || c.value != ship.value) {
      moved = true;
      shipsReindex = true;
      ship.value = std::move(c.value);
      v.shipList_[static_cast<qsizetype>(c.index)] = toVariant(ship.value);
      ship.member_slots.clear();
      ship.member_rank.clear();
    }
  } else {
    QVariant& slot = v.shipList_[static_cast<qsizetype>(c.index)];
    auto* map = slot.metaType().id() == QMetaType::QVariantMap ? static_cast<QVariantMap*>(slot.data()) : nullptr;
    auto& object = ship.value.get_object();
    // Where each member's variant is in the ship's map, found once while the map is ours
    // alone and unchanged in shape (a look-up walks scattered tree nodes).
    if (map) {
      const bool valid = map->isDetached() && !map->isEmpty() && ship.member_slots.size() == c.parts->size() &&
                         ship.slots_of == static_cast<const void*>(&*map->constBegin());
      if (!valid) {
        const std::size_t n = c.parts->size();
        ship.member_slots.assign(n, nullptr);
        if (!map->isEmpty() && ship.member_rank.size() == n && ship.ranked_size == map->size()) {
          // The same map, shared with the GUI's list since the last poll and now copied: each
          // member is at its old place in the map's order, so one walk finds them all.
          map->detach();
          m.rankSlots.clear();
          for (auto it = map->begin(); it != map->end(); ++it) m.rankSlots.push_back(&*it);
          for (std::size_t j = 0; j < n; ++j)
            if (ship.member_rank[j] >= 0) ship.member_slots[j] = m.rankSlots[static_cast<std::size_t>(ship.member_rank[j])];
        } else {
          for (std::size_t j = 0; j < n; ++j) {
            auto at = map->find(keyString((*c.parts)[j].key));  // makes the map ours alone, once
            if (at != map->end()) ship.member_slots[j] = &*at;
          }
          ship.member_rank.assign(n, -1);
          int k = 0;
          for (auto it = map->begin(); it != map->end(); ++it, ++k)
            for (std::size_t j = 0; j < n; ++j)
              if (ship.member_slots[j] == &*it) ship.member_rank[j] = k;
          ship.ranked_size = map->size();
        }
        ship.slots_of = map->isEmpty() ? nullptr : static_cast<const void*>(&*map->constBegin());
      }
    }
    for (std::size_t k = c.first_member; k < c.end_member; ++k) {
      PollMemory::MemberChange& mc = m.memberChanges[k];
      const std::size_t j = mc.index;
      Value& v = mc.value;
      const std::string_view key = (*c.parts)[j].key;
      // The object keeps its members in the text's order: the j-th is this one's, unless
      // a key came twice.
      auto it = j < object.size() ? object.begin() + static_cast<std::ptrdiff_t>(j) : object.end();
      if (it == object.end() || std::string_view(it->key().data(), it->key().size()) != key)
        it = object.find(boost::json::string_view(key.data(), key.size()));
      // A small object with the same keys in the same order as the one it replaces takes
      // the new values in place (no object is made); else it is made, as parseValue would.
      bool inPlace = false;
      if (mc.small) {
        boost::json::object* was = it != object.end() ? it->value().if_object() : nullptr;
        inPlace = was && was->size() == mc.small;
        for (std::size_t i = 0; inPlace && i < mc.small; ++i) {
          const auto& kv = was->begin()[i];
          inPlace = std::string_view(kv.key().data(), kv.key().size()) == mc.keys[i];
        }
        if (inPlace) {
          bool same = true;
          for (std::size_t i = 0; same && i < mc.small; ++i) same = was->begin()[i].value() == mc.values[i];
          if (same) continue;
          for (std::size_t i = 0; i < mc.small; ++i) was->begin()[i].value() = std::move(mc.values[i]);
        } else {
          boost::json::object o(2);
          for (std::size_t i = 0; i < mc.small; ++i)
            o.emplace(boost::json::string_view(mc.keys[i].data(), mc.keys[i].size()), std::move(mc.values[i]));
          v = std::move(o);
        }
      }
      if (!inPlace && it != object.end() && it->value() == v) continue;
      const Value& now = inPlace ? it->value() : v;
      moved = true;
      if (key == "mmsi") shipsReindex = true;
      if (isShipFeatureMember(key)) {
        featuresMoved = true;
        pairsOnly = pairsOnly && (key == "position" || key == "vector_end");
      }
      if (map) {
        QVariant* at = j < ship.member_slots.size() ? ship.member_slots[j] : nullptr;
        if (!at) {
          auto found = map->find(keyString(key));
          if (found != map->end()) at = &*found;
        }
        if (at) {
          assignInPlace(*at, now);
        } else {
          map->insert(keyString(key), toVariant(now));
          ship.member_slots.clear();  // a new node: found afresh next time
          ship.member_rank.clear();
        }
      }
      if (inPlace) continue;  // the object holds it already
      if (it != object.end())
        it->value() = std::move(v);
      else
        object[boost::json::string_view(key.data(), key.size())] = std::move(v);
    }
    if (!map && moved) {
      shipsReindex = true;
      slot = toVariant(ship.value);
      ship.member_slots.clear();
      ship.member_rank.clear();
    }
  }
  // Where its members are, for the next poll.
  ship.keys.clear();
  ship.values.clear();
  for (const TextMember& part : *c.parts) {
    ship.keys.push_back(span(part.key, c.text));
    ship.values.push_back(span(part.value, c.text));
  }
  if (moved && featuresMoved) {
    // A ship under way moves its pairs alone: the rest of its features is copied.
    ShipPairSpans pairs;
    const bool rewritten =
        pairsOnly && !ship.features.empty() &&
        rewriteShipPairs(m.features, ship.features, ship.pairs, shipMember(ship.value, "position", ship.position_at),
                         shipMember(ship.value, "vector_end", ship.vector_at), pairs);
    if (!rewritten) {
      m.features.clear();
      appendShipFeatures(m.features, ship.value, &pairs);
    }
    // Rewritten, the features differ where their pairs do (the rest is a copy).
    auto pairsText = [](const std::string& features, const ShipPairSpans& at) {
      return std::pair{std::string_view(features).substr(at.point, at.point_size),
                       at.vector ? std::string_view(features).substr(at.line, at.line_size) : std::string_view()};
    };
    const bool differ = rewritten ? pairsText(m.features, pairs) != pairsText(ship.features, ship.pairs)
                                  : m.features != ship.features;
    ship.pairs = pairs;
    if (differ) {
      ship.features.swap(m.features);
      featuresChanged = true;
    }
  }
  return moved;
}

// Each ship's row by its MMSI, the first of an MMSI as a search of the list finds it.
void CoreBridge::Poller::indexShips() {
  const QString key = QStringLiteral("mmsi");
  const QVariantList& list = v.shipList_;
  v.shipIndex_.clear();
  v.shipIndex_.reserve(list.size());
  for (qsizetype i = 0; i < list.size(); ++i) {
    const QVariant& ship = list.at(i);
    if (ship.metaType().id() != QMetaType::QVariantMap) continue;
    const QVariantMap& map = *static_cast<const QVariantMap*>(ship.constData());
    auto it = map.constFind(key);
    if (it == map.constEnd()) continue;
    bool ok = false;
    const double mmsi = it->toDouble(&ok);
    if (ok && !v.shipIndex_.contains(mmsi)) v.shipIndex_.insert(mmsi, i);
  }
}

// Ships, one by one.
void CoreBridge::Poller::applyShips(const std::string& text) {
    if (m.shipsSame) {
    // The same ships, perhaps further along in the document.
    const auto at = static_cast<std::uint32_t>(m.shipsTextNow.empty() ? 0 : m.shipsTextNow.data() - text.data());
    for (auto& ship : m.ships) ship.at = ship.at - m.ships_at + at;
    m.ships_at = at;
  } else {
    bool listChanged = m.first || m.shipTexts.size() != m.ships.size();
    bool featuresChanged = listChanged;
    if (listChanged) shipsReindex = true;
    if (m.first) v.ships_.clear();  // the empty collection of the start is written another way
    if (m.ships.size() > m.shipTexts.size()) m.ships.resize(m.shipTexts.size());
    if (v.shipList_.size() > static_cast<qsizetype>(m.shipTexts.size())) v.shipList_.resize(static_cast<qsizetype>(m.shipTexts.size()));
    for (std::size_t i = 0; i < m.shipChanges.size(); ++i)
      if (applyShipChange(i, featuresChanged)) listChanged = true;
    // Where this poll's ships text is, and each ship in it (the document is kept).
    m.ships_at = static_cast<std::uint32_t>(m.shipsTextNow.empty() ? 0 : m.shipsTextNow.data() - text.data());
    m.ships_size = static_cast<std::uint32_t>(m.shipsTextNow.size());
    for (std::size_t i = 0; i < m.ships.size() && i < m.shipTexts.size(); ++i) {
      m.ships[i].at = static_cast<std::uint32_t>(m.shipTexts[i].data() - text.data());
      m.ships[i].size = static_cast<std::uint32_t>(m.shipTexts[i].size());
    }
    if (listChanged) {
      // Ships that only moved keep their rows and MMSIs.
      if (shipsReindex) indexShips();
      shipsReindex = false;
      mark(gShipList);
    }
    if (featuresChanged) {
      std::string built(kShipsBefore);
      std::size_t size = built.size() + kShipsAfter.size();
      for (const auto& ship : m.ships) size += ship.features.size() + 1;
      built.reserve(size);
      for (std::size_t i = 0; i < m.ships.size(); ++i) {
        if (i) built += ',';
        built += m.ships[i].features;
      }
      built += kShipsAfter;
      // Some ship's features differ, or their number: so does the text.
      v.ships_ = QString::fromStdString(built);
      mark(gShips);
    }
  }
}

// The sky, the alarm and its sound, the look-ahead's chime, and the timer.
void CoreBridge::Poller::applyAlarms() {
    mapGroup(*this, m, "sky", v.sky_, gSky);
  mapGroup(*this, m, "alarm", v.alarm_, gAlarm);
  {
    QVariant setting = v.settings_.value(QStringLiteral("alarms.sound"));
    bool sound = setting.metaType().id() == QMetaType::Bool && setting.toBool();
    alarming = boolAt(m.object("alarm"), "sounding") && sound;
    auto chime = static_cast<qint32>(integerAt(m.object("ahead"), "chime"));
    if (sound && last_chime_ >= 0 && last_chime_ < chime) this->chime = true;
    last_chime_ = chime;
  }
  mapGroup(*this, m, "timer", v.timer_, gTimer);
}

// ---- The road of every command --------------------------------------------------------

void CoreBridge::send(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  try {
    core_->command(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  } catch (const chartcore_ffi::ffi::BoundaryError& error) {
    // Only the command's name is logged, never its members (a password is a member).
    auto tag = navorin::command_tag_for_log(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    // The refusal text can quote a member's value; those quotes are hidden too.
    auto why = navorin::refusal_for_log(error.what());
    qWarning("chartcore refused %s: %s", tag ? tag->c_str() : "", why.c_str());
  }
}

void CoreBridge::sendFixed(const char* text) { send(QString::fromLatin1(text)); }

void CoreBridge::sendObject(const Object& object) { send(QString::fromStdString(canonicalString(object.json))); }
