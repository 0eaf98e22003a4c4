// The poll's shared parts: its memory of the last document, the poller that reads the
// documents, and what one poll found. Private to the bridge; the user interface sees only
// core_bridge.h.
#pragma once

#include <time.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core_bridge.h"
#include "core_bridge_groups.h"
#include "json_variant.h"
#include "vessel_geojson.h"

namespace core_bridge_poll {

struct TopSpan {
  std::uint32_t key, key_size, value, value_size;
};

// Where a part of a text is within the whole, and back.
inline std::pair<std::uint32_t, std::uint32_t> span(std::string_view part, std::string_view whole) {
  return {static_cast<std::uint32_t>(part.data() - whole.data()), static_cast<std::uint32_t>(part.size())};
}

// CPU time of the calling thread, in ms.
inline double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

}  // namespace core_bridge_poll

struct CoreBridge::PollMemory {
  struct Section {
    std::string text;  // empty when the document has no such member
    navorin::app::Value value;       // parsed, for the sections the poll reads
    navorin::app::Value previous;    // the value before this poll's change (only while a poll runs)
    bool dirty = false;
    std::string_view now;  // this poll's text, when seen this poll
    std::uint64_t seen = 0;
  };
  struct Ship {
    std::uint32_t at = 0, size = 0;  // its text, within the last document
    std::vector<std::pair<std::uint32_t, std::uint32_t>> keys, values;  // spans of its text
    navorin::app::Value value;
    std::string features;  // its GeoJSON features
    navorin::app::ShipPairSpans pairs;   // where the features show its position and vector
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
  std::vector<std::vector<navorin::app::TextMember>> parts;
  bool ships_scanned = false;
  // The last document's members as spans of its text (when it was an object).
  std::vector<core_bridge_poll::TopSpan> top;
  bool top_valid = false;
  bool primed = false;  // after the first poll, which announces every group

  Section& at(std::string_view key) {
    auto it = sections.find(key);
    if (it == sections.end()) it = sections.emplace(std::string(key), Section()).first;
    return it->second;
  }
  const navorin::app::Value& value(std::string_view key) { return at(key).value; }
  bool dirty(std::string_view key) { return at(key).dirty; }

  // This poll's changes, staged before any is applied. The buffers are kept from poll to
  // poll, so that a busy poll allocates no lists of its own.
  struct Staged {
    Section* section;
    std::string_view text;
    navorin::app::Value value;
  };
  struct ShipChange {
    std::size_t index;
    std::string_view text;
    bool whole;                                    // parsed whole, or member by member
    navorin::app::Value value;                                   // whole
    std::size_t first_member = 0, end_member = 0;  // its changed members, in memberChanges
    const std::vector<navorin::app::TextMember>* parts;          // the members' texts
  };
  std::vector<Staged> staged;
  std::vector<ShipChange> shipChanges;
  // A changed member of a ship: its value, or for a small object of plain values (a
  // position) its keys and values, to be put into the object in place.
  struct MemberChange {
    static constexpr std::size_t kRoom = 4;
    std::size_t index;  // its position among the ship's members
    navorin::app::Value value;
    std::size_t small = 0;  // members of a small object; 0: value holds it
    std::string_view keys[kRoom];
    navorin::app::Value values[kRoom];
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
  const navorin::app::Value& object(std::string_view key);
  const navorin::app::Value& array(std::string_view key);
  QString topText(std::string_view key) {
    const navorin::app::Value& v = value(key);
    return v.is_string() ? QString::fromUtf8(v.get_string().data(), static_cast<qsizetype>(v.get_string().size()))
                         : QString();
  }
  bool topBool(std::string_view key) {
    const navorin::app::Value& v = value(key);
    return v.is_bool() && v.get_bool();
  }
  double topNumber(std::string_view key) {
    const navorin::app::Value& v = value(key);
    return v.is_number() ? navorin::app::toDouble(v) : 0.0;
  }
};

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
  Poller(navorin::boundary::CoreLink* link, PolledValues* values) : core(link), v(values ? *values : own) {
    m.last = &last_state_;
  }
  ~Poller() { stop(); }

  navorin::boundary::CoreLink* core;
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

  void mark(core_bridge_poll::Group g) { changed |= std::uint64_t(1) << g; }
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
  // What one ship's change touched: some value of it, some member that its features show, and
  // among those only its position or its vector's end.
  struct ShipMove {
    bool moved = false, featuresMoved = false, pairsOnly = false;
  };
  void replaceShip(PollMemory::ShipChange& c, PollMemory::Ship& ship, bool added, ShipMove& move);
  void applyShipMembers(PollMemory::ShipChange& c, PollMemory::Ship& ship, ShipMove& move);
  void applyMemberChange(PollMemory::MemberChange& mc, std::string_view key, PollMemory::Ship& ship, QVariantMap* map,
                         ShipMove& move);
  bool remakeShipFeatures(PollMemory::Ship& ship, bool pairsOnly);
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
