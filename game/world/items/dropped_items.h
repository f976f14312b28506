// Weapons and powerups that a dying player leaves behind: the drops, the
// per-frame step of a lying item (pick-up, hazards, expiry, falling and
// settling), its drawing, the give operations, and the announcements of
// every item event with their receivers on clients and in demo playback.
// The local game or the server decides; clients and demos hold copies.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/protocol/fixed_layouts.h"

namespace vrl {

struct Tplayer;
struct TMonoSprite;

constexpr int16_t kDroppedItemLife = 3000;      // frames on the item's maker
constexpr int16_t kDroppedItemCopyLife = 3500;  // frames on a copy

// Powerup types of a dropped powerup (the powerup's brick code - 23).
enum : uint8_t { PW_REGEN = 0, PW_BATTLE = 1, PW_HASTE = 2, PW_QUAD = 3, PW_FLY = 4, PW_INVIS = 5 };

// Drops of a dying player: the weapon in hand, one running powerup.
void DropPlayerWeapon(Tplayer* player);
void DropPlayerPowerup(Tplayer* player);

// Drawing and step of a lying "weapon" and "powerup" (the object pass).
void DrawDroppedWeapon(TMonoSprite& obj);
bool DroppedWeaponThink(TMonoSprite& obj);
void DrawDroppedPowerup(TMonoSprite& obj);
bool DroppedPowerupThink(TMonoSprite& obj);

// True when the player did not own the weapon before.
bool GiveDroppedWeapon(Tplayer& player, int weapon);
void GiveDroppedPowerup(Tplayer& player, int type, int seconds);

// Announcements: the demo record while recording, then on a server the
// message to all clients.
void BroadcastWeaponDrop(const TMonoSprite& obj);
void BroadcastPowerupDrop(const TMonoSprite& obj);
void BroadcastWeaponTaken(const TMonoSprite& obj, const Tplayer& player);
void BroadcastPowerupTaken(const TMonoSprite& obj, const Tplayer& player);
void BroadcastItemRest(const TMonoSprite& obj);

// One frame of the motion of everything dropped (weapons, powerups, the
// flag): gravity, damping and bouncing off walls and ceilings, landing,
// then the speed limits with a crawl along a surface stopped. An object
// that has come to rest is announced once by its maker through
// `announce_rest`. Items land on the cell under them and are put on its
// top; the flag stops where it is once the floor is two pixels below it.
enum class DropLanding : uint8_t { kOntoCellTop, kWhereItIs };
void DropPhysics(TMonoSprite& obj, void (*announce_rest)(const TMonoSprite&), DropLanding landing);
void BroadcastItemRemoved(const TMonoSprite& obj);
// A lying item told to a joining client, or written when a recording starts.
void SendWeaponDropTo(const std::string& ip, uint16_t port, const TMonoSprite& obj);
void SendPowerupDropTo(const std::string& ip, uint16_t port, const TMonoSprite& obj);
void DemoWriteWeaponDrop(const TMonoSprite& obj);
void DemoWritePowerupDrop(const TMonoSprite& obj);

// Client side of the drop messages, one overload per kind: a copy of the
// item. A weapon that cannot lie (0, 1), a position far outside the world,
// or a drop (not a lying item told to a joiner) whose id is already known
// changes nothing; only a client takes them.
void ReceiveWeaponDrop(const WeaponDropMsg& msg);
void ReceiveWeaponDrop(const WeaponObjectMsg& msg);
void ReceivePowerupDrop(const PowerupDropMsg& msg);
void ReceivePowerupDrop(const PowerupObjectMsg& msg);
// Demo playback of the drop records: a copy of the item, only while a demo
// plays.
void DemoApplyWeaponDrop(const WeaponDropRecord& rec);
void DemoApplyWeaponDrop(const WeaponObjectRecord& rec);
void DemoApplyPowerupDrop(const PowerupDropRecord& rec);
void DemoApplyPowerupDrop(const PowerupObjectRecord& rec);

}  // namespace vrl
