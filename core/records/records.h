// The core's stored records: the small JSON records it reads back from its own files, settings
// values and system commands (notes, the anchor watch, lsblk's listing, the Signal K token
// file, markers), with the one reader they share. Each takes the object form (members in any
// order, unknown members skipped, a member given twice refused) and the array form (members in
// declared order).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/base.h"

namespace navorin {

struct Note {
  std::string file;
  std::int64_t run_unix = 0;
  double got_unix = 0;
};

struct Anchor {
  double lat = 0, lon = 0, since = 0;
};

struct Block {
  std::optional<std::string> path, pkname, label;
  std::optional<nlohmann::json> size;
  std::optional<std::string> fstype, mountpoint, tran, type;
  std::vector<Block> children;
};

struct Lsblk {
  std::vector<Block> blockdevices;
};

struct SignalkTokenFile {
  std::map<std::string, std::string> tokens, requests;
};

struct StoredMarker {
  double lat = 0, lon = 0, at_unix = 0;
  std::string icon = "marker";
  std::string name;
  bool shown = true;
};

// Whole texts: one JSON value, only white space after it.
Result<Note> read_note(std::string_view text);
Result<std::vector<Note>> read_notes(std::string_view text);
Result<Anchor> read_anchor(std::string_view text);
Result<Lsblk> read_lsblk(std::string_view text);
Result<SignalkTokenFile> read_signalk_tokens(std::string_view text);
Result<StoredMarker> read_marker(std::string_view text);
Result<std::vector<StoredMarker>> read_markers(std::string_view text);

}  // namespace navorin
