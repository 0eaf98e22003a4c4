// Replays logs through the store and the document writer, and each document through the
// bridge: prints every document, the ships' and own ship's GeoJSON and the ship list, for
// a byte-compare between two builds (a speed-up must leave every byte as it was).
//   document_replay OUT  LINES_PER_SECOND LINES_PER_DOCUMENT LOG  [...]
// LOG is an NMEA 0183 file, or "synthetic" for two hundred targets of every kind moving
// around a boat under way (then the second number is the ticks per document).
#include "runtime/runtime.h"

#include <cmath>
#include <cstdio>
#include <fstream>

#include "base/base.h"
#include "marine/marine.h"
#include "vessel/vessel.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonArray>

#include "core_bridge.h"
#include "scripted_core.h"

namespace rt = navorin::runtime;
namespace marine = navorin::marine;
namespace vessel = navorin::vessel;

static void feed(rt::CoreState& s, marine::AisAssembler& ais, const std::string& line, vessel::MonoTime now) {
  auto p = marine::parse_sentence(line);
  if (!p) return;
  std::optional<vessel::Delta> d;
  if (p->kind == marine::SentenceKind::VDM || p->kind == marine::SentenceKind::VDO) {
    const bool own = p->kind == marine::SentenceKind::VDO;
    auto out = marine::assemble_ais(ais, std::get<marine::VdmRecord>(p->record), own);
    if (auto* m = std::get_if<marine::AisMessage>(&out)) d = vessel::map_ais_message(*m, own, 1, 1, "c1", 0);
  } else {
    d = vessel::map_sentence(*p, 1, 1, "c1", 0);
  }
  if (d) vessel::apply_path_values(s.vessel, *d, now);
}

static std::string nmea(const std::string& body) {
  unsigned c = 0;
  for (char ch : body) c ^= static_cast<unsigned char>(ch);
  char buf[8];
  std::snprintf(buf, sizeof buf, "*%02X", c);
  return "$" + body + buf;
}

// Two hundred targets of every kind moving around a boat under way, one report each a tick.
static void synthetic_tick(rt::CoreState& s, int tick, vessel::MonoTime now) {
  const double lat = 38.9 + tick * 2e-5, lon = -76.45 + tick * 1.3e-5;
  char body[200];
  const double alat = std::fabs(lat), alon = std::fabs(lon);
  std::snprintf(body, sizeof body, "GPRMC,1200%02d.00,A,%02d%07.4f,N,%03d%07.4f,W,6.%d,%d.5,270626,10.5,W,A", tick % 60,
                static_cast<int>(alat), (alat - static_cast<int>(alat)) * 60, static_cast<int>(alon),
                (alon - static_cast<int>(alon)) * 60, tick % 10, 30 + tick % 7);
  marine::AisAssembler ais;
  feed(s, ais, nmea(body), now);
  for (int i = 0; i < 200; ++i) {
    if ((i * 7 + tick) % 3 == 0) continue;  // not every target every tick
    marine::AisMessage m;
    m.message_type = (i % 50 == 7) ? 21 : 1;
    const std::uint32_t prefixes[] = {366000000, 970000000, 972000000, 974000000, 993660000};
    m.mmsi = prefixes[i % 23 == 0 ? (i / 23) % 5 : 0] + static_cast<std::uint32_t>(i);
    marine::AisMotion motion;
    motion.position = marine::AisPosition{38.8 + (i % 20) * 0.01 + tick * 1e-5 * (i % 7), -76.5 + (i / 20) * 0.01 - tick * 1e-5 * (i % 5)};
    motion.sog_knots = (i % 9) * 1.7;
    motion.cog_deg = (i * 37 + tick) % 360 + 0.1;
    if (i % 4) motion.heading_deg = (i * 37) % 360;
    motion.nav_status = (i % 13 == 0) ? 1 : (i % 17 == 0) ? 5 : 0;
    m.motion = motion;
    if (auto d = vessel::map_ais_message(m, false, 1, 1, "c1", 0)) vessel::apply_path_values(s.vessel, *d, now);
    if (tick % 20 == i % 20) {
      marine::AisMessage st;
      st.message_type = 5;
      st.mmsi = m.mmsi;
      marine::AisStaticData data;
      data.name = i % 11 == 0 ? std::string("QUOTE \"Q\" \xc3\xa9") : "VESSEL " + std::to_string(i);
      if (i % 10 == 3) data.draught_m = 4.5;
      if (i % 50 == 7) data.aton = marine::AisAton{i % 100 == 7, i % 150 == 7, 14};
      data.call_sign = "WDA" + std::to_string(1000 + i);
      data.destination = "BALTIMORE";
      data.ship_type = 20 + (i * 3) % 80;
      data.dimensions = marine::AisDimensions{100, 20, 10, 10};
      st.static_data = data;
      if (auto d = vessel::map_ais_message(st, false, 1, 1, "c1", 0)) vessel::apply_path_values(s.vessel, *d, now);
    }
  }
}

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // argv: out-file, then logs; each log: lines per second, lines per document, file
  std::FILE* out = std::fopen(argv[1], "w");
  std::size_t docs = 0;
  for (int a = 2; a + 2 < argc; a += 3) {
    const double per_second = std::atof(argv[a]);
    const int every = std::atoi(argv[a + 1]);
    auto clock = std::make_shared<rt::ManualClock>(1'797'600'000.0);
    auto shared = std::make_shared<rt::SharedState>(clock);
    auto& s = shared->state;
    const bool route = std::string(argv[a + 2]).find("anchor") == std::string::npos;
    if (route) {
      s.settings.view.values["nav.route"] = "[[38.95,-76.45],[38.97,-76.40],[39.0,-76.3],[54.2,10.3],[54.4,10.2]]";
      s.settings.view.values["nav.route_following"] = true;
    }
    auto core = std::make_unique<ScriptedCore>();
    ScriptedCore* raw = core.get();
    CoreBridge bridge(std::move(core));
    marine::AisAssembler ais;
    std::string line;
    int n = 0;
    auto emit_doc = [&] {
      std::string doc = rt::write_state_document(*shared);
      raw->state = doc;
      bridge.poll();
      QJsonDocument list(QJsonArray::fromVariantList(bridge.shipList()));
      std::fprintf(out, "DOC %zu\n%s\nSHIPS\n%s\nOWN\n%s\nLIST\n%s\n", docs++, doc.c_str(),
                   bridge.ships().toStdString().c_str(), bridge.ownShip().toStdString().c_str(),
                   list.toJson(QJsonDocument::Compact).toStdString().c_str());
    };
    if (std::string(argv[a + 2]) == "synthetic") {
      for (int tick = 0; tick < 400; ++tick) {
        clock->advance(1.0 / per_second);
        {
          std::lock_guard l(shared->mutex);
          synthetic_tick(s, tick, clock->mono_now());
          if (tick == 150) s.clock_offset = 600;
          if (tick == 250) s.clock_offset = 0;
        }
        if (tick % every == 0) emit_doc();
      }
      continue;
    }
    std::ifstream in(argv[a + 2]);
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      clock->advance(1.0 / per_second);
      {
        std::lock_guard l(shared->mutex);
        feed(s, ais, line, clock->mono_now());
      }
      if (++n % every == 0) emit_doc();
    }
    // Time passes with nothing heard: ages grow, ships go lost and drop out.
    for (int i = 0; i < 30; ++i) {
      clock->advance(47);
      emit_doc();
    }
  }
  std::fclose(out);
  std::fprintf(stderr, "%zu documents\n", docs);
  return 0;
}
