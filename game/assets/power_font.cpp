/*
 * Reads a font archive into a glyph picture plus a width and height per glyph, then measures,
 * aligns and lays out byte-coded text with them. Both public loaders go through Load, which sets
 * Loaded last; measuring gives 0 and layout gives false until then. Layout draws nothing itself:
 * it hands each glyph to the caller's function and moves the pen by the glyph's scaled width.
 * Bytes outside the font's range take no space and are skipped.
 */
#include "game/assets/power_font.h"

#include <algorithm>
#include <memory>

#include "common/byte_io.h"
#include "game/assets/vtdb.h"

namespace vrl {

// The record is three 32-bit numbers (count, first character code, reserved) and then a width and
// height pair per glyph, so two glyphs need 12 + 16 = 28 bytes. The outputs may be partly filled
// when this returns false, so callers should pass temporaries, as Load does.
bool ParseFontSizeData(const uint8_t* data, size_t size, int32_t& first, int32_t& reserved,
                       std::vector<int32_t>& widths, std::vector<int32_t>& heights) {
  ByteReader r(data, size);
  int32_t n = r.I32();
  first = r.I32();
  reserved = r.I32();
  // The count must fit the record and a byte-coded character set.
  if (r.Failed() || n < 0 || n > kMaxFontGlyphs || r.Remaining() < static_cast<size_t>(n) * 8) return false;
  widths.assign(n, 0);
  heights.assign(n, 0);
  for (int i = 0; i < n; ++i) {
    widths[i] = r.I32();
    heights[i] = r.I32();
    // Glyph sizes far outside any picture are damage, not a font.
    if (widths[i] < 0 || widths[i] > 4096 || heights[i] < 0 || heights[i] > 4096) return false;
  }
  return r.Ok();
}

bool TPowerFont::LoadFromFile(const std::string& path, int32_t format, std::string* why) {
  return Load(path, format, true, why);
}

bool TPowerFont::DescribeFromFile(const std::string& path, int32_t format, std::string* why) {
  return Load(path, format, false, why);
}

// Everything is read into locals and moved into the members only after the last check, which is
// what keeps a refused file from changing the font.
bool TPowerFont::Load(const std::string& path, int32_t format, bool texels, std::string* why) {
  auto refuse = [&](const std::string& reason) {
    if (why) *why = reason;
    return false;
  };
  if (Loaded) return refuse("a font is loaded already");
  // Shared because a picture that is only described still needs the archive after this function
  // returns, to fetch its texels.
  auto db = std::make_shared<TVTDb>();
  db->FileName = path;
  db->OpenMode = TOpenModes::opReadOnly;
  db->Signature = kAfnxSignature;
  if (const int rc = db->Open(); rc != 0) return refuse(std::string("not a font file (") + TVTDb::ErrorText(rc) + ")");
  std::vector<uint8_t> rec;
  TAGFImage img;
  if (texels) {
    if (const int rc = db->ReadRecordStr("font", rec); rc != 0)
      return refuse(std::string("glyph picture unreadable (") + TVTDb::ErrorText(rc) + ")");
    if (img.LoadFromAGF(rec.data(), rec.size(), format) != 0) return refuse("glyph picture damaged");
  } else {
    int32_t size = 0;
    // Read only for its error code, which tells an unreadable record from a damaged one; `rec` is
    // overwritten by the sizes below.
    if (const int rc = db->ReadRecordPrefix("font", 0, rec, size); rc != 0)
      return refuse(std::string("glyph picture unreadable (") + TVTDb::ErrorText(rc) + ")");
    if (img.DescribeFromArchive(db, format, "font") != 0) return refuse("glyph picture damaged");
  }
  if (const int rc = db->ReadRecordStr("sizedata", rec); rc != 0)
    return refuse(std::string("glyph sizes unreadable (") + TVTDb::ErrorText(rc) + ")");
  int32_t first = 0, reserved = 0;
  std::vector<int32_t> w, h;
  if (!ParseFontSizeData(rec.data(), rec.size(), first, reserved, w, h)) return refuse("glyph sizes damaged");
  Image = std::move(img);
  PatternWidth = Image.PatternWidth;
  PatternHeight = Image.PatternHeight;
  FirstChar = first;
  Reserved = reserved;
  GlyphCount = static_cast<int32_t>(w.size());
  Widths = std::move(w);
  Heights = std::move(h);
  Loaded = 1;
  return true;
}

// Widths, Heights and GlyphCount keep their old values; clearing Loaded is what disables them and
// lets Load run again.
uint8_t TPowerFont::Finalize() {
  uint8_t was = Loaded;
  Image.Finalize();
  Loaded = 0;
  return was;
}

// FirstChar comes from the file unchecked, so the subtraction is done in 64 bits. With FirstChar
// 32, 'A' (65) gives 33 and code 31 gives -1.
int TPowerFont::GlyphIndex(unsigned char c) const {
  int64_t i = static_cast<int64_t>(c) - FirstChar;
  return (i >= 0 && i < GlyphCount) ? static_cast<int>(i) : -1;
}

int TPowerFont::TextWidth(std::string_view text) const {
  if (!Loaded) return 0;
  int64_t w = 0;
  for (unsigned char c : text) {
    int i = GlyphIndex(c);
    // Each glyph is rounded down on its own, exactly as the pen advances in LayoutText, so width 9
    // at Scale 128 adds 4. Rounding the sum instead would make alignment drift from the drawn
    // text.
    if (i >= 0) w += static_cast<int64_t>(Widths[i]) * Scale / 256;
  }
  return static_cast<int>(w);
}

int TPowerFont::TextHeight(std::string_view text) const {
  if (!Loaded) return 0;
  int64_t h = 0;
  for (unsigned char c : text) {
    int i = GlyphIndex(c);
    if (i >= 0) h = std::max<int64_t>(h, static_cast<int64_t>(Heights[i]) * Scale / 256);
  }
  return static_cast<int>(h);
}

// For a text 100 wide in a clip from 0 to 640 with no offset, x becomes 2, 536 or 270 for
// alignments 1, 2 and 3.
void TPowerFont::AlignPosition(std::string_view text, int& x, int& y, int halign, int valign, const ClipRect& clip,
                               int ox, int oy) const {
  switch (halign) {
    case 1:
      x = clip.left + 2 - ox;
      break;
    case 2:
      x = clip.right - TextWidth(text) - 4 - ox;
      break;
    case 3:
      x = (clip.left + clip.right - TextWidth(text)) / 2 - ox;
      break;
    default:
      break;
  }
  switch (valign) {
    case 1:
      y = clip.top + 2 - oy;
      break;
    case 2:
      y = clip.bottom - TextHeight(text) - 4 - oy;
      break;
    case 3:
      y = (clip.top + clip.bottom - TextHeight(text)) / 2 - oy;
      break;
    default:
      break;
  }
}

bool TPowerFont::LayoutText(std::string_view text, int x, int y, uint32_t colour,
                            const std::function<void(const PlacedGlyph&)>& put) const {
  if (!Loaded || text.empty()) return false;
  for (unsigned char c : text) {
    int i = GlyphIndex(c);
    if (i < 0) continue;
    put(PlacedGlyph{i, x, y, colour, Scale});
    x += static_cast<int>(static_cast<int64_t>(Widths[i]) * Scale / 256);
  }
  return true;
}

namespace {
// `out` is written only on success.
bool ParseHex(std::string_view s, uint32_t& out) {
  uint32_t v = 0;
  if (s.empty()) return false;
  for (char c : s) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    v = v << 4 | static_cast<uint32_t>(d);
  }
  out = v;
  return true;
}
}  // namespace

bool TPowerFont::LayoutColorText(std::string_view text, int x, int y, uint32_t colour,
                                 const std::function<void(const PlacedGlyph&)>& put) const {
  if (!Loaded || text.empty()) return false;
  const int len = static_cast<int>(text.size());
  uint32_t current = colour;
  // Positions count from 1, as the escape rule is written.
  for (int i = 1; i <= len; ++i) {
    // The last test ensures all six digits are present: in an 8-character text only i = 1 passes.
    // A shorter tail is drawn as ordinary characters.
    if (text[i - 1] == '#' && i < len && text[i] == '$' && i < len - 6) {
      uint32_t v;
      // "$" and six digits: the "$" marks hexadecimal, the digits give RRGGBB.
      current = ParseHex(text.substr(i + 1, 6), v) ? ((v & 0xFFFFFF) | (colour & 0xFF000000u)) : colour;
      i += 8;
      if (i > len) break;
    }
    int g = GlyphIndex(static_cast<unsigned char>(text[i - 1]));
    if (g < 0) continue;
    put(PlacedGlyph{g, x, y, current, Scale});
    x += static_cast<int>(static_cast<int64_t>(Widths[g]) * Scale / 256);
  }
  return true;
}

}  // namespace vrl
