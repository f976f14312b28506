// vtdbview: lists a graphics archive or font and exports records, textures
// and fonts as PNG sheets for reviewing the art.
//   vtdbview list <archive>
//   vtdbview export <archive> <record|*> <out folder> [--grid] [--alpha] [--scale n]
//   vtdbview font <file.fnt> <out.png> [sample text]
//   vtdbview picture <image file> <out.png>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/file_paths.h"
#include "game/assets/agf_image.h"
#include "game/assets/power_font.h"
#include "game/assets/vtdb.h"
#include "tools/mkbase/png_write.h"

namespace {

// Over a dark checkerboard unless the alpha is kept.
std::vector<uint32_t> Flatten(const std::vector<uint32_t>& px, int w, int h, bool keep_alpha) {
  if (keep_alpha) return px;
  std::vector<uint32_t> out(px.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t p = px[static_cast<size_t>(y) * w + x];
      // One grey serves all three channels, in squares of 8 pixels.
      uint32_t bg = ((x / 8 + y / 8) % 2) ? 0x30 : 0x40;
      uint32_t a = p >> 24, o = 0xFF000000u;
      // Blends each colour channel with the grey by alpha. A channel of 255 at alpha 128 over 0x40
      // gives 159. The result is opaque.
      for (int s = 0; s < 24; s += 8) o |= ((((p >> s) & 255) * a + bg * (255 - a)) / 255) << s;
      out[static_cast<size_t>(y) * w + x] = o;
    }
  return out;
}

bool SavePng(const std::string& path, const std::vector<uint32_t>& px, int w, int h, bool keep_alpha) {
  std::vector<uint8_t> png = mkbase::EncodePng(Flatten(px, w, h, keep_alpha), w, h);
  // The view borrows the bytes of png, which stays alive until the write returns.
  return vrl::WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}

vrl::TVTDb OpenArchive(const std::string& path) {
  vrl::TVTDb db;
  db.FileName = path;
  db.OpenMode = vrl::TOpenModes::opReadOnly;
  // The first four bytes choose the signature to open with. A file that cannot be read or is too
  // short keeps the default, and the caller learns of trouble from Open, which this function does
  // not call.
  std::string head;
  if (vrl::ReadWholeFile(path, head, 1u << 30) && head.size() >= 4 && head.compare(0, 4, "AFNX") == 0)
    db.Signature = vrl::kAfnxSignature;
  return db;
}

// Enlargement of exported textures, set by --scale before the first export.
int g_scale = 1;

// Returns 0 or 1 so that main can add up the failures.
int ExportRecord(const vrl::TVTDb& db, const std::string& name, const std::string& dir, bool grid, bool alpha) {
  vrl::TAGFImage img;
  int rc = img.LoadFromArchive(db, vrl::FMT_A8R8G8B8, name);
  if (rc != 0) {
    std::fprintf(stderr, "%s: image error %d\n", name.c_str(), rc);
    return 1;
  }
  for (size_t t = 0; t < img.Textures.size(); ++t) {
    // Flattening comes before the grid, so the grid's pixels are not blended with the
    // checkerboard.
    std::vector<uint32_t> px = Flatten(img.Textures[t], img.TextureWidth, img.TextureHeight, alpha);
    // Marks every second pixel along the first row and column of each pattern, giving a dotted
    // line that leaves part of the art visible.
    if (grid)
      for (int y = 0; y < img.TextureHeight; ++y)
        for (int x = 0; x < img.TextureWidth; ++x)
          if ((x % img.PatternWidth == 0 || y % img.PatternHeight == 0) && ((x + y) & 1))
            px[static_cast<size_t>(y) * img.TextureWidth + x] = 0xFF806030;
    // The texture number is added only when a record has several textures, so a single one keeps
    // the plain record name.
    std::string out = dir + "/" + name + (img.Textures.size() > 1 ? "_" + std::to_string(t) : "") + ".png";
    const int k = g_scale, W = img.TextureWidth * k, H = img.TextureHeight * k;
    std::vector<uint32_t> big(static_cast<size_t>(W) * H);
    // Each source pixel becomes a k by k block without smoothing: at scale 2, columns 0 and 1 both
    // read source column 0.
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        big[static_cast<size_t>(y) * W + x] = px[static_cast<size_t>(y / k) * img.TextureWidth + x / k];
    // The pixels were flattened above if that was wanted, so alpha is kept here to avoid doing it
    // twice. A failed write ends this record's export.
    if (!SavePng(out, big, W, H, true)) return 1;
    std::printf("%s  %dx%d patterns %dx%d count %d\n", out.c_str(), img.TextureWidth, img.TextureHeight,
                img.PatternWidth, img.PatternHeight, img.PatternCount);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: vtdbview list <archive>\n"
                 "       vtdbview export <archive> <record|*> <out folder> [--grid] [--alpha] [--scale n]\n"
                 "       vtdbview font <file.fnt> <out.png> [sample text]\n"
                 "       vtdbview picture <image file> <out.png>\n");
    // Exit code 2 stands for wrong usage, 1 for work that failed.
    return 2;
  }
  const std::string cmd = argv[1];
  if (cmd == "list") {
    vrl::TVTDb db = OpenArchive(argv[2]);
    int rc = db.Open();
    if (rc != 0) {
      std::fprintf(stderr, "%s\n", vrl::TVTDb::ErrorText(rc));
      return 1;
    }
    for (const vrl::TVTDbEntry& e : db.Table())
      std::printf("%-24s coding %u  stored %8d  decoded %8d  crc %08X\n", e.name.c_str(), e.coding, e.stored_size,
                  e.decoded_size, e.crc);
    return 0;
  }
  if (cmd == "export" && argc >= 5) {
    bool grid = false, alpha = false;
    // Options follow the three fixed arguments in any order, and unknown ones are passed over.
    for (int i = 5; i < argc; ++i) {
      grid |= !std::strcmp(argv[i], "--grid"), alpha |= !std::strcmp(argv[i], "--alpha");
      // Taking the number advances i, so it is not examined as an option. The scale is held to 1
      // through 8: 20 becomes 8, and text that is no number reads as 0 and becomes 1.
      if (!std::strcmp(argv[i], "--scale") && i + 1 < argc) g_scale = std::max(1, std::min(8, std::atoi(argv[++i])));
    }
    vrl::TVTDb db = OpenArchive(argv[2]);
    int rc = db.Open();
    if (rc != 0) {
      std::fprintf(stderr, "%s\n", vrl::TVTDb::ErrorText(rc));
      return 1;
    }
    // Failures are counted instead of ending the run, so one bad record does not keep the others
    // from being exported.
    int fails = 0;
    if (std::string(argv[3]) == "*") {
      // The SIZEDATA entry is left out of the export of all records.
      for (const vrl::TVTDbEntry& e : db.Table())
        if (e.name != "SIZEDATA") fails += ExportRecord(db, e.name, argv[4], grid, alpha);
    } else {
      fails += ExportRecord(db, argv[3], argv[4], grid, alpha);
    }
    return fails ? 1 : 0;
  }
  if (cmd == "font" && argc >= 4) {
    vrl::TPowerFont font;
    if (!font.LoadFromFile(argv[2], vrl::FMT_A8R8G8B8)) {
      std::fprintf(stderr, "font not loaded\n");
      return 1;
    }
    // The glyph sheet, then sample lines laid out with the font's widths.
    const vrl::TAGFImage& img = font.Image;
    std::string sample = argc >= 5 ? argv[4] : "The quick brown fox jumps over 13 lazy dogs! #$FF8020Frags: 25";
    const int line_h = font.PatternHeight + 4;
    // The width fits the glyph sheet or the sample with 4 pixels on either side. Only the sample
    // is measured; the two fixed lines are clipped if they are wider.
    const int w = std::max(img.TextureWidth, font.TextWidth(sample) + 8), h = img.TextureHeight + 3 * line_h + 8;
    std::vector<uint32_t> px(static_cast<size_t>(w) * h, 0xFF202428);
    for (int y = 0; y < img.TextureHeight; ++y)
      for (int x = 0; x < img.TextureWidth; ++x) {
        uint32_t p = img.Textures[0][static_cast<size_t>(y) * img.TextureWidth + x];
        uint32_t a = p >> 24;
        // The sheet shows the glyphs' alpha alone, as white over dark grey: alpha 0 gives 0x28 and
        // 255 gives full white. The texture's colours are ignored here.
        uint32_t v = (0xFF * a + 0x28 * (255 - a)) / 255;
        px[static_cast<size_t>(y) * w + x] = 0xFF000000u | v << 16 | v << 8 | v;
      }
    // The layout calls below hand their placed glyphs to this function, which draws them into px.
    auto put = [&](const vrl::PlacedGlyph& g) {
      for (int y = 0; y < font.PatternHeight; ++y)
        for (int x = 0; x < font.PatternWidth; ++x) {
          uint32_t t = img.PatternTexel(g.pattern, x, y);
          int X = g.x + x, Y = g.y + y;
          // Drops pixels outside the picture, which a long fixed line can produce.
          if (X < 0 || Y < 0 || X >= w || Y >= h) continue;
          uint32_t a = t >> 24;
          uint32_t& d = px[static_cast<size_t>(Y) * w + X];
          // The new pixel is built apart from d, because each channel still reads the old
          // background from d.
          uint32_t o = 0xFF000000u;
          for (int s = 0; s < 24; s += 8) {
            // Tints the texel with the glyph's colour: 255 times 0x80 gives 128. Coverage comes
            // from the texel's alpha; the alpha in the glyph's colour is not used.
            uint32_t src = (((t >> s) & 255) * ((g.colour >> s) & 255)) / 255;
            o |= ((src * a + ((d >> s) & 255) * (255 - a)) / 255) << s;
          }
          d = o;
        }
    };
    // The three lines start 4 pixels below the sheet and lie line_h apart, matching the height
    // reserved above.
    font.LayoutColorText(sample, 4, img.TextureHeight + 4, 0xFFFFFFFF, put);
    font.LayoutText("0123456789 ^1colour ^7codes abc XYZ", 4, img.TextureHeight + 4 + line_h, 0xFFFFD040, put);
    font.LayoutText("Sudden Death! AWAITING GAME STATE", 4, img.TextureHeight + 4 + 2 * line_h, 0xFF80C0FF, put);
    return SavePng(argv[3], px, w, h, true) ? 0 : 1;
  }
  if (cmd == "picture" && argc >= 4) {
    try {
      vrl::TBitmapEx bmp;
      bmp.LoadFromFile(argv[2]);
      // Transparent parts are shown over the checkerboard, since alpha is not kept.
      return SavePng(argv[3], bmp.Pixels, bmp.Width, bmp.Height, false) ? 0 : 1;
    } catch (const vrl::ImageLoadError& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return 1;
    }
  }
  // A known command with too few arguments also ends up here.
  std::fprintf(stderr, "unknown command\n");
  return 2;
}
