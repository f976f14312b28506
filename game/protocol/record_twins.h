// Events that travel as a message and are kept as a demo record of another
// layout: the one mapping between the two, each way. MessageOf gives the
// message a record stands for (what playback applies); RecordOf the record
// a message's event is kept as. A record whose payload is its message's
// bytes (VRL_RECORD_AS_MESSAGE) needs none: it is taken as the message.
#pragma once
#include <algorithm>
#include <cstdint>
#include <limits>

#include "common/game_math.h"
#include "game/protocol/protocol.h"

namespace vrl {

// A record's angle in a message's whole degrees: the nearest, held to the
// field's range. A shot's message carries no fraction; playback passes the
// record's own angle beside the message (event_apply.h).
template <class T>
T WholeDegrees(float angle) {
  return static_cast<T>(
      std::clamp<int64_t>(Round(angle), std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

inline RailTrailMsg MessageOf(const RailTrailRecord& rec) {
  return RailTrailMsg{.colour = rec.colour,
                      .start_x = rec.start_x,
                      .shooter_x = rec.sound_x,
                      .shooter_y = rec.sound_y,
                      .start_y = rec.start_y,
                      .end_x = rec.end_x,
                      .end_y = rec.end_y};
}
inline RailTrailRecord RecordOf(const RailTrailMsg& msg) {
  return RailTrailRecord{.start_x = msg.start_x,
                         .start_y = msg.start_y,
                         .sound_x = msg.shooter_x,
                         .sound_y = msg.shooter_y,
                         .end_x = msg.end_x,
                         .end_y = msg.end_y,
                         .colour = msg.colour};
}

inline BulletImpactMsg MessageOf(const BulletImpactRecord& rec) {
  return BulletImpactMsg{
      .weapon = rec.weapon, .x = rec.x, .shooter_x = rec.shooter_x, .shooter_y = rec.shooter_y, .y = rec.y};
}
inline BulletImpactRecord RecordOf(const BulletImpactMsg& msg) {
  return BulletImpactRecord{
      .x = msg.x, .y = msg.y, .shooter_x = msg.shooter_x, .shooter_y = msg.shooter_y, .weapon = msg.weapon};
}

inline BulletImpactExMsg MessageOf(const BulletImpactExRecord& rec) {
  return BulletImpactExMsg{.weapon = rec.weapon, .x = rec.x, .y = rec.y, .shooter = rec.shooter};
}
inline BulletImpactExRecord RecordOf(const BulletImpactExMsg& msg) {
  return BulletImpactExRecord{.x = msg.x, .y = msg.y, .shooter = msg.shooter, .weapon = msg.weapon};
}

inline ObjDestroyMsg MessageOf(const ObjDestroyRecord& rec) {
  return ObjDestroyMsg{.object = rec.object, .x = rec.x, .y = rec.y};
}

// A projectile a server launched. The record of a copy keeps the angle it
// flies at (the message's, a negative one + 360); a record of a kind of
// its own for the BFG ball (FireBfgRecord{RecordOf(msg, angle)}).
inline SpawnRocketMsg MessageOf(const FireRocketRecord& rec) {
  return SpawnRocketMsg{.bfg = 0,
                        .owner = rec.shooter,
                        .object = rec.object,
                        .angle = WholeDegrees<int16_t>(rec.angle),
                        .x = rec.x,
                        .y = rec.y};
}
inline SpawnRocketMsg MessageOf(const FireBfgRecord& rec) {
  SpawnRocketMsg msg = MessageOf(static_cast<const FireRocketRecord&>(rec));
  msg.bfg = 1;
  return msg;
}
inline FireRocketRecord RecordOf(const SpawnRocketMsg& msg, double angle) {
  return FireRocketRecord{.object = msg.object,
                          .shooter = msg.owner,
                          .angle = static_cast<float>(angle),
                          .x = msg.x,
                          .y = msg.y,
                          .spare = {}};
}

inline SpawnPlasmaMsg MessageOf(const FirePlasmaRecord& rec) {
  return SpawnPlasmaMsg{
      .owner = rec.shooter, .object = rec.object, .angle = WholeDegrees<int16_t>(rec.angle), .x = rec.x, .y = rec.y};
}
// The older record holds the place in whole pixels.
inline SpawnPlasmaMsg MessageOf(const FirePlasmaOldRecord& rec) {
  return SpawnPlasmaMsg{.owner = rec.shooter,
                        .object = rec.object,
                        .angle = WholeDegrees<int16_t>(rec.angle),
                        .x = static_cast<float>(rec.x),
                        .y = static_cast<float>(rec.y)};
}
inline FirePlasmaRecord RecordOf(const SpawnPlasmaMsg& msg, double angle) {
  return FirePlasmaRecord{FireRocketRecord{.object = msg.object,
                                           .shooter = msg.owner,
                                           .angle = static_cast<float>(angle),
                                           .x = msg.x,
                                           .y = msg.y,
                                           .spare = {}}};
}

inline SpawnGrenadeMsg MessageOf(const FireGrenadeRecord& rec) {
  return SpawnGrenadeMsg{.life = rec.life,
                         .owner = rec.shooter,
                         .object = rec.object,
                         .angle = WholeDegrees<int16_t>(rec.angle),
                         .x = rec.x,
                         .y = rec.y,
                         .dx = rec.dx,
                         .dy = rec.dy};
}
// The older record holds the place in whole pixels.
inline SpawnGrenadeMsg MessageOf(const FireGrenadeOldRecord& rec) {
  return SpawnGrenadeMsg{.life = rec.life,
                         .owner = rec.shooter,
                         .object = rec.object,
                         .angle = WholeDegrees<int16_t>(rec.angle),
                         .x = static_cast<float>(rec.x),
                         .y = static_cast<float>(rec.y),
                         .dx = rec.dx,
                         .dy = rec.dy};
}
inline FireGrenadeRecord RecordOf(const SpawnGrenadeMsg& msg, double angle) {
  FireGrenadeRecord rec;
  rec.object = msg.object;
  rec.shooter = msg.owner;
  rec.x = msg.x;
  rec.y = msg.y;
  rec.dx = msg.dx;
  rec.dy = msg.dy;
  rec.angle = static_cast<float>(angle);
  rec.life = msg.life;
  return rec;
}

// The older one-frame shaft beam. The record keeps where the beam starts
// (the shooter's muzzle, in whole pixels) and an id for the beam, which a
// message does not carry (a record of a message holds 0).
inline ShaftStreemMsg MessageOf(const FireShaftRecord& rec) {
  return ShaftStreemMsg{
      .length = rec.length, .reserved = {}, .angle = WholeDegrees<uint16_t>(rec.angle), .owner = rec.shooter};
}
inline FireShaftRecord RecordOf(const ShaftStreemMsg& msg, int16_t start_x, int16_t start_y) {
  FireShaftRecord rec{};
  rec.shooter = msg.owner;
  rec.end_x = start_x;
  rec.end_y = start_y;
  rec.angle = static_cast<float>(msg.angle);
  rec.length = msg.length;
  return rec;
}

// A shaft beam starts. The record's ammunition is passed as the message's
// (a server's message carries the count + 1; the start takes each as its
// source means it, event_apply.h). The record is written by the start
// itself, on every machine that starts a beam.
inline ShaftStartMsg MessageOf(const ShaftStartRecord& rec) {
  return ShaftStartMsg{.ammo = rec.ammo, .player = rec.player};
}

inline FlagTakenMsg MessageOf(const FlagTakenRecord& rec) {
  return FlagTakenMsg{.column = rec.column, .row = rec.row, .player = rec.player};
}

inline FlagReturnMsg MessageOf(const FlagReturnRecord& rec) {
  return FlagReturnMsg{.team = rec.team, .object = rec.object};
}

inline PingMsg MessageOf(const PingRecord& rec) { return PingMsg{.ping = rec.ping, .player = rec.player}; }

// A record keeps no position of what did the damage; a message's
// attacker 0 (the world) is kept as the victim itself.
inline DamageMsg MessageOf(const DamageRecord& rec) {
  return DamageMsg{.weapon = rec.weapon,
                   .cause = rec.cause,
                   .armor = rec.armor,
                   .victim = rec.victim,
                   .attacker = rec.attacker,
                   .health = rec.health,
                   .x = 0,
                   .y = 0};
}
inline DamageRecord RecordOf(const DamageMsg& msg) {
  return DamageRecord{.victim = msg.victim,
                      .attacker = msg.attacker != 0 ? msg.attacker : msg.victim,
                      .weapon = msg.weapon,
                      .armor = msg.armor,
                      .health = msg.health,
                      .cause = msg.cause,
                      .spare = {}};
}

inline RewardMsg MessageOf(const RewardRecord& rec) { return RewardMsg{.reward = rec.reward, .player = rec.player}; }

inline TeamChangeMsg MessageOf(const TeamChangeRecord& rec) {
  return TeamChangeMsg{.team = rec.team, .player = rec.player};
}

inline PlayerSoundMsg MessageOf(const PlayerSoundRecord& rec) {
  return PlayerSoundMsg{.sound = rec.sound, .player = rec.player};
}
inline PlayerSoundRecord RecordOf(const PlayerSoundMsg& msg) {
  return PlayerSoundRecord{.player = msg.player, .sound = msg.sound};
}

// The cell's item code travels in the record only.
inline ItemRespawnMsg MessageOf(const ItemRespawnRecord& rec) {
  return ItemRespawnMsg{.column = rec.column, .row = rec.row};
}
inline ItemRespawnRecord RecordOf(const ItemRespawnMsg& msg, uint8_t code) {
  ItemRespawnRecord rec;
  rec.column = msg.column;
  rec.row = msg.row;
  rec.code = code;
  return rec;
}

// A pick-up record names no taker: its message's player is 0 (nobody
// known). A powerup's taker follows in a record of its own (ItemTakenRecord).
inline ItemTakenMsg MessageOf(const PickupRecord& rec) {
  return ItemTakenMsg{.column = rec.column, .row = rec.row, .code = rec.code, .player = 0};
}
inline PickupRecord RecordOf(const ItemTakenMsg& msg) {
  return PickupRecord{.column = msg.column, .row = msg.row, .code = msg.code};
}

inline CountdownMsg MessageOf(const CountdownRecord& rec) { return CountdownMsg{.on = rec.on, .value = rec.value}; }
inline CountdownRecord RecordOf(const CountdownMsg& msg) { return CountdownRecord{.value = msg.value, .on = msg.on}; }

// A finish record names the player only; its time is the clock of the
// record's header, as playback holds it.
inline TrixFinishMsg MessageOf(const TrixFinishRecord& rec, uint8_t game_frames, uint16_t game_seconds) {
  return TrixFinishMsg{.frames = game_frames, .player = rec.player, .seconds = game_seconds};
}

}  // namespace vrl
