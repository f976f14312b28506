/*
 * Builds pictures as grids of equal patterns on one or more textures and answers where a pattern
 * lies on them. The loaders read either an archive record or a decoded bitmap, and every one of
 * them sets up the grid through SetGrid, which refuses an image already initialised. Texels pass
 * through ConvertRow on the way in, so they are stored at the precision of the texture format. An
 * archive picture can also be described from its header first and get its texels later from
 * LoadPendingTexels. Finalize must come before an image is loaded again.
 */
#include "game/assets/agf_image.h"

#include <algorithm>
#include <cstring>

#include "game/assets/vtdb.h"

namespace vrl {

namespace {

// Keeps the top `bits` bits of a channel and repeats them until 8 bits are filled, so that zero
// stays 0 and full stays 255. With 5 bits, 0xFF gives q = 31, and 31 << 3 | 31 >> 2 = 248 | 7 =
// 255. With 2 bits, q = 2 is placed at shifts 6, 4, 2 and 0 and gives 0xAA.
inline uint32_t Widen(uint32_t v, int bits) {
  uint32_t q = v >> (8 - bits);
  uint32_t out = 0;
  for (int shift = 8 - bits; shift > -bits; shift -= bits) out |= shift >= 0 ? q << shift : q >> -shift;
  return out & 0xFF;
}

inline uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

// Put together byte by byte, so neither the byte order of the machine nor the alignment of p
// matters.
uint32_t ReadLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Moves pos past the value and checks no bounds: the caller must know that 4 bytes are left.
int32_t NextInt(const uint8_t*& pos) {
  int32_t v = static_cast<int32_t>(ReadLe32(pos));
  pos += 4;
  return v;
}

// The smallest power of two not below v: 100 gives 128, 64 stays 64, and anything up to 1 gives 1.
int RoundUpPow2(int v) {
  int p = 1;
  while (p < v) p <<= 1;
  return p;
}

}  // namespace

// 28 lies inside the range but is not a known format. 30 is accepted for pictures from files and
// refused for AGFX records.
bool IsAgfxFormat(int32_t f) { return (f >= 21 && f <= 27) || f == 29; }
bool IsFileFormat(int32_t f) { return IsAgfxFormat(f) || f == 30; }

// Formats without alpha come out opaque. The one-bit alpha of A1R5G5B5 is a threshold: 127 becomes
// 0 and 128 becomes 255. An unknown format leaves the texel as it is.
uint32_t ConvertTexel(int32_t format, uint32_t p) {
  uint32_t a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  switch (format) {
    case FMT_A8R8G8B8:
      return p;
    case FMT_X8R8G8B8:
      return Pack(255, r, g, b);
    case FMT_R5G6B5:
      return Pack(255, Widen(r, 5), Widen(g, 6), Widen(b, 5));
    case FMT_X1R5G5B5:
      return Pack(255, Widen(r, 5), Widen(g, 5), Widen(b, 5));
    case FMT_A1R5G5B5:
      return Pack(a >= 128 ? 255 : 0, Widen(r, 5), Widen(g, 5), Widen(b, 5));
    case FMT_A4R4G4B4:
      return Pack(Widen(a, 4), Widen(r, 4), Widen(g, 4), Widen(b, 4));
    case FMT_R3G3B2:
      return Pack(255, Widen(r, 3), Widen(g, 3), Widen(b, 2));
    case FMT_A8R3G3B2:
      return Pack(a, Widen(r, 3), Widen(g, 3), Widen(b, 2));
    case FMT_X4R4G4B4:
      return Pack(255, Widen(r, 4), Widen(g, 4), Widen(b, 4));
    default:
      return p;
  }
}

void ConvertRow(int32_t format, const uint32_t* src, uint32_t* dst, int count) {
  if (format == FMT_A8R8G8B8) {
    std::memcpy(dst, src, static_cast<size_t>(count) * 4);
    return;
  }
  for (int i = 0; i < count; ++i) dst[i] = ConvertTexel(format, src[i]);
}

namespace {

// Initialize's checks of a texture and pattern grid: 0, -3 for a bad size
// or count, -4 for more texels than an image may hold.
int GridError(int32_t tw, int32_t th, int32_t count, int32_t pw, int32_t ph) {
  // A pattern size of 0 passes, because SetGrid takes it as the whole texture side.
  if (count < 1 || pw > tw || ph > th || pw < 0 || ph < 0) return -3;
  // A texture of no size would leave the pattern grid undefined.
  if (tw < 1 || th < 1 || tw > kMaxTextureSide || th > kMaxTextureSide) return -3;
  // Multiplied in 64 bits, since the count is not bounded before this. The limit is 16,777,216
  // texels: one 4096 x 4096 texture just fits, two are refused.
  if (static_cast<int64_t>(tw) * th * count > kMaxImageTexels) return -4;  // creation refused
  return 0;
}

}  // namespace

// Sets everything but the texels, and changes nothing when a check fails. Two 256 x 128 textures
// with 64 x 64 patterns give 4 columns, 2 rows, 8 patterns a texture and 16 in all. Texels left
// over at the right or bottom edge belong to no pattern.
int TAGFImage::SetGrid(int32_t tw, int32_t th, int32_t count, int32_t pw, int32_t ph, int32_t format) {
  if (Initialized) return -3;
  if (const int rc = GridError(tw, th, count, pw, ph); rc != 0) return rc;
  TextureWidth = tw;
  TextureHeight = th;
  TextureCount = count;
  PatternWidth = pw == 0 ? tw : pw;
  PatternHeight = ph == 0 ? th : ph;
  PatternColumns = TextureWidth / PatternWidth;
  PatternRows = TextureHeight / PatternHeight;
  PatternsPerTexture = PatternColumns * PatternRows;
  PatternCount = count * PatternsPerTexture;
  Format = format;
  Initialized = 1;
  TexelsReleased = 0;
  TexelsPending = 0;
  pending_archive_.reset();
  pending_record_.clear();
  ++Generation;
  return 0;
}

// The checks run before the allocation, so a refused size costs no memory. The textures are built
// in a local vector and moved in last: if the allocation throws, the image is still uninitialised.
int TAGFImage::Initialize(int32_t tw, int32_t th, int32_t count, int32_t pw, int32_t ph, int32_t format) {
  if (Initialized) return -3;
  if (const int rc = GridError(tw, th, count, pw, ph); rc != 0) return rc;
  // Each texture is made in place (no zeroed model copied into each).
  std::vector<std::vector<uint32_t>> textures(static_cast<size_t>(count));
  for (auto& tex : textures) tex.assign(static_cast<size_t>(tw) * th, 0);
  SetGrid(tw, th, count, pw, ph, format);
  Textures = std::move(textures);
  return 0;
}

int TAGFImage::UploadTexture(const uint8_t*& pos, const uint8_t* end, int index) {
  if (!Initialized || index < 0 || index >= static_cast<int>(Textures.size())) return -3;
  if (!IsFileFormat(Format)) return -2;
  const size_t row_bytes = static_cast<size_t>(TextureWidth) * 4;
  // Counts the whole rows left by division, so no product can overflow. A short record is refused
  // before pos moves or a texel is written.
  if (static_cast<size_t>(end - pos) / row_bytes < static_cast<size_t>(TextureHeight)) return -12;
  std::vector<uint32_t> row(TextureWidth);
  for (int y = 0; y < TextureHeight; ++y) {
    for (int x = 0; x < TextureWidth; ++x) row[x] = ReadLe32(pos + x * 4);
    ConvertRow(Format, row.data(), &Textures[index][static_cast<size_t>(y) * TextureWidth], TextureWidth);
    pos += row_bytes;
  }
  return 0;
}

namespace {

constexpr size_t kAgfHeaderSize = 24;

struct AgfHeader {
  int32_t tw, th, pw, ph, count;
};

// The header of an AGFX record of `size` bytes (at least its first 24 at
// `record`): its signature, and pixel data enough for every texture it
// names before any texture is made for them. 0 or -12.
int ReadAgfHeader(const uint8_t* record, size_t size, AgfHeader& h) {
  if (size < kAgfHeaderSize || std::memcmp(record, "AGFX", 4) != 0) return -12;
  const uint8_t* pos = record + 4;
  h.tw = NextInt(pos);
  h.th = NextInt(pos);
  h.pw = NextInt(pos);
  h.ph = NextInt(pos);
  h.count = NextInt(pos);
  // Sizes that are not positive or exceed the side limit skip this test and are left to GridError,
  // which answers -3. One 256 x 256 texture needs 262,144 bytes after the 24 of the header.
  if (h.tw > 0 && h.th > 0 && h.count > 0 && h.tw <= kMaxTextureSide && h.th <= kMaxTextureSide &&
      static_cast<uint64_t>(h.tw) * h.th * h.count * 4 > size - kAgfHeaderSize)
    return -12;
  return 0;
}

}  // namespace

int TAGFImage::LoadFromAGF(const uint8_t* record, size_t size, int32_t format) {
  if (Initialized) return -3;
  if (!IsAgfxFormat(format)) return -2;
  AgfHeader h;
  int rc = ReadAgfHeader(record, size, h);
  if (rc != 0) return rc;
  rc = Initialize(h.tw, h.th, h.count, h.pw, h.ph, format);
  if (rc != 0) return rc;
  const uint8_t* pos = record + kAgfHeaderSize;
  const uint8_t* end = record + size;
  for (int i = 0; i < h.count; ++i) {
    rc = UploadTexture(pos, end, i);
    if (rc != 0) {
      // Drops the textures already filled, so a failed load leaves no half-decoded picture and the
      // image can be loaded again.
      Finalize();
      return rc;
    }
  }
  return 0;
}

int TAGFImage::LoadFromArchive(const TVTDb& archive, int32_t format, const std::string& record_name) {
  if (Initialized) return -5;
  std::vector<uint8_t> rec;
  if (archive.ReadRecordStr(record_name, rec) != 0) return -11;
  return LoadFromAGF(rec.data(), rec.size(), format);
}

// Reads the first 24 bytes of the record and sets up the grid from them. Textures stays empty
// until LoadPendingTexels runs; the shared pointer keeps the archive alive until then.
int TAGFImage::DescribeFromArchive(std::shared_ptr<const TVTDb> archive, int32_t format,
                                   const std::string& record_name) {
  if (Initialized) return -5;
  if (!archive) return -11;
  std::vector<uint8_t> head;
  int32_t size = 0;
  if (archive->ReadRecordPrefix(record_name, kAgfHeaderSize, head, size) != 0) return -11;
  if (!IsAgfxFormat(format)) return -2;
  // The header is checked against the size the whole record will have.
  if (head.size() < kAgfHeaderSize) return -12;
  AgfHeader h;
  // `size` is the length of the whole record, not of the prefix in `head`, so a record too short
  // for its texels is refused here already.
  int rc = ReadAgfHeader(head.data(), static_cast<size_t>(size), h);
  if (rc != 0) return rc;
  rc = SetGrid(h.tw, h.th, h.count, h.pw, h.ph, format);
  if (rc != 0) return rc;
  TexelsPending = 1;
  pending_archive_ = std::move(archive);
  pending_record_ = record_name;
  return 0;
}

// Loads the record into a second image and takes over its texels only if the sizes still match the
// description. Generation does not change on success, as the grid is the one already announced.
int TAGFImage::LoadPendingTexels() {
  if (!TexelsPending) return 0;
  TAGFImage full;
  int rc = full.LoadFromArchive(*pending_archive_, Format, pending_record_);
  const bool same = rc == 0 && full.TextureWidth == TextureWidth && full.TextureHeight == TextureHeight &&
                    full.TextureCount == TextureCount && full.PatternWidth == PatternWidth &&
                    full.PatternHeight == PatternHeight;
  if (!same) {
    Finalize();
    // The record loaded without error but describes another picture, so rc is 0 and the mismatch
    // needs a code of its own.
    return rc != 0 ? rc : -12;
  }
  Textures = std::move(full.Textures);
  TexelsPending = 0;
  pending_archive_.reset();
  pending_record_.clear();
  return 0;
}

// Cuts the picture into patterns row by row and packs them in that order onto the textures. A 128
// x 64 picture with 32 x 32 patterns on 64 x 64 textures has 4 patterns a row, 8 in all, 4 a
// texture and so 2 textures. Pattern 5 is read at (32, 32) and lands on texture 1 at (32, 0).
int TAGFImage::LoadFromBitmap(const TBitmapEx& bmp, int32_t pw, int32_t ph, int32_t tw, int32_t th, int32_t format) {
  if (Initialized) return -4;
  if (!IsFileFormat(format)) return -2;
  if (tw == 0) tw = bmp.Width;
  if (pw == 0) pw = bmp.Width;
  if (th == 0) th = bmp.Height;
  if (ph == 0) ph = bmp.Height;
  if (pw <= 0 || ph <= 0 || pw > tw || ph > th) return -3;
  const int per_row = bmp.Width / pw;
  const int patterns = per_row * (bmp.Height / ph);
  const int ppt = (tw / pw) * (th / ph);
  // Rounded up, so a partly used last texture is counted. A picture smaller than one pattern gives
  // 0 textures, which Initialize refuses with -3.
  const int textures = (patterns + ppt - 1) / ppt;
  int rc = Initialize(tw, th, textures, pw, ph, format);
  if (rc != 0) return rc;
  // Replaces the count of grid cells by the patterns really cut: 5 patterns at 4 a texture fill 2
  // textures with 8 cells, and the last 3 are not counted.
  PatternCount = patterns;
  int g = 0;
  for (int t = 0; t < textures; ++t) {
    std::vector<uint32_t>& tex = Textures[t];
    for (int k = 0; k < PatternsPerTexture && g < patterns; ++k, ++g) {
      const int dx = (k % PatternColumns) * PatternWidth, dy = (k / PatternColumns) * PatternHeight;
      const int sx = (g % per_row) * PatternWidth, sy = (g / per_row) * PatternHeight;
      if (sy + PatternHeight > bmp.Height) continue;
      const int w = std::min(PatternWidth, bmp.Width - sx);
      for (int y = 0; y < PatternHeight; ++y)
        ConvertRow(Format, &bmp.Pixels[static_cast<size_t>(sy + y) * bmp.Width + sx],
                   &tex[static_cast<size_t>(dy + y) * TextureWidth + dx], w);
    }
  }
  return 0;
}

// State and format are checked before the file is read, so a refused call decodes nothing. A
// missing file does not fail: the bitmap becomes its placeholder, which is cut like any other
// picture.
int TAGFImage::LoadFromFile(const std::string& path, int32_t pw, int32_t ph, int32_t tw, int32_t th, int32_t format) {
  if (Initialized) return -4;
  if (!IsFileFormat(format)) return -2;
  TBitmapEx bmp;
  bmp.LoadFromFile(path);
  return LoadFromBitmap(bmp, pw, ph, tw, th, format);
}

int TAGFImage::LoadFromStream(const uint8_t* data, size_t size, int32_t pw, int32_t ph, int32_t tw, int32_t th,
                              int32_t format) {
  if (Initialized) return -4;
  if (!IsFileFormat(format)) return -2;
  TBitmapEx bmp;
  bmp.LoadFromStream(data, size);
  return LoadFromBitmap(bmp, pw, ph, tw, th, format);
}

// A 100 x 60 picture becomes one 100 x 60 pattern at the top left of a 128 x 64 texture; the
// texels around it stay 0. A side that rounds up beyond kMaxTextureSide is refused by Initialize.
int TAGFImage::LoadWholeFromBitmap(const TBitmapEx& bmp, int32_t format) {
  if (Initialized) return -4;
  if (!IsFileFormat(format)) return -2;
  if (bmp.Width < 1 || bmp.Height < 1) return -3;
  int rc = Initialize(RoundUpPow2(bmp.Width), RoundUpPow2(bmp.Height), 1, bmp.Width, bmp.Height, format);
  if (rc != 0) return rc;
  PatternCount = 1;
  for (int y = 0; y < bmp.Height; ++y)
    ConvertRow(Format, &bmp.Pixels[static_cast<size_t>(y) * bmp.Width],
               &Textures[0][static_cast<size_t>(y) * TextureWidth], bmp.Width);
  return 0;
}

int TAGFImage::LoadWholeFromFile(const std::string& path, int32_t format) {
  if (Initialized) return -4;
  if (!IsFileFormat(format)) return -2;
  TBitmapEx bmp;
  bmp.LoadFromFile(path);
  return LoadWholeFromBitmap(bmp, format);
}

int TAGFImage::SetColorKey(uint32_t colour) {
  if (!Initialized || TexelsReleased || TexelsPending) return -3;
  if (Format != FMT_A1R5G5B5) return -2;
  const uint32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  // The key is compared at 5 bits a channel, as the texels are stored, so colours differing only
  // in the low 3 bits match as well. 0xFF00FF gives 0x7C1F.
  const uint32_t key = (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
  for (auto& tex : Textures)
    for (uint32_t& t : tex) {
      uint32_t c15 = (((t >> 16) & 0xFF) >> 3) << 10 | (((t >> 8) & 0xFF) >> 3) << 5 | ((t & 0xFF) >> 3);
      // Alpha is rewritten for every texel: 0 where the key matches, full elsewhere, even where it
      // was 0 before.
      t = (t & 0x00FFFFFFu) | (c15 == key ? 0u : 0xFF000000u);
    }
  ++Generation;
  return 0;
}

// Returns the image to a state in which it can be loaded again, or -1 when there was nothing to
// drop. Generation goes up rather than back to 0, so an uploaded copy is seen as stale.
int TAGFImage::Finalize() {
  if (Textures.empty() && !Initialized) return -1;
  Textures.clear();
  Textures.shrink_to_fit();
  Initialized = 0;
  TexelsReleased = 0;
  TexelsPending = 0;
  pending_archive_.reset();
  pending_record_.clear();
  PatternCount = PatternsPerTexture = PatternColumns = PatternRows = TextureCount = 0;
  ++Generation;
  return 0;
}

void TAGFImage::ReleaseTexels() {
  if (!Initialized) return;
  // Swapping with an empty vector gives the memory back at once, where clear() would keep the
  // outer capacity.
  std::vector<std::vector<uint32_t>>().swap(Textures);
  TexelsReleased = 1;
}

bool TAGFImage::PatternPlace(int pattern, int& texture, int& x, int& y) const {
  if (Textures.empty() || PatternCount < 1 || PatternsPerTexture < 1) return false;
  // A number outside the range gives the first or last pattern instead of failing. With 4 patterns
  // of 32 x 32 on a 64 x 64 texture, pattern 5 is cell 1 of texture 1, at (32, 0).
  pattern = std::clamp(pattern, 0, PatternCount - 1);
  texture = pattern / PatternsPerTexture;
  if (texture >= static_cast<int>(Textures.size())) return false;
  const int k = pattern % PatternsPerTexture;
  x = (k % PatternColumns) * PatternWidth;
  y = ((k / PatternColumns) % PatternRows) * PatternHeight;
  return true;
}

uint32_t TAGFImage::PatternTexel(int pattern, int x, int y) const {
  int t, px, py;
  if (!PatternPlace(pattern, t, px, py) || x < 0 || y < 0 || x >= PatternWidth || y >= PatternHeight) return 0;
  return Textures[t][static_cast<size_t>(py + y) * TextureWidth + px + x];
}

namespace {
// Mirror and flip exchange the texture edges, not the vertices, so the corners keep their order on
// the screen.
void FillCoords(TexCoords& out, float ul, float ur, float vt, float vb, bool mirror, bool flip) {
  if (mirror) std::swap(ul, ur);
  if (flip) std::swap(vt, vb);
  out.u[0] = ul, out.v[0] = vt;
  out.u[1] = ur, out.v[1] = vt;
  out.u[2] = ul, out.v[2] = vb;
  out.u[3] = ur, out.v[3] = vb;
}
}  // namespace

bool TAGFImage::PatternCoords(int pattern, bool mirror, bool flip, TexCoords& out) const {
  int t, x, y;
  if (!PatternPlace(pattern, t, x, y)) return false;
  out.texture = t;
  const float tw = static_cast<float>(TextureWidth), th = static_cast<float>(TextureHeight);
  // Edges are fractions of the texture side: a 32-wide pattern at x = 32 on a 64-wide texture runs
  // from u 0.5 to 1.0.
  FillCoords(out, x / tw, (x + PatternWidth) / tw, y / th, (y + PatternHeight) / th, mirror, flip);
  return true;
}

// Takes the rectangle in texels and does not clamp it, so coordinates below 0 or above 1 are
// passed on.
bool TAGFImage::RectCoords(int texture, float x, float y, float w, float h, bool mirror, bool flip,
                           TexCoords& out) const {
  if (Textures.empty() || texture < 0 || texture >= static_cast<int>(Textures.size())) return false;
  out.texture = texture;
  const float tw = static_cast<float>(TextureWidth), th = static_cast<float>(TextureHeight);
  FillCoords(out, x / tw, (x + w) / tw, y / th, (y + h) / th, mirror, flip);
  return true;
}

}  // namespace vrl
