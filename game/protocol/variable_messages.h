// The kinds of variable length: chat lines (MMP_SAY, MMP_SAYTEAM and the
// record DDEMO_SAY), the remote console (MMP_RCON, MMP_RCONREPLY), the
// state-update bundle (MMP_UPDATEBUNDLE) and the ignored kinds. Like the fixed layouts they hold
// plain numbers in fixed storage, write the bytes after the kind byte and
// read them back with every length checked; a message never exceeds
// kMaxMessageBytes.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/byte_io.h"
#include "common/short_string.h"
#include "game/protocol/fixed_layouts.h"
#include "game/protocol/protocol_kinds.h"

namespace vrl {

namespace protocol_detail {

// A text that ends its message: a length byte and exactly that many
// characters, at most Max.
template <size_t Max>
void WriteEndText(ByteWriter& w, const ShortString<Max>& text) {
  w.U8(static_cast<uint8_t>(text.Size()));
  w.Bytes(text.chars, text.Size());
}
template <size_t Max>
bool ReadEndText(ByteReader& r, ShortString<Max>& text) {
  text.Assign(std::string_view{});
  const uint8_t n = r.U8();
  if (!r.Ok() || n > Max || n > r.Remaining()) return false;
  text.len = n;
  r.Bytes(text.chars, n);
  return r.Ok();
}

// A chat line: the speaker's id and the text.
template <size_t Max>
struct ChatLine {
  static constexpr size_t kMaxText = Max;
  uint16_t player = 0;  // 0: the dedicated server
  ShortString<Max> text;
  void Write(ByteWriter& w) const {
    w.U16(player);
    WriteEndText(w, text);
  }
  bool Read(ByteReader& r) {
    player = r.U16();
    return ReadEndText(r, text);
  }
  bool operator==(const ChatLine& o) const { return player == o.player && text.View() == o.text.View(); }
};

// The remote console's text after a byte 0.
struct RconText {
  static constexpr size_t kMaxText = kMaxMessageBytes - 3;
  uint8_t zero = 0;  // not read by the receiver; kept as sent
  ShortString<kMaxText> text;
  void Write(ByteWriter& w) const {
    w.U8(zero);
    WriteEndText(w, text);
  }
  bool Read(ByteReader& r) {
    zero = r.U8();
    return r.Ok() && ReadEndText(r, text);
  }
  bool operator==(const RconText& o) const { return zero == o.zero && text.View() == o.text.View(); }
};

}  // namespace protocol_detail

// MMP_SAY: [uint16 player][uint8 n][n characters]; at most 244 characters
// fit the message.
struct SayMsg : protocol_detail::ChatLine<kMaxMessageBytes - 4> {
  static constexpr uint8_t kKind = MMP_SAY;
};
// MMP_SAYTEAM: as MMP_SAY.
struct SayTeamMsg : SayMsg {
  static constexpr uint8_t kKind = MMP_SAYTEAM;
};
// DDEMO_SAY: the same bytes, but a recorded line may be longer than a
// message could carry (up to 255 characters).
struct SayRecord : protocol_detail::ChatLine<255> {
  static constexpr uint8_t kKind = DDEMO_SAY;
};

// MMP_RCON: the password, a carriage return and the console line, in one
// text.
struct RconMsg : protocol_detail::RconText {
  static constexpr uint8_t kKind = MMP_RCON;
  // The text of a request; false when it does not fit the message.
  bool Set(std::string_view password, std::string_view line) {
    if (password.size() + 1 + line.size() > kMaxText) return false;
    char joined[kMaxText];
    password.copy(joined, password.size());
    joined[password.size()] = '\r';
    line.copy(joined + password.size() + 1, line.size());
    text.Assign(std::string_view(joined, password.size() + 1 + line.size()));
    return true;
  }
  // The part before the first carriage return (empty without one) and the
  // part after it (the whole text without one).
  std::string_view Password() const {
    const size_t cr = text.View().find('\r');
    return cr == std::string_view::npos ? std::string_view{} : text.View().substr(0, cr);
  }
  std::string_view Line() const {
    const size_t cr = text.View().find('\r');
    return cr == std::string_view::npos ? text.View() : text.View().substr(cr + 1);
  }
};
// MMP_RCONREPLY: one printed console line.
struct RconReplyMsg : protocol_detail::RconText {
  static constexpr uint8_t kKind = MMP_RCONREPLY;
};

// A kind the table ignores: whatever follows the kind byte, kept as it came
// (an entry of a datagram is at most 255 bytes long) and never refused.
template <uint8_t Kind>
struct IgnoredMsg {
  static constexpr uint8_t kKind = Kind;
  static constexpr size_t kMaxBytes = 255;
  uint8_t size = 0;
  uint8_t bytes[kMaxBytes] = {};
  void Write(ByteWriter& w) const { w.Bytes(bytes, size); }
  bool Read(ByteReader& r) {
    size = static_cast<uint8_t>(r.Remaining() < kMaxBytes ? r.Remaining() : kMaxBytes);
    r.Bytes(bytes, size);
    return r.Ok();
  }
  bool operator==(const IgnoredMsg& o) const { return size == o.size && std::equal(bytes, bytes + size, o.bytes); }
};

// One entry of a bundle: a whole MMP_FULLUPDATE or MMP_SHORTUPDATE.
struct UpdateEntry {
  bool full = false;
  FullUpdateMsg full_update;
  ShortUpdateMsg short_update;
  size_t Bytes() const { return 1 + (full ? FullUpdateMsg::kSize : ShortUpdateMsg::kSize); }
  bool operator==(const UpdateEntry& o) const {
    return full == o.full && (full ? full_update == o.full_update : short_update == o.short_update);
  }
};

// MMP_UPDATEBUNDLE: [uint8 count] and the entries. Reading walks at most
// `count` entries and stops, keeping those before, at an entry of another
// kind, one that would reach past the data, one that Read refuses, or when
// the storage is full; the count byte is kept as sent, and the bytes after
// the entries kept are counted in left_over.
struct UpdateBundleMsg {
  static constexpr uint8_t kKind = MMP_UPDATEBUNDLE;
  // As many entries as the smallest entries fit in one message.
  static constexpr size_t kMaxEntries = (kMaxMessageBytes - 2) / (1 + ShortUpdateMsg::kSize);
  uint8_t count = 0;
  uint8_t used = 0;  // entries held
  UpdateEntry entries[kMaxEntries];
  // Bytes the last Read left after the entries it kept (not written).
  size_t left_over = 0;

  // Bytes of the whole message with its kind byte.
  size_t Bytes() const {
    size_t n = 2;
    for (size_t i = 0; i < used; ++i) n += entries[i].Bytes();
    return n;
  }
  // Appends an entry and counts it; false when it would not fit a message.
  bool Add(const FullUpdateMsg& m) {
    UpdateEntry e;
    e.full = true;
    e.full_update = m;
    return Append(e);
  }
  bool Add(const ShortUpdateMsg& m) {
    UpdateEntry e;
    e.short_update = m;
    return Append(e);
  }

  void Write(ByteWriter& w) const {
    w.U8(count);
    for (size_t i = 0; i < used; ++i) {
      const UpdateEntry& e = entries[i];
      w.U8(e.full ? FullUpdateMsg::kKind : ShortUpdateMsg::kKind);
      if (e.full) e.full_update.Write(w);
      else e.short_update.Write(w);
    }
  }
  bool Read(ByteReader& r) {
    used = 0;
    count = r.U8();
    if (!r.Ok()) return false;
    while (used < count && used < kMaxEntries && r.Remaining() >= 1) {
      const uint8_t kind = r.Data()[r.Pos()];
      UpdateEntry e;
      e.full = kind == FullUpdateMsg::kKind;
      if (!e.full && kind != ShortUpdateMsg::kKind) break;
      const size_t body = e.Bytes() - 1;
      if (r.Remaining() < 1 + body) break;
      ByteReader entry(r.Data() + r.Pos() + 1, body);
      if (!(e.full ? e.full_update.Read(entry) : e.short_update.Read(entry))) break;
      r.Skip(1 + body);
      entries[used++] = e;
    }
    left_over = r.Remaining();
    return true;
  }
  bool operator==(const UpdateBundleMsg& o) const {
    if (count != o.count || used != o.used) return false;
    for (size_t i = 0; i < used; ++i)
      if (!(entries[i] == o.entries[i])) return false;
    return true;
  }

 private:
  bool Append(const UpdateEntry& e) {
    if (used >= kMaxEntries || Bytes() + e.Bytes() > kMaxMessageBytes) return false;
    entries[used++] = e;
    count = used;
    return true;
  }
};

}  // namespace vrl
