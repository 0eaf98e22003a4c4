// The poll's reading of the document's text. The document is our own compact JSON: its
// sections are found by skipping strings and brackets, and only a section whose text changed
// is parsed (Boost.JSON) and compared with its last value; an unchanged section costs one
// comparison of its text. The ships are taken one by one and, within a ship, member by
// member, so that a moving ship updates the few values that moved in its map rather than
// building it anew.
#include <algorithm>
#include <cstring>
#include <string>

#include "core_bridge_poll.h"

using namespace navorin::app;
using namespace core_bridge_poll;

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
