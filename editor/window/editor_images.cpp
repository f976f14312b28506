/*
 * Loads the editor's pictures from an archive and the map's palette from BMP bytes, and draws
 * single tiles from them. Both sources pass through FromPixels, which copies the pixels into a
 * QImage and works out the tile grid that Draw uses.
 */
#include "editor/window/editor_images.h"

#include <cstdlib>

#include "game/assets/agf_image.h"
#include "game/assets/bitmap_ex.h"
#include "game/assets/vtdb.h"

namespace vrl::editor {

namespace {

const char* const kImageNames[] = {"brick", "pointer", "bar", "sel", "OBJ", "doortrigger", "sl", "logo"};

constexpr int kTileWidth = 32, kTileHeight = 16;

// Only whole tiles count: a width of 100 with tiles of 32 gives 3 columns, and the rest is never
// drawn. The pattern sizes must not be 0, as they are divisors.
PatternImage FromPixels(const uint32_t* pixels, int width, int height, int pattern_width, int pattern_height) {
  PatternImage out;
  out.texture = QImage(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.texture.scanLine(y));
    for (int x = 0; x < width; ++x) line[x] = pixels[static_cast<size_t>(y) * width + x];
  }
  out.pattern_width = pattern_width;
  out.pattern_height = pattern_height;
  out.columns = width / pattern_width;
  out.count = out.columns * (height / pattern_height);
  return out;
}

}  // namespace

void PatternImage::Draw(QPainter& p, int n, int x, int y) const {
  // Also protects the divisions below, since a picture with no columns has a count of 0.
  if (n < 0 || n >= count) return;
  // Tiles are numbered along the rows: with 8 columns of 32 x 16 tiles, tile 10 is column 2, row
  // 1, at 64, 16.
  const QRect source((n % columns) * pattern_width, (n / columns) * pattern_height, pattern_width, pattern_height);
  p.drawImage(QPoint(x, y), texture, source);
}

bool EditorImages::Load(const std::string& archive_path, std::string& error) {
  TVTDb archive;
  archive.FileName = archive_path;
  archive.OpenMode = TOpenModes::opReadOnly;
  if (const int r = archive.Open(); r != 0) {
    error = "cannot read " + archive_path + " (" + TVTDb::ErrorText(r) + ")";
    return false;
  }
  for (const char* name : kImageNames) {
    TAGFImage image;
    if (image.LoadFromArchive(archive, FMT_A8R8G8B8, name) != 0 || image.TextureCount < 1) {
      error = "cannot read the picture \"" + std::string(name) + "\" of " + archive_path;
      return false;
    }
    images_[name] = FromPixels(image.Textures[0].data(), image.TextureWidth, image.TextureHeight, image.PatternWidth,
                               image.PatternHeight);
  }
  return true;
}

const PatternImage& EditorImages::Get(const std::string& name) const {
  static const PatternImage kNone;
  const auto it = images_.find(name);
  return it == images_.end() ? kNone : it->second;
}

bool EditorImages::SetPalette(const std::vector<uint8_t>& bmp, bool transparent, int32_t transcolor) {
  // Dropped before anything can fail, so a refused picture leaves no palette rather than the
  // previous one.
  palette_ = PatternImage();
  if (bmp.empty()) return true;
  TBitmapEx picture;
  try {
    picture.LoadBmp(bmp.data(), bmp.size());
  } catch (const ImageLoadError&) {
    return false;
  }
  // Less than one tile would give an empty grid.
  if (picture.Width < kTileWidth || picture.Height < kTileHeight) return false;
  if (transparent) {
    // The colour holds red in its low byte while the pixels hold it in bits 16 to 23, so red and
    // blue trade places: 0x0000FF becomes 0xFFFF0000.
    const uint32_t key = 0xFF000000u | (transcolor & 0xFF) << 16 | (transcolor & 0xFF00) | (transcolor >> 16 & 0xFF);
    for (uint32_t& px : picture.Pixels)
      if ((px | 0xFF000000u) == key) px = 0;
  }
  palette_ = FromPixels(picture.Pixels.data(), picture.Width, picture.Height, kTileWidth, kTileHeight);
  return true;
}

std::string EditorBaseDir(const std::string& program_dir) {
  const char* home = std::getenv("VRL_HOME");
  // An empty VRL_HOME counts as unset.
  if (home != nullptr && *home != '\0') return home;
  return program_dir + "/basevrl";
}

}  // namespace vrl::editor
