/*
 * Turns a map between bytes and the MapData struct, and builds or unpacks the payloads of its
 * tagged sections. ReadMapFile runs the record codecs in file order, header, grid, objects,
 * sections, and checks every size against the bytes left before it allocates or reads.
 * WriteMapFile runs the matching writers and derives counts and sizes from the data itself.
 * Section payloads stay as raw bytes in MapData until a decoder is called on them. A map of
 * versions 0..2 takes two steps, ReadMapFile with kEditorConvert and then ConvertOldMap, since
 * reading widens the objects but leaves grid codes and version as they were.
 */
#include "common/map_file.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace vrl {
namespace {

// A short string in a fixed field of 1 + N bytes. A length byte above the
// field's capacity is cut to it; the bytes after the text are ignored.
template <size_t N>
void ReadFixedShort(ByteReader& r, ShortString<N>& s) {
  uint8_t len = r.U8();
  char buf[N];
  // All N bytes are consumed whatever the length byte says, so the next field starts at its fixed
  // place: a ShortString<3> takes 4 bytes in the file even when it is empty.
  r.Bytes(buf, N);
  s.Assign(std::string_view(buf, std::min<size_t>(len, N)));
}

template <size_t N>
void WriteFixedShort(ByteWriter& w, const ShortString<N>& s) {
  w.FixedShortString(s.Str(), N);
}

std::string SizeText(size_t n) { return std::to_string(n); }

}  // namespace

void TMapHeader::SetMagic(std::string_view m) {
  // A shorter text is filled up with NUL bytes and a longer one is cut at four characters, so no
  // old character stays behind.
  for (size_t i = 0; i < 4; ++i) magic[i] = i < m.size() ? m[i] : '\0';
}

uint16_t& TSpecialObject::Word(int offset) {
  switch (offset) {
    case 2:
      return x;
    case 4:
      return y;
    case 6:
      return lenght;
    case 8:
      return dir;
    case 10:
      return wait;
    case 12:
      return targetname;
    case 14:
      return target;
    case 16:
      return orient;
    case 18:
      return nowanim;
    case 20:
      return aux;
    default: {
      // Static, because the returned reference must outlive the call. It is zeroed on each
      // request, so a read through an unknown offset gives 0 and a value written there earlier
      // does not come back.
      static uint16_t scratch;
      scratch = 0;
      return scratch;
    }
  }
}

// The cast lets both overloads share one switch. The non-const body changes no member, it just
// picks one, and the value is returned as a copy.
uint16_t TSpecialObject::Word(int offset) const { return const_cast<TSpecialObject*>(this)->Word(offset); }

// The five byte fields become 16-bit words with a zero high byte. Their names give the offset of
// the word they turn into, not their own place: byte14 is stored at offset 13 of the old record
// and lands in word 14.
TSpecialObject TOldSpecialObject::Widen() const {
  TSpecialObject o;
  o.active = used;
  o.x = pos_x;
  o.y = pos_y;
  o.lenght = word6;
  o.dir = word8;
  o.wait = word10;
  o.targetname = byte12;
  o.target = byte14;
  o.objtype = type;
  o.orient = byte16;
  o.nowanim = byte18;
  o.aux = byte20;
  return o;
}

// The order of the reads is the file layout: 4 + 1 + 71 + 71 + 5 + 2 = 154 bytes, which must stay
// equal to kMapHeaderSize because ReadMapFile checks for that many before calling.
void ReadMapHeader(ByteReader& r, TMapHeader& h) {
  r.Bytes(h.magic, 4);
  h.version = r.U8();
  ReadFixedShort(r, h.title);
  ReadFixedShort(r, h.author);
  h.width = r.U8();
  h.height = r.U8();
  h.background = r.U8();
  h.gametype = r.U8();
  h.objectcount = r.U8();
  h.reserved = r.U16();
}

void WriteMapHeader(ByteWriter& w, const TMapHeader& h) {
  w.Bytes(h.magic, 4);
  w.U8(h.version);
  WriteFixedShort(w, h.title);
  WriteFixedShort(w, h.author);
  w.U8(h.width);
  w.U8(h.height);
  w.U8(h.background);
  w.U8(h.gametype);
  w.U8(h.objectcount);
  w.U16(h.reserved);
}

// Consumes exactly kSpecialObjectSize bytes: 2 + 10 words of 2 + 2 = 24. The padding is dropped,
// so the reserved members keep their zeros and records can be compared with operator==.
TSpecialObject ReadSpecialObject(ByteReader& r) {
  TSpecialObject o;
  o.active = r.U8();
  r.U8();  // padding
  o.x = r.U16();
  o.y = r.U16();
  o.lenght = r.U16();
  o.dir = r.U16();
  o.wait = r.U16();
  o.targetname = r.U16();
  o.target = r.U16();
  o.orient = r.U16();
  o.nowanim = r.U16();
  o.aux = r.U16();
  o.objtype = r.U8();
  r.U8();  // padding
  return o;
}

void WriteSpecialObject(ByteWriter& w, const TSpecialObject& o) {
  w.U8(o.active);
  w.U8(0);
  w.U16(o.x);
  w.U16(o.y);
  w.U16(o.lenght);
  w.U16(o.dir);
  w.U16(o.wait);
  w.U16(o.targetname);
  w.U16(o.target);
  w.U16(o.orient);
  w.U16(o.nowanim);
  w.U16(o.aux);
  w.U8(o.objtype);
  w.U8(0);
}

// Consumes 2 + 5 words of 2 + 6 = 18 bytes. The type byte sits between byte14 and byte16, not at
// the end as in the current record.
TOldSpecialObject ReadOldSpecialObject(ByteReader& r) {
  TOldSpecialObject o;
  o.used = r.U8();
  r.U8();  // padding
  o.pos_x = r.U16();
  o.pos_y = r.U16();
  o.word6 = r.U16();
  o.word8 = r.U16();
  o.word10 = r.U16();
  o.byte12 = r.U8();
  o.byte14 = r.U8();
  o.type = r.U8();
  o.byte16 = r.U8();
  o.byte18 = r.U8();
  o.byte20 = r.U8();
  return o;
}

void WriteOldSpecialObject(ByteWriter& w, const TOldSpecialObject& o) {
  w.U8(o.used);
  w.U8(0);
  w.U16(o.pos_x);
  w.U16(o.pos_y);
  w.U16(o.word6);
  w.U16(o.word8);
  w.U16(o.word10);
  w.U8(o.byte12);
  w.U8(o.byte14);
  w.U8(o.type);
  w.U8(o.byte16);
  w.U8(o.byte18);
  w.U8(o.byte20);
}

void ReadMapSection(ByteReader& r, TMapSection& s) {
  ReadFixedShort(r, s.kind);
  s.size = r.I32();
  s.info1 = r.U8();
  s.info2 = r.U16();
  r.Bytes(s.reserved, sizeof s.reserved);
  s.transcolor = r.I32();
  s.transparent = r.U8();
}

void WriteMapSection(ByteWriter& w, const TMapSection& s) {
  WriteFixedShort(w, s.kind);
  w.I32(s.size);
  w.U8(s.info1);
  w.U16(s.info2);
  // Written as zeros even if the section was read with other bytes here, so reserved content does
  // not survive a load and save.
  w.Zeros(sizeof s.reserved);
  w.I32(s.transcolor);
  w.U8(s.transparent);
}

TMapLocation ReadMapLocation(ByteReader& r) {
  TMapLocation l;
  l.used = r.U8();
  l.x = r.U8();
  l.y = r.U8();
  ReadFixedShort(r, l.name);
  return l;
}

void WriteMapLocation(ByteWriter& w, const TMapLocation& l) {
  w.U8(l.used);
  w.U8(l.x);
  w.U8(l.y);
  WriteFixedShort(w, l.name);
}

MapReadResult ReadMapFile(ByteReader& r, MapReader who, MapData& out) {
  uint8_t version = 0;
  // Captures version by reference: a failure before the header is read reports 0, a later one
  // reports the header's byte.
  auto fail = [&version](MapFileError e, std::string detail) { return MapReadResult{e, std::move(detail), version}; };
  // Everything is gathered in a local and moved to `out` at the very end, which is what leaves
  // `out` untouched on failure.
  MapData m;
  if (r.Remaining() < kMapHeaderSize) return fail(MapFileError::kTruncated, "the file ends inside the header");
  ReadMapHeader(r, m.header);
  const TMapHeader& h = m.header;
  version = h.version;

  const bool vmap = h.MagicIs("VMAP"), vdem = h.MagicIs("VDEM");
  bool magic_ok = false, version_ok = false;
  switch (who) {
    case MapReader::kGame:
      magic_ok = vmap;
      version_ok = h.version == 3 || h.version == 4;
      break;
    case MapReader::kEditor:
      magic_ok = vmap || vdem;
      version_ok = h.version == 3;
      break;
    case MapReader::kEditorConvert:
      magic_ok = vmap || vdem;
      version_ok = h.version < 3;
      break;
    case MapReader::kDemo:
      magic_ok = vdem;
      version_ok = h.version >= 3 && h.version <= 7;
      break;
  }
  // Magic is judged before version, so a file wrong in both is reported as kBadMagic.
  if (!magic_ok) return fail(MapFileError::kBadMagic, "wrong magic");
  if (!version_ok) return fail(MapFileError::kBadVersion, "version " + SizeText(h.version) + " is not supported");
  if (h.width < 1 || h.width > kMapMaxSide || h.height < 1 || h.height > kMapMaxSide)
    return fail(MapFileError::kBadSize,
                "map size " + SizeText(h.width) + " x " + SizeText(h.height) + " is outside 1..250");

  // At most 250 x 250 = 62500 cells, so the product cannot overflow.
  const size_t cells = size_t{h.width} * h.height;
  if (r.Remaining() < cells) return fail(MapFileError::kTruncated, "the file ends inside the brick grid");
  m.grid.resize(cells);
  r.Bytes(m.grid.data(), cells);

  const bool old_format = who == MapReader::kEditorConvert;
  const size_t record = old_format ? kOldSpecialObjectSize : kSpecialObjectSize;
  if (r.Remaining() < size_t{h.objectcount} * record)
    return fail(MapFileError::kTruncated, "the file ends inside the special objects");
  m.objects.reserve(h.objectcount);
  // Old records are widened at once, so callers see one object type whichever format was read.
  for (int i = 0; i < h.objectcount; ++i)
    m.objects.push_back(old_format ? ReadOldSpecialObject(r).Widen() : ReadSpecialObject(r));

  // In the old format, bytes after the objects are left unread.
  if (!old_format) {
    // A demo's map block holds at most one "pal" and one "loc" section.
    bool demo_pal = false, demo_loc = false;
    while (r.Remaining() > 0) {
      if (r.Remaining() < kMapSectionHeadSize) {
        if (who == MapReader::kDemo) break;  // a short record follows, not a head
        return fail(MapFileError::kTruncated, "the file ends inside a section head");
      }
      // A demo has no mark where its map block ends, so a head is read on trial and this position
      // allows going back when it turns out to be a record.
      const size_t head_pos = r.Pos();
      MapSectionData s;
      ReadMapSection(r, s.head);
      // A view into s.head, so `kind` may not be used after `s` is moved into the list below.
      const std::string_view kind = s.head.kind.View();
      if (who == MapReader::kDemo && kind != "pal" && kind != "loc") {
        r.Seek(head_pos);  // the demo records begin here
        break;
      }
      const std::string name = "section \"" + std::string(kind) + "\"";
      if (who == MapReader::kDemo) {
        bool& seen = kind == "pal" ? demo_pal : demo_loc;
        if (seen) return fail(MapFileError::kBadSection, name + " appears twice");
        seen = true;
      }
      // Must come before the cast: -1 would become a huge size_t and be reported as a truncated
      // file instead of a bad section.
      if (s.head.size < 0) return fail(MapFileError::kBadSection, name + " has a negative size");
      const size_t size = static_cast<size_t>(s.head.size);
      // Bounds the allocation below by the bytes really present, not by what the head claims.
      if (size > r.Remaining()) return fail(MapFileError::kTruncated, name + " ends past the end of the file");
      if (kind == "loc" && s.head.size > kMaxLocationSectionSize)
        return fail(MapFileError::kBadSection, name + " holds more than 50 locations");
      // A demo's palette is stored raw, so its stored size is its final size. In a map file it is
      // compressed, and PaletteUnpacker limits the unpacked size later.
      if (who == MapReader::kDemo && kind == "pal" && size > kMaxPaletteBytes)
        return fail(MapFileError::kBadSection, name + " is too large");
      if (who == MapReader::kGame && kind == "brk") {
        const int bw = s.head.info1, bh = s.head.info2;
        if (bw < 1 || bw > kMapMaxSide || bh < 1 || bh > kMapMaxSide)
          return fail(MapFileError::kBadSection,
                      name + " size " + SizeText(bw) + " x " + SizeText(bh) + " is outside 1..250");
        // One byte per cell: a head of 20 x 30 needs a payload of exactly 600 bytes.
        if (size != size_t(bw) * size_t(bh))
          return fail(MapFileError::kBadSection, name + " size does not match its rows");
      }
      // A count of 3 needs exactly 72 bytes. The editor's reader skips this check, so
      // DecodeObjectSection bounds the count again.
      if (who == MapReader::kGame && kind == "sob" && size != size_t{s.head.info1} * kSpecialObjectSize)
        return fail(MapFileError::kBadSection, name + " size does not match its object count");
      s.payload.resize(size);
      r.Bytes(s.payload.data(), size);
      m.sections.push_back(std::move(s));
    }
  }
  if (r.Failed()) return fail(MapFileError::kTruncated, "the file ends early");
  out = std::move(m);
  return MapReadResult{MapFileError::kNone, {}, version};
}

bool WriteMapFile(const MapData& map, std::vector<uint8_t>& out, std::string* error) {
  // Cleared before any check, so a refusal leaves it empty. `out` must therefore not be a vector
  // inside `map`.
  out.clear();
  auto refuse = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  const TMapHeader& h = map.header;
  if (h.width < 1 || h.width > kMapMaxSide || h.height < 1 || h.height > kMapMaxSide)
    return refuse("map size outside 1..250");
  if (map.grid.size() != size_t{h.width} * h.height) return refuse("grid does not match the map size");
  if (map.objects.size() > size_t(kMaxFileObjects)) return refuse("more than 255 special objects");
  // The head stores the size as a signed 32-bit number.
  for (const auto& s : map.sections)
    if (s.payload.size() > size_t(INT32_MAX)) return refuse("section too large");

  ByteWriter w;
  // The counts are corrected in a copy, so the caller's map stays as it was. Magic and version go
  // out as given; the caller sets them to suit the intended reader.
  TMapHeader head = h;
  head.objectcount = static_cast<uint8_t>(map.objects.size());
  head.reserved = 0;
  WriteMapHeader(w, head);
  w.Bytes(map.grid.data(), map.grid.size());
  for (const auto& o : map.objects) WriteSpecialObject(w, o);
  for (const auto& s : map.sections) {
    TMapSection sh = s.head;
    sh.size = static_cast<int32_t>(s.payload.size());
    WriteMapSection(w, sh);
    w.Bytes(s.payload.data(), s.payload.size());
  }
  if (!w.Ok()) return refuse("write failed");
  out = w.Take();
  return true;
}

// Nothing in the head records whether the payload is compressed, so the same choice must be passed
// to DecodePaletteSection later. On failure `out` is unchanged.
bool MakePaletteSection(const std::vector<uint8_t>& bmp, int32_t transcolor, uint8_t transparent, bool compress,
                        MapSectionData& out) {
  MapSectionData s;
  s.head.kind = "pal";
  s.head.transcolor = transcolor;
  s.head.transparent = transparent;
  if (compress) {
    if (!Bzip2Compress(bmp.data(), bmp.size(), s.payload)) return false;
  } else {
    s.payload = bmp;
  }
  if (s.payload.size() > size_t(INT32_MAX)) return false;
  s.head.size = static_cast<int32_t>(s.payload.size());
  out = std::move(s);
  return true;
}

Bzip2Status DecodePaletteSection(const MapSectionData& pal, bool compressed, std::vector<uint8_t>& bmp,
                                 size_t max_out) {
  bmp.clear();
  if (compressed) return Bzip2Decompress(pal.payload.data(), pal.payload.size(), max_out, bmp);
  // `bmp` was cleared above, so a raw picture over the cap leaves it empty.
  if (pal.payload.size() > max_out) return Bzip2Status::kTooLarge;
  bmp = pal.payload;
  return Bzip2Status::kOk;
}

namespace {

std::string PaletteWorkFault() {
  return "the \"pal\" sections take more than " + std::to_string(kMaxPaletteWork) + " bytes of work to unpack";
}

}  // namespace

std::string PaletteUnpacker::Unpack(const MapSectionData& pal, std::vector<uint8_t>& bmp) {
  // Work never passes the budget, so the subtraction cannot wrap. With 4 MiB in all and at least
  // 64 KiB charged per section, 64 tiny sections pass and the 65th is refused before a decoder
  // starts.
  if (kMaxPaletteWork - work_ < kMinPaletteWork) return PaletteWorkFault();
  const size_t room = std::min(kMaxPaletteBytes, kMaxPaletteWork - work_);
  const Bzip2Status bz = DecodePaletteSection(pal, true, bmp, room);
  // Tells which limit was hit. With 3.5 MiB spent, room is 512 KiB, so a 600 KiB picture fails on
  // the file's budget although it is within the limit for one palette.
  if (bz == Bzip2Status::kTooLarge && room < kMaxPaletteBytes) return PaletteWorkFault();
  if (bz == Bzip2Status::kTooLarge)
    return "section \"pal\" expands beyond " + std::to_string(kMaxPaletteBytes) + " bytes";
  if (bz != Bzip2Status::kOk) return "section \"pal\" is not a valid bzip2 stream";
  work_ += std::max(bmp.size(), kMinPaletteWork);
  return {};
}

bool MakeLocationSection(const TMapLocation* slots, size_t count, MapSectionData& out) {
  ByteWriter w;
  size_t used = 0;
  // Unused slots do not count towards the 50, so the payload is at most 50 x 68 = 3400 bytes, the
  // most ReadMapFile accepts.
  for (size_t i = 0; i < count && used < size_t(kMaxMapLocations); ++i) {
    if (slots[i].used == 0) continue;
    WriteMapLocation(w, slots[i]);
    ++used;
  }
  if (used == 0) return false;
  MapSectionData s;
  s.head.kind = "loc";
  s.payload = w.Take();
  s.head.size = static_cast<int32_t>(s.payload.size());
  out = std::move(s);
  return true;
}

std::vector<TMapLocation> DecodeLocationSection(const MapSectionData& loc) {
  std::vector<TMapLocation> out;
  ByteReader r(loc.payload);
  // An incomplete record at the end is ignored: 150 bytes give 2 records. Records with used 0 are
  // returned too.
  const size_t n = std::min(loc.payload.size() / kMapLocationSize, size_t(kMaxMapLocations));
  for (size_t i = 0; i < n; ++i) out.push_back(ReadMapLocation(r));
  return out;
}

std::vector<TSpecialObject> DecodeObjectSection(const MapSectionData& sob) {
  std::vector<TSpecialObject> out;
  ByteReader r(sob.payload);
  // Takes the smaller of the claimed count and the whole records present, so a head that promises
  // too much cannot read past the payload.
  const size_t n = std::min(size_t{sob.head.info1}, sob.payload.size() / kSpecialObjectSize);
  for (size_t i = 0; i < n; ++i) out.push_back(ReadSpecialObject(r));
  return out;
}

// The tests run in ascending order and each relies on the earlier returns. Old 8 moves to 27, so
// 9..19 slide down to 8..18 and 23 fills 19; 24..27 become 23..26.
uint8_t ConvertOldBrickCode(uint8_t c, bool* clamped) {
  if (clamped) *clamped = false;
  if (c <= 7) return c;
  if (c == 8) return 27;
  if (c <= 19) return static_cast<uint8_t>(c - 1);
  if (c <= 22) return c;
  if (c == 23) return 19;
  if (c <= 27) return static_cast<uint8_t>(c - 1);
  switch (c) {
    case 28:
      return 29;
    case 29:
      return 30;
    case 30:
      return 37;
    case 31:
      return 39;
    case 32:
      return 33;
    case 33:
      return 38;
    case 34:
      return 31;
    case 35:
      return 34;
    default:
      break;
  }
  // Old walls start at 36, which becomes 54 (BRICK_WALL_FIRST). 237 gives 255, the last code that
  // fits; 238 would wrap to 0, an empty cell.
  if (c <= 237) return static_cast<uint8_t>(c + 18);
  if (clamped) *clamped = true;
  return 255;  // an old wall stays a wall
}

// Run this once per map: the version is not checked, and a second pass would shift codes again, as
// in 36 to 54 to 72.
int ConvertOldMap(MapData& map) {
  int kept = 0;
  for (auto& c : map.grid) {
    bool clamped = false;
    c = ConvertOldBrickCode(c, &clamped);
    if (clamped) ++kept;
  }
  map.header.version = 3;
  return kept;
}

}  // namespace vrl
