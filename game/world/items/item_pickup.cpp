/*
 * Gives a map cell's item to the player standing on it and tells the rest of the program.
 * PickupItems looks at the cells of a player's feet, head and centre, ItemWanted compares the
 * player with the cell's row in kItems, and TakeCellItem gives the item, starts the cell's
 * countdown and calls AnnounceItemTaken. That path is closed to clients and demo playback;
 * GiveItemToOwnPlayer applies the same rows to a client's own player. Since the brick code indexes
 * kItems, codes are range-checked before the lookup.
 */
#include "game/world/items/item_pickup.h"

#include <algorithm>

#include "common/game_math.h"
#include "common/map_file.h"
#include "game/protocol/record_twins.h"
#include "game/protocol/sounds.h"
#include "game/world/map/map_grid.h"
#include "game/world/match/ctf.h"
#include "game/world/objects/combat.h"
#include "game/world/players/players.h"
#include "game/world/ports/bot_port.h"
#include "game/world/ports/demo_port.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/net_port.h"
#include "game/world/ports/player_io.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {
namespace {

// Indexed by weapon number; entry 0 only fills the gap. Ammunition is stored in a byte, so a cap
// must not exceed 255. Each cap equals the limit in that weapon's ammunition row of kItems, so a
// box is refused exactly when there is no room left.
constexpr int kAmmoCaps[9] = {0, 200, 100, 100, 100, 200, 100, 200, 50};

// The owned byte of weapons 1..8.
uint8_t* OwnedFlag(Tplayer& p, int weapon) {
  switch (weapon) {
    case WPN_MACHINEGUN:
      return &p.has_mg;
    case WPN_SHOTGUN:
      return &p.has_sg;
    case WPN_GRENADE:
      return &p.has_gl;
    case WPN_ROCKET:
      return &p.has_rl;
    case WPN_SHAFT:
      return &p.has_sh;
    case WPN_RAILGUN:
      return &p.has_rg;
    case WPN_PLASMA:
      return &p.has_pg;
    case WPN_BFG:
      return &p.has_bfg;
    default:
      return nullptr;
  }
}

// What an item cell holds, by brick code 1..30.
enum class ItemKind : uint8_t { Weapon, Ammo, Armor, Health, Powerup, TrixWeapon };
struct ItemRule {
  ItemKind kind;
  uint8_t weapon;   // weapons, ammunition, trix weapons
  int32_t amount;   // minimum ammunition, ammunition, armour or health added
  int32_t limit;    // the value must be below it to take the item; the cap after
  int32_t respawn;  // frames
  int sound;
  uint8_t demo_number;  // powerups: the number in the demo's powerup record
};

// The position is the brick code: 1..7 weapons, 8..15 ammunition, 16..18 armour, 19..22 health,
// 23..28 powerups, 29 and 30 trix weapons. Moving a row changes what existing map cells give.
constexpr ItemRule kItems[31] = {
    {ItemKind::Weapon, 0, 0, 0, 0, SND_ERROR, 0},  // 0: no item
    {ItemKind::Weapon, WPN_SHOTGUN, 10, 0, 1000, SND_WPKUP, 0},
    {ItemKind::Weapon, WPN_GRENADE, 10, 0, 1000, SND_WPKUP, 0},
    {ItemKind::Weapon, WPN_ROCKET, 10, 0, 1000, SND_WPKUP, 0},
    {ItemKind::Weapon, WPN_SHAFT, 130, 0, 2000, SND_WPKUP, 0},
    {ItemKind::Weapon, WPN_RAILGUN, 10, 0, 1500, SND_WPKUP, 0},
    {ItemKind::Weapon, WPN_PLASMA, 50, 0, 1000, SND_WPKUP, 0},
    {ItemKind::Weapon, WPN_BFG, 15, 0, 5000, SND_WPKUP, 0},
    {ItemKind::Ammo, WPN_MACHINEGUN, 50, 200, 1000, SND_AMMOPKUP, 0},
    {ItemKind::Ammo, WPN_SHOTGUN, 10, 100, 1000, SND_AMMOPKUP, 0},
    {ItemKind::Ammo, WPN_GRENADE, 5, 100, 1000, SND_AMMOPKUP, 0},
    {ItemKind::Ammo, WPN_ROCKET, 5, 100, 1000, SND_AMMOPKUP, 0},
    {ItemKind::Ammo, WPN_SHAFT, 70, 200, 1000, SND_AMMOPKUP, 0},
    {ItemKind::Ammo, WPN_RAILGUN, 5, 100, 1000, SND_AMMOPKUP, 0},
    {ItemKind::Ammo, WPN_PLASMA, 30, 200, 1000, SND_AMMOPKUP, 0},
    {ItemKind::Ammo, WPN_BFG, 10, 50, 3000, SND_AMMOPKUP, 0},
    {ItemKind::Armor, 0, 5, 200, 1000, SND_SHARD, 0},
    {ItemKind::Armor, 0, 50, 200, 1500, SND_ARMOR, 0},
    {ItemKind::Armor, 0, 100, 200, 1500, SND_ARMOR, 0},
    {ItemKind::Health, 0, 5, 200, 1000, SND_HEALTH5, 0},
    {ItemKind::Health, 0, 25, 100, 1000, SND_HEALTH25, 0},
    {ItemKind::Health, 0, 50, 100, 1500, SND_HEALTH50, 0},
    {ItemKind::Health, 0, 100, 200, 3000, SND_HEALTH100, 0},
    {ItemKind::Powerup, 0, 0, 0, 6000, SND_REGENERATION, 1},
    {ItemKind::Powerup, 0, 0, 0, 6000, SND_HOLDABLE, 3},
    {ItemKind::Powerup, 0, 0, 0, 6000, SND_HASTE, 4},
    {ItemKind::Powerup, 0, 0, 0, 6000, SND_QUADDAMAGE, 5},
    {ItemKind::Powerup, 0, 0, 0, 6000, SND_FLIGHT, 2},
    {ItemKind::Powerup, 0, 0, 0, 6000, SND_INVISIBILITY, 6},
    {ItemKind::TrixWeapon, WPN_GRENADE, 1, 0, 65535, SND_WPKUP, 0},
    {ItemKind::TrixWeapon, WPN_ROCKET, 1, 0, 65535, SND_WPKUP, 0},
};

// The powerup timer of an item code 23..28.
uint8_t& PowerupTimer(Tplayer& p, uint8_t code) {
  // Any code but the five named ones lands on the invisibility timer, so the caller must already
  // know that the code is a powerup.
  switch (code) {
    case BRICK_REGENERATION:
      return p.regen;
    case BRICK_BATTLESUIT:
      return p.battle;
    case BRICK_HASTE:
      return p.haste;
    case BRICK_QUADDAMAGE:
      return p.quad;
    case BRICK_FLIGHT:
      return p.fly;
    default:
      return p.invis;
  }
}

// The weapon rule of codes 1..7: the minimum ammunition, or one round more
// for a weapon already owned; a weapon new to the player shows the bar.
void GiveCellWeapon(Tplayer& p, const ItemRule& r) {
  uint8_t* owned = OwnedFlag(p, r.weapon);
  // With a minimum of 10, a player holding 4 rounds goes to 10, an owner holding 10 goes to 11,
  // and a player with 12 rounds but not the weapon stays at 12. The owned byte must keep its old
  // value for this and for the bar test, so it is set last.
  if (p.ammo[r.weapon] < r.amount) p.ammo[r.weapon] = static_cast<uint8_t>(r.amount);
  else if (*owned) AddAmmo(p, r.weapon, 1);
  if (*owned == 0) ShowWeaponBarFor(&p);
  *owned = 1;
}

// Whether the player may take the item now (a refused item stays).
bool ItemWanted(const Tplayer& p, const ItemRule& r) {
  // The limit test keeps the later std::min from lowering a value: at health 150, a 25 health item
  // (limit 100) would otherwise cut the player to 100. Weapons, powerups and trix weapons are
  // never refused.
  switch (r.kind) {
    case ItemKind::Ammo:
      return p.ammo[r.weapon] < r.limit;
    case ItemKind::Armor:
      return p.armor < r.limit;
    case ItemKind::Health:
      return p.health < r.limit;
    default:
      return true;
  }
}

void TakeCellItem(Tplayer& p, TMapCell& cell, int column, int row) {
  const uint8_t code = cell.code;
  const ItemRule& r = kItems[code];
  switch (r.kind) {
    case ItemKind::Weapon:
      GiveCellWeapon(p, r);
      break;
    case ItemKind::Ammo:
      AddAmmo(p, r.weapon, r.amount);
      break;
    case ItemKind::Armor:
      p.armor = std::min(p.armor + r.amount, r.limit);
      break;
    case ItemKind::Health:
      p.health = std::min(p.health + r.amount, r.limit);
      break;
    case ItemKind::Powerup:
    case ItemKind::TrixWeapon:
      break;
  }
  // Powerups and trix weapons are handed over only after the announcement, so in a demo the
  // powerup record with its seconds follows the record of the pick-up. The other kinds are given,
  // and their countdown started, before it.
  const bool late = r.kind == ItemKind::Powerup || r.kind == ItemKind::TrixWeapon;
  if (!late) cell.countdown = r.respawn;
  StartBarFlash(p);
  AnnounceItemTaken(column, row, code, &p);
  if (r.kind == ItemKind::TrixWeapon) {
    AddAmmo(p, r.weapon, r.amount);
    uint8_t* owned = OwnedFlag(p, r.weapon);
    if (*owned == 0) ShowWeaponBarFor(&p);
    *owned = 1;
    cell.countdown = r.respawn;
  }
  if (r.kind == ItemKind::Powerup) {
    PowerupTimer(p, code) = kPowerupSeconds;
    cell.countdown = r.respawn;
    WriteDemoRecord(ItemTakenRecord{.player = p.dxid, .powerup = r.demo_number, .seconds = kPowerupSeconds});
  }
}

bool PickupsOff(const Tplayer& p) {
  const auto& m = Match();
  const auto& flow = MatchFlow();
  const NetRole role = NetworkRole();
  if (flow.MatchOver == 1 || p.dead > 0 || m.DemoPlaying || role == NetRole::kClient) return true;
  // The last three seconds of a server's warm-up.
  if (role == NetRole::kServer && m.warmupleft >= 1 && m.warmupleft <= 150) return true;
  // Frames 0 to 9 of a game give nothing out. The block on the next line counts only for remote
  // players.
  if (flow.GameSeconds == 0 && flow.GameFrames < 10) return true;
  return p.remote != 0 && p.pickupblock != 0;
}

}  // namespace

// Looks at the code alone, so a cell whose item is taken and still counting down is returned as
// well.
TMapCell* ItemCell(int column, int row) {
  TMapCell* c = MapCell(column, row);
  return c != nullptr && c->code >= 1 && c->code <= 30 ? c : nullptr;
}

int AmmoCap(int weapon) { return weapon >= 1 && weapon <= 8 ? kAmmoCaps[weapon] : 0; }

void AddAmmo(Tplayer& p, int weapon, int amount) {
  if (weapon < 1 || weapon > 8) return;
  const int cap = kAmmoCaps[weapon];
  // Summed as int because a byte would wrap: 190 + 70 is 260, which as a byte is 4, while here it
  // becomes the cap of 200.
  const int sum = p.ammo[weapon] + amount;
  p.ammo[weapon] = static_cast<uint8_t>(sum <= cap ? sum : cap);
}

void StartBarFlash(const Tplayer& p) {
  if (p.control > 1) return;
  WorldToFrame().StartBarFlash(p.control == 0 ? 1 : 2);
}

void PickupItems(Tplayer& p) {
  if (PickupsOff(p)) return;
  const int column = static_cast<int>(Div(Trunc32(p.x), kCellWidth));
  // Feet, head, centre.
  const int rows[3] = {Div(Trunc32(p.y + 23), kCellHeight), Div(Trunc32(p.y - 23), kCellHeight),
                       Div(Trunc32(p.y), kCellHeight)};
  for (int row : rows) {
    TMapCell* cell = MapCell(column, row);
    if (cell == nullptr) continue;
    PickupTeamCell(p, column, row);
    // TakeCellItem starts the countdown, so a cell reached again, by this player or another one
    // later in the frame, is not handed out twice.
    if (cell->itemcell != 1 || cell->countdown >= 1) continue;
    if (cell->code < 1 || cell->code > 30) continue;
    if (!ItemWanted(p, kItems[cell->code])) continue;
    TakeCellItem(p, *cell, column, row);
  }
}

void AnnounceItemTaken(int column, int row, uint8_t code, const Tplayer* player) {
  const int sound = code >= 1 && code <= 30 ? kItems[code].sound : SND_ERROR;
  PlaySoundAt(sound, kCellWidth * column, kCellHeight * row);
  const auto cx = static_cast<uint8_t>(column), cy = static_cast<uint8_t>(row);
  // The blue flag's code gets the sound and the bot event but no item record or message. A null
  // player goes out as id 0 and raises no bot event.
  if (code != BRICK_BLUE_FLAG) {
    const ItemTakenMsg msg{.column = cx, .row = cy, .code = code, .player = player ? player->dxid : uint16_t{0}};
    WriteDemoRecord(RecordOf(msg));
    if (NetworkRole() == NetRole::kServer) SendToAll(msg);
  }
  if (player != nullptr && BotDllActive()) BotPort().ItemTaken(cx, cy, code, player->dxid);
}

uint8_t PowerupRecordNumber(uint8_t code) {
  // Code 0 has a weapon row and so yields 0. The record's order is not the code order: battle
  // suit, code 24, gives 3 and flight, code 27, gives 2.
  return code <= 30 && kItems[code].kind == ItemKind::Powerup ? kItems[code].demo_number : 0;
}

// Repeats the server's rules on the client's copy of the player, without touching the cell or
// announcing anything. The flash comes even when the item changes nothing, and powerups and trix
// weapons give nothing here.
void GiveItemToOwnPlayer(Tplayer& p, uint8_t code) {
  if (code < 1 || code > 30) return;
  const ItemRule& r = kItems[code];
  if (p.control == 0) WorldToFrame().StartBarFlash(1);
  switch (r.kind) {
    case ItemKind::Armor:
      if (p.health >= 1 && ItemWanted(p, r)) p.armor = std::min(p.armor + r.amount, r.limit);
      break;
    case ItemKind::Health:
      if (p.health >= 1 && ItemWanted(p, r)) p.health = std::min(p.health + r.amount, r.limit);
      break;
    case ItemKind::Weapon:
      GiveCellWeapon(p, r);
      break;
    case ItemKind::Ammo:
      if (ItemWanted(p, r)) AddAmmo(p, r.weapon, r.amount);
      break;
    case ItemKind::Powerup:
    case ItemKind::TrixWeapon:
      break;
  }
}

}  // namespace vrl
