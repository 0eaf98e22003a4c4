/*
 * Fills a named set of pictures by cutting them out of one sheet, and lets single pictures be
 * added, replaced or removed afterwards. Loading reads the index and picture files, then hands
 * their contents to a second step that also works on data already in memory. Every access to the
 * picture map takes the object's mutex, so lookups can run beside changes from other threads.
 */
#include "maplibre/style/sprite.h"
#include "maplibre/style/style.h"

#include <cmath>
#include <cstdint>
#include <filesystem>

#include <nlohmann/json.hpp>

namespace navorin::maplibre {

Result<void> SpriteSheet::load(const std::string& base, double ratio) {
  std::string chosen = base;
  // Both dense files must be there; with only one of them the plain pair is used, so index and
  // picture always belong together.
  if (ratio > 1 && std::filesystem::exists(base + "@2x.json") && std::filesystem::exists(base + "@2x.png"))
    chosen = base + "@2x";
  auto index_text = read_file(chosen + ".json", kSpriteIndexLimit);
  if (!index_text) return Error{"cannot read the sprite index " + chosen + ".json: " + index_text.message()};
  // Read as bytes first: only a regular file of bounded size, never a FIFO or a device.
  auto png = read_file(chosen + ".png", kPictureFileLimit);
  if (!png) return Error{"cannot read the sprite picture " + chosen + ".png: " + png.message()};
  return load_data(*index_text, *png, chosen);
}

Result<void> SpriteSheet::load_data(const std::string& index_text, const std::string& png, const std::string& chosen) {
  if (json_nested_deeper(index_text)) return Error{"the sprite index " + chosen + ".json nests too deeply"};
  auto index = nlohmann::json::parse(index_text, nullptr, false);
  if (index.is_discarded() || !index.is_object()) return Error{"the sprite index " + chosen + ".json is not a JSON object"};
  QImage sheet = QImage::fromData(reinterpret_cast<const uchar*>(png.data()), int(png.size()), "PNG");
  if (sheet.isNull()) return Error{"cannot read the sprite picture " + chosen + ".png"};
  sheet = sheet.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // Taken only after parsing and decoding, so lookups are not held up by that work. All errors
  // return before this point and leave the map as it was; a successful load adds to it and
  // replaces entries of the same name.
  std::lock_guard lock(mutex_);
  for (auto it = index.begin(); it != index.end(); ++it) {
    const auto& e = it.value();
    if (!e.is_object()) continue;
    // Members of the wrong type count as missing (value() would throw on them).
    auto whole = [&](const char* key, std::int64_t fallback) -> std::int64_t {
      auto m = e.find(key);
      if (m == e.end() || !m->is_number()) return fallback;
      double v = m->get<double>();
      // The bound keeps the cast defined and the sums below far from overflow. Fractions are cut
      // off: 12.7 gives 12, while 2e9 gives the fallback.
      return std::isfinite(v) && std::abs(v) < 1e9 ? static_cast<std::int64_t>(v) : fallback;
    };
    // The fallbacks fail the next check, so an entry lacking any of the four is skipped. In a
    // sheet 64 wide, x 48 with width 16 ends at 64 and fits; width 17 does not.
    std::int64_t x = whole("x", -1), y = whole("y", -1), w = whole("width", 0), h = whole("height", 0);
    // Entries outside the sheet are left out rather than read past its edge.
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > sheet.width() || y + h > sheet.height()) continue;
    double ratio = 1;
    if (auto r = e.find("pixelRatio"); r != e.end() && r->is_number()) ratio = r->get<double>();
    // Written as a negation so that NaN, for which every comparison is false, also becomes 1.
    if (!(ratio > 0 && ratio < 1000)) ratio = 1;
    images_[it.key()] = SpriteImage{sheet.copy(int(x), int(y), int(w), int(h)), ratio};
  }
  return {};
}

void SpriteSheet::add(const std::string& name, QImage image, double pixel_ratio) {
  std::lock_guard lock(mutex_);
  images_[name] = SpriteImage{image.convertToFormat(QImage::Format_ARGB32_Premultiplied), pixel_ratio};
}

void SpriteSheet::remove(const std::string& name) {
  std::lock_guard lock(mutex_);
  images_.erase(name);
}

std::optional<SpriteImage> SpriteSheet::find(const std::string& name) const {
  std::lock_guard lock(mutex_);
  auto it = images_.find(name);
  if (it == images_.end()) return std::nullopt;
  return it->second;
}

void SpriteSheet::copy_from(const SpriteSheet& other) {
  // Locks both mutexes without risk of deadlock when two sheets copy from each other at once.
  // `other` must be a different sheet, since one mutex cannot be locked twice.
  std::scoped_lock lock(mutex_, other.mutex_);
  images_ = other.images_;
}

size_t SpriteSheet::size() const {
  std::lock_guard lock(mutex_);
  return images_.size();
}

}  // namespace navorin::maplibre
