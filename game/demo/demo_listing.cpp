/*
 * Renders a demo stream as text. The map block is parsed first and gives the heading line, then
 * records are read from where the block ended, each becoming a line with its clock, kind name and
 * fields. Fixed-layout records are shown field by field through a visitor that picks the format
 * from the field's type; the others print a player and a text. A map block or record that cannot
 * be read ends the listing with a line saying why.
 */
#include "game/demo/demo_listing.h"

#include <cstdio>
#include <type_traits>

#include "common/byte_io.h"
#include "common/map_file.h"
#include "game/demo/record_stream.h"
#include "game/protocol/protocol.h"

namespace vrl {

namespace {

// Appends " name=value" for each field it is shown.
struct FieldText {
  std::string& out;
  template <class V, class F>
  void operator()(const V& value, F, const char* name) {
    out += ' ';
    out += name;
    out += '=';
    if constexpr (std::is_arithmetic_v<V>) {
      char buf[32];
      // Floating values go through %g, which keeps six significant digits: 0.1234567 prints as
      // 0.123457. Integers are widened first, so a byte-sized field prints as a number and not as
      // a character.
      if constexpr (std::is_floating_point_v<V>) std::snprintf(buf, sizeof buf, "%g", static_cast<double>(value));
      else std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(value));
      out += buf;
    } else if constexpr (requires { value.View(); }) {
      out += '"';
      out += std::string(value.View());
      out += '"';
    } else {
      // A field that is neither a number nor a text shows only its size.
      out += std::to_string(value.size()) + " bytes";
    }
  }
};

std::string RecordLine(const RawRecord& r) {
  char head[32];
  std::snprintf(head, sizeof head, "%u:%02u ", static_cast<unsigned>(r.header.second),
                static_cast<unsigned>(r.header.frame));
  std::string line = head;
  const RecordRow* row = FindRecordRow(r.header.kind);
  line += row ? row->name : "?";
  // The kind is known only at run time; the visitor hands over a tag whose type is the matching
  // record struct, so the decoding and formatting below are compiled for each kind.
  VisitRecordKind(r.header.kind, [&](auto tag) {
    using R = typename decltype(tag)::type;
    R rec;
    // The stream was already stepped past this record, so a payload with bad values costs only its
    // own fields and the listing goes on with the next one.
    if (!DecodeRecord(r.payload, r.size, rec)) {
      line += " (out of range: skipped in playback)";
      return;
    }
    if constexpr (FixedLayout<R>) {
      FieldText text{line};
      R::VisitFields(rec, text);
    } else {
      line += " player=" + std::to_string(rec.player) + " text=\"" + std::string(rec.text.View()) + "\"";
    }
  });
  return line;
}

}  // namespace

std::vector<std::string> ListDemoStream(const std::vector<uint8_t>& stream) {
  std::vector<std::string> lines;
  ByteReader r(stream);
  MapData map;
  const MapReadResult res = ReadMapFile(r, MapReader::kDemo, map);
  if (!res.Ok()) {
    lines.push_back("map block: " + res.detail);
    return lines;
  }
  const auto& h = map.header;
  lines.push_back("map \"" + std::string(h.title.View()) + "\" by \"" + std::string(h.author.View()) + "\", " +
                  std::to_string(h.width) + " x " + std::to_string(h.height) + ", version " +
                  std::to_string(h.version) + ", game type " + std::to_string(h.gametype) + ", " +
                  std::to_string(map.objects.size()) + " objects, " + std::to_string(map.sections.size()) +
                  " sections");
  // The map block has no fixed length, so the first record is found from where the map reader
  // stopped.
  size_t pos = r.Pos();
  for (;;) {
    RawRecord rec;
    const RecordStep step = NextRecord(stream, pos, rec);
    if (step == RecordStep::kEnd) break;
    if (step != RecordStep::kRecord) {
      lines.push_back("stop: " + RecordStepText(step, rec.header.kind));
      break;
    }
    lines.push_back(RecordLine(rec));
  }
  return lines;
}

}  // namespace vrl
