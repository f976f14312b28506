// Events that a server's message tells a client and a demo's record tells
// its playback, each applied by one routine: the network's handler and the
// playback both call it (a record of the same layout as its message is
// taken as the message). An id no player bears changes nothing. While a
// demo is recorded, the event's record follows.
#pragma once
#include "game/protocol/protocol.h"
#include "game/world/players/players.h"

namespace vrl {

// Where an event comes from: a server's message on a client, or a demo's
// record in playback.
enum class EventFrom : uint8_t { kServer, kDemo };

// A player is hurt (a record's attacker is passed as the message's). A
// client shows the server's result and records it; a playback has no
// server behind it and plays the whole hit from the record: gibs, the
// death's counts and cleared powerups, the attacker's hit statistics and
// the death sounds.
void ApplyDamage(const DamageMsg& msg, EventFrom from);

// A player's small sound (jump, flight, jump pad, quad fire, no ammunition)
// at the player with the id; other kinds and unknown ids play nothing.
void ApplyPlayerSound(const PlayerSoundMsg& msg);

// A player's shaft beam stops.
void ApplyCeaseFire(const CeaseFireMsg& msg);
// A player carries a flag (what a joining client, and a demo's start, is
// told of every carrier).
void ApplyFlagCarrier(const FlagCarrierMsg& msg);
// The capture-the-flag team scores after a capture.
void ApplyCtfScore(const CtfScoreMsg& msg);
// Both flags at home or away, and the team scores, as a joining client is
// told them.
void ApplyCtfState(const CtfStateMsg& msg);

// A player's ping, as a server passes on what each client measured.
void ApplyPing(const PingMsg& msg);

// A dropped weapon or powerup taken by the player with the id: given
// (nothing is given while a demo plays), the object freed, the pick-up
// passed on.
void ApplyWeaponTaken(const WeaponTakenMsg& msg);
void ApplyPowerupTaken(const PowerupTakenMsg& msg);
// A dropped weapon or powerup at rest where its sender says.
void ApplyItemRest(const ItemRestMsg& msg);

// A player earns a reward: shown and recorded.
void ApplyRewardEvent(const RewardMsg& msg);

}  // namespace vrl
