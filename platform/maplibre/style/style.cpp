/*
 * Turns the text of a style document into sources and layers, answers property lookups on the
 * layers, and maps the addresses in a style to file paths. Parsing goes from the document to each
 * source and layer, and every layer property passes through the same setter that later edits can
 * use. A faulty source or layer costs only itself and leaves a warning, while a faulty document
 * fails as a whole. File addresses are checked against the style's folder and a process-wide,
 * mutex-guarded list of further folders.
 */
#include "maplibre/style/style.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

namespace navorin::maplibre {

// Without data this refers to a shared null value, so callers may dereference a
// default-constructed object.
const nlohmann::json& SourceData::operator*() const {
  static const nlohmann::json none;
  return data_ ? *data_ : none;
}

using nlohmann::json;

// A property set on the layer comes first, then the table's default; a name the table does not
// know gives a null Value.
Value Layer::get(const std::string& name, const EvalContext& ctx) const {
  if (const PropertyValue* p = property(name)) return p->evaluate(ctx);
  if (const PropertyInfo* info = find_property(name)) return property_default(*info);
  return Value();
}

Result<void> Layer::set_property(const std::string& group, const std::string& name, const json& value) {
  const PropertyInfo* info = find_property(name);
  if (!info) return Error{"layers." + id + "." + group + "." + name + ": unknown property"};
  // Null removes the setting, so get() falls back to the default. `visible` is a separate copy of
  // the visibility property and has to be reset along with it.
  if (value.is_null()) {
    properties.erase(name);
    if (name == "visibility") visible = true;
    return {};
  }
  auto p = PropertyValue::parse(*info, value, group + "." + name);
  // Returning before the map is touched leaves the earlier value in force when the new one is
  // faulty.
  if (!p) return Error{"layers." + id + "." + p.message()};
  if (name == "visibility") visible = p->evaluate(EvalContext{}) == Value("visible");
  properties[name] = std::move(*p);
  return {};
}

namespace {
// A text member, or "" when it is missing or not a text (value() would throw on other types).
std::string text_member(const json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

LayerType layer_type(const std::string& t, bool* ok) {
  *ok = true;
  if (t == "background") return LayerType::Background;
  if (t == "fill") return LayerType::Fill;
  if (t == "line") return LayerType::Line;
  if (t == "circle") return LayerType::Circle;
  if (t == "symbol") return LayerType::Symbol;
  if (t == "raster") return LayerType::Raster;
  *ok = false;
  return LayerType::Background;
}
}  // namespace

// A missing id, an unknown type, a missing source, a bad filter or a bad property rejects the
// layer. Source names, source layers and zoom limits of the wrong type are ignored and keep their
// defaults.
Result<Layer> Style::parse_layer(const json& j) {
  if (!j.is_object()) return Error{"a layer is not an object"};
  Layer l;
  if (!j.contains("id") || !j["id"].is_string()) return Error{"a layer has no id"};
  l.id = j["id"];
  bool ok;
  l.type = layer_type(text_member(j, "type"), &ok);
  if (!ok) return Error{"layers." + l.id + ": unknown layer type \"" + text_member(j, "type") + "\""};
  // On a const json, operator[] requires the key to exist, so contains() has to come first here
  // and in the lines below.
  if (j.contains("source") && j["source"].is_string()) l.source = j["source"];
  if (j.contains("source-layer") && j["source-layer"].is_string()) l.source_layer = j["source-layer"];
  if (j.contains("minzoom") && j["minzoom"].is_number()) l.minzoom = j["minzoom"];
  if (j.contains("maxzoom") && j["maxzoom"].is_number()) l.maxzoom = j["maxzoom"];
  // Only a background layer draws without a source.
  if (l.type != LayerType::Background && l.source.empty()) return Error{"layers." + l.id + ": missing source"};
  if (j.contains("filter")) {
    auto f = Filter::parse(j["filter"], "layers." + l.id + ".filter");
    if (!f) return f.error();
    l.filter = *f;
  }
  // Both groups end up in the one property map; the group name serves for messages, such as
  // "layers.roads.paint.line-width: unknown property". The first property that fails ends the
  // whole layer.
  for (const char* group : {"layout", "paint"}) {
    if (!j.contains(group)) continue;
    if (!j[group].is_object()) return Error{"layers." + l.id + "." + group + " is not an object"};
    for (auto it = j[group].begin(); it != j[group].end(); ++it) {
      auto r = l.set_property(group, it.key(), it.value());
      if (!r) return r.error();
    }
  }
  return l;
}

// Types other than the three handled below pass without further checks, an unknown or missing type
// included.
Result<SourceDef> Style::parse_source(const std::string& id, const json& j) {
  if (!j.is_object()) return Error{"sources." + id + " is not an object"};
  SourceDef s;
  s.id = id;
  s.type = text_member(j, "type");
  if (j.contains("url") && j["url"].is_string()) s.url = j["url"];
  if (j.contains("minzoom") && j["minzoom"].is_number()) s.minzoom = j["minzoom"];
  if (j.contains("maxzoom") && j["maxzoom"].is_number()) {
    s.maxzoom = j["maxzoom"];
    s.has_maxzoom = true;
  }
  if (s.type == "geojson") {
    if (!j.contains("data")) return Error{"sources." + id + ": missing data"};
    s.data = j["data"];
    // GeoJSON sources reach zoom 18 unless the style sets a limit; other types keep the 14 of
    // SourceDef. This is why has_maxzoom must be settled before this point.
    if (!s.has_maxzoom) s.maxzoom = 18;
    if (j.contains("tolerance") && j["tolerance"].is_number()) s.tolerance = j["tolerance"];
    if (j.contains("buffer") && j["buffer"].is_number()) s.buffer = j["buffer"];
  } else if (s.type == "image") {
    if (!j.contains("coordinates") || !j["coordinates"].is_array() || j["coordinates"].size() != 4)
      return Error{"sources." + id + ": an image source needs four corner coordinates"};
    for (size_t i = 0; i < 4; ++i) {
      const json& c = j["coordinates"][i];
      if (!c.is_array() || c.size() != 2 || !c[0].is_number() || !c[1].is_number())
        return Error{"sources." + id + ".coordinates[" + std::to_string(i) + "] is not [longitude, latitude]"};
      s.coordinates[i] = {c[0].get<double>(), c[1].get<double>()};
    }
  } else if (s.type == "vector") {
    if (s.url.empty()) return Error{"sources." + id + ": a vector source needs a url"};
  }
  return s;
}

Result<Style> Style::parse(const std::string& text) {
  if (json_nested_deeper(text))
    return Error{"the style nests deeper than " + std::to_string(kJsonDepthLimit) + " levels"};
  // With exceptions turned off, malformed text gives a discarded value, which the next line tests.
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return Error{"the style is not a JSON object"};
  auto version = doc.find("version");
  // Compared as a number, so 8 and 8.0 both pass, but the string "8" does not.
  if (version == doc.end() || !version->is_number() || version->get<double>() != 8)
    return Error{"the style must have \"version\": 8"};
  Style style;
  if (doc.contains("sprite") && doc["sprite"].is_string()) style.sprite = doc["sprite"];
  if (doc.contains("sources") && doc["sources"].is_object()) {
    for (auto it = doc["sources"].begin(); it != doc["sources"].end(); ++it) {
      auto s = parse_source(it.key(), it.value());
      if (!s) style.warnings.push_back(s.message());
      else style.sources.push_back(std::move(*s));
    }
  }
  if (doc.contains("layers") && doc["layers"].is_array()) {
    for (const auto& lj : doc["layers"]) {
      auto l = parse_layer(lj);
      if (!l) {
        style.warnings.push_back(l.message());
        continue;
      }
      bool dup = false;
      // The first layer with an id wins; later ones are left out with a warning, so an id names
      // one layer at most.
      for (const auto& existing : style.layers) dup = dup || existing.id == l->id;
      if (dup) style.warnings.push_back("layers." + l->id + ": a layer with this id exists already");
      else style.layers.push_back(std::move(*l));
    }
  }
  return style;
}

// The pointer leads into the `sources` vector and is valid only until that vector changes or the
// style goes.
const SourceDef* Style::source(const std::string& id) const {
  for (const auto& s : sources)
    if (s.id == id) return &s;
  return nullptr;
}

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A URL's path may carry %XX escapes (QUrl::fromLocalFile writes a space as %20); a "%" not
// followed by two hexadecimal digits is taken as it stands.
std::string percent_decoded(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    int hi = -1, lo = -1;
    // Both digits must lie inside the text: "%41" has its last digit at index 2 of 3 and decodes,
    // while a trailing "%4" is copied as it stands.
    if (s[i] == '%' && i + 2 < s.size()) {
      hi = hex_digit(s[i + 1]);
      lo = hex_digit(s[i + 2]);
    }
    if (hi >= 0 && lo >= 0) {
      // "%20" gives 2 * 16 + 0 = 32, a space. The loop's own step passes the "%", the extra two
      // pass the digits.
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

std::string address_to_path(const std::string& address, const std::string& base) {
  std::string p = address;
  for (const char* scheme : {"file://", "mbtiles://"})
    if (p.rfind(scheme, 0) == 0) p = percent_decoded(p.substr(std::char_traits<char>::length(scheme)));
  if (!p.empty() && p[0] != '/' && !base.empty()) p = (std::filesystem::path(base) / p).string();
  return p;
}

namespace {

std::mutex known_mutex;
std::vector<std::filesystem::path>& known_folders() {
  static std::vector<std::filesystem::path> folders;
  return folders;
}

// Follows links in the part of the path that exists and tidies the rest, so a file that does not
// exist yet can be compared too. If the file system reports an error, the path is only normalised
// as text.
std::filesystem::path resolved(const std::filesystem::path& p) {
  std::error_code ec;
  auto abs = std::filesystem::absolute(p, ec);
  if (ec) return p.lexically_normal();
  auto c = std::filesystem::weakly_canonical(abs, ec);
  return ec ? abs.lexically_normal() : c;
}

// Compares whole path components, so both paths must have gone through resolved(). Against /a/b,
// the path /a/b/c gives "c" and lies inside; /a/bc gives "../bc" and does not. The folder itself
// gives "." and counts as inside.
bool lies_in(const std::filesystem::path& path, const std::filesystem::path& folder) {
  auto rel = path.lexically_relative(folder);
  return !rel.empty() && *rel.begin() != "..";
}

}  // namespace

void add_known_folder(const std::string& folder) {
  if (folder.empty()) return;
  // Stored resolved, so that style_file_path() can compare without resolving the list again, and a
  // folder named in two ways is listed once.
  auto f = resolved(folder);
  std::lock_guard lock(known_mutex);
  auto& list = known_folders();
  if (std::find(list.begin(), list.end(), f) == list.end()) list.push_back(f);
}

Result<std::string> style_file_path(const std::string& address, const std::string& base) {
  std::string path = address_to_path(address, base);
  if (base.empty()) return path;
  // "%00" decodes to a NUL character, at which the system's file calls would end the name, so the
  // path compared here would differ from the one opened.
  if (path.find('\0') != std::string::npos) return Error{"the address " + address + " is not a file name"};
  auto p = resolved(path);
  if (lies_in(p, resolved(base))) return path;
  std::lock_guard lock(known_mutex);
  for (const auto& f : known_folders())
    if (lies_in(p, f)) return path;
  return Error{"the address " + address + " lies outside the style's folder and the program's folders, so it is not read"};
}

}  // namespace navorin::maplibre
