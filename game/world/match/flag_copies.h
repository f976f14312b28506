// A lying capture-the-flag flag as the other machines see it: what a server
// tells a joining client (the bases, the scores, the carriers and each
// lying flag), and the copies of a dropped or lying flag that a client makes
// from its server's messages and a playback makes from the demo's records.
// Both copies come from one algorithm; only the source differs.
#pragma once
#include <cstdint>
#include <string>

#include "game/protocol/fixed_layouts.h"

namespace vrl {

struct TMonoSprite;

// A lying flag as the joiner's message and the start-of-recording record
// carry it: object id, team, position and motion.
FlagObjectMsg LyingFlagOf(const TMonoSprite& flag);
// One lying flag at the start of a recording.
void DemoWriteFlagObject(const TMonoSprite& flag);

// Server, to a joining client (acknowledged): MMP_CTFSTATE (base states
// and scores), then MMP_FLAGCARRIER for every player who carries a flag.
void SendCtfStateTo(const std::string& ip, uint16_t port);
// Server: MMP_FLAGOBJECT for one lying flag, to a joining client.
void SendFlagDropTo(const std::string& ip, uint16_t port, const TMonoSprite& flag);

// The copies a client makes of its server's flags and a playback of the
// demo's (event_apply.h's ApplyFlagDrop says where). A drop: the carrier's
// "lost" line, his flag gone, the lying flags of that team removed, and a
// new copy that faces as he faced. A lying flag told to a joiner: a copy
// of the team given, facing at random. Null when no copy was made (numbers
// out of reason, no free object, a flag that cannot be told).
TMonoSprite* CopyDroppedFlag(const FlagDropMsg& msg);
TMonoSprite* CopyLyingFlag(const FlagObjectMsg& msg);

}  // namespace vrl
