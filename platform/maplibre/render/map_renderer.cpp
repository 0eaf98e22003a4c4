#include "maplibre/render/map_renderer.h"

#include <QPainter>
#include <QtConcurrent/QtConcurrent>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <optional>
#include <set>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "maplibre/render/sched_attr.h"

namespace navorin::maplibre {

namespace {
// Painting gives way to drawing: on a board's few cores the frames' own threads (the render
// thread and the rasteriser's) come first, and a new picture may show a little later rather
// than a frame being dropped for it. A painter thread is lowered once, for good.
// A thread that waits for a paint may run that paint itself (a future's wait takes over a job
// not yet started): such a thread is not a painter, and keeps its place.
thread_local bool t_waits_for_paints = false;
constexpr int kPainterNice = 5;
struct WaitingForPaints {
  bool before = t_waits_for_paints;
  WaitingForPaints() { t_waits_for_paints = true; }
  ~WaitingForPaints() { t_waits_for_paints = before; }
};
void paint_below_frames() {
  thread_local bool lowered = false;
  if (lowered || t_waits_for_paints) return;
  lowered = true;
  const auto tid = static_cast<pid_t>(syscall(SYS_gettid));
  // Below the thread's own place, not at a fixed value: in a program started with a nice value
  // above kPainterNice (a service, a `nice` launcher) a fixed one raised the painters above the
  // frames, and on two cores they took the rasteriser's turns while a zoom step was painted.
  errno = 0;
  int own = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
  if (errno != 0) own = 0;
  const int nice = std::min(19, own + kPainterNice);
  // Also a short turn on the core (0.1 ms, where the kernel takes one): a running painter then
  // makes way at once for a rasteriser thread that wakes, instead of at the end of its turn of
  // some milliseconds. Kernels without such turns keep the lower priority alone.
  SchedAttr attr{sizeof(SchedAttr), 0 /* SCHED_OTHER */, 0, nice, 0, 100'000, 0, 0};
  if (syscall(SYS_sched_setattr, tid, &attr, 0) != 0) setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice);
}
}  // namespace

QColor color_of(const Value& v, double opacity);

MapRenderer::MapRenderer(std::shared_ptr<TileCache> cache) : cache_(cache ? cache : std::make_shared<TileCache>()) {}

MapRenderer::~MapRenderer() { notifier_->set({}); }

void MapRenderer::set_on_tile_ready(std::function<void()> callback) { notifier_->set(std::move(callback)); }

Result<void> MapRenderer::set_style_text(const std::string& text, const std::string& base_dir) {
  auto style = Style::parse(text);
  if (!style) return style.error();
  warnings_ = style->warnings;
  res_ = build_resources(std::move(*style), base_dir, ratio_, &warnings_);
  // The same document over the same files at the same ratio draws the same pictures.
  std::string identity = text + "\n" + base_dir + "\n" + std::to_string(ratio_);
  for (const auto& src : res_->style.sources) {
    if (src.type != "vector") continue;
    std::error_code ec;
    auto when = std::filesystem::last_write_time(address_to_path(src.url, base_dir), ec);
    if (!ec) identity += "\n" + std::to_string(when.time_since_epoch().count());
  }
  res_->generation = std::hash<std::string>{}(identity) | 1;
  res_->chart_generation = res_->generation;
  loaded_ = res_;
  carries_.clear();
  marks_.clear();
  std::vector<std::shared_ptr<const TilePicture>> old;
  for (auto* pictures : {&last_, &last_live_})
    for (auto& [id, pic] : *pictures) old.push_back(std::move(pic));
  for (auto& [key, pic] : shown_live_) old.push_back(std::move(pic));
  last_.clear();
  last_seen_.clear();
  last_live_.clear();
  shown_live_.clear();
  release(std::move(old));
  return {};
}

Result<void> MapRenderer::set_style_file(const std::string& path) {
  auto text = read_file(path, kStyleFileLimit);
  if (!text) return text.error();
  return set_style_text(*text, std::filesystem::path(path).parent_path().string());
}

std::shared_ptr<StyleResources> MapRenderer::edit() const {
  auto next = res_ ? std::make_shared<StyleResources>(*res_) : std::make_shared<StyleResources>();
  // The sprite sheet is copied too, so that pictures being painted keep their images.
  next->sprite = std::make_shared<SpriteSheet>();
  if (res_) next->sprite->copy_from(*res_->sprite);
  return next;
}

void MapRenderer::commit(std::shared_ptr<StyleResources> next, const std::string& edit, bool chart) {
  uint64_t previous = res_ ? res_->generation : 0;
  next->generation = std::hash<std::string>{}(std::to_string(previous) + "\n" + edit) | 1;
  if (chart) {
    uint64_t before = res_ ? res_->chart_generation : 0;
    next->chart_generation = std::hash<std::string>{}("chart " + std::to_string(before) + "\n" + edit) | 1;
  }
  res_ = std::move(next);
}

namespace {

// Grows `box` (world units) by every [lon, lat] position inside `v`.
void grow_box(const nlohmann::json& v, std::array<double, 4>& box) {
  if (!v.is_array()) {
    if (v.is_object())
      for (const char* key : {"geometry", "coordinates", "geometries"})
        if (auto it = v.find(key); it != v.end()) grow_box(*it, box);
    return;
  }
  if (v.size() >= 2 && v[0].is_number() && v[1].is_number()) {
    double x = mercator_x(v[0].get<double>()), y = mercator_y(std::clamp(v[1].get<double>(), -85.0511, 85.0511));
    box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
    return;
  }
  for (const auto& e : v) grow_box(e, box);
}

using MarkSet = MapRenderer::MarkSet;

// The features of a GeoJSON document with their hashes and world boxes, sorted by hash
// (nothing when it is not an object).
std::optional<MarkSet> feature_marks(std::shared_ptr<const nlohmann::json> doc) {
  if (!doc->is_object()) return std::nullopt;
  MarkSet out;
  auto mark = [&](const nlohmann::json& f) {
    MapRenderer::FeatureMark m{std::hash<nlohmann::json>{}(f), {1e9, 1e9, -1e9, -1e9}, &f};
    grow_box(f, m.box);
    out.marks.push_back(m);
  };
  if (auto type = doc->find("type"); type != doc->end() && *type == "FeatureCollection") {
    auto features = doc->find("features");
    if (features == doc->end() || !features->is_array()) return std::nullopt;
    out.marks.reserve(features->size());
    for (const auto& f : *features) mark(f);
  } else {
    mark(*doc);
  }
  std::sort(out.marks.begin(), out.marks.end(), [](const auto& x, const auto& y) { return x.hash < y.hash; });
  out.doc = std::move(doc);
  return out;
}

std::optional<MarkSet> feature_marks_of_data(const nlohmann::json& data) {
  if (!data.is_string()) return feature_marks(std::make_shared<const nlohmann::json>(data));
  auto doc = nlohmann::json::parse(data.get_ref<const std::string&>(), nullptr, false);
  if (doc.is_discarded()) return std::nullopt;
  return feature_marks(std::make_shared<const nlohmann::json>(std::move(doc)));
}

// The world boxes of the features in one document and not the other; false when one holds a
// feature without positions, so that everything counts as changed.
bool changed_boxes(const MarkSet& before, const MarkSet& after, std::vector<std::array<double, 4>>* out) {
  const auto &a = before.marks, &b = after.marks;
  std::vector<const MapRenderer::FeatureMark*> diff;
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    if (j == b.size() || (i < a.size() && a[i].hash < b[j].hash)) {
      diff.push_back(&a[i++]);
    } else if (i == a.size() || b[j].hash < a[i].hash) {
      diff.push_back(&b[j++]);
    } else {
      // Equal hashes: features are the same only when equal, each matched once.
      size_t i1 = i, j1 = j;
      while (i1 < a.size() && a[i1].hash == a[i].hash) ++i1;
      while (j1 < b.size() && b[j1].hash == b[j].hash) ++j1;
      std::vector<bool> used(j1 - j, false);
      for (size_t x = i; x < i1; ++x) {
        bool found = false;
        for (size_t y = j; y < j1 && !found; ++y)
          if (!used[y - j] && *a[x].feature == *b[y].feature) found = used[y - j] = true;
        if (!found) diff.push_back(&a[x]);
      }
      for (size_t y = j; y < j1; ++y)
        if (!used[y - j]) diff.push_back(&b[y]);
      i = i1;
      j = j1;
    }
  }
  // Many changes: one box round them all keeps the tile test short.
  std::array<double, 4> all{1e9, 1e9, -1e9, -1e9};
  for (const auto* m : diff) {
    const auto& box = m->box;
    if (box[0] > box[2]) return false;  // a feature without positions: cannot tell
    if (diff.size() > 64) {
      all = {std::min(all[0], box[0]), std::min(all[1], box[1]), std::max(all[2], box[2]), std::max(all[3], box[3])};
    } else {
      out->push_back(box);
    }
  }
  if (diff.size() > 64) out->push_back(all);
  return true;
}

// GeoJSON given in the source itself (an object, or a text that starts like one), parsed
// once; nothing for an address or text that does not parse (the slow path reports those).
std::optional<nlohmann::json> inline_geojson(const SourceDef& def) {
  if (def.data->is_object()) return *def.data;
  if (!def.data->is_string()) return std::nullopt;
  const std::string& text = def.data->get_ref<const std::string&>();
  size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos || text[first] != '{' || json_nested_deeper(text)) return std::nullopt;
  auto doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) return std::nullopt;
  return doc;
}

}  // namespace

Result<std::shared_ptr<MapRenderer::PreparedSource>> MapRenderer::prepare_source(const std::string& id,
                                                                                 const nlohmann::json& info) {
  auto parsed = Style::parse_source(id, info);
  if (!parsed) return parsed.error();
  auto out = std::make_shared<PreparedSource>();
  out->id = id;
  // Long data is named by its hash, in the source's cache key and in the edit.
  if (parsed->type == "geojson") {
    out->data_key = GeoJsonSource::key_of(parsed->data->is_string() ? parsed->data->get_ref<const std::string&>() : parsed->data->dump());
    if (auto doc = inline_geojson(*parsed)) {
      GeoJsonOptions options;
      options.maxzoom = int(parsed->maxzoom);
      options.tolerance = parsed->tolerance;
      options.buffer = parsed->buffer;
      if (auto src = GeoJsonSource::from_json(*doc, options, out->data_key)) {
        out->fast = *src;
        out->after = feature_marks(std::make_shared<const nlohmann::json>(std::move(*doc)));
      }
    }
  }
  out->edit = "source " + id;
  if (info.is_object())
    for (auto it = info.begin(); it != info.end(); ++it)
      out->edit += " " + it.key() + "=" + (it.key() == "data" && !out->data_key.empty() ? out->data_key : it.value().dump());
  else
    out->edit += " " + info.dump();
  out->parsed = std::move(*parsed);
  return out;
}

Result<void> MapRenderer::add_source(const std::string& id, const nlohmann::json& info) {
  auto prepared = prepare_source(id, info);
  if (!prepared) return prepared.error();
  return add_source(std::move(**prepared));
}

Result<void> MapRenderer::add_source(PreparedSource prepared) {
  const std::string& id = prepared.id;
  const SourceDef& parsed = prepared.parsed;
  // The feature marks of a GeoJSON source that changes in place, for the tiles it does not
  // touch: those kept from its last update, else read from its data.
  std::optional<MarkSet> before;
  if (res_ && parsed.type == "geojson")
    if (const SourceDef* old = res_->style.source(id); old && old->type == "geojson" && res_->sources.count(id) &&
                                                       old->maxzoom == parsed.maxzoom && old->tolerance == parsed.tolerance &&
                                                       old->buffer == parsed.buffer) {
      auto kept = marks_.find(id);
      if (kept != marks_.end() && kept->second.source == res_->sources.at(id))
        before = std::move(kept->second.set);
      else
        before = feature_marks_of_data(*old->data);
    }
  marks_.erase(id);
  // New data for a GeoJSON source that was one already leaves the chart's pictures alone; a
  // new source may make layers live that were not, and so changes the bands.
  const SourceDef* was = res_ ? res_->style.source(id) : nullptr;
  bool chart = !(was && was->type == "geojson" && parsed.type == "geojson");
  auto next = edit();
  std::optional<MarkSet> after = std::move(prepared.after);
  next->sources.erase(id);
  next->images.erase(id);
  if (prepared.fast) {
    next->sources[id] = prepared.fast;
  } else {
    std::vector<std::string> warnings;
    Style one;
    one.sources.push_back(parsed);
    auto built = build_resources(one, "", ratio_, &warnings);
    if (!warnings.empty()) return Error{warnings[0]};
    for (auto& [k, v] : built->sources) next->sources[k] = v;
    for (auto& [k, v] : built->images) next->images[k] = v;
    if (parsed.type == "geojson" && next->sources.count(id)) after = feature_marks_of_data(*parsed.data);
  }
  // The data may be long (the ships of a busy harbour): it is moved in, not copied.
  SourceDef* first = nullptr;
  for (auto& s : next->style.sources)
    if (s.id == id) {
      if (first) {
        s = *first;
      } else {
        s = std::move(prepared.parsed);
        first = &s;
      }
    }
  if (!first) next->style.sources.push_back(std::move(prepared.parsed));
  uint64_t from = res_ ? res_->generation : 0;
  commit(std::move(next), prepared.edit, chart);
  Carry carry{from, res_->generation, {}, id};
  if (before && after && changed_boxes(*before, *after, &carry.dirty)) {
    carries_.push_back(std::move(carry));
    if (carries_.size() > 16) carries_.erase(carries_.begin());
  }
  if (after && res_->sources.count(id)) marks_[id] = {res_->sources.at(id), std::move(*after)};
  if (before) release(std::move(*before));
  return {};
}

void MapRenderer::add_image_source(const std::string& id, const QImage& image,
                                   const std::array<std::array<double, 2>, 4>& corners) {
  auto next = edit();
  next->sources.erase(id);
  ImageSourceData data{image.convertToFormat(QImage::Format_ARGB32_Premultiplied), corners};
  next->images[id] = data;
  SourceDef def;
  def.id = id;
  def.type = "image";
  def.coordinates = corners;
  bool replaced = false;
  for (auto& s : next->style.sources)
    if (s.id == id) {
      def.url = s.url;
      s = def;
      replaced = true;
    }
  if (!replaced) next->style.sources.push_back(def);
  std::string edit_text = "image source " + id + " " + std::to_string(image.cacheKey());
  for (const auto& c : corners) edit_text += " " + std::to_string(c[0]) + "," + std::to_string(c[1]);
  commit(std::move(next), edit_text);
}

bool MapRenderer::has_source(const std::string& id) const { return res_ && res_->style.source(id) != nullptr; }

Result<void> MapRenderer::add_layer(const nlohmann::json& layer) {
  if (!layer.is_object() || !layer.contains("id") || !layer["id"].is_string()) return Error{"a layer needs a text id"};
  std::string id = layer["id"];
  auto next = edit();
  for (auto& existing : next->style.layers) {
    if (existing.id != id) continue;
    bool chart = !layer_live(next->style, existing);
    if (layer.contains("minzoom") && layer["minzoom"].is_number()) existing.minzoom = layer["minzoom"];
    if (layer.contains("maxzoom") && layer["maxzoom"].is_number()) existing.maxzoom = layer["maxzoom"];
    if (layer.contains("filter")) {
      auto f = Filter::parse(layer["filter"], "layers." + id + ".filter");
      if (!f) return f.error();
      existing.filter = *f;
    }
    for (const char* group : {"layout", "paint"}) {
      if (!layer.contains(group) || !layer[group].is_object()) continue;
      for (auto it = layer[group].begin(); it != layer[group].end(); ++it) {
        auto r = existing.set_property(group, it.key(), it.value());
        if (!r) return r;
      }
    }
    commit(std::move(next), "layer " + layer.dump(), chart);
    return {};
  }
  auto parsed = Style::parse_layer(layer);
  if (!parsed) return parsed.error();
  next->style.layers.push_back(std::move(*parsed));
  commit(std::move(next), "layer " + layer.dump());
  return {};
}

void MapRenderer::remove_layer(const std::string& id) {
  if (!has_layer(id)) return;
  auto next = edit();
  auto& layers = next->style.layers;
  layers.erase(std::remove_if(layers.begin(), layers.end(), [&](const Layer& l) { return l.id == id; }), layers.end());
  commit(std::move(next), "remove layer " + id);
}

void MapRenderer::remove_source(const std::string& id) {
  marks_.erase(id);
  auto next = edit();
  next->sources.erase(id);
  next->images.erase(id);
  auto& sources = next->style.sources;
  sources.erase(std::remove_if(sources.begin(), sources.end(), [&](const SourceDef& s) { return s.id == id; }), sources.end());
  commit(std::move(next), "remove source " + id);
}

Result<void> MapRenderer::set_filter(const std::string& layer, const nlohmann::json& filter) {
  return add_layer({{"id", layer}, {"filter", filter}});
}

void MapRenderer::reset_filter(const std::string& id) {
  if (!has_layer(id)) return;
  Filter original;
  if (loaded_)
    for (const auto& l : loaded_->style.layers)
      if (l.id == id) original = l.filter;
  auto next = edit();
  bool chart = true;
  for (auto& l : next->style.layers)
    if (l.id == id) {
      l.filter = original;
      chart = !layer_live(next->style, l);
    }
  commit(std::move(next), "reset filter " + id, chart);
}

Result<void> MapRenderer::set_property(const std::string& layer, const std::string& group, const std::string& name,
                                       const nlohmann::json& value) {
  if (!has_layer(layer)) return Error{"there is no layer " + layer};
  return add_layer({{"id", layer}, {group, {{name, value}}}});
}

void MapRenderer::add_image(const std::string& name, const QImage& image, double pixel_ratio) {
  auto next = edit();
  next->sprite->add(name, image, pixel_ratio);
  QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  size_t bits = qHashBits(argb.constBits(), size_t(argb.sizeInBytes()));
  commit(std::move(next), "image " + name + " " + std::to_string(bits) + " " + std::to_string(pixel_ratio) + " " +
                              std::to_string(image.width()) + "x" + std::to_string(image.height()));
}

bool MapRenderer::has_layer(const std::string& id) const {
  if (!res_) return false;
  for (const auto& l : res_->style.layers)
    if (l.id == id) return true;
  return false;
}

QRectF MapRenderer::view_world() const {
  QTransform to_world = world_to_screen(camera_, QSizeF(size_)).inverted();
  return to_world.mapRect(QRectF(QPointF(0, 0), QSizeF(size_)));
}

std::vector<TileId> MapRenderer::cover() const {
  int z = std::clamp(int(std::floor(camera_.zoom)), 0, 24);
  QTransform to_screen = world_to_screen(camera_, QSizeF(size_));
  QTransform to_world = to_screen.inverted();
  QRectF world = view_world();
  double tile = 512 * std::pow(2.0, camera_.zoom - z);
  int n = 1 << z;
  int x0 = int(std::floor(world.left() / tile)), x1 = int(std::floor(world.right() / tile));
  int y0 = std::max(0, int(std::floor(world.top() / tile))), y1 = std::min(n - 1, int(std::floor(world.bottom() / tile)));
  // A very wide view at low zoom would repeat the world many times: cap the copies.
  x0 = std::max(x0, -2 * n);
  x1 = std::min(x1, 3 * n - 1);
  std::vector<TileId> out;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) out.push_back({z, x, y});
  // Nearest the centre first, so that the middle is painted first.
  QPointF centre = to_world.map(QPointF(size_.width() / 2.0, size_.height() / 2.0)) / tile;
  std::sort(out.begin(), out.end(), [&](const TileId& a, const TileId& b) {
    return std::hypot(a.x + 0.5 - centre.x(), a.y + 0.5 - centre.y()) < std::hypot(b.x + 0.5 - centre.x(), b.y + 0.5 - centre.y());
  });
  return out;
}

std::vector<TileId> MapRenderer::live_cover(const std::vector<TileId>& tiles) const {
  if (tiles.empty() || tiles[0].z >= 24) return tiles;
  QRectF world = view_world();
  double half = 256 * std::pow(2.0, camera_.zoom - tiles[0].z);
  std::vector<TileId> out;
  for (const auto& t : tiles)
    for (int c = 0; c < 4; ++c) {
      int cx = 2 * t.x + (c & 1), cy = 2 * t.y + (c >> 1);
      if (QRectF(cx * half, cy * half, half, half).intersects(world)) out.push_back({t.z + 1, cx, cy});
    }
  return out;
}

std::string MapRenderer::picture_key(uint64_t generation, const TileId& id, double zoom, PicturePart part) const {
  // Paint zooms are kept to 1/1000 so that small float drift reuses the picture.
  return std::string(part == PicturePart::Live ? "live " : part == PicturePart::Chart ? "chart " : "") +
         std::to_string(generation) + "/" + std::to_string(id.z) + "/" + std::to_string(id.x) + "/" +
         std::to_string(id.y) + "@" + std::to_string(std::lround(zoom * 1000)) + "x" + std::to_string(std::lround(ratio_ * 100));
}

std::function<void()> MapRenderer::paint_job(const TileId& id, double zoom, PicturePart part, const std::string& key) {
  auto res = res_;
  // Jobs never own the cache: its destructor waits for them on the owner's thread.
  TileCache* cache = cache_.get();
  double ratio = ratio_;
  auto notifier = notifier_;
  auto wanted = wanted_;
  std::set<std::string> changed;
  // Live pictures take over the bands of an earlier one that the changed sources leave alone.
  std::shared_ptr<const TilePicture> reuse;
  if (part == PicturePart::Live) reuse = earlier(id, zoom, &changed);
  return [res, cache, id, zoom, ratio, key, notifier, wanted, reuse, changed, part]() {
    paint_below_frames();
    if (!wanted->has(key)) {
      cache->end_job(key);
      return;
    }
    // A live quarter follows its chart tile's zoom in filters and layout.
    const int style_z = part == PicturePart::Live && id.z > 0 && id.z > int(std::floor(zoom)) ? id.z - 1 : -1;
    auto pic = paint_tile(*res, *cache, id, zoom, ratio, reuse.get(), changed, part, style_z);
    if (part == PicturePart::Live) wanted->keep_live(key, pic);
    cache->put_picture(key, pic, part == PicturePart::Live);
    cache->end_job(key);
    notifier->notify();
  };
}

std::shared_ptr<const TilePicture> MapRenderer::picture(const TileId& id, double zoom, bool wait, bool* missing,
                                                        PicturePart part) {
  std::string key = picture_key(id, zoom, part);
  auto& store = pictures(part);
  if (part == PicturePart::Live) {
    if (auto hit = live_picture(key)) return hit;
  } else if (auto hit = store.get(key)) {
    return hit;
  }
  if (part == PicturePart::Live)
    if (auto kept = carried(id, zoom)) {
      cache_->put_picture(key, kept, true);
      return kept;
    }
  *missing = true;
  // Without waiting, a picture another map is painting is shown once that map's job ends.
  std::function<void()> tell;
  if (!wait) tell = [notifier = notifier_] { notifier->notify(); };
  if (cache_->begin_job(key, notifier_.get(), std::move(tell))) {
    auto job = paint_job(id, zoom, part, key);
    if (wait) {
      // Started on a worker all the same; the wait runs it here only if no worker has begun it.
      QFuture<void> f = QtConcurrent::run(&cache_->pool(), job);
      WaitingForPaints waiting;
      f.waitForFinished();
      *missing = false;
      return store.get(key);
    }
    cache_->pool().start(std::move(job));
  } else if (wait) {
    // Someone else is painting it: wait for that job rather than paint it twice.
    while (cache_->job_running(key)) QThread::msleep(1);
    auto pic = store.get(key);
    *missing = !pic;
    return pic;
  }
  return nullptr;
}

std::shared_ptr<const TilePicture> MapRenderer::live_picture(const std::string& key) {
  if (auto hit = cache_->live_pictures().get(key)) return hit;
  if (auto hit = wanted_->live_picture(key)) return hit;
  auto it = shown_live_.find(key);
  return it == shown_live_.end() ? nullptr : it->second;
}

std::shared_ptr<const TilePicture> MapRenderer::earlier(const TileId& id, double zoom, std::set<std::string>* changed) {
  uint64_t generation = res_->generation;
  for (size_t step = 0; step < carries_.size(); ++step) {
    auto it = std::find_if(carries_.rbegin(), carries_.rend(), [&](const Carry& c) { return c.to == generation; });
    if (it == carries_.rend()) return nullptr;
    changed->insert(it->source);
    generation = it->from;
    if (auto hit = live_picture(picture_key(generation, id, zoom, PicturePart::Live))) return hit;
  }
  return nullptr;
}

std::shared_ptr<const TilePicture> MapRenderer::carried(const TileId& id, double zoom) {
  uint64_t generation = res_->generation;
  double n = double(1 << id.z);
  // The tile with a margin for what reaches into it from outside (line widths, buffers).
  double x0 = (id.x - 0.5) / n, x1 = (id.x + 1.5) / n, y0 = (id.y - 0.5) / n, y1 = (id.y + 1.5) / n;
  for (size_t step = 0; step < carries_.size(); ++step) {
    auto it = std::find_if(carries_.rbegin(), carries_.rend(), [&](const Carry& c) { return c.to == generation; });
    if (it == carries_.rend()) return nullptr;
    for (const auto& b : it->dirty)
      if (b[0] <= x1 && b[2] >= x0 && b[1] <= y1 && b[3] >= y0) return nullptr;
    generation = it->from;
    if (auto hit = live_picture(picture_key(generation, id, zoom, PicturePart::Live))) return hit;
  }
  return nullptr;
}

void MapRenderer::forget_far_pictures(const std::vector<TileId>& tiles) {
  // Tiles seen lately beyond those that stand in now: panning back shows their old pictures
  // while new ones are painted.
  constexpr size_t kLately = 32;
  ++frame_count_;
  std::set<TileId> near;
  for (const auto& t : tiles) {
    int n = 1 << t.z;
    TileId w{t.z, ((t.x % n) + n) % n, t.y};
    near.insert(w);
    if (last_.count(w)) last_seen_[w] = frame_count_;
    for (int dz = 1; dz <= std::min(4, w.z); ++dz) near.insert(TileId{w.z - dz, w.x >> dz, w.y >> dz});
    if (w.z < 24)
      for (int c = 0; c < 4; ++c) near.insert(TileId{w.z + 1, 2 * w.x + (c & 1), 2 * w.y + (c >> 1)});
  }
  std::vector<std::pair<uint64_t, TileId>> far;
  for (const auto& [id, pic] : last_) {
    if (near.count(id)) continue;
    auto seen = last_seen_.find(id);
    far.push_back({seen == last_seen_.end() ? 0 : seen->second, id});
  }
  if (far.size() <= kLately) return;
  std::sort(far.begin(), far.end());
  std::vector<std::shared_ptr<const TilePicture>> gone;
  for (size_t i = 0; i + kLately < far.size(); ++i) {
    auto it = last_.find(far[i].second);
    gone.push_back(std::move(it->second));
    last_.erase(it);
    last_seen_.erase(far[i].second);
  }
  release(std::move(gone));
}

void MapRenderer::release(std::vector<std::shared_ptr<const TilePicture>> pictures) {
  if (pictures.empty() || !cache_) return;
  // The pool's destructor waits for this job, and the job holds nothing of the renderer.
  cache_->pool().start([gone = std::move(pictures)]() mutable { gone.clear(); });
}

void MapRenderer::release(MarkSet marks) {
  if (!marks.doc || !cache_) return;
  auto gone = std::make_shared<MarkSet>(std::move(marks));
  cache_->pool().start([gone]() mutable { gone.reset(); });
}

// What a frame covers: the chart's tiles and, when the style has live layers, the live
// pictures' own smaller tiles, each part with its tile count at its zoom (for wrapping), and
// the zoom the pictures are painted at.
struct MapRenderer::FrameCover {
  std::vector<PicturePart> parts;
  std::vector<TileId> tiles, live_tiles;
  int n = 1, n_live = 1;
  double paint_zoom = 0;
  // Each part's tiles: the chart's, then the live ones.
  std::pair<const std::vector<TileId>*, int> of(PicturePart part) const {
    return part == PicturePart::Live ? std::pair{&live_tiles, n_live} : std::pair{&tiles, n};
  }
};

namespace {
TileId wrapped_tile(const TileId& t, int count) { return TileId{t.z, ((t.x % count) + count) % count, t.y}; }
}  // namespace

// Puts pictures in a frame: each over its world square, on the screen the camera gives.
struct MapRenderer::FramePlacer {
  FramePlan& out;
  QTransform to_screen;

  // A picture over the world square at `origin` (world pixels) of side `span`; `clip`, a
  // world square inside it, is the part shown.
  void show(std::shared_ptr<const TilePicture> pic, QPointF origin, double span, const QRectF* clip, bool live) {
    double k = span / pic->css_size;
    FrameTile ft;
    ft.tile_to_screen = QTransform::fromScale(k, k) * QTransform::fromTranslate(origin.x(), origin.y()) * to_screen;
    ft.part = clip ? QRectF((clip->topLeft() - origin) / k, clip->size() / k) : QRectF(0, 0, pic->css_size, pic->css_size);
    ft.clipped = clip != nullptr;
    ft.live = live;
    ft.picture = std::move(pic);
    out.tiles.push_back(std::move(ft));
  }

  // Stand-ins for a tile without a picture of its own: the ancestor painted before, else
  // (zooming out) the four children, each on its quarter. False: not all of it is covered.
  bool stand_in(const TileId& t, double css, const std::map<TileId, std::shared_ptr<const TilePicture>>& last, bool live) {
    QRectF own(t.x * css, t.y * css, css, css);
    for (int dz = 1; dz <= std::min(4, t.z); ++dz) {
      int na = 1 << (t.z - dz);
      int ax = t.x >> dz, ay = t.y >> dz;
      auto it = last.find(TileId{t.z - dz, ((ax % na) + na) % na, ay});
      if (it == last.end()) continue;
      double span = css * (1 << dz);
      show(it->second, QPointF(ax * span, ay * span), span, &own, live);
      return true;
    }
    int children = 0;
    if (t.z < 24) {
      int nc = 1 << (t.z + 1);
      double span = css / 2;
      for (int c = 0; c < 4; ++c) {
        int cx = 2 * t.x + (c & 1), cy = 2 * t.y + (c >> 1);
        auto it = last.find(TileId{t.z + 1, ((cx % nc) + nc) % nc, cy});
        if (it == last.end()) continue;
        QRectF quarter(cx * span, cy * span, span, span);
        show(it->second, QPointF(cx * span, cy * span), span, &quarter, live);
        ++children;
      }
    }
    return children == 4;
  }
};

MapRenderer::FrameCover MapRenderer::frame_cover() {
  FrameCover c;
  has_live_ = false;
  for (const auto& layer : res_->style.layers)
    if (layer_live(res_->style, layer)) has_live_ = true;
  // The chart's pictures, and over them in their own bands those of the live layers.
  c.parts = {has_live_ ? PicturePart::Chart : PicturePart::All};
  if (has_live_) c.parts.push_back(PicturePart::Live);
  c.tiles = cover();
  // Live pictures are repainted with every report: a quarter of a chart tile each, and only
  // those in view, so that the chart tiles' margins beyond the window hold no live picture
  // and no texture, and a report uploads half the bytes.
  if (has_live_) c.live_tiles = live_cover(c.tiles);
  c.n = c.tiles.empty() ? 1 : 1 << c.tiles[0].z;
  c.n_live = c.live_tiles.empty() ? 1 : 1 << c.live_tiles[0].z;
  c.paint_zoom = camera_.zoom;
  if (paint_step_ > 0 && !c.tiles.empty()) {
    double z = c.tiles[0].z;
    c.paint_zoom = std::min(camera_.zoom, z + std::floor((camera_.zoom - z) / paint_step_ + 1e-9) * paint_step_);
  }
  return c;
}

void MapRenderer::want_pictures(const FrameCover& c) {
  std::set<std::string> keys;
  for (PicturePart part : c.parts) {
    auto [list, count] = c.of(part);
    for (const auto& t : *list) keys.insert(picture_key(wrapped_tile(t, count), c.paint_zoom, part));
  }
  wanted_->set(std::move(keys));
}

// Starts every missing picture at once, so that the workers share the frame, and waits.
void MapRenderer::paint_missing(const FrameCover& c) {
  std::vector<QFuture<void>> jobs;
  for (PicturePart part : c.parts) {
    auto [list, count] = c.of(part);
    for (const auto& t : *list) {
      TileId wrapped = wrapped_tile(t, count);
      std::string key = picture_key(wrapped, c.paint_zoom, part);
      if (part == PicturePart::Live ? !!live_picture(key) : !!pictures(part).get(key)) continue;
      if (part == PicturePart::Live)
        if (auto kept = carried(wrapped, c.paint_zoom)) {
          cache_->put_picture(key, kept, true);
          continue;
        }
      if (!cache_->begin_job(key)) continue;
      jobs.push_back(QtConcurrent::run(&cache_->pool(), paint_job(wrapped, c.paint_zoom, part, key)));
    }
  }
  WaitingForPaints waiting;
  for (auto& j : jobs) j.waitForFinished();
}

// Each tile of a part shows its picture; a new one past the frame's share of uploads waits
// for the next frame (among the wanted pictures) while the tile keeps its last one, and
// until a tile's new picture is ready its last one, else a stand-in, shows.
void MapRenderer::show_part(FramePlacer& placer, const FrameCover& c, PicturePart part, double css,
                            std::map<TileId, std::shared_ptr<const TilePicture>>& last, int limit, bool wait,
                            std::map<std::string, std::shared_ptr<const TilePicture>>* shown) {
  FramePlan& out = placer.out;
  const bool live = part == PicturePart::Live;
  auto [list, count] = c.of(part);
  int fresh_shown = 0;
  for (const auto& t : *list) {
    TileId wrapped = wrapped_tile(t, count);
    bool missing = false;
    auto pic = picture(wrapped, c.paint_zoom, wait, &missing, part);
    if (missing) out.complete = false;
    auto before = last.find(wrapped);
    bool fresh = pic && before != last.end() && before->second != pic;
    if (fresh && limit > 0 && fresh_shown >= limit) {
      out.complete = false;
      out.deferred = true;
      pic = before->second;
    } else if (pic) {
      fresh_shown += fresh ? 1 : 0;
      last[wrapped] = pic;
      if (shown) (*shown)[picture_key(wrapped, c.paint_zoom, part)] = pic;
    } else if (before != last.end()) {
      pic = before->second;
    }
    if (pic)
      placer.show(pic, QPointF(t.x * css, t.y * css), css, nullptr, live);
    else if (!placer.stand_in(t, css, last, live) && !live)
      out.covered = false;
  }
}

// The symbols placed over the shown pictures, the layers' bands, and the pictures kept for
// later frames.
void MapRenderer::finish_frame(const FrameCover& c, std::map<std::string, std::shared_ptr<const TilePicture>> shown_live,
                               FramePlan& out) {
  QSizeF size(size_);
  std::vector<PlacedTile> placed;
  for (const auto& ft : out.tiles)
    if (!ft.clipped) placed.push_back({ft.picture.get(), ft.tile_to_screen});
  out.symbols = place_symbols(placed, camera_, size);
  out.bands = layer_bands(res_->style);
  out.band_count = out.bands.empty() ? 0 : out.bands.back() + 1;
  out.band_live.assign(size_t(out.band_count), false);
  for (size_t i = 0; i < res_->style.layers.size(); ++i) {
    const Layer& layer = res_->style.layers[i];
    if (layer.type != LayerType::Symbol && layer_live(res_->style, layer)) out.band_live[size_t(out.bands[i])] = true;
  }
  forget_far_pictures(c.tiles);
  // Live pictures soon go stale: only those this frame shows stay (as stand-ins for the next).
  std::set<const TilePicture*> shown;
  for (const auto& ft : out.tiles)
    if (ft.live) shown.insert(ft.picture.get());
  for (auto it = last_live_.begin(); it != last_live_.end();)
    it = shown.count(it->second.get()) ? std::next(it) : last_live_.erase(it);
  shown_live_.swap(shown_live);
}

FramePlan MapRenderer::plan(bool wait) {
  FramePlan out;
  if (!res_) return out;
  out.resources = res_;
  QSizeF size(size_);
  const FrameCover c = frame_cover();
  // Background layers cover the whole picture.
  for (const auto& layer : res_->style.layers) {
    if (layer.type != LayerType::Background || !layer.visible || !layer.in_zoom(camera_.zoom)) continue;
    EvalContext ctx{camera_.zoom, nullptr};
    out.backgrounds.push_back(
        color_of(layer.get("background-color", ctx), layer.get("background-opacity", ctx).as_number()));
  }
  want_pictures(c);
  if (wait) paint_missing(c);
  FramePlacer placer{out, world_to_screen(camera_, size)};
  double tile_css = 512 * std::pow(2.0, camera_.zoom - (c.tiles.empty() ? 0 : c.tiles[0].z));
  show_part(placer, c, c.parts[0], tile_css, last_, fresh_limit_, wait, nullptr);
  // The live share of uploads is counted in chart tiles' bytes: four quarters for a tile.
  const int split = c.live_tiles.empty() || c.tiles.empty() ? 0 : c.live_tiles[0].z - c.tiles[0].z;
  const double live_css = tile_css / (1 << split);
  const int live_limit = fresh_limit_ << (2 * split);
  std::map<std::string, std::shared_ptr<const TilePicture>> shown_live;
  show_part(placer, c, PicturePart::Live, live_css, last_live_, live_limit, wait, &shown_live);
  finish_frame(c, std::move(shown_live), out);
  return out;
}

QRegion bare_region(const FramePlan& frame, QSize size, double dpr, bool upright) {
  QRegion bare(QRect(QPoint(0, 0), size));
  if (!upright) return bare;
  for (const auto& ft : frame.tiles) {
    if (ft.live || ft.clipped) continue;
    const TilePicture& pic = *ft.picture;
    uint16_t opaque = 0;
    int w = 0, h = 0;
    for (size_t b = 0; b < pic.bands.size() && b < pic.band_opaque_cells.size(); ++b) {
      if (pic.bands[b].isNull()) continue;
      opaque |= pic.band_opaque_cells[b];
      w = pic.bands[b].width();
      h = pic.bands[b].height();
    }
    if (!opaque || w < 4 || h < 4) continue;
    // The tile's quad on whole device pixels, as drawn.
    QRectF r = ft.tile_to_screen.mapRect(ft.part);
    auto edge = [dpr](double v) { return int(std::floor(v * dpr + 0.5 + 1e-6)); };
    int left = edge(r.left()), top = edge(r.top()), right = edge(r.right()), bottom = edge(r.bottom());
    if (right <= left || bottom <= top) continue;
    double sx = double(right - left) / w, sy = double(bottom - top) / h;
    auto ex = [&](int i) { return left + (i * w / 4) * sx; };
    auto ey = [&](int i) { return top + (i * h / 4) * sy; };
    QRegion covered, bleed;
    // A cell drawn scaled or on its own quad may take colour from a texel of its neighbour, a
    // pixel past its edge either way: around cells not wholly opaque the background stays.
    double mx = sx + 1, my = sy + 1;
    QRect tile(QPoint(left, top), QPoint(right - 1, bottom - 1));
    for (int cy = 0; cy < 4; ++cy)
      for (int cx = 0; cx < 4; ++cx) {
        bool solid = opaque & (1u << (cy * 4 + cx));
        double x0 = ex(cx), x1 = cx == 3 ? right : ex(cx + 1), y0 = ey(cy), y1 = cy == 3 ? bottom : ey(cy + 1);
        if (solid) {
          QRect c(QPoint(int(std::ceil(x0)), int(std::ceil(y0))), QPoint(int(std::floor(x1)) - 1, int(std::floor(y1)) - 1));
          if (!c.isEmpty()) covered += c;
        } else {
          QRect c(QPoint(int(std::floor(x0 - mx)), int(std::floor(y0 - my))), QPoint(int(std::ceil(x1 + mx)), int(std::ceil(y1 + my))));
          bleed += c.intersected(tile);
        }
      }
    bare -= covered - bleed;
  }
  return bare;
}

QImage MapRenderer::render(bool wait) {
  QImage image(QSize(int(std::lround(size_.width() * ratio_)), int(std::lround(size_.height() * ratio_))),
               QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  if (!res_) return image;
  FramePlan frame = plan(wait);
  QPainter painter(&image);
  painter.scale(ratio_, ratio_);
  QSizeF size(size_);
  for (const QColor& c : frame.backgrounds) painter.fillRect(QRectF(QPointF(0, 0), size), c);
  auto draw_picture = [&](const FrameTile& ft, size_t band) {
    const TilePicture& pic = *ft.picture;
    if (band >= pic.bands.size() || pic.bands[band].isNull()) return;
    painter.save();
    if (camera_.bearing == 0 && !ft.clipped) {
      // Edges on whole device pixels, so that neighbouring tiles meet without seams.
      QPointF tl = ft.tile_to_screen.map(QPointF(0, 0)) * ratio_;
      QPointF br = ft.tile_to_screen.map(QPointF(pic.css_size, pic.css_size)) * ratio_;
      QRect target(QPoint(int(std::lround(tl.x())), int(std::lround(tl.y()))),
                   QPoint(int(std::lround(br.x())) - 1, int(std::lround(br.y())) - 1));
      painter.resetTransform();
      painter.setRenderHint(QPainter::SmoothPixmapTransform, pic.zoom != camera_.zoom);
      painter.drawImage(target, pic.bands[band]);
    } else {
      painter.setTransform(ft.tile_to_screen * painter.transform());
      if (ft.clipped) painter.setClipRect(ft.part);
      painter.setTransform(QTransform::fromScale(1 / pic.ratio, 1 / pic.ratio) * painter.transform());
      painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
      painter.drawImage(QPointF(0, 0), pic.bands[band]);
    }
    painter.restore();
  };
  // Band by band: the band's layers from every tile, then the symbols that follow them.
  for (int band = 0; band < frame.band_count; ++band) {
    for (const auto& ft : frame.tiles)
      if (ft.live == frame.band_live[size_t(band)]) draw_picture(ft, size_t(band));
    int first = int(std::find(frame.bands.begin(), frame.bands.end(), band) - frame.bands.begin());
    int last = int(std::find(frame.bands.begin(), frame.bands.end(), band + 1) - frame.bands.begin()) - 1;
    draw_symbols(painter, frame.symbols, first, last);
  }
  return image;
}

}  // namespace navorin::maplibre
