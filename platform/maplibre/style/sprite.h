// Sprite sheets (index JSON + PNG, "@2x" for high-density screens) and added images.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include <QImage>

#include "base/base.h"

namespace navorin::maplibre {

struct SpriteImage {
  QImage image;
  double pixel_ratio = 1;
};

class SpriteSheet {
 public:
  // `base` is the address without extension; the @2x sheet is used when ratio > 1 and exists.
  Result<void> load(const std::string& base_path, double ratio);
  // The same from the index text and the picture's bytes; `name` is for messages.
  Result<void> load_data(const std::string& index_text, const std::string& png, const std::string& name);
  void add(const std::string& name, QImage image, double pixel_ratio = 1);
  void remove(const std::string& name);
  // A copy of the entry (images are implicitly shared), or nullopt.
  std::optional<SpriteImage> find(const std::string& name) const;
  size_t size() const;
  void copy_from(const SpriteSheet& other);

 private:
  mutable std::mutex mutex_;
  std::map<std::string, SpriteImage> images_;
};

}  // namespace navorin::maplibre
