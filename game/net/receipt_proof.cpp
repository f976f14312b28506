/*
 * Decides whether a peer has lately shown that it receives, by matching acknowledgements against
 * datagrams that carried random bytes. AddProofEntry puts the bytes into a bundle, NoteProofSent
 * files the finished datagram's key under its destination, and ProofFromAck looks an
 * acknowledgement up there and enters the peer in the table that Proven and AddressProven read.
 * The key holds a CRC over the whole datagram, so it must be taken after the bundle is complete.
 * Both tables are timed by FrameTime.
 */
#include "game/net/receipt_proof.h"

#include <sys/random.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "game/frame/frame_state.h"
#include "game/net/key_window.h"
#include "game/net/reliable_delivery.h"
#include "game/net/udp_endpoint.h"
#include "game/net/udp_socket.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

// Keys of proof-carrying datagrams sent lately: in all, and per address.
constexpr size_t kMaxProofKeys = 8192;
constexpr size_t kMaxProofKeysPerAddress = 1024;

struct ProvenPeer {
  uint32_t ip = 0;
  uint16_t port = 0;
  uint32_t at = 0;  // FrameTime of the last proof
};

struct ProofState {
  KeyWindow sent{kMaxProofKeys, kMaxProofKeysPerAddress};
  std::vector<ProvenPeer> proven;
  // Random bytes drawn ahead from the system's source.
  uint8_t pool[256] = {};
  // Unused bytes in the pool, taken from its end; 0 at the start makes the first draw fill it.
  size_t left = 0;
  // While false, Proven and AddressProven answer true without looking at the table.
  bool required = true;
};

ProofState& Proofs() {
  static ProofState state;
  return state;
}

// Four bytes nobody else can know; the system's source is unpredictable,
// and only when it fails do the bytes of the clock and a counter stand in.
void RandomBytes(uint8_t* out, size_t n) {
  ProofState& s = Proofs();
  for (size_t i = 0; i < n; ++i) {
    if (s.left == 0) {
      const ssize_t got = getrandom(s.pool, sizeof s.pool, 0);
      if (got != static_cast<ssize_t>(sizeof s.pool)) {
        static uint32_t counter = 0;
        for (size_t k = 0; k < sizeof s.pool; ++k)
          s.pool[k] = static_cast<uint8_t>((Frame().FrameTime >> (8 * (k % 4))) ^ (++counter * 0x9E3779B1u >> 24));
      }
      s.left = sizeof s.pool;
    }
    out[i] = s.pool[--s.left];
  }
}

// The unsigned difference stays right when the clock wraps: at 0xFFFFFF00 and now 0x100 give 512
// ms. At exactly 15000 ms the proof has lapsed.
bool ProvenAt(const ProvenPeer& p, uint32_t now) { return now - p.at < kProofLifetimeMs; }

// Also returns a peer whose proof has lapsed, so the caller checks the age. The pointer holds
// until the list next changes.
ProvenPeer* Find(uint32_t ip, uint16_t port) {
  for (ProvenPeer& p : Proofs().proven)
    if (p.ip == ip && p.port == port) return &p;
  return nullptr;
}

void Prove(uint32_t ip, uint16_t port) {
  auto& list = Proofs().proven;
  const uint32_t now = Frame().FrameTime;
  if (ProvenPeer* p = Find(ip, port)) {
    p->at = now;
    return;
  }
  // Lapsed peers are not swept out; they keep their place until proven again, forgotten or
  // overwritten as the oldest of a full table.
  if (list.size() < kMaxProvenPeers) {
    list.push_back(ProvenPeer{ip, port, now});
    return;
  }
  // Full: the peer proven longest ago gives way.
  auto oldest = std::min_element(list.begin(), list.end(),
                                 [now](const ProvenPeer& a, const ProvenPeer& b) { return now - a.at > now - b.at; });
  *oldest = ProvenPeer{ip, port, now};
}

}  // namespace

bool Proven(const std::string& address, uint16_t port) {
  if (!Proofs().required) return true;
  uint32_t ip = 0;
  if (!ParseDottedAddress(address, ip)) return false;
  const ProvenPeer* p = Find(ip, port);
  return p != nullptr && ProvenAt(*p, Frame().FrameTime);
}

bool AddressProven(const std::string& address) {
  if (!Proofs().required) return true;
  uint32_t ip = 0;
  if (!ParseDottedAddress(address, ip)) return false;
  const uint32_t now = Frame().FrameTime;
  return std::any_of(Proofs().proven.begin(), Proofs().proven.end(),
                     [&](const ProvenPeer& p) { return p.ip == ip && ProvenAt(p, now); });
}

bool AwaitsProof(const std::string& address, uint16_t port) {
  uint32_t ip = 0;
  // The separate parse keeps an address that is not dotted from awaiting a proof that could never
  // be recorded for it.
  return NetworkRole() == NetRole::kServer && ParseDottedAddress(address, ip) && !Proven(address, port);
}

bool AddProofEntry(BundleWriter& bundle) {
  // Five bytes, the kind 0 and four random ones; the sixth that kProofEntryBytes counts is the
  // length byte in front.
  uint8_t entry[kProofEntryBytes - 1] = {0x00};
  RandomBytes(entry + 1, sizeof entry - 1);
  return bundle.Add(entry, sizeof entry);
}

void NoteProofSent(const uint8_t* datagram, size_t size, const std::string& address, uint16_t port) {
  uint32_t ip = 0;
  // The key keeps the size in one byte, so a longer datagram is not noted: 300 would be stored as
  // 44.
  if (size == 0 || size > 255 || !ParseDottedAddress(address, ip)) return;
  ProofState& s = Proofs();
  const uint32_t now = Frame().FrameTime;
  s.sent.Expire(now);
  s.sent.Add(DatagramKey{DatagramCrc(datagram, size), static_cast<uint8_t>(size), ip, port}, now + kMarkLifetime);
}

void AskForProof(const std::string& address, uint16_t port) {
  uint32_t ip = 0;
  if (!ParseDottedAddress(address, ip)) return;
  // Room for exactly the header and one proof entry.
  uint8_t question[BundleHeader::kSize + kProofEntryBytes];
  BundleWriter bundle(kReliableBundle, question, sizeof question);
  if (!AddProofEntry(bundle)) return;
  UdpEndpoint().Send(question, bundle.Size(), address, port);
  NoteProofSent(question, bundle.Size(), address, port);
}

bool ProofFromAck(uint32_t crc, uint8_t size, const std::string& address, uint16_t port) {
  uint32_t ip = 0;
  if (!ParseDottedAddress(address, ip)) return false;
  ProofState& s = Proofs();
  s.sent.Expire(Frame().FrameTime);
  // The key includes the address and port, so an acknowledgement arriving from elsewhere does not
  // match.
  if (!s.sent.Contains(DatagramKey{crc, size, ip, port})) return false;
  Prove(ip, port);
  return true;
}

void ForgetProof(const std::string& address, uint16_t port) {
  uint32_t ip = 0;
  if (!ParseDottedAddress(address, ip)) return;
  ProofState& s = Proofs();
  s.sent.Forget(ip, port);
  std::erase_if(s.proven, [&](const ProvenPeer& p) { return p.ip == ip && p.port == port; });
}

void ForgetAllProofs() {
  // The random pool and the required flag are left as they are.
  ProofState& s = Proofs();
  s.sent.Clear();
  s.proven.clear();
}

void ClearProofs() {
  ForgetAllProofs();
  Proofs().required = true;
}

void SetProofsRequired(bool required) { Proofs().required = required; }

void MarkProven(const std::string& address, uint16_t port) {
  uint32_t ip = 0;
  if (ParseDottedAddress(address, ip)) Prove(ip, port);
}

}  // namespace vrl
