// JSON forms of the decoded records, for the developer tool and the regression files.
// Field names are those of the records; absent values are left out.
#include "base/base.h"
#include "marine/marine.h"
#include "marine/nmea_util.h"

namespace navorin::marine {

namespace {
// Appends members to a string that the caller owns and that must outlive the Obj. key() puts the
// comma in front, so the object must already be open and hold a first member; the caller also
// writes the closing brace. After {"class":"AIS" a call of integer() gives ,"type":1.
struct Obj {
  std::string& out;
  // Keys are this file's own plain words: nothing in them needs escaping.
  void key(std::string_view k) {
    out += ",\"";
    out += k;
    out += "\":";
  }
  // An absent value writes neither key nor value. A plain double converts to a present optional,
  // which is how position() passes its coordinates.
  void num(std::string_view k, const std::optional<double>& v) {
    if (v) key(k), append_json_number(out, *v);
  }
  // Template deduction takes only a real optional here; a plain number picks the long long
  // overload, which has no absent case. The cast gives the different integer types one to_string
  // form, so small ones come out as digits too.
  template <typename T>
  void integer(std::string_view k, const std::optional<T>& v) {
    if (v) key(k), out += std::to_string(static_cast<long long>(*v));
  }
  void integer(std::string_view k, long long v) { key(k), out += std::to_string(v); }
  void boolean(std::string_view k, bool v) { key(k), out += v ? "true" : "false"; }
  // A present but empty string is still written, as two quotes.
  void opt_str(std::string_view k, const std::optional<std::string>& v) {
    if (v) key(k), append_json_string(out, *v);
  }
  void str(std::string_view k, std::string_view v) { key(k), append_json_string(out, v); }
  void time(const std::optional<UtcTime>& t) {
    if (!t) return;
    str("time", padded(t->hour, 2) + ":" + padded(t->minute, 2) + ":" + padded(t->second, 2) + "." +
                    padded(t->millisecond, 3));
  }
  void date(const std::optional<UtcDate>& d) {
    if (!d) return;
    str("date", padded(d->year, 4) + "-" + padded(d->month, 2) + "-" + padded(d->day, 2));
  }
  void position(const std::optional<Position>& p) {
    if (p) num("lat", p->lat), num("lon", p->lon);
  }
  void mode(const std::optional<ModeIndicator>& m) {
    if (m) str("mode", write_mode(m));
  }
};

// Writes the members of whichever record type the variant holds. if constexpr drops the other
// branches at compile time; a plain if would not compile, as r has different members for each
// type. There is no closing else, so a record type without a branch here yields no fields of its
// own and no compile error.
void fields_of(Obj& o, const SentenceRecord& rec) {
  std::visit(
      [&](const auto& r) {
        using R = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<R, RmcRecord>) {
          o.time(r.time), o.boolean("valid", r.valid), o.position(r.position), o.num("speed_knots", r.speed_knots);
          o.num("course_true", r.course_true), o.date(r.date), o.num("magnetic_variation", r.magnetic_variation);
          o.mode(r.mode);
        } else if constexpr (std::is_same_v<R, GgaRecord>) {
          o.time(r.time), o.position(r.position), o.integer("quality", r.quality), o.integer("satellites", r.satellites);
          o.num("hdop", r.hdop), o.num("altitude", r.altitude), o.num("geoid_separation", r.geoid_separation);
          o.num("dgps_age", r.dgps_age), o.integer("dgps_station", r.dgps_station);
        } else if constexpr (std::is_same_v<R, GllRecord>) {
          o.position(r.position), o.time(r.time), o.boolean("valid", r.valid), o.mode(r.mode);
        } else if constexpr (std::is_same_v<R, VtgRecord>) {
          o.num("course_true", r.course_true), o.num("course_magnetic", r.course_magnetic);
          o.num("speed_knots", r.speed_knots), o.mode(r.mode);
        } else if constexpr (std::is_same_v<R, HeadingRecord>) {
          o.num("heading", r.heading);
        } else if constexpr (std::is_same_v<R, HdgRecord>) {
          o.num("heading", r.heading), o.num("deviation", r.deviation), o.num("variation", r.variation);
        } else if constexpr (std::is_same_v<R, ZdaRecord>) {
          o.time(r.time), o.date(r.date), o.integer("utc_offset_minutes", r.utc_offset_minutes);
        } else if constexpr (std::is_same_v<R, GsaRecord>) {
          // Selection is written as a letter and fix type as the number of its enum value; an
          // unset one leaves its key out.
          if (r.mode) o.str("selection", *r.mode == SelectionMode::Automatic ? "A" : "M");
          if (r.fix_type) o.integer("fix_type", static_cast<long long>(*r.fix_type));
          o.key("satellites");
          o.out += '[';
          // The array is written even when empty, as []. The comma goes before each element but
          // the first, so ids 3 and 7 give [3,7].
          for (std::size_t i = 0; i < r.satellites.size(); ++i) o.out += (i ? "," : "") + std::to_string(r.satellites[i]);
          o.out += ']';
          o.num("pdop", r.pdop), o.num("hdop", r.hdop), o.num("vdop", r.vdop), o.integer("system_id", r.system_id);
        } else if constexpr (std::is_same_v<R, GsvRecord>) {
          o.integer("total_messages", r.total_messages), o.integer("message_number", r.message_number);
          o.integer("in_view", r.in_view);
          o.key("satellites");
          o.out += '[';
          for (std::size_t i = 0; i < r.satellites.size(); ++i) {
            auto& s = r.satellites[i];
            o.out += i ? ",{" : "{";
            // The id is written by hand because it is the first member, and key() would start it
            // with a comma. The calls after it can use key(), giving {"id":3,"snr":40} when
            // elevation and azimuth are absent.
            o.out += "\"id\":" + std::to_string(s.id);
            o.integer("elevation", s.elevation), o.integer("azimuth", s.azimuth), o.integer("snr", s.snr);
            o.out += '}';
          }
          o.out += ']';
          o.integer("signal_id", r.signal_id);
        } else if constexpr (std::is_same_v<R, VdmRecord>) {
          o.integer("fragments", r.fragments), o.integer("fragment_number", r.fragment_number);
          o.integer("sequence_id", r.sequence_id);
          // str() takes text, so the single character is made into a string of length 1.
          if (r.channel) o.str("channel", std::string(1, *r.channel));
          o.str("payload", r.payload), o.integer("fill_bits", r.fill_bits);
        } else if constexpr (std::is_same_v<R, DptRecord>) {
          o.num("depth", r.depth), o.num("offset", r.offset), o.num("range", r.range);
        } else if constexpr (std::is_same_v<R, DepthRecord>) {
          o.num("depth", r.depth);
        } else if constexpr (std::is_same_v<R, MwvRecord>) {
          o.num("angle", r.angle);
          if (r.reference) o.str("reference", *r.reference == WindReference::True ? "T" : "R");
          o.num("speed", r.speed), o.boolean("valid", r.valid);
        } else if constexpr (std::is_same_v<R, MwdRecord>) {
          o.num("direction_true", r.direction_true), o.num("direction_magnetic", r.direction_magnetic);
          o.num("speed", r.speed);
        } else if constexpr (std::is_same_v<R, MtwRecord>) {
          o.num("temperature", r.temperature);
        } else if constexpr (std::is_same_v<R, VhwRecord>) {
          o.num("heading_true", r.heading_true), o.num("heading_magnetic", r.heading_magnetic);
          o.num("speed_knots", r.speed_knots);
        } else if constexpr (std::is_same_v<R, VlwRecord>) {
          o.num("total", r.total), o.num("trip", r.trip);
        } else if constexpr (std::is_same_v<R, VdrRecord>) {
          o.num("set_true", r.set_true), o.num("set_magnetic", r.set_magnetic), o.num("drift", r.drift);
        } else if constexpr (std::is_same_v<R, RsaRecord>) {
          o.num("starboard", r.starboard), o.num("port", r.port);
        } else if constexpr (std::is_same_v<R, RotRecord>) {
          o.num("rate_of_turn", r.rate_of_turn);
        } else if constexpr (std::is_same_v<R, RpmRecord>) {
          // source is not optional, and a value other than Shaft is written as E.
          o.str("source", r.source == RpmSource::Shaft ? "S" : "E"), o.integer("number", r.number);
          o.num("rpm", r.rpm), o.num("pitch", r.pitch);
        } else if constexpr (std::is_same_v<R, MdaRecord>) {
          o.num("pressure", r.pressure), o.num("air_temperature", r.air_temperature);
          o.num("water_temperature", r.water_temperature), o.num("relative_humidity", r.relative_humidity);
          o.num("dew_point", r.dew_point), o.num("wind_direction_true", r.wind_direction_true);
          o.num("wind_direction_magnetic", r.wind_direction_magnetic), o.num("wind_speed", r.wind_speed);
        } else if constexpr (std::is_same_v<R, AlrRecord>) {
          o.time(r.time), o.integer("number", r.number), o.boolean("active", r.active);
          o.boolean("acknowledged", r.acknowledged), o.str("description", r.description);
        } else if constexpr (std::is_same_v<R, XdrRecord>) {
          o.key("measurements");
          o.out += '[';
          for (std::size_t i = 0; i < r.measurements.size(); ++i) {
            auto& m = r.measurements[i];
            o.out += i ? ",{" : "{";
            o.out += "\"type\":";
            append_json_string(o.out, std::string(1, m.transducer_type));
            // The type comes first, so its key is spelled out without a comma. Its character still
            // goes through append_json_string, since a quote or a backslash has to be escaped.
            o.num("value", m.value);
            if (m.unit) o.str("unit", std::string(1, *m.unit));
            // The name is written even when empty, but value and unit only when present.
            o.str("name", m.name);
            o.out += '}';
          }
          o.out += ']';
        }
      },
      rec);
}
}  // namespace

// Adds members to an object that the caller has opened and given at least one member, since the
// first thing written is a comma. The caller also closes it, as ais_json() does.
void append_ais_json_fields(std::string& out, const AisMessage& m) {
  Obj o{out};
  o.integer("type", m.message_type), o.integer("repeat", m.repeat), o.integer("mmsi", m.mmsi);
  if (m.motion) {
    auto& mo = *m.motion;
    if (mo.position) o.num("lat", mo.position->lat), o.num("lon", mo.position->lon);
    o.num("sog_knots", mo.sog_knots), o.num("cog_deg", mo.cog_deg), o.integer("heading_deg", mo.heading_deg);
    o.integer("nav_status", mo.nav_status), o.integer("rot", mo.rot), o.integer("timestamp_s", mo.timestamp_s);
    // These three have no absent state: they appear whenever there is motion data, so a missing
    // raim key means no motion, not false.
    o.boolean("accuracy", mo.accuracy), o.boolean("raim", mo.raim), o.integer("maneuver", mo.maneuver);
  }
  if (m.static_data) {
    auto& s = *m.static_data;
    o.opt_str("name", s.name), o.opt_str("call_sign", s.call_sign), o.opt_str("destination", s.destination);
    o.integer("imo", s.imo), o.integer("ship_type", s.ship_type), o.num("draught_m", s.draught_m);
    // Dimensions and ETA go into the same flat object, four keys each or none. Zeros are written
    // too: a present ETA of 0, 0, 0, 0 gives four keys with the value 0.
    if (s.dimensions) {
      o.integer("to_bow", s.dimensions->to_bow), o.integer("to_stern", s.dimensions->to_stern);
      o.integer("to_port", s.dimensions->to_port), o.integer("to_starboard", s.dimensions->to_starboard);
    }
    if (s.eta) {
      o.integer("eta_month", s.eta->month), o.integer("eta_day", s.eta->day);
      o.integer("eta_hour", s.eta->hour), o.integer("eta_minute", s.eta->minute);
    }
    if (s.aton) {
      o.integer("aid_type", s.aton->aid_type), o.boolean("off_position", s.aton->off_position);
      o.boolean("virtual_aid", s.aton->virtual_aid);
    }
  }
  o.opt_str("safety_text", m.safety_text);
  o.integer("part", m.part);
}

std::string sentence_json(const Sentence& s) {
  // The class member opens the object and so meets the rule of Obj that a member comes first. o
  // writes into out itself, so the brace can be appended straight after the fields.
  std::string out = "{\"class\":\"NMEA\"";
  Obj o{out};
  o.str("talker", talker_text(s.talker));
  o.str("sentence", sentence_type_name(s.kind));
  fields_of(o, s.record);
  out += '}';
  return out;
}

std::string ais_json(const AisMessage& m, bool own) {
  std::string out = "{\"class\":\"AIS\"";
  // The own key appears only when true; its absence means false.
  if (own) out += ",\"own\":true";
  append_ais_json_fields(out, m);
  out += '}';
  return out;
}

std::string n2k_json(const N2kPacket& p, const N2kMessage& m) {
  std::string out = "{\"class\":\"N2K\",\"pgn\":" + std::to_string(p.id.pgn) + ",\"src\":" + std::to_string(p.id.source) +
                    ",\"message\":";
  append_json_string(out, n2k_message_name(m));
  // The object is handed over still open, after class, pgn, src and message, so the brace has to
  // wait until this call is done.
  append_n2k_json_fields(out, m);
  out += '}';
  return out;
}

std::string error_json(std::string_view kind, std::string_view text) {
  std::string out = "{\"class\":\"ERROR\",\"kind\":";
  // Both texts are escaped, so a quote inside them cannot end the string early. Neither key is
  // left out when its text is empty.
  append_json_string(out, kind);
  out += ",\"error\":";
  append_json_string(out, text);
  out += '}';
  return out;
}

}  // namespace navorin::marine
