// Events that a server's message tells a client and a demo's record tells
// its playback, each applied by one routine: the network's handler and the
// playback both call it (a record of the same layout as its message is
// taken as the message). An id no player bears changes nothing. While a
// demo is recorded, the event's record follows.
#pragma once
#include <string_view>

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
// A flag taken from its base by the player with the id (the base cell must
// hold a flag).
void ApplyFlagTaken(const FlagTakenMsg& msg);
// A capture: the other flag home, the line and the sound. The deciding side
// alone decides whether the capture ends the match.
void ApplyFlagCapture(const FlagCaptureMsg& msg);
// A carried flag dropped, or a lying flag as a joiner (or a demo's start) is
// told it: a copy of the flag (flag_copies.h). A client makes it from its
// server's message and passes the drop on; a playback makes it from the
// record; the copy is made on a client and in playback only.
void ApplyFlagDrop(const FlagDropMsg& msg, EventFrom from);
void ApplyFlagDrop(const FlagObjectMsg& msg, EventFrom from);
// A lying flag picked up, moved or returned home.
void ApplyFlagPickup(const FlagPickupMsg& msg);
void ApplyFlagMove(const FlagMoveMsg& msg);
void ApplyFlagReturn(const FlagReturnMsg& msg);
// The domination team scores (a record's points are passed as the
// message's). The message carries the server's points divided by 3, the
// record the points themselves; a client holds them in the server's unit.
void ApplyDomScore(const DomScoreMsg& msg, EventFrom from);

// The capture-the-flag team scores after a capture.
void ApplyCtfScore(const CtfScoreMsg& msg);
// Both flags at home or away, and the team scores, as a joining client is
// told them.
void ApplyCtfState(const CtfStateMsg& msg);

// A player's new name, model or team: the console line, the change, the
// model chosen again.
void ApplyRename(const RenameMsg& msg);
void ApplyModelChange(const ModelChangeMsg& msg);
void ApplyTeamChange(const TeamChangeMsg& msg);
// A respawn at the cell a server chose.
void ApplyRespawn(const RespawnMsg& msg);
// A chat line of the player with the id (0: the dedicated server), up to
// 255 characters as a record holds them: the talk sound (whoever speaks),
// the line (nobody's for an unknown id) and the record. A client also
// marks the speaker heard and tells the bot plug-in.
void ApplySay(uint16_t player, std::string_view text, EventFrom from);
// The chat record of a line, team lines included.
void RecordSay(uint16_t player, std::string_view text);

// A player's ping, as a server passes on what each client measured.
void ApplyPing(const PingMsg& msg);

// A dropped weapon or powerup taken by the player with the id: given
// (nothing is given while a demo plays), the object freed, the pick-up
// passed on.
void ApplyWeaponTaken(const WeaponTakenMsg& msg);
void ApplyPowerupTaken(const PowerupTakenMsg& msg);
// A dropped weapon or powerup at rest where its sender says.
void ApplyItemRest(const ItemRestMsg& msg);
// An item back in its cell, shown (faded in with r_alphaitemsrespawn) and
// recorded. A client takes it for a cell that holds an item; a playback
// for any cell of the map.
void ApplyItemRespawn(const ItemRespawnMsg& msg, EventFrom from);

// A player finished the trix arena's run: the line with the time of the
// finish. A server's message carries the time; a record is stamped with
// it (record_twins.h).
void ApplyTrixFinish(const TrixFinishMsg& msg);
// A match's time limit put off by the minutes of overtime: the line and the
// banner. A client records the minutes of its own setting (the server's,
// sent with the match settings); a playback's banner shows the record's.
void ApplyOvertime(uint8_t minutes, EventFrom from);

// A server's shots as a client copies them: a rail trail (the fading
// trail, the mark at its end and the sound at the shooter), the end of an
// object, and bullet and shotgun impacts (the puff, and the shot's sound
// at the shooter).
void ApplyRailTrail(const RailTrailMsg& msg);
// The end of the first live object with the id (id 0 names none): a rocket
// or grenade explodes at (x, y), a plasma ball vanishes in rings. A
// playback has no life counters nor explosion steps of its own: there a
// dying object counts too, an explosion pushes the corpses near it, and
// any other object starts dying at (x, y).
void ApplyObjectEnd(const ObjDestroyMsg& msg, EventFrom from);
void ApplyBulletImpact(const BulletImpactMsg& msg);
void ApplyBulletImpactEx(const BulletImpactExMsg& msg);

// A projectile a server launched (event_apply_projectiles.cpp), as a
// client copies it and a playback makes it from the record: a rocket or
// BFG ball, a plasma ball or a grenade of the owner, with the event's id,
// place (and a grenade's velocity and life byte), at `angle`: the
// message's whole degrees, or the record's own with its fraction (a
// negative one + 360). An owner no player is changes nothing. A client
// records its copy. Where the two differ, each keeps what it has always
// done, so that a demo plays back as it was seen:
// - A server may announce a shot again: a client makes no second copy of
//   an id the owner's copy bears. A demo holds each shot once (a client
//   records only the copies it made), so playback does not look.
// - A client plays the fire sound at its copy and the quad sound there; its
//   shot counts are the server's to tell (its statistics at the match's
//   end). A playback replays the shot at the shooter as the shooter's own
//   machine made it, with nobody to tell it the rest: the fire and quad
//   sounds at the shooter, the refire, the shot count and the aim point,
//   even when the pool has no room for the object.
// - The collision box: a client's rocket and BFG ball keep their launch
//   halfsize and its plasma ball gets 4; a playback's rockets and BFG balls
//   get 0 and its plasma balls keep theirs (0), so they meet walls where a
//   recorded demo has always seen them meet.
// - A client's grenade is a copy its server steers (remotecopy 1); a
//   playback's keeps remotecopy 0.
void ApplyProjectileCopy(const SpawnRocketMsg& msg, double angle, EventFrom from);
void ApplyProjectileCopy(const SpawnPlasmaMsg& msg, double angle, EventFrom from);
void ApplyProjectileCopy(const SpawnGrenadeMsg& msg, double angle, EventFrom from);

// The older one-frame shaft beam of the player with the id
// (event_apply_shaft.cpp): in place of the player's earlier beam, at the
// player's muzzle, at `angle` (the message's whole degrees or the record's
// own; a negative one + 360), `msg.length` trace steps long (its kind
// flag), with the id `id` (a record's; a message names none: 0); the start
// sound while the beam has been silent, the beam's frame, the hum as its
// sound count reaches 22. False when no player bears the id or the pool is
// full. A client records its beam. The two differ:
// - A playback counts the shot (sh_shots) and plays the sounds before it
//   makes the beam, so a full pool loses the beam only; a client's counts
//   are the server's to tell (its statistics at the match's end), and a
//   beam it could not make plays nothing.
// - A client's beam is a copy from the start (remotecopy 1: a newer beam
//   of the owner ends it) marked subkind 1; a playback's is subkind 0 and a
//   copy from its second step on.
// - A client holds the quad sound back (quadsoundtimer 50) at every beam of
//   a quad carrier; a playback only when the quad sound played.
// - A client's own player keeps its frame and sound count from its own
//   steps; a playback's players are all remote.
bool ApplyShaftBeam(const ShaftStreemMsg& msg, double angle, uint16_t id, EventFrom from);
// A player's continuous shaft beam starts (event_apply_shaft.cpp): the
// player owns the shaft with the event's ammunition and the beam starts as
// FireShaft starts it (StartShaft records it). The two differ:
// - The ammunition: a client takes the message's count (the server's + 1)
//   for a remote player and keeps its own player's; a playback takes the
//   record's count (as it was kept) for any player.
// - A client starts the beam as a copy of the server's (remote 1: no aim
//   of its own, the beam marked on even when no object was made) with the
//   shaft in the player's hands; a playback starts it as the player's own
//   (remote 0: the beam's angle from the recorded aim; the beam marked off
//   first so the start is not refused) and leaves the weapon to the
//   player's state records.
void ApplyShaftStart(const ShaftStartMsg& msg, EventFrom from);

// A player earns a reward: shown and recorded.
void ApplyRewardEvent(const RewardMsg& msg);

// An item taken from its cell: the pick-up's sound and record, the cell
// taken. A client takes its server's message for a cell that holds an item
// not taken yet (the message comes twice), and the taker gets what its
// server will not send: a powerup's seconds (ApplyPowerupSeconds) and, for
// the client's own player, the item's health, armour, weapon or
// ammunition. A playback takes a pick-up record (MessageOf: no taker named)
// for any cell of the map, even one taken, and announces it as the player
// in slot 0's, which reaches no plug-in there; the taker's powerup comes
// in a record of its own, the rest in the vitals records.
void ApplyItemTaken(const ItemTakenMsg& msg, EventFrom from);
// A powerup's seconds for the player with the id (powerup 1 regeneration,
// 2 flight, 3 battle suit, 4 haste, 5 quad damage, 6 invisibility; other
// numbers and unknown ids change nothing), recorded. What a client's taker
// of a powerup gets, and what a playback reads after the pick-up.
void ApplyPowerupSeconds(const ItemTakenRecord& rec);

// The match's clock and start, the same from a server and a demo, each
// recorded. A countdown step: `on` 1 a warm-up second (0 counts as 1; 3, 2
// and 1 are announced), any other value the match clock, kept as the
// server's clock and the match end time (ClientWarmup(),
// state/client_warmup.h).
void ApplyCountdown(const CountdownMsg& msg);
// The match start (a start record's twin is MatchStateMsg with mode 0),
// only while a warm-up or a countdown still runs, so that a second copy
// changes nothing; returns whether it started.
bool ApplyMatchStart();
// A time warning: 0 five minutes, 1 one minute, 2 sudden death (which
// starts it); others only make the record. An overtime's own line and
// banner are ApplyOvertime's.
void ApplyTimeWarning(const TimeWarningMsg& msg);

// A match ended with the reason (END_): EndMatch, whose report a client
// heads with the reason's line (EndReasonLine). A client's network decides
// when: once, after the final statistics are in. A playback ends it at
// every end record, prints the reason's line after the report, and frees
// the objects that do not outlive the end and every gauntlet flash: the
// recording stopped at the end, so no record would ever end them.
void ApplyMatchEnd(uint8_t reason, EventFrom from);

}  // namespace vrl
