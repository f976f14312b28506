// A server's proof that a peer receives what it is sent. A sender address
// can be forged; an acknowledgement can be forged too whenever its key
// (the CRC-32 and length of a datagram) is one the forger could know, and
// datagrams that are the same for two recipients are known to both. So
// every acknowledged bundle a server sends to an address that has not
// shown it receives, and every question it asks a peer, carries one more
// entry: a message of kind 0 (which every receiver takes and ignores)
// holding four bytes drawn for that datagram alone from the system's
// random source. Its acknowledgement carries a key only the receiver of
// that datagram can know: that, and nothing else, shows the peer there
// receives (its address is then proven for a while, kProofLifetimeMs,
// or until the player or spectator there is gone).
//
// Until its address is proven a peer gets its join answer and the
// answer's resends, and its join as player or spectator waits (the server
// asks it then, join_server.h); a player or spectator is heard, its
// silence starting over, only by such a proof.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/protocol/datagram_framing.h"

namespace vrl {

// The entry that makes a bundle a proof's carrier: the length byte, the
// kind 0 and four random bytes.
inline constexpr size_t kProofEntryBytes = 6;
// A proven address stays proven this long after its last proof.
inline constexpr uint32_t kProofLifetimeMs = 15000;
// The bound of the table of proven peers; the longest unproven one gives
// way.
inline constexpr size_t kMaxProvenPeers = 256;

// Server: whether reliable bundles to address:port carry a proof entry
// (the address is dotted and has not proven it receives lately).
bool AwaitsProof(const std::string& address, uint16_t port);
// Whether address:port (or, for the second, the address from any port)
// has proven lately that it receives.
bool Proven(const std::string& address, uint16_t port);
bool AddressProven(const std::string& address);
// Appends the proof entry to a bundle being built; false when it does not
// fit.
bool AddProofEntry(BundleWriter& bundle);
// Keeps the key of a proof-carrying datagram just sent to address:port,
// whose acknowledgement will prove the address.
void NoteProofSent(const uint8_t* datagram, size_t size, const std::string& address, uint16_t port);
// Sends address:port a question at once: an acknowledged bundle holding
// only the proof entry (not kept for resending).
void AskForProof(const std::string& address, uint16_t port);
// An acknowledgement from address:port: true when it is one of a
// proof-carrying datagram sent there lately (the address is then proven).
bool ProofFromAck(uint32_t crc, uint8_t size, const std::string& address, uint16_t port);
// Forgets that address:port has proven it receives, and the keys of the
// proof-carrying datagrams sent there, so that no acknowledgement, however
// late, proves it again: only a new proof does.
void ForgetProof(const std::string& address, uint16_t port);
// Forgets what was proven and asked (the game ended).
void ForgetAllProofs();
// ForgetAllProofs, and proofs are required again (a new network, tests).
void ClearProofs();
// Tests: address:port counts as proven from now on.
void MarkProven(const std::string& address, uint16_t port);
// Tests of what the proofs leave unchanged: with false, every address
// counts as proven (ClearProofs sets it back to true).
void SetProofsRequired(bool required);

}  // namespace vrl
