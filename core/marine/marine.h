// The marine data protocols: NMEA 0183 sentences, AIS messages and NMEA 2000 frames, read into
// typed records and written back. Pure functions plus two caller-owned assemblers
// (AisAssembler, FastPacketAssembler); safe to call from any thread.
#pragma once

#include "marine/ais.h"
#include "marine/n2k.h"
#include "marine/nmea0183.h"

namespace navorin::marine {

// JSON records of the developer tool and the regression files (one object per record).
std::string sentence_json(const Sentence& s);
std::string ais_json(const AisMessage& m, bool own);
std::string n2k_json(const N2kPacket& packet, const N2kMessage& m);
std::string error_json(std::string_view kind, std::string_view text);
void append_ais_json_fields(std::string& out, const AisMessage& m);

}  // namespace navorin::marine
