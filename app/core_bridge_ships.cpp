// The poll's ships: each changed ship into its map, in place where it can be, its GeoJSON
// features, and the list's index by MMSI.
#include <string>
#include <string_view>

#include "core_bridge_poll.h"

using namespace navorin::app;
using namespace core_bridge_poll;

namespace {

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

}  // namespace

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

// Where each member's variant is in the ship's map, found once while the map is ours alone
// and unchanged in shape (a look-up walks scattered tree nodes).
void findMemberSlots(QVariantMap& map, CoreBridge::PollMemory::Ship& ship, const std::vector<TextMember>& parts,
                     std::vector<QVariant*>& rankSlots) {
  const bool valid = map.isDetached() && !map.isEmpty() && ship.member_slots.size() == parts.size() &&
                     ship.slots_of == static_cast<const void*>(&*map.constBegin());
  if (valid) return;
  const std::size_t n = parts.size();
  ship.member_slots.assign(n, nullptr);
  if (!map.isEmpty() && ship.member_rank.size() == n && ship.ranked_size == map.size()) {
    // The same map, shared with the GUI's list since the last poll and now copied: each
    // member is at its old place in the map's order, so one walk finds them all.
    map.detach();
    rankSlots.clear();
    for (auto it = map.begin(); it != map.end(); ++it) rankSlots.push_back(&*it);
    for (std::size_t j = 0; j < n; ++j)
      if (ship.member_rank[j] >= 0) ship.member_slots[j] = rankSlots[static_cast<std::size_t>(ship.member_rank[j])];
  } else {
    for (std::size_t j = 0; j < n; ++j) {
      auto at = map.find(keyString(parts[j].key));  // makes the map ours alone, once
      if (at != map.end()) ship.member_slots[j] = &*at;
    }
    ship.member_rank.assign(n, -1);
    int k = 0;
    for (auto it = map.begin(); it != map.end(); ++it, ++k)
      for (std::size_t j = 0; j < n; ++j)
        if (ship.member_slots[j] == &*it) ship.member_rank[j] = k;
    ship.ranked_size = map.size();
  }
  ship.slots_of = map.isEmpty() ? nullptr : static_cast<const void*>(&*map.constBegin());
}

// A small object with the same keys in the same order as the one it replaces (was, when there
// is one) takes the new values in place (no object is made); else it is made into the
// change's value, as parseValue would. False when it holds the very same values as before.
bool takeSmallObject(CoreBridge::PollMemory::MemberChange& mc, boost::json::object* was, bool& inPlace) {
  inPlace = was && was->size() == mc.small;
  for (std::size_t i = 0; inPlace && i < mc.small; ++i) {
    const auto& kv = was->begin()[i];
    inPlace = std::string_view(kv.key().data(), kv.key().size()) == mc.keys[i];
  }
  if (inPlace) {
    bool same = true;
    for (std::size_t i = 0; same && i < mc.small; ++i) same = was->begin()[i].value() == mc.values[i];
    if (same) return false;
    for (std::size_t i = 0; i < mc.small; ++i) was->begin()[i].value() = std::move(mc.values[i]);
  } else {
    boost::json::object o(2);
    for (std::size_t i = 0; i < mc.small; ++i)
      o.emplace(boost::json::string_view(mc.keys[i].data(), mc.keys[i].size()), std::move(mc.values[i]));
    mc.value = std::move(o);
  }
  return true;
}

// A member's new value into the ship's map: at its slot, where one was found.
void putInMap(QVariantMap& map, CoreBridge::PollMemory::Ship& ship, std::size_t j, std::string_view key,
              const Value& now) {
  QVariant* at = j < ship.member_slots.size() ? ship.member_slots[j] : nullptr;
  if (!at) {
    auto found = map.find(keyString(key));
    if (found != map.end()) at = &*found;
  }
  if (at) {
    assignInPlace(*at, now);
  } else {
    map.insert(keyString(key), toVariant(now));
    ship.member_slots.clear();  // a new node: found afresh next time
    ship.member_rank.clear();
  }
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
  ShipMove move;
  move.moved = added;
  move.featuresMoved = added || c.whole;
  move.pairsOnly = !move.featuresMoved;
  if (c.whole)
    replaceShip(c, ship, added, move);
  else
    applyShipMembers(c, ship, move);
  // Where its members are, for the next poll.
  ship.keys.clear();
  ship.values.clear();
  for (const TextMember& part : *c.parts) {
    ship.keys.push_back(span(part.key, c.text));
    ship.values.push_back(span(part.value, c.text));
  }
  if (move.moved && move.featuresMoved && remakeShipFeatures(ship, move.pairsOnly)) featuresChanged = true;
  return move.moved;
}

// A ship parsed whole: its map made anew when its value differs.
void CoreBridge::Poller::replaceShip(PollMemory::ShipChange& c, PollMemory::Ship& ship, bool added, ShipMove& move) {
  if (!added && c.value == ship.value) return;
  move.moved = true;
  shipsReindex = true;
  ship.value = std::move(c.value);
  v.shipList_[static_cast<qsizetype>(c.index)] = toVariant(ship.value);
  ship.member_slots.clear();
  ship.member_rank.clear();
}

// A ship taken member by member: each changed member into its object and its map.
void CoreBridge::Poller::applyShipMembers(PollMemory::ShipChange& c, PollMemory::Ship& ship, ShipMove& move) {
  QVariant& slot = v.shipList_[static_cast<qsizetype>(c.index)];
  auto* map = slot.metaType().id() == QMetaType::QVariantMap ? static_cast<QVariantMap*>(slot.data()) : nullptr;
  if (map) findMemberSlots(*map, ship, *c.parts, m.rankSlots);
  for (std::size_t k = c.first_member; k < c.end_member; ++k)
    applyMemberChange(m.memberChanges[k], (*c.parts)[m.memberChanges[k].index].key, ship, map, move);
  if (!map && move.moved) {
    shipsReindex = true;
    slot = toVariant(ship.value);
    ship.member_slots.clear();
    ship.member_rank.clear();
  }
}

// One changed member of a ship (its key is KEY); the map, when the ship's row is one, follows.
void CoreBridge::Poller::applyMemberChange(PollMemory::MemberChange& mc, std::string_view key, PollMemory::Ship& ship,
                                           QVariantMap* map, ShipMove& move) {
  auto& object = ship.value.get_object();
  const std::size_t j = mc.index;
  Value& value = mc.value;
  // The object keeps its members in the text's order: the j-th is this one's, unless a key
  // came twice.
  auto it = j < object.size() ? object.begin() + static_cast<std::ptrdiff_t>(j) : object.end();
  if (it == object.end() || std::string_view(it->key().data(), it->key().size()) != key)
    it = object.find(boost::json::string_view(key.data(), key.size()));
  bool inPlace = false;
  if (mc.small && !takeSmallObject(mc, it != object.end() ? it->value().if_object() : nullptr, inPlace)) return;
  if (!inPlace && it != object.end() && it->value() == value) return;
  const Value& now = inPlace ? it->value() : value;
  move.moved = true;
  if (key == "mmsi") shipsReindex = true;
  if (isShipFeatureMember(key)) {
    move.featuresMoved = true;
    move.pairsOnly = move.pairsOnly && (key == "position" || key == "vector_end");
  }
  if (map) putInMap(*map, ship, j, key, now);
  if (inPlace) return;  // the object holds it already
  if (it != object.end())
    it->value() = std::move(value);
  else
    object[boost::json::string_view(key.data(), key.size())] = std::move(value);
}

// The ship's GeoJSON features made again; true when they differ from the last.
bool CoreBridge::Poller::remakeShipFeatures(PollMemory::Ship& ship, bool pairsOnly) {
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
  if (differ) ship.features.swap(m.features);
  return differ;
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
