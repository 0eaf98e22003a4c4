/*
 * Turns Signal K JSON text into deltas for the vessel store, and writes deltas back out as JSON. A
 * text is checked for size, parsed under a depth limit, then read as a delta or as a hello. The
 * stream carries state between calls: a hello sets its self_id, and later deltas whose context
 * equals that id count as the own vessel, so texts must be read in the order they arrive. Unusable
 * values and updates are skipped one by one, while an oversized, too deep or malformed text gives
 * a DeltaError.
 */
#include "vessel/signalk.h"

#include "vessel/catalogue.h"

#include <cmath>

namespace navorin::vessel {

namespace {

std::optional<std::uint32_t> mmsi_number(std::string_view s) { return plus_u32(s); }

// Empty both when the prefix is missing and when plus_u32 does not accept the rest, so callers can
// try one prefix after another.
std::optional<std::uint32_t> after_prefix(std::string_view text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return std::nullopt;
  return mmsi_number(text.substr(prefix.size()));
}

// Non-finite numbers are never stored, not even inside structured values.
bool all_finite(const nlohmann::json& v) {
  // Only floating-point numbers can be infinite or NaN; integers pass as they are.
  if (v.is_number_float()) return std::isfinite(v.get<double>());
  if (v.is_array() || v.is_object()) {
    for (const auto& x : v)
      if (!all_finite(x)) return false;
  }
  return true;
}

// Depth check done on the parser's events, so deep input never builds a deep tree.
struct DepthLimit {
  int depth = 0;
  bool too_deep = false;
  // d is the number of containers already open, so the outermost one starts at 0 and the first
  // refused start is at d == kMaxJsonDepth. Returning false makes the parser discard the element
  // but read on, so the flag stays set and everything after it is discarded too.
  bool operator()(int d, nlohmann::json::parse_event_t ev, nlohmann::json&) {
    if (ev == nlohmann::json::parse_event_t::object_start || ev == nlohmann::json::parse_event_t::array_start) {
      if (d >= kMaxJsonDepth) too_deep = true;
    }
    return !too_deep;
  }
};

bool two_digits(std::string_view s, int& out) {
  if (s.size() != 2 || s[0] < '0' || s[0] > '9' || s[1] < '0' || s[1] > '9') return false;
  out = (s[0] - '0') * 10 + (s[1] - '0');
  return true;
}

}  // namespace

// self_id starts empty: until a hello arrives, only "vessels.self" or a missing context means the
// own vessel.
SignalkStream new_signalk_stream(std::uint8_t source_number, std::uint8_t preference, std::string connection_id) {
  return SignalkStream{std::move(connection_id), source_number, preference, std::nullopt};
}

// Days since 1970-01-01 in the Gregorian calendar. Years are counted from March, so the leap day
// falls at the end and needs no special case. For 2000-03-01: era 5, yoe 0, doy 0, doe 0, giving 5
// * 146097 - 719468 = 11017.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  // Division truncates toward zero, so negative years are shifted by 399 first to round down; yoe
  // then stays within 0 to 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * ((m + 9) % 12) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Milliseconds since 1970 from a UTC time such as 2024-05-01T12:00:00.250Z. Other forms, including
// numeric offsets, return nothing, and read_update then keeps the receive time.
std::optional<std::int64_t> parse_timestamp(std::string_view t) {
  if (t.empty() || t.back() != 'Z') return std::nullopt;
  t.remove_suffix(1);
  auto tpos = t.find('T');
  if (tpos == std::string_view::npos) return std::nullopt;
  std::string_view date = t.substr(0, tpos), time = t.substr(tpos + 1);
  if (date.size() != 10 || date[4] != '-' || date[7] != '-') return std::nullopt;
  int year = 0;
  for (int i = 0; i < 4; ++i) {
    if (date[i] < '0' || date[i] > '9') return std::nullopt;
    year = year * 10 + (date[i] - '0');
  }
  int month, day;
  if (!two_digits(date.substr(5, 2), month) || !two_digits(date.substr(8, 2), day)) return std::nullopt;
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  std::string_view clock = time, fraction;
  bool has_fraction = false;
  if (auto dot = time.find('.'); dot != std::string_view::npos) {
    clock = time.substr(0, dot);
    fraction = time.substr(dot + 1);
    has_fraction = true;
  }
  if (clock.size() != 8 || clock[2] != ':' || clock[5] != ':') return std::nullopt;
  int hh, mm, ss;
  if (!two_digits(clock.substr(0, 2), hh) || !two_digits(clock.substr(3, 2), mm) || !two_digits(clock.substr(6, 2), ss))
    return std::nullopt;
  // Second 60 is let through for leap seconds; it gives the same number as the first second of the
  // next minute.
  if (hh > 23 || mm > 59 || ss > 60) return std::nullopt;
  std::int64_t ms = 0;
  if (has_fraction) {
    int scale = 100;
    for (std::size_t i = 0; i < fraction.size(); ++i) {
      char c = fraction[i];
      if (c < '0' || c > '9') return std::nullopt;
      // Digits past the third are checked but dropped, not rounded: ".5" gives 500 ms and ".1239"
      // gives 123 ms.
      if (i < 3) {
        ms += (c - '0') * scale;
        scale /= 10;
      }
    }
  }
  return days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400000 +
         hh * 3600000LL + mm * 60000LL + ss * 1000LL + ms;
}

DeltaContext context_from_text(std::string_view text) {
  if (text == "vessels.self") return OwnVessel{};
  constexpr std::string_view prefix = "vessels.urn:mrn:imo:mmsi:";
  if (text.size() > prefix.size())
    if (auto m = after_prefix(text, prefix)) return *m;
  return OtherContext{std::string(text)};
}

Result<Value> read_value(const nlohmann::json& v) {
  if (v.is_number()) {
    const double d = v.get<double>();
    if (!std::isfinite(d)) return make_error("the number is not finite");
    return Value{d};
  }
  if (v.is_string()) return Value{v.get<std::string>()};
  // Tried before the general JSON case, so whatever reads as a position is stored as a Position
  // and not as raw JSON.
  if (auto p = position_from_json(v)) {
    if (!std::isfinite(p->latitude) || !std::isfinite(p->longitude) || (p->altitude && !std::isfinite(*p->altitude)))
      return make_error("the position is not finite");
    return Value{*p};
  }
  if (!all_finite(v)) return make_error("the value holds a number that is not finite");
  return Value{v};
}

std::optional<Update> read_update(const nlohmann::json& item, const SignalkStream& stream, std::int64_t receive_ms) {
  if (!item.is_object() || item.empty()) return std::nullopt;
  auto values = item.find("values");
  if (values == item.end() || !values->is_array()) return std::nullopt;
  std::string label = "signalk";
  // A string "$source" wins, then the label inside "source", then "signalk". With connection "c1"
  // and no source at all, u.source becomes "c1.signalk".
  if (auto s = item.find("$source"); s != item.end() && s->is_string()) {
    label = s->get<std::string>();
  } else if (auto src = item.find("source"); src != item.end()) {
    if (src->is_object())
      if (auto l = src->find("label"); l != src->end() && l->is_string()) label = l->get<std::string>();
  }
  Update u;
  std::size_t n = 0;
  for (const auto& v : *values) {
    // Skipped entries count as well, so the limit bounds the work done and not just the values
    // kept.
    if (n++ >= kMaxValues) break;
    if (!v.is_object()) continue;
    auto path = v.find("path");
    if (path == v.end() || !path->is_string()) continue;
    auto value = v.find("value");
    if (value == v.end()) continue;
    const std::string& p = path->get_ref<const std::string&>();
    if (!p.empty()) {
      if (value->is_null()) continue;
      auto r = read_value(*value);
      if (!r) continue;
      u.values.push_back(PathValue{PathKey::from_text(p), std::move(*r)});
    } else {
      // An empty path addresses the vessel itself with an object of properties; only a string
      // "name" is taken from it.
      if (!value->is_object()) continue;
      auto name = value->find("name");
      if (name == value->end() || !name->is_string()) continue;
      u.values.push_back(PathValue{Known::Name, Value{name->get<std::string>()}});
    }
  }
  if (u.values.empty()) return std::nullopt;
  u.source = stream.connection_id + "." + label;
  u.source_number = stream.source_number;
  u.preference = stream.preference;
  // The receive time must be in milliseconds since 1970 as well, because a readable timestamp
  // replaces it in the same field.
  u.timestamp_ms = receive_ms;
  if (auto ts = item.find("timestamp"); ts != item.end() && ts->is_string())
    if (auto t = parse_timestamp(ts->get_ref<const std::string&>())) u.timestamp_ms = *t;
  return u;
}

std::variant<DeltaMessage, DeltaError> read_signalk_delta(SignalkStream& stream, std::string_view text,
                                                          std::int64_t receive_ms) {
  if (text.size() > kMaxDeltaBytes) return DeltaError{DeltaError::Kind::TooLong, text.size(), {}};
  nlohmann::json j;
  DepthLimit limit;
  try {
    // std::ref is needed because the parser takes its callback by value; a copy would keep
    // too_deep to itself.
    j = nlohmann::json::parse(text.begin(), text.end(), std::ref(limit), true, false);
  } catch (const nlohmann::json::exception& e) {
    if (limit.too_deep) return DeltaError{DeltaError::Kind::NotJson, 0, "the JSON is nested more than 128 levels deep"};
    return DeltaError{DeltaError::Kind::NotJson, 0, e.what()};
  }
  // Discarding does not make the parse fail, so the flag must be checked after a successful parse
  // too.
  if (limit.too_deep) return DeltaError{DeltaError::Kind::NotJson, 0, "the JSON is nested more than 128 levels deep"};
  if (!j.is_object() || j.empty()) return DeltaMessage{NothingToUse{}};
  // Looked for before the hello keys, so a text with both an updates array and "version" or "self"
  // is read as a delta.
  if (auto updates = j.find("updates"); updates != j.end() && updates->is_array()) {
    std::string ctx = "vessels.self";
    if (auto c = j.find("context"); c != j.end() && c->is_string()) ctx = c->get<std::string>();
    Delta d;
    if (ctx == "vessels.self" || (stream.self_id && ctx == *stream.self_id)) {
      d.context = OwnVessel{};
      // An own context given by its full id can also tell the own MMSI; "vessels.self" cannot.
      if (ctx != "vessels.self")
        if (auto m = after_prefix(ctx, "vessels.urn:mrn:imo:mmsi:")) d.own_mmsi = *m;
    } else if (auto m = after_prefix(ctx, "atons.urn:mrn:imo:mmsi:")) {
      // Aids to navigation, and the search and rescue contexts below, are reduced to their bare
      // MMSI, just as other vessels are.
      d.context = *m;
    } else if (auto m2 = after_prefix(ctx, "sar.urn:mrn:imo:mmsi:")) {
      d.context = *m2;
    } else {
      d.context = context_from_text(ctx);
    }
    std::size_t n = 0;
    for (const auto& item : *updates) {
      if (n++ >= kMaxUpdates) break;
      if (auto u = read_update(item, stream, receive_ms)) d.updates.push_back(std::move(*u));
    }
    if (d.updates.empty()) return DeltaMessage{NothingToUse{}};
    return DeltaMessage{std::move(d)};
  }
  if (j.contains("version") || j.contains("self")) {
    std::optional<std::string> self;
    if (auto s = j.find("self"); s != j.end() && s->is_string()) {
      const std::string& t = s->get_ref<const std::string&>();
      // Brought to the form that delta contexts use, so the two compare equal: "urn:mrn:x" becomes
      // "vessels.urn:mrn:x", and an id already starting with "vessels." stays.
      self = t.size() >= 8 && t.starts_with("vessels.") ? t : "vessels." + t;
    }
    // A hello without a string "self" clears an id learned earlier.
    stream.self_id = self;
    return DeltaMessage{Hello{self}};
  }
  return DeltaMessage{NothingToUse{}};
}

// Not the Signal K layout: the context is a number for an MMSI, and the timestamp is in
// milliseconds, or null when there is none.
nlohmann::json delta_to_json(const Delta& d) {
  nlohmann::json out = nlohmann::json::object();
  if (std::holds_alternative<OwnVessel>(d.context))
    out["context"] = "vessels.self";
  else if (auto* m = std::get_if<std::uint32_t>(&d.context))
    out["context"] = *m;
  else
    out["context"] = std::get<OtherContext>(d.context).text;
  nlohmann::json updates = nlohmann::json::array();
  for (const auto& u : d.updates) {
    nlohmann::json ju = {{"source", u.source}, {"timestamp", u.timestamp_ms ? nlohmann::json(*u.timestamp_ms) : nlohmann::json()},
                         {"source_number", u.source_number}, {"preference", u.preference}};
    nlohmann::json values = nlohmann::json::array();
    for (const auto& pv : u.values) {
      nlohmann::json v;
      // JSON has no infinity or NaN, so such a number is written as null.
      if (auto* x = std::get_if<double>(&pv.value))
        v = std::isfinite(*x) ? nlohmann::json(*x) : nlohmann::json();
      else if (auto* t = std::get_if<std::string>(&pv.value))
        v = *t;
      else if (auto* p = std::get_if<Position>(&pv.value)) {
        v = {{"latitude", p->latitude}, {"longitude", p->longitude}};
        if (p->altitude) v["altitude"] = *p->altitude;
      } else
        v = std::get<nlohmann::json>(pv.value);
      values.push_back({{"path", std::string(pv.key.text())}, {"value", std::move(v)}});
    }
    ju["values"] = std::move(values);
    updates.push_back(std::move(ju));
  }
  out["updates"] = std::move(updates);
  return out;
}

}  // namespace navorin::vessel
