// Sprite sheets: every symbol of a chart set in a grid of 16 columns, with the renderer's
// sprite index, painted per palette and pixel ratio.
#include <cairo.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include <fcntl.h>
#include <unistd.h>

#include "style/style.h"

namespace navorin {
namespace {

// Cairo calls this repeatedly with pieces of the PNG in order; closure is the string that collects
// them.
cairo_status_t append_png(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Copies one cell onto the sheet at (x, y), source over, no scaling.
void place(cairo_t* sheet, const SymbolImage& img, int x, int y) {
  // The surface borrows the cell's pixels without copying. The const_cast is needed only for the
  // signature, as the surface serves as a source and isn't drawn on. Rows are size times 4 bytes,
  // with no padding.
  cairo_surface_t* cell = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(img.pixels.data())), CAIRO_FORMAT_ARGB32,
      img.size, img.size, img.size * 4);
  if (cairo_surface_status(cell) == CAIRO_STATUS_SUCCESS) {
    cairo_set_source_surface(sheet, cell, x, y);
    cairo_pattern_set_filter(cairo_get_source(sheet), CAIRO_FILTER_NEAREST);
    cairo_rectangle(sheet, x, y, img.size, img.size);
    cairo_fill(sheet);
  }
  // Cairo returns an error surface and not null on failure, so this call is right in both cases.
  cairo_surface_destroy(cell);
}

}  // namespace

// Draws the marks first and the fixed chart symbols after them, in the order given, so a cell's
// place depends on its position in that list. One symbol that can't be drawn gives up the whole
// sheet.
std::optional<SpriteSheet> paint_sprite_sheet(const std::vector<MarkSymbol>& marks, int palette,
                                              unsigned ratio) {
  // 32767 / 24 is 1365, so a single cell is at most 32760 pixels wide and the int conversions
  // below can't overflow.
  if (ratio == 0 || ratio > 32767u / 24u) return std::nullopt;
  const std::int64_t cell = 24 * static_cast<std::int64_t>(ratio);

  std::vector<std::pair<std::string, SymbolImage>> items;
  items.reserve(marks.size() + chart_symbol_names().size());
  for (const MarkSymbol& m : marks) {
    auto img = draw_mark_symbol(m, palette, ratio);
    if (!img) return std::nullopt;
    items.emplace_back(mark_icon_name(m), std::move(*img));
  }
  for (const std::string& name : chart_symbol_names()) {
    auto img = draw_chart_symbol(name, palette, ratio);
    if (!img) return std::nullopt;
    items.emplace_back(name, std::move(*img));
  }

  // Counts at least one cell, so an empty list still gives an image with a size. Twenty items at
  // ratio 2 have 48-pixel cells: the width is 16 * 48 = 768 and the height is two rows, 96.
  const std::int64_t m = std::max<std::int64_t>(static_cast<std::int64_t>(items.size()), 1);
  const std::int64_t width = std::min<std::int64_t>(m, 16) * cell;
  const std::int64_t height = (m + 15) / 16 * cell;
  if (width > 32767 || height > 32767) return std::nullopt;  // beyond Cairo's image limit
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height));
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return std::nullopt;
  }
  cairo_t* cr = cairo_create(surface);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);

  // A sorted map gives the index its member order; a repeated name points at the later cell.
  std::map<std::string, nlohmann::json> index;
  for (std::size_t k = 0; k < items.size(); ++k) {
    // Fills row by row: item 17 goes to the second column of the second row.
    std::int64_t x = static_cast<std::int64_t>(k % 16) * cell;
    std::int64_t y = static_cast<std::int64_t>(k / 16) * cell;
    place(cr, items[k].second, static_cast<int>(x), static_cast<int>(y));
    nlohmann::json entry = nlohmann::json::object();
    entry["x"] = x;
    entry["y"] = y;
    entry["width"] = cell;
    entry["height"] = cell;
    entry["pixelRatio"] = ratio;
    index[items[k].first] = std::move(entry);
  }
  // The context can still hold the last cell as its source, and that refers to pixels in items, so
  // items must live until here.
  cairo_destroy(cr);
  cairo_surface_flush(surface);

  SpriteSheet sheet;
  // The status is a plain value, so the surface can be freed before it is checked and no path
  // leaks it.
  cairo_status_t status = cairo_surface_write_to_png_stream(surface, append_png, &sheet.png);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) return std::nullopt;
  nlohmann::json j(index);
  sheet.index = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return sheet;
}

// Builds all sheets in memory, three palettes at two ratios with a PNG and an index each, so
// twelve files. Nothing is written here, and one failed sheet fails the whole set.
Result<FileContents> sprite_sheet_files(const std::vector<MarkSymbol>& marks, std::string_view set_name,
                                        const std::string& tile_set_path) {
  std::size_t slash = tile_set_path.find_last_of('/');
  // The sheets go beside the tile set: "a/b" gives "a", a bare name gives "." and "/b" gives an
  // empty text that becomes "/".
  std::string folder = slash == std::string::npos ? "." : tile_set_path.substr(0, slash);
  if (folder.empty()) folder = "/";
  static constexpr const char* kPalettes[] = {"day", "dusk", "night"};
  FileContents out;
  for (int p = 0; p < 3; ++p) {
    for (unsigned ratio : {1u, 2u}) {
      auto sheet = paint_sprite_sheet(marks, p, ratio);
      if (!sheet) return make_error("couldn't draw the chart symbols");
      // The root folder is left out because the slash that follows would double it.
      std::string base = (folder == "/" ? "" : folder) + "/" + std::string(set_name) + "-sprite-" +
                         kPalettes[p] + (ratio == 2 ? "@2x" : "");
      // The extension is appended, not swapped: a set name with a dot must still give the
      // files that the style's sprite address names.
      out.emplace_back(base + ".png", std::move(sheet->png));
      out.emplace_back(base + ".json", std::move(sheet->index));
    }
  }
  return out;
}

Result<void> write_sprite_sheets(const std::vector<MarkSymbol>& marks, std::string_view set_name,
                                 const std::string& tile_set_path) {
  auto files = sprite_sheet_files(marks, set_name, tile_set_path);
  if (!files) return files.error();
  StagedFiles staged;
  for (const auto& [path, data] : *files)
    if (auto r = staged.write(path, data); !r) return r;
  return staged.commit();
}

// paths_ holds only files not yet in place, since commit empties it on success, so this removes
// leftovers and never a finished file.
StagedFiles::~StagedFiles() {
  for (const std::string& p : paths_) ::unlink((p + ".part").c_str());
}

Result<void> StagedFiles::write(const std::string& path, std::string_view data) {
  // write_file_atomic makes "<path>.part" appear complete or not at all.
  if (auto r = write_file_atomic(path + ".part", data); !r) return make_error("Can't write " + path + ": " + r.message());
  // Recorded only after the write worked; from here on the set owns the part file.
  paths_.push_back(path);
  return {};
}

// Takes over a "<path>.part" that was written elsewhere: commit renames it with the others, and
// the destructor removes it if that doesn't happen.
void StagedFiles::adopt(const std::string& path) { paths_.push_back(path); }

// Renames in the order of adding and stops at the first failure. If the third of five fails, the
// first two files stay in place and the last three part files are left to the destructor.
Result<void> StagedFiles::commit() {
  std::set<std::string> folders;
  for (std::size_t i = 0; i < paths_.size(); ++i) {
    const std::string& p = paths_[i];
    if (::rename((p + ".part").c_str(), p.c_str()) != 0) {
      // The message has to be built before the erase, because p refers to an element of paths_.
      auto e = make_error("Can't write " + p + ": " + std::strerror(errno));
      // What is in place stays; the rest is dropped with the set.
      paths_.erase(paths_.begin(), paths_.begin() + static_cast<std::ptrdiff_t>(i));
      return e;
    }
    std::size_t slash = p.find_last_of('/');
    // The set makes sure that a folder shared by many files is synced once. A bare name belongs to
    // ".", and "/name" to "/".
    folders.insert(slash == std::string::npos ? "." : slash == 0 ? "/" : p.substr(0, slash));
  }
  // After this the destructor has nothing to remove, and the object can be filled again.
  paths_.clear();
  // The renames themselves must survive a power cut.
  for (const std::string& f : folders) {
    int fd = ::open(f.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
  }
  return {};
}

}  // namespace navorin
