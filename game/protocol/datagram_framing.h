// The datagrams that carry the messages, as the game sends and accepts
// them; byte 0 of every datagram is its kind:
//   0 plain bundle, 1 reliable bundle (acknowledged and resent):
//     [kind][count n][total length, header included], then n entries, each
//     a length byte L (1..248) and the L bytes of one message
//   2 acknowledgement of a reliable bundle: [2][CRC-32 of it][its length]
//   4 probe: [4][step 0, 1 or 2][2]
//   any other kind is ignored on receipt.
// The layouts are written and read through the same field codecs as the
// messages (field_codecs.h): a struct is the exact image of its bytes.
//
// Sending:   uint8_t buf[AckDatagram::kSize];
//            EncodeDatagram(AckDatagram{.crc = c, .size = n}, buf);
//            BundleWriter bundle(kReliableBundle, out, capacity);
//            bundle.Add(message, length);
// Receiving: AckDatagram ack; if (DecodeDatagram(bytes, size, ack)) ...
//            ByteReader r(bytes, size); BundleHeader h; h.Read(r);
//            then ReadBundleEntry(r, message, length) per entry.
// Nothing here allocates.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/byte_io.h"
#include "game/protocol/field_codecs.h"
#include "game/protocol/protocol_kinds.h"

namespace vrl {

// Byte 0 of a datagram.
enum DatagramKind : uint8_t {
  kPlainBundle = 0,
  kReliableBundle = 1,
  kAckDatagram = 2,
  kProbeDatagram = 4,
};

// The largest datagram the program sends or takes: a bundle's entries add
// up to less than 250 bytes, so a bundle holds at most 3 + 249.
inline constexpr size_t kMaxDatagramBytes = 252;

namespace protocol_detail {
template <class T>
void WriteFraming(const T& t, ByteWriter& w) {
  field::Writer out{w};
  T::VisitFields(t, out);
}
template <class T>
bool ReadFraming(T& t, ByteReader& r) {
  field::Reader in{r};
  T::VisitFields(t, in);
  return in.ok;
}
}  // namespace protocol_detail

// The head of a bundle: its kind, the number of entries that follow and
// the length of the whole datagram.
struct BundleHeader {
  static constexpr size_t kSize = 3;
  uint8_t kind = kPlainBundle;
  uint8_t count = 0;
  uint8_t length = kSize;
  template <class Self, class V>
  static void VisitFields(Self& self, V& visit) {
    visit(self.kind, field::U8<kPlainBundle, kReliableBundle>{}, "kind");
    visit(self.count, field::U8<>{}, "count");
    visit(self.length, field::U8<kSize, 255>{}, "length");
  }
  void Write(ByteWriter& w) const { protocol_detail::WriteFraming(*this, w); }
  bool Read(ByteReader& r) { return protocol_detail::ReadFraming(*this, r); }
  bool operator==(const BundleHeader&) const = default;
};

// The acknowledgement of a reliable bundle: the bundle's CRC-32 (register
// started at 0xFFFFFFFF, no final inversion) and its length.
struct AckDatagram {
  static constexpr size_t kSize = 6;
  uint8_t kind = kAckDatagram;
  uint32_t crc = 0;
  uint8_t size = 0;
  template <class Self, class V>
  static void VisitFields(Self& self, V& visit) {
    visit(self.kind, field::U8<kAckDatagram, kAckDatagram>{}, "kind");
    visit(self.crc, field::U32<>{}, "crc");
    visit(self.size, field::U8<>{}, "size");
  }
  void Write(ByteWriter& w) const { protocol_detail::WriteFraming(*this, w); }
  bool Read(ByteReader& r) { return protocol_detail::ReadFraming(*this, r); }
  bool operator==(const AckDatagram&) const = default;
};

// The probe: step 0 is answered with step 1, step 1 with step 2; any other
// step gets no answer. The last byte is written as 2 and not looked at.
struct ProbeDatagram {
  static constexpr size_t kSize = 3;
  uint8_t kind = kProbeDatagram;
  uint8_t step = 0;
  uint8_t mark = 2;
  template <class Self, class V>
  static void VisitFields(Self& self, V& visit) {
    visit(self.kind, field::U8<kProbeDatagram, kProbeDatagram>{}, "kind");
    visit(self.step, field::U8<>{}, "step");
    visit(self.mark, field::U8<>{}, "mark");
  }
  void Write(ByteWriter& w) const { protocol_detail::WriteFraming(*this, w); }
  bool Read(ByteReader& r) { return protocol_detail::ReadFraming(*this, r); }
  bool operator==(const ProbeDatagram&) const = default;
};

// A whole acknowledgement or probe into out: its size, or 0 when it does
// not fit.
template <class D>
size_t EncodeDatagram(const D& d, uint8_t* out, size_t capacity) {
  ByteWriter w(out, capacity);
  d.Write(w);
  return w.Ok() ? w.Size() : 0;
}
template <class D, size_t N>
size_t EncodeDatagram(const D& d, uint8_t (&out)[N]) {
  return EncodeDatagram(d, out, N);
}
// Reads a whole acknowledgement or probe: false when the bytes are not
// exactly its size or a field is refused (another kind byte).
template <class D>
bool DecodeDatagram(const uint8_t* data, size_t size, D& out) {
  if (data == nullptr) return false;
  ByteReader r(data, size);
  return out.Read(r) && r.Remaining() == 0;
}

// Reads the next entry of a bundle: the message's first byte and its
// length (0..kMaxMessageBytes; a zero length is the sender's fault and
// left to the caller). False, with the reader flagged, when the length
// byte or the message would reach past the data or the length is above
// kMaxMessageBytes.
inline bool ReadBundleEntry(ByteReader& r, const uint8_t*& message, size_t& length) {
  const uint8_t n = r.U8();
  if (!r.Ok() || n > kMaxMessageBytes || n > r.Remaining()) {
    r.Fail();
    return false;
  }
  message = r.Data() + r.Pos();
  length = n;
  r.Skip(n);
  return true;
}

// Calls fn(message, length) for each entry of a bundle in order, up to its
// count or the first entry that does not read; nothing when the header
// does not read.
template <class Fn>
void ForEachBundleEntry(const uint8_t* bundle, size_t size, Fn&& fn) {
  ByteReader r(bundle, size);
  BundleHeader header;
  if (!header.Read(r)) return;
  const uint8_t* message = nullptr;
  size_t length = 0;
  for (unsigned n = 0; n < header.count && ReadBundleEntry(r, message, length); ++n) fn(message, length);
}

// The kind byte of a bundle's first message; 0 when the bundle does not
// read or holds no message.
inline uint8_t FirstMessageKind(const uint8_t* bundle, size_t size) {
  ByteReader r(bundle, size);
  BundleHeader header;
  const uint8_t* message = nullptr;
  size_t length = 0;
  if (!header.Read(r) || header.count == 0 || !ReadBundleEntry(r, message, length) || length == 0) return 0;
  return message[0];
}

// Builds a bundle in a caller's buffer: the header is written first and
// kept current as entries are added, so the bytes written so far are
// always a whole bundle.
class BundleWriter {
 public:
  BundleWriter(DatagramKind kind, uint8_t* out, size_t capacity)
      : out_(out), capacity_(capacity < 255 ? capacity : 255) {
    header_.kind = kind;
    if (out_ == nullptr || capacity_ < BundleHeader::kSize) return;
    size_ = BundleHeader::kSize;
    PutHeader();
  }
  // Appends one message (1..kMaxMessageBytes bytes); false, and nothing
  // written, when the entry would pass the buffer or the 255 bytes the
  // length byte can state (so the count byte never overflows either).
  bool Add(const uint8_t* message, size_t length) {
    if (size_ == 0 || length == 0 || length > kMaxMessageBytes || size_ + 1 + length > capacity_) return false;
    out_[size_] = static_cast<uint8_t>(length);
    std::memcpy(out_ + size_ + 1, message, length);
    size_ += 1 + length;
    ++header_.count;
    header_.length = static_cast<uint8_t>(size_);
    PutHeader();
    return true;
  }
  // The bytes of the bundle so far (0 when the buffer cannot hold a header).
  size_t Size() const { return size_; }
  const BundleHeader& Header() const { return header_; }

 private:
  void PutHeader() {
    ByteWriter w(out_, BundleHeader::kSize);
    header_.Write(w);
  }
  uint8_t* out_;
  size_t capacity_;
  size_t size_ = 0;
  BundleHeader header_;
};

}  // namespace vrl
