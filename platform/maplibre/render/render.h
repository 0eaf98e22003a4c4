// Painting: the camera, tile pictures (painted on worker threads), symbols and frames.
#pragma once

#include <QFont>
#include <QImage>
#include <set>
#include <QPainterPath>
#include <QRegion>
#include <QTransform>

#include "maplibre/source/source.h"
#include "maplibre/style/sprite.h"
#include "maplibre/style/style.h"

namespace navorin::maplibre {

// A second image over `img`'s pixels, to paint on and drop: a QImage keeps the paint engine
// made for it (with its grown path and raster buffers) as long as it lives, and pictures kept
// in the cache held one each, pinning the painters' heap pages.
inline QImage paint_surface(QImage& img) {
  return QImage(img.bits(), img.width(), img.height(), img.bytesPerLine(), img.format());
}

// Web Mercator camera: a 512-pixel world at zoom 0, the centre at the middle of the picture,
// `bearing` degrees clockwise of north at the top.
struct Camera {
  double latitude = 0, longitude = 0, zoom = 0, bearing = 0;
};

// World pixels (at the camera's zoom) to picture pixels (CSS pixels, before the ratio).
QTransform world_to_screen(const Camera& camera, QSizeF size);
// The world pixel of a position at `zoom`, and back.
QPointF world_pixel(double latitude, double longitude, double zoom);
void world_position(QPointF world, double zoom, double* latitude, double* longitude);
// The camera after moving the map by a picture offset (the map follows the finger).
Camera pan_camera(const Camera& camera, QSizeF size, QPointF offset);
// The camera after zooming by `factor` about a picture point, which keeps its place.
Camera scale_camera(const Camera& camera, QSizeF size, double factor, QPointF about);

// One immutable snapshot of a style and everything it reads; workers keep it alive.
struct StyleResources {
  Style style;
  uint64_t generation = 0;
  // Changes with every edit but those of live layers and sources (see layer_live): chart
  // pictures are made for this one, so that data changing every second repaints no chart.
  uint64_t chart_generation = 0;
  std::map<std::string, std::shared_ptr<TileSource>> sources;
  std::map<std::string, ImageSourceData> images;
  std::shared_ptr<SpriteSheet> sprite = std::make_shared<SpriteSheet>();
  double sprite_ratio = 1;
  // Sources, the sprite or fonts that could not be opened (also among the warnings).
  std::vector<std::string> missing;
};
// Builds the sources of `style` (opening tile sets, reading GeoJSON and images). A source
// that cannot be opened becomes a warning; its layers draw nothing.
std::shared_ptr<StyleResources> build_resources(Style style, const std::string& base_dir, double ratio,
                                                std::vector<std::string>* warnings);

enum class Anchor { Center, Left, Right, Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };
Anchor parse_anchor(const Value& v);

// A symbol laid out for one tile picture, in CSS pixels relative to its anchor.
struct SymbolItem {
  int layer = 0;
  double sort_key = 0;
  QPointF anchor;          // in the tile, CSS pixels
  double line_angle = 0;   // radians in the tile, for labels along lines
  bool along_line = false;
  // Text: outline and halo as paths around (0,0), box for collisions. With sprites made, the
  // paths are dropped and the text sprite stands for the text.
  QPainterPath text, halo;
  QRectF text_box;
  QColor text_color, halo_color;
  bool text_allow_overlap = false, text_ignore_placement = false, text_optional = false;
  double text_padding = 2;
  // Icon: the picture drawn into icon_rect (around (0,0) before rotation).
  QImage icon;
  QRectF icon_rect;
  double icon_rotate = 0;  // degrees
  bool icon_map_aligned = false;
  bool icon_allow_overlap = false, icon_ignore_placement = false, icon_optional = false;
  double icon_padding = 2, icon_opacity = 1;
  // Ready-made pictures for drawers that place images rather than paint paths (the QML
  // item): halo and text at the picture's ratio, its top left at text_sprite_origin (CSS
  // pixels from the anchor); the icon with its opacity applied.
  QImage text_sprite, icon_sprite;
  QPointF text_sprite_origin;
  double text_sprite_ratio = 1;
};
// Makes the sprites of a symbol (on the worker that laid it out).
void make_symbol_sprites(SymbolItem& item, double ratio);

struct TilePicture {
  TileId id;
  double zoom = 0;      // the paint zoom it was made for
  double css_size = 0;  // its side in CSS pixels at that zoom
  double ratio = 1;
  // Layers are painted in bands: a run of non-symbol layers up to the next symbol layers, so
  // that symbols lie over the layers before them and under the layers after them. A band
  // with nothing in this tile has a null picture.
  std::vector<QImage> bands;
  std::vector<bool> band_opaque;  // every pixel of that band's picture is opaque
  // Which cells of a 4 x 4 grid over each band's picture hold anything (bit y * 4 + x), so
  // that sparse bands are drawn cell by cell rather than whole.
  std::vector<uint16_t> band_cells;
  // Which cells of that grid are wholly opaque: the map's backgrounds need not be drawn under them.
  std::vector<uint16_t> band_opaque_cells;
  std::vector<SymbolItem> symbols;
};
// The band of each layer of the style (see TilePicture). A band holds either live layers or
// others, never both.
std::vector<int> layer_bands(const Style& style);
// Layers of GeoJSON sources are live: their data changes in place (ships, the boat, tracks),
// so they are painted into pictures of their own over the chart's.
bool layer_live(const Style& style, const Layer& layer);
// Which layers a picture holds.
enum class PicturePart { All, Chart, Live };

class TileCache;
// The pictures' own memory: how many band pictures are alive and the bytes mapped for them.
struct PictureMemory {
  long long pictures = 0, bytes = 0;
};
PictureMemory picture_memory();
// Paints one tile: every layer but background and symbol into the picture, symbols laid out.
// With `reuse`, a picture of the same tile at the same zoom under a style that differs only
// in the data of the `changed` sources: its bands and symbols that no layer of those sources
// touches are taken over rather than painted again.
// `part` leaves out the layers of the other part. `style_z`: the tile zoom whose filters and
// layout the picture follows when that is not its own (a live picture of a quarter tile
// follows its chart tile's, as the chart beside it does); -1, its own.
std::shared_ptr<TilePicture> paint_tile(const StyleResources& res, TileCache& cache, TileId id, double zoom,
                                        double ratio, const TilePicture* reuse = nullptr,
                                        const std::set<std::string>& changed = {}, PicturePart part = PicturePart::All,
                                        int style_z = -1);
// Lays out the symbols of one layer in one tile (called by paint_tile).
void layout_symbols(const StyleResources& res, const Layer& layer, int layer_index, const TileLayer& data,
                    const std::function<QPointF(QPointF)>& to_css, double tile_css, double tile_zoom,
                    double zoom, std::vector<SymbolItem>* out);

// A symbol of a frame: the item and where its tile lies on the picture.
struct PlacedTile {
  const TilePicture* picture;
  QTransform tile_to_screen;  // tile CSS pixels to picture CSS pixels
};
// A symbol of the frame with the placement's decision.
struct PlacedSymbol {
  const SymbolItem* item;
  QPointF screen;
  double text_angle;  // degrees on the picture
  double icon_angle;
  bool show_text = false, show_icon = false;
};
// Places the frame's symbols: collisions by layer from the top, then sort key. The result is
// in drawing order (layers from the bottom, then sort key).
std::vector<PlacedSymbol> place_symbols(const std::vector<PlacedTile>& tiles, const Camera& camera, QSizeF size);
// Where a frame shows a tile picture: its transform onto the picture and the part shown
// (an ancestor stands in for a missing tile with the part over that tile).
struct FrameTile {
  std::shared_ptr<const TilePicture> picture;
  QTransform tile_to_screen;  // tile CSS pixels to picture CSS pixels
  QRectF part;                // in tile CSS pixels
  bool clipped = false;       // a part of a stand-in, not the tile's own picture
  bool live = false;          // a picture of the live layers only (drawn in their bands)
};
// Everything a frame draws, in drawing order: backgrounds, then band by band the tiles'
// pictures of that band (chart or live, as the band is) followed by the symbols of the band's symbol layers.
struct FramePlan {
  std::shared_ptr<const StyleResources> resources;  // keeps the pictures' style alive
  std::vector<QColor> backgrounds;
  std::vector<FrameTile> tiles;
  std::vector<PlacedSymbol> symbols;
  std::vector<int> bands;  // band of each layer
  int band_count = 0;
  std::vector<bool> band_live;  // the band's pictures are those of live tiles
  bool complete = true;  // every tile shows its own picture at this zoom
  bool covered = true;   // every tile shows some picture (its own or a stand-in)
  bool deferred = false;  // new pictures held back for the next frame (ask for one)
};
// The device pixels of a map of `size` (device pixels) that no wholly opaque cell of a chart
// picture of the frame covers, drawn upright with edges on whole device pixels as the QML item
// draws them: the backgrounds need only be drawn there. Turned, the whole map.
QRegion bare_region(const FramePlan& frame, QSize size, double dpr, bool upright);
// Draws the placed symbols of layers first..last (indexes into the style's layers).
void draw_symbols(QPainter& painter, const std::vector<PlacedSymbol>& placed, int first_layer, int last_layer);

// Registers the Noto Sans faces with Qt's font database once (fontconfig may not know them).
void ensure_fonts();
QFont font_for_stack(const Value& stack);
// The Noto Sans file that text in this font is drawn from.
std::string font_file(const QFont& font);

}  // namespace navorin::maplibre
