/*
 * Links each weapon message to the code that acts on it. Fire requests go to ServeFireRequest,
 * while projectiles, trails, beams, impacts and ends are applied as the server announced them. The
 * handlers for the gauntlet, the flash, the shaft and cease-fire first check that the sender
 * speaks for the player, then a server passes the event on, and then the player's state changes.
 * RegisterShotHandlers has to run before any of these messages is handled.
 */
#include "game/net/shot_handlers.h"

#include <algorithm>

#include "game/frame/frame_state.h"
#include "game/net/event_checks.h"
#include "game/net/fire_requests.h"
#include "game/net/message_dispatch.h"
#include "game/world/events/event_apply.h"
#include "game/world/objects/combat.h"
#include "game/world/players/players.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/event_out.h"
#include "game/world/state/match_state.h"
#include "game/world/weapons/weapons.h"

namespace vrl {

namespace {

bool IsServer() { return NetworkRole() == NetRole::kServer; }

// Shares one routine with OnFireRail; the flag alone tells it whether the request is for the rail.
void OnFire(const FireMsg& msg, const Sender& from) { ServeFireRequest(msg, false, from.address, from.port); }

void OnFireRail(const FireRailMsg& msg, const Sender& from) { ServeFireRequest(msg, true, from.address, from.port); }

void OnSpawnRocket(const SpawnRocketMsg& msg, const Sender&) {
  ApplyProjectileCopy(msg, msg.angle, EventFrom::kServer);
}

void OnSpawnPlasma(const SpawnPlasmaMsg& msg, const Sender&) {
  ApplyProjectileCopy(msg, msg.angle, EventFrom::kServer);
}

void OnSpawnGrenade(const SpawnGrenadeMsg& msg, const Sender&) {
  ApplyProjectileCopy(msg, msg.angle, EventFrom::kServer);
}

// A fading rail trail; it hits nothing (the server's trail did).
void OnRailTrail(const RailTrailMsg& msg, const Sender&) {
  if (!Frame().InMenu) ApplyRailTrail(msg);
}

// The older one-frame shaft beam in place of the owner's earlier one.
void OnShaftStreem(const ShaftStreemMsg& msg, const Sender&) {
  if (!ApplyShaftBeam(msg, msg.angle, 0, EventFrom::kServer))
    ConsolePrint("neterror: MMP_SHAFTSTREEM: dxid owner not found");
}

void OnObjDestroy(const ObjDestroyMsg& msg, const Sender&) {
  // Zero counts as no object at all, so it is reported here and never reaches ApplyObjectEnd.
  if (msg.object == 0) {
    ConsolePrint("neterror: null TMP_cl_ObjDestroy...");
    return;
  }
  ApplyObjectEnd(msg, EventFrom::kServer);
}

// The continuous weapons: a server takes them only from the player's own
// machine, and (but the shaft's start) passes them on before it applies
// them.
template <class M>
bool FromShooter(const M& msg, const Sender& from) {
  // The player number is only what the message claims, so it is tested against the address and
  // port the datagram came from.
  return PeerSpeaksFor(msg.player, from.address, from.port);
}

void OnGauntlet(const GauntletMsg& msg, const Sender& from) {
  if (!FromShooter(msg, from)) return;
  Tplayer* p = EventPlayer(msg.player, Whose::Living);
  if (p == nullptr) return;
  if (IsServer()) {
    // Refused before the relay, so the other machines never show a stroke the server did not make.
    // The cast to void lets the drop and the return share one statement.
    if (!ShotsTakenNow()) return void(DropEvent(from.address, from.port, "no shots now"));
    RelayToOthers(from.address, from.port, msg);
  }
  p->gauntletframe = 1;
  if (IsServer()) {
    // Holds the aim to -100..100, so 250 becomes 100. Aim, refire and weapon are all set before
    // FireGauntlet because it is given the player and not the message.
    p->aim = std::clamp<double>(msg.aim, -100, 100);
    p->refire = 0;
    p->weapon = WPN_GAUNTLET;
    FireGauntlet(*p);
  }
  // Written by server and client alike; OnFlashOff writes the matching record with on = 0.
  WriteDemoRecord(MuzzleFlashRecord{.player = msg.player, .on = 1});
}

// Does not ask ShotsTakenNow as OnGauntlet does, so a flash can still be ended once shots are no
// longer taken.
void OnFlashOff(const FlashOffMsg& msg, const Sender& from) {
  if (!FromShooter(msg, from)) return;
  Tplayer* p = EventPlayer(msg.player, Whose::Living);
  if (p == nullptr) return;
  if (IsServer()) RelayToOthers(from.address, from.port, msg);
  p->gauntletframe = 0;
  WriteDemoRecord(MuzzleFlashRecord{.player = msg.player, .on = 0});
}

// A server fires the shaft from its own count of the player's ammunition
// and tells every machine, the sender included, that count; a client shows
// its server's start.
void OnShaftStart(const ShaftStartMsg& received, const Sender& from) {
  if (Frame().InMenu || !FromShooter(received, from)) return;
  // A copy, because a server replaces the ammunition count before sending the message on.
  ShaftStartMsg msg = received;
  // Looked up without Whose::Living, unlike the gauntlet. The server therefore tests health and
  // dead itself below, while a client applies the start without those tests.
  Tplayer* p = EventPlayer(msg.player);
  if (p == nullptr) return;
  if (!IsServer()) return ApplyShaftStart(msg, EventFrom::kServer);
  if (p->health < 1 || p->dead != 0) return;
  if (!ShotsTakenNow()) return void(DropEvent(from.address, from.port, "no shots now"));
  if (p->has_sh != 1 || p->ammo[WPN_SHAFT] == 0)
    return void(DropEvent(from.address, from.port, "shaft not owned or empty"));
  // One more than the server's count, held to what a byte can carry: 40 is sent as 41 and 255
  // stays 255, where a plain cast of 256 would give 0. It is read before FireShaft runs, so it
  // reflects the count at the start.
  msg.ammo = static_cast<uint8_t>(std::min(255, p->ammo[WPN_SHAFT] + 1));
  SendToAll(msg);
  p->weapon = WPN_SHAFT;
  p->has_sh = 1;
  FireShaft(*p, 0);
  p->shafting = 1;
}

// Needs the player to exist but does not test whether he lives, so the end of firing is passed on
// and applied even for one who has just died.
void OnCeaseFire(const CeaseFireMsg& msg, const Sender& from) {
  if (!FromShooter(msg, from) || PlayerById(msg.player) == nullptr) return;
  if (IsServer()) RelayToOthers(from.address, from.port, msg);
  ApplyCeaseFire(msg);
}

void OnBulletImpactEx(const BulletImpactExMsg& msg, const Sender&) { ApplyBulletImpactEx(msg); }

void OnBulletImpact(const BulletImpactMsg& msg, const Sender&) { ApplyBulletImpact(msg); }

}  // namespace

// No message type is named here: it follows from each handler's first parameter, so changing that
// parameter changes which message the handler receives.
void RegisterShotHandlers() {
  RegisterMessageHandler(OnFire);
  RegisterMessageHandler(OnFireRail);
  RegisterMessageHandler(OnRailTrail);
  RegisterMessageHandler(OnShaftStreem);
  RegisterMessageHandler(OnSpawnRocket);
  RegisterMessageHandler(OnSpawnGrenade);
  RegisterMessageHandler(OnSpawnPlasma);
  RegisterMessageHandler(OnObjDestroy);
  RegisterMessageHandler(OnFlashOff);
  RegisterMessageHandler(OnGauntlet);
  RegisterMessageHandler(OnShaftStart);
  RegisterMessageHandler(OnCeaseFire);
  RegisterMessageHandler(OnBulletImpact);
  RegisterMessageHandler(OnBulletImpactEx);
}

}  // namespace vrl
