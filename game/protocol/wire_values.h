// The value sets of message and record fields, and the identity this
// program speaks with: every side that writes or reads one of these fields
// names its values from here.
#pragma once
#include <cstdint>
#include <string_view>

namespace vrl {

// The word at the head of a join request, a new player and a LAN answer;
// a message that carries another one is dropped.
inline constexpr uint16_t kNetMagic = 0xBEFA;
// The version this program speaks on the wire (join answers and the
// lobby) and shows (console, bot queries); a server with another one is
// refused.
inline constexpr std::string_view kProtocolVersion = "075";

// A join answer's result.
enum JoinResult : uint8_t {
  kJoinAccepted = 0,
  kJoinMatchRunning = 1,  // the server takes no players while its match runs
  kJoinServerFull = 2,
  kJoinBanned = 3,
};

// The reward kinds of the reward message and record; other values are
// shown as no reward and play nothing.
enum RewardKind : uint8_t { kRewardImpressive = 1, kRewardExcellent = 2, kRewardHumiliation = 3 };

// An invite message's kind: the invitation itself, or the invited
// program's receipt from its menu or from inside a game.
enum InviteKind : uint8_t { kInvitation = 0, kInviteReceivedInMenu = 1, kInviteReceivedInGame = 2 };

// Why a match ended; travels in the match-state message and the game-end
// record (0 in a match-state message that starts a match).
enum : uint8_t {
  END_SUDDENDEATH = 1,
  END_TIMELIMIT = 2,
  END_FRAGLIMIT = 3,
  END_TRIXFINISH = 4,
  END_CAPTURELIMIT = 5,
  END_DOMLIMIT = 6,
};
// The end reason of a stop that is no end of the match (a recording
// stopped by hand, by a map change or by leaving, a joiner told the match
// is over): the reason that brings no end sound and no scores.
inline constexpr uint8_t kStopReason = END_TRIXFINISH;

// A match-state message's mode: the match starts, or it is over; a
// receiver does nothing with any other value.
enum MatchStateMode : uint8_t { kMatchStarts = 0, kMatchOver = 1 };

// Why a server turned a spectator away.
enum SpectatorRefusal : uint8_t { kTooManySpectators = 0, kSpectatorsNotAllowed = 1 };

}  // namespace vrl
