// Every reader of the message and record tables: the first byte picks a
// message kind (below 0x80) or a record kind (0x80 + kind), the rest is fed
// to that struct's Read. Nothing may crash or read past the data; a read
// that succeeds must write back exactly the bytes it took, and reading
// those again must give an equal struct. The same bytes also go through
// the whole-message decoder and the record header.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/byte_io.h"
#include "fuzz/fuzz_seeds.h"
#include "game/protocol/protocol.h"

namespace {

constexpr uint8_t kRecordBit = 0x80;

template <class S>
void CheckReader(const uint8_t* data, size_t size) {
  S s{};
  vrl::ByteReader r(data, size);
  if (!s.Read(r)) return;
  if (r.Pos() > size) std::abort();
  vrl::ByteWriter w;
  s.Write(w);
  if (w.Size() != r.Pos() || (w.Size() != 0 && std::memcmp(w.Written(), data, w.Size()) != 0)) std::abort();
  S again{};
  vrl::ByteReader r2(w.Written(), w.Size());
  if (!again.Read(r2) || !(again == s) || r2.Pos() != w.Size()) std::abort();
}

// A message with its kind byte in front, through the decoder.
template <class M>
void CheckMessage(const uint8_t* data, size_t size) {
  std::vector<uint8_t> whole(size + 1);
  whole[0] = M::kKind;
  if (size) std::memcpy(whole.data() + 1, data, size);
  M m{};
  size_t used = 0;
  if (!vrl::DecodeMessage(whole.data(), whole.size(), m, &used)) return;
  uint8_t out[512];
  const size_t n = vrl::EncodeMessage(m, out);
  if (n != used || std::memcmp(out, whole.data(), n) != 0) std::abort();
}

// Values inside every field's range, for the seeds.
struct FillInside {
  unsigned index = 0;
  template <class T, class C>
  void operator()(T& v, C, const char*) {
    ++index;
    if constexpr (C::kCheck == vrl::field::Check::Range) {
      v = static_cast<T>(C::kLo + static_cast<int64_t>(index * 7919u % static_cast<uint64_t>(C::kHi - C::kLo + 1)));
    } else if constexpr (C::kCheck == vrl::field::Check::Finite) {
      v = 16.5f * static_cast<float>(index);
    } else if constexpr (C::kCheck == vrl::field::Check::PackedVelocity) {
      v = 32767;
    } else if constexpr (C::kCheck == vrl::field::Check::Text) {
      v.Assign("seed");
    }
  }
};

template <class S>
std::vector<uint8_t> Seed(uint8_t first, const S& s) {
  vrl::ByteWriter w;
  w.U8(first);
  s.Write(w);
  return w.Take();
}

template <class S>
S Inside() {
  S s{};
  if constexpr (vrl::FixedLayout<S>) {
    FillInside fill;
    S::VisitFields(s, fill);
  }
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t pick = data[0];
  const uint8_t* rest = data + 1;
  const size_t n = size - 1;
  if (pick & kRecordBit) {
    vrl::VisitRecordKind(static_cast<uint8_t>(pick & ~kRecordBit),
                         [&](auto tag) { CheckReader<typename decltype(tag)::type>(rest, n); });
    vrl::DemoRecordHeader h;
    vrl::ByteReader r(rest, n);
    if (h.Read(r) && h.frame > 50) std::abort();
  } else {
    vrl::VisitMessageKind(pick, [&](auto tag) {
      using M = typename decltype(tag)::type;
      CheckReader<M>(rest, n);
      CheckMessage<M>(rest, n);
    });
  }
  return 0;
}

// One seed per message and record struct, written by its own Write.
extern "C" void VrlFuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  vrl::ForEachMessage([&](auto tag) {
    using M = typename decltype(tag)::type;
    if constexpr (vrl::FixedLayout<M>) {
      seeds.push_back(Seed(M::kKind, Inside<M>()));
    }
  });
  vrl::ForEachRecord([&](auto tag) {
    using R = typename decltype(tag)::type;
    if constexpr (vrl::FixedLayout<R>) {
      seeds.push_back(Seed(static_cast<uint8_t>(kRecordBit | R::kKind), Inside<R>()));
    }
  });
  vrl::SayMsg say;
  say.player = 3;
  say.text.Assign("good game");
  seeds.push_back(Seed(vrl::MMP_SAY, say));
  vrl::SayTeamMsg team;
  team.text.Assign("flag");
  seeds.push_back(Seed(vrl::MMP_SAYTEAM, team));
  vrl::SayRecord said;
  said.text.Assign("recorded");
  seeds.push_back(Seed(static_cast<uint8_t>(kRecordBit | vrl::DDEMO_SAY), said));
  vrl::RconMsg rcon;
  rcon.Set("secret", "status");
  seeds.push_back(Seed(vrl::MMP_RCON, rcon));
  vrl::RconReplyMsg reply;
  reply.text.Assign("map dm1");
  seeds.push_back(Seed(vrl::MMP_RCONREPLY, reply));
  vrl::UpdateBundleMsg bundle;
  bundle.Add(Inside<vrl::FullUpdateMsg>());
  bundle.Add(Inside<vrl::ShortUpdateMsg>());
  seeds.push_back(Seed(vrl::MMP_UPDATEBUNDLE, bundle));
}
