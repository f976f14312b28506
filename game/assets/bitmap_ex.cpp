/*
 * Decodes TGA, BMP and JPEG pictures into 32-bit ARGB pixels, top row first, and encodes pixels as
 * TGA or 24-bit BMP. LoadFromFile picks the decoder by the file's extension, LoadFromStream by the
 * leading bytes. Each decoder checks the header and the size limits, fills a separate TBitmapEx
 * and moves its pixels over at the end, so one that throws ImageLoadError leaves the old picture's
 * pixels in place. A file that does not exist gives a drawn placeholder instead of an error.
 */
#include "game/assets/bitmap_ex.h"

#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "common/byte_io.h"
#include "common/file_paths.h"
#include "common/text_words.h"
#include "game/assets/bmp_rle.h"

namespace vrl {

namespace {

const char kNotTrueColor[] = "TGA graphics is not in True-Color";
const char kColorMapped[] = "Color-mapped TGA is not supported";
const char kBadDepth[] = "Invalid TGA Bit-depth!";
const char kMirrored[] = "Mirrored TGA is not supported!";
const char kReadError[] = "Stream read error";
const char kBadBitmap[] = "Bitmap image is not valid";

uint32_t Argb(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
}

bool EndsWithNoCase(const std::string& s, const char* ext) {
  size_t n = std::strlen(ext);
  return s.size() >= n && SameText(std::string_view(s).substr(s.size() - n), ext);
}

// 5 x 7 glyphs for the placeholder's text, one byte per row, bit 4 leftmost.
struct MiniGlyph {
  char c;
  uint8_t rows[7];
};
const MiniGlyph kMiniFont[] = {
    {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}}, {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
};

// Unpacks bits of a masked 16/32-bit BMP channel to 8 bits.
struct Channel {
  uint32_t mask = 0;
  int shift = 0, bits = 0;
  // Finds where the mask starts and how many set bits follow without a gap: 0x03E0 gives shift 5
  // and 5 bits. An empty mask returns first, as the search for its lowest bit would never end.
  explicit Channel(uint32_t m = 0) : mask(m) {
    if (!m) return;
    while (!((m >> shift) & 1)) ++shift;
    while (shift + bits < 32 && ((m >> (shift + bits)) & 1)) ++bits;
  }
  uint8_t Get(uint32_t v) const {
    if (!mask || bits == 0) return 0;
    uint32_t x = (v & mask) >> shift;
    uint32_t maxv = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1);
    // Scales to 0..255 and rounds to the nearest value: of 5 bits, 31 gives 255 and 16 gives (16 *
    // 255 + 15) / 31 = 132.
    return static_cast<uint8_t>((static_cast<uint64_t>(x) * 255 + maxv / 2) / maxv);
  }
};

}  // namespace

// The area is multiplied in 64 bits and checked before any member changes. Every pixel starts as
// 0, which is transparent black.
void TBitmapEx::SetSize(int w, int h) {
  if (w < 0 || h < 0 || w > kMaxImageSide || h > kMaxImageSide || static_cast<int64_t>(w) * h > kMaxImagePixels)
    throw ImageLoadError(kPictureTooLarge);
  Width = w;
  Height = h;
  Pixels.assign(static_cast<size_t>(w) * h, 0);
}

// Extensions are compared without regard to case. A .dat file is read as JPEG, and any extension
// not listed as BMP, whose decoder then checks the signature.
void TBitmapEx::LoadFromFile(const std::string& path) {
  Placeholder = 0;
  if (!FileExists(path)) {
    MakePlaceholder();
    return;
  }
  std::string bytes;
  if (!ReadWholeFile(path, bytes, kMaxImageFileSize)) throw ImageLoadError(kReadError);
  const uint8_t* d = reinterpret_cast<const uint8_t*>(bytes.data());
  if (EndsWithNoCase(path, ".tga")) LoadTga(d, bytes.size());
  else if (EndsWithNoCase(path, ".jpg") || EndsWithNoCase(path, ".dat")) LoadJpeg(d, bytes.size());
  else LoadBmp(d, bytes.size());
}

void TBitmapEx::LoadFromStream(const uint8_t* data, size_t size) {
  Placeholder = 0;
  // 18 bytes is the length of a TGA header, and it also covers the signature bytes read below. TGA
  // has no signature at its start, so it is what remains when the other two do not match.
  if (size < 18) throw ImageLoadError(kReadError);
  if (data[0] == 'B' && data[1] == 'M') LoadBmp(data, size);
  else if (data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF && data[3] == 0xE0) LoadJpeg(data, size);
  else LoadTga(data, size);
}

void TBitmapEx::MakePlaceholder() {
  SetSize(64, 64);
  SourceBits = 32;
  const uint32_t orange = Argb(255, 255, 174, 0), white = Argb(255, 255, 255, 255), black = Argb(255, 0, 0, 0);
  // Two sets of diagonals, 8 pixels apart, cross into a lattice. The 64 added to x - y keeps the
  // left side of % from going negative.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) Pixels[y * 64 + x] = ((x + y) % 8 == 0 || (x - y + 64) % 8 == 0) ? orange : white;
  // Solid box behind the text at (5, 25), then the text in black.
  const char* text = "NO IMAGE";
  // Each of the 8 letters takes 6 pixels, 5 for the glyph and 1 for the gap, so the box is 8 * 6 +
  // 3 = 51 wide and covers x 5 to 55 and y 25 to 35.
  int tx = 5, ty = 25, len = static_cast<int>(std::strlen(text));
  for (int y = ty; y < ty + 11 && y < 64; ++y)
    for (int x = tx; x < tx + len * 6 + 3 && x < 64; ++x) Pixels[y * 64 + x] = orange;
  for (int i = 0; i < len; ++i) {
    // The space has no glyph in the table, so nothing is drawn for it and its cell stays orange.
    for (const MiniGlyph& g : kMiniFont) {
      if (g.c != text[i]) continue;
      for (int r = 0; r < 7; ++r)
        for (int b = 0; b < 5; ++b)
          if (g.rows[r] & (0x10 >> b)) {
            int x = tx + 2 + i * 6 + b, y = ty + 2 + r;
            if (x < 64) Pixels[y * 64 + x] = black;
          }
    }
  }
  Placeholder = 1;
}

void TBitmapEx::LoadTga(const uint8_t* data, size_t size) {
  if (size < 18) throw ImageLoadError(kReadError);
  ByteReader r(data, size);
  uint8_t id_len = r.U8(), cmap_type = r.U8(), type = r.U8();
  // Passes over the 5 bytes of the colour map description and the 4 of the picture's origin.
  r.Skip(5 + 4);
  int w = r.U16(), h = r.U16();
  uint8_t depth = r.U8(), desc = r.U8();
  if (type != 2 && type != 10) throw ImageLoadError(kNotTrueColor);
  if (cmap_type != 0) throw ImageLoadError(kColorMapped);
  if (depth != 24 && depth != 32) throw ImageLoadError(kBadDepth);
  // Bit 4 of the descriptor means columns stored from right to left.
  if (desc & 0x10) throw ImageLoadError(kMirrored);
  r.Skip(id_len);
  if (r.Failed()) throw ImageLoadError(kReadError);
  const int bpp = depth / 8;
  const size_t total = static_cast<size_t>(w) * h;
  if (w > kMaxImageSide || h > kMaxImageSide || static_cast<int64_t>(total) > kMaxImagePixels)
    throw ImageLoadError(kPictureTooLarge);
  if (type == 2 && r.Remaining() < total * bpp) throw ImageLoadError(kReadError);
  // A run-length packet (a header byte and one pixel) yields at most 128
  // pixels: a picture larger than the data can describe is refused before
  // its buffer is allocated, as decoding would run out of data anyway.
  if (type == 10 && total > r.Remaining() / (1 + bpp) * 128) throw ImageLoadError(kReadError);
  std::vector<uint8_t> raw(total * bpp);
  if (type == 2) {
    r.Bytes(raw.data(), raw.size());
  } else {
    size_t filled = 0;
    while (filled < total) {
      uint8_t hdr = r.U8();
      // The low 7 bits hold the pixel count less one, and the high bit tells a repeated pixel from
      // literal ones: 0x83 is one pixel repeated 4 times, 0x03 is followed by 4 pixels. Packets
      // may run on from one row into the next, as only the total is counted.
      size_t count = (hdr & 127u) + 1;
      if (count > total - filled) count = total - filled;  // packet cut at the end
      if (hdr & 128) {
        uint8_t px[4];
        r.Bytes(px, bpp);
        for (size_t i = 0; i < count; ++i) std::memcpy(&raw[(filled + i) * bpp], px, bpp);
      } else {
        r.Bytes(&raw[filled * bpp], count * bpp);
      }
      // Checked after each packet, so data that ends early stops the loop instead of filling the
      // rest of the picture.
      if (r.Failed()) throw ImageLoadError(kReadError);
      filled += count;
    }
  }
  TBitmapEx out;
  out.SetSize(w, h);
  out.SourceBits = depth;
  const bool top_first = (desc & 0x20) != 0;
  for (int sy = 0; sy < h && total > 0; ++sy) {
    // Bit 5 of the descriptor marks rows stored top first; otherwise the first stored row is the
    // bottom one.
    int dy = top_first ? sy : h - 1 - sy;
    const uint8_t* s = raw.data() + static_cast<size_t>(sy) * w * bpp;
    uint32_t* d = out.Pixels.data() + static_cast<size_t>(dy) * w;
    // The file stores blue, green, red and then alpha. At 24 bits there is no alpha and the pixel
    // is made opaque.
    for (int x = 0; x < w; ++x, s += bpp) d[x] = Argb(bpp == 4 ? s[3] : 255, s[2], s[1], s[0]);
  }
  Width = out.Width;
  Height = out.Height;
  SourceBits = out.SourceBits;
  Pixels = std::move(out.Pixels);
}

// Accepts the 12-byte core header, with 16-bit sizes and 3-byte palette entries, and headers of 40
// to 256 bytes, with 32-bit sizes and 4-byte entries. The header decides where palette, masks and
// pixels are read; all of them are checked before the picture is allocated.
void TBitmapEx::LoadBmp(const uint8_t* data, size_t size) {
  ByteReader r(data, size);
  if (r.U8() != 'B' || r.U8() != 'M') throw ImageLoadError(kBadBitmap);
  r.Skip(8);
  uint32_t off_bits = r.U32();
  size_t info_pos = r.Pos();
  uint32_t info_size = r.U32();
  int64_t w, h;
  int bpp;
  uint32_t compression = 0, clr_used = 0;
  uint32_t masks[4] = {0, 0, 0, 0};
  int pal_entry = 4;
  if (info_size == 12) {
    w = r.I16();
    h = r.I16();
    r.U16();
    bpp = r.U16();
    pal_entry = 3;
  } else if (info_size >= 40 && info_size <= 256) {
    w = r.I32();
    h = r.I32();
    r.U16();
    bpp = r.U16();
    compression = r.U32();
    r.Skip(12);
    clr_used = r.U32();
    r.U32();
    if (info_size >= 52) {
      masks[0] = r.U32();
      masks[1] = r.U32();
      masks[2] = r.U32();
    }
    if (info_size >= 56) masks[3] = r.U32();
    if (info_size == 40 && compression == 3) {  // masks follow the header
      masks[0] = r.U32();
      masks[1] = r.U32();
      masks[2] = r.U32();
    }
  } else {
    throw ImageLoadError(kBadBitmap);
  }
  if (r.Failed()) throw ImageLoadError(kBadBitmap);
  bool top_down = h < 0;
  // A negative height means rows stored top first. h has 64 bits, so even the lowest 32-bit value
  // can be negated.
  if (h < 0) h = -h;
  if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide || w * h > kMaxImagePixels)
    throw ImageLoadError(w <= 0 || h <= 0 ? kBadBitmap : kPictureTooLarge);
  // Run-length coding: compression 1 at 8 bits, 2 at 4 bits, bottom-up only.
  const bool rle = (compression == 1 && bpp == 8) || (compression == 2 && bpp == 4);
  if (!(compression == 0 || rle || (compression == 3 && (bpp == 16 || bpp == 32)))) throw ImageLoadError(kBadBitmap);
  if (rle && top_down) throw ImageLoadError(kBadBitmap);
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) throw ImageLoadError(kBadBitmap);
  // Palette.
  uint32_t palette[256];
  // Entries the file does not supply stay opaque black, so an index beyond its palette still has a
  // defined colour.
  for (uint32_t& p : palette) p = Argb(255, 0, 0, 0);
  if (bpp <= 8) {
    // A count of 0 stands for the full palette of the depth, 16 entries at 4 bits. Larger counts
    // are cut to the 256 the array holds.
    uint32_t n = clr_used ? clr_used : (1u << bpp);
    if (n > 256) n = 256;
    ByteReader pr(data, size);
    // The palette follows the info header, whatever its length, so a second reader is placed there
    // rather than where the fields read so far happen to end.
    pr.Seek(info_pos + info_size);
    for (uint32_t i = 0; i < n; ++i) {
      uint8_t b = pr.U8(), g = pr.U8(), rr = pr.U8();
      if (pal_entry == 4) pr.U8();
      palette[i] = Argb(255, rr, g, b);
    }
    if (pr.Failed()) throw ImageLoadError(kBadBitmap);
  }
  // Uncompressed 16-bit pixels carry no masks of their own and are always 5 bits a channel with
  // the top bit unused.
  if (compression == 0 && bpp == 16) {
    masks[0] = 0x7C00;
    masks[1] = 0x03E0;
    masks[2] = 0x001F;
  }
  Channel cr(masks[0]), cg(masks[1]), cb(masks[2]), ca(masks[3]);
  // Rows are padded to whole 4-byte units: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4
  // units, 16 bytes.
  const size_t stride = static_cast<size_t>((w * bpp + 31) / 32) * 4;
  // The offset is tested first, as size - off_bits would wrap around otherwise. Run-length data
  // has no fixed length, so it is left to its decoder, which gets the number of bytes available.
  if (off_bits > size || (!rle && stride * static_cast<size_t>(h) > size - off_bits)) throw ImageLoadError(kBadBitmap);
  TBitmapEx out;
  out.SetSize(static_cast<int>(w), static_cast<int>(h));
  out.SourceBits = bpp;
  if (rle) {
    std::vector<uint8_t> indices;
    if (!DecodeBmpRle(data + off_bits, size - off_bits, bpp, static_cast<int>(w), static_cast<int>(h), indices))
      throw ImageLoadError(kBadBitmap);
    for (size_t i = 0; i < indices.size(); ++i) out.Pixels[i] = palette[indices[i]];
  }
  // Uncompressed rows, stored bottom row first unless the height is negative.
  for (int64_t sy = 0; sy < h && !rle; ++sy) {
    const uint8_t* s = data + off_bits + stride * sy;
    uint32_t* d = &out.Pixels[static_cast<size_t>(top_down ? sy : h - 1 - sy) * w];
    for (int64_t x = 0; x < w; ++x) {
      switch (bpp) {
        case 1:
          // The leftmost pixel is in the highest bit: x = 9 reads bit 6 of byte 1.
          d[x] = palette[(s[x >> 3] >> (7 - (x & 7))) & 1];
          break;
        case 4:
          // An even x is in the high half of the byte, an odd x in the low half.
          d[x] = palette[(s[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
          break;
        case 8:
          d[x] = palette[s[x]];
          break;
        case 16: {
          uint32_t v = s[x * 2] | (s[x * 2 + 1] << 8);
          d[x] = Argb(masks[3] ? ca.Get(v) : 255, cr.Get(v), cg.Get(v), cb.Get(v));
          break;
        }
        case 24:
          d[x] = Argb(255, s[x * 3 + 2], s[x * 3 + 1], s[x * 3]);
          break;
        case 32: {
          const uint8_t* p = s + x * 4;
          // With masks, alpha is taken only when an alpha mask was given. Without them the fourth
          // byte is ignored and the pixel is opaque.
          if (compression == 3) {
            uint32_t v = p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
            d[x] = Argb(masks[3] ? ca.Get(v) : 255, cr.Get(v), cg.Get(v), cb.Get(v));
          } else {
            d[x] = Argb(255, p[2], p[1], p[0]);
          }
          break;
        }
      }
    }
  }
  Width = out.Width;
  Height = out.Height;
  SourceBits = out.SourceBits;
  Pixels = std::move(out.Pixels);
}

namespace {

// mgr must stay the first member: libjpeg holds a pointer to it, and JpegErrorExit casts that
// pointer back to the whole structure.
struct JpegErr {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that its error handler does not return. The text is formatted while the decoder
// still exists, and the jump then lands at the setjmp in DecodeJpegRaw.
void JpegErrorExit(j_common_ptr cinfo) {
  JpegErr* e = reinterpret_cast<JpegErr*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, e->message);
  std::longjmp(e->jump, 1);
}

// Replaces the library's printing of warnings and trace messages, which do not stop the decoding.
void JpegSilent(j_common_ptr, int) {}

// Decodes into `rgb` (3 bytes a pixel). Returns 0, 1 (decoder error, text in
// err->message) or 2 (too large). Only plain data lives across setjmp.
int DecodeJpegRaw(const uint8_t* data, size_t size, std::vector<uint8_t>& rgb, int& w, int& h, JpegErr& err) {
  jpeg_decompress_struct cinfo;
  // Zeroed so that jpeg_destroy_decompress is harmless even if jpeg_create_decompress itself
  // fails.
  std::memset(&cinfo, 0, sizeof cinfo);
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegErrorExit;
  err.mgr.emit_message = JpegSilent;
  // Set before the first library call that can fail. An error in any later call comes back here
  // with a non-zero value, and the decoder's memory is released in this one place.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return 1;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, const_cast<unsigned char*>(data), static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  // The header's size is tested before decompression starts, so an oversized picture never gets
  // its buffers.
  if (cinfo.image_width == 0 || cinfo.image_height == 0 || cinfo.image_width > kMaxImageSide ||
      cinfo.image_height > kMaxImageSide ||
      static_cast<int64_t>(cinfo.image_width) * cinfo.image_height > kMaxImagePixels) {
    jpeg_destroy_decompress(&cinfo);
    return 2;
  }
  // Asks the library to convert to three channels, which the 3 bytes a pixel of `rgb` depend on.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  w = static_cast<int>(cinfo.output_width);
  h = static_cast<int>(cinfo.output_height);
  rgb.assign(static_cast<size_t>(w) * h * 3, 0);
  while (cinfo.output_scanline < cinfo.output_height) {
    // The library advances output_scanline with each row read, and that moves both this pointer
    // and the loop.
    JSAMPROW row = &rgb[static_cast<size_t>(cinfo.output_scanline) * w * 3];
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return 0;
}

}  // namespace

void TBitmapEx::LoadJpeg(const uint8_t* data, size_t size) {
  std::vector<uint8_t> rgb;
  int w = 0, h = 0;
  JpegErr err;
  err.message[0] = 0;
  int rc = DecodeJpegRaw(data, size, rgb, w, h, err);
  // Exceptions are thrown only here, after the decoder has been destroyed, and never through the C
  // library's frames.
  if (rc == 1) throw ImageLoadError(std::string("JPEG error: ") + err.message);
  if (rc == 2) throw ImageLoadError(kPictureTooLarge);
  TBitmapEx out;
  out.SetSize(w, h);
  out.SourceBits = 24;
  for (size_t i = 0; i < out.Pixels.size(); ++i) out.Pixels[i] = Argb(255, rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]);
  Width = out.Width;
  Height = out.Height;
  SourceBits = out.SourceBits;
  Pixels = std::move(out.Pixels);
}

// px must hold w * h pixels, top row first. Without top_down the rows are written from the bottom
// up, and bit 5 of the descriptor records which way was used, as LoadTga expects.
std::vector<uint8_t> EncodeTga(const std::vector<uint32_t>& px, int w, int h, bool with_alpha, bool rle,
                               bool top_down) {
  ByteWriter out;
  out.U8(0);
  out.U8(0);
  out.U8(rle ? 10 : 2);
  // The colour map description (5 bytes) and the origin (4 bytes), unused here.
  out.Zeros(9);
  out.U16(static_cast<uint16_t>(w));
  out.U16(static_cast<uint16_t>(h));
  out.U8(with_alpha ? 32 : 24);
  out.U8(static_cast<uint8_t>((top_down ? 0x20 : 0) | (with_alpha ? 8 : 0)));
  const int bpp = with_alpha ? 4 : 3;
  auto put = [&](uint32_t p) {
    out.U8(p & 0xFF);
    out.U8((p >> 8) & 0xFF);
    out.U8((p >> 16) & 0xFF);
    if (bpp == 4) out.U8(p >> 24);
  };
  for (int i = 0; i < h; ++i) {
    const uint32_t* row = &px[static_cast<size_t>(top_down ? i : h - 1 - i) * w];
    if (!rle) {
      for (int x = 0; x < w; ++x) put(row[x]);
      continue;
    }
    int x = 0;
    // Packets never cross a row end and hold at most 128 pixels. A row A A A B C becomes 0x82 A, a
    // run of 3, and then 0x01 B C, two literal pixels.
    while (x < w) {
      int run = 1;
      while (x + run < w && run < 128 && row[x + run] == row[x]) ++run;
      if (run >= 2) {
        out.U8(static_cast<uint8_t>(0x80 | (run - 1)));
        put(row[x]);
        x += run;
      } else {
        // A literal packet stops before the next pair of equal pixels, so that the pair can start
        // a run: in A B B only A is literal.
        int n = 1;
        while (x + n < w && n < 128 && !(x + n + 1 < w && row[x + n] == row[x + n + 1])) ++n;
        out.U8(static_cast<uint8_t>(n - 1));
        for (int k = 0; k < n; ++k) put(row[x + k]);
        x += n;
      }
    }
  }
  return out.Take();
}

std::vector<uint8_t> EncodeBmp24(const std::vector<uint32_t>& px, int w, int h) {
  // Rounds the row up to a multiple of 4 bytes: 5 pixels take 15 bytes and are stored in 16.
  const uint32_t stride = static_cast<uint32_t>((w * 3 + 3) & ~3);
  ByteWriter out;
  out.U8('B');
  out.U8('M');
  // The 14 bytes of the file header and the 40 of the info header make the 54 at which the pixels
  // start.
  out.U32(54 + stride * h);
  out.U32(0);
  out.U32(54);
  out.U32(40);
  out.I32(w);
  out.I32(h);
  out.U16(1);
  out.U16(24);
  out.U32(0);
  out.U32(stride * h);
  out.I32(2835);
  out.I32(2835);
  out.U32(0);
  out.U32(0);
  // The height is written as positive, which means bottom row first. Alpha is dropped.
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      uint32_t p = px[static_cast<size_t>(y) * w + x];
      out.U8(p & 0xFF);
      out.U8((p >> 8) & 0xFF);
      out.U8((p >> 16) & 0xFF);
    }
    out.Zeros(stride - w * 3);
  }
  return out.Take();
}

}  // namespace vrl
