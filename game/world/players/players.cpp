/*
 * Keeps the fixed player slots: registers and removes players, finds them by id or pointer, and
 * draws ids that no player or pooled object bears. Scans go through Player(), which gives null for
 * an empty slot. RegisterPlayer raises the slot's serial and RemovePlayer leaves it, which is how
 * a PlayerHandle to a former occupant stops resolving. Team counts and scores are summed afresh on
 * each call.
 */
#include "game/world/players/players.h"

#include <array>
#include <string>

#include "common/game_math.h"
#include "game/world/map/map_grid.h"
#include "game/world/objects/game_objects.h"
#include "game/world/ports/bot_port.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/player_io.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {
namespace {

using players_detail::Slots;

uint8_t CountTeam(uint8_t team) {
  uint8_t n = 0;
  for (int i = 0; i < kMaxPlayers; ++i) {
    const Tplayer* p = Player(i);
    if (p && p->team == team) ++n;
  }
  return n;
}

int16_t TeamScore(uint8_t team) {
  if (Match().warmupleft > 0) return 0;
  uint16_t sum = 0;  // unsigned sum: wraps like the 16-bit signed total
  for (int i = 0; i < kMaxPlayers; ++i) {
    const Tplayer* p = Player(i);
    // Negative frags work too, modulo 65536: 5 and -7 add up to 65534, which returns as -2.
    if (p && p->team == team) sum = static_cast<uint16_t>(sum + static_cast<uint32_t>(p->frags));
  }
  return static_cast<int16_t>(sum);
}

bool IdInUse(uint16_t id) { return PoolHasObjectId(id) || PlayerById(id) != nullptr; }

}  // namespace

PlayerHandle PlayerHandle::Of(const Tplayer* player) {
  const int slot = PlayerSlot(player);
  // The storage of an empty slot has a valid address as well, so the occupied flag decides whether
  // there is a player to refer to.
  if (slot < 0 || !Slots().occupied[static_cast<size_t>(slot)]) return PlayerHandle{};
  return PlayerHandle{static_cast<int8_t>(slot), player->dxid, Slots().serial[static_cast<size_t>(slot)]};
}

Tplayer* PlayerById(uint16_t id) {
  for (int slot = 0; slot < kMaxPlayers; ++slot)
    if (Tplayer* p = Player(slot); p != nullptr && p->dxid == id) return p;
  return nullptr;
}

void MarkHeard(Tplayer& p) {
  p.heard = 1;
  p.silentframes = 0;
}

void PlaySoundAtPlayer(int sound, const Tplayer& p) { PlaySoundAt(sound, p.x, p.y); }

std::string GetLocationName(int slot) {
  const Tplayer* p = Player(slot);
  if (p == nullptr) return {};
  return std::string(GetLocationNameAt(p->x, p->y));
}

void ShowWeaponBarFor(const Tplayer* player) {
  // A local bot (control 2) passes this test but matches neither line below, so it starts no bar.
  if (player == nullptr || player->remote != 0) return;
  if (player->control == 0) ControlFrame().WeaponBarTime1 = Vars().weapbartime;
  if (player->control == 1) ControlFrame().WeaponBarTime2 = Vars().p2weapbartime;
}

void ShowWeaponBar(int slot) { ShowWeaponBarFor(Player(slot)); }

int PlayerSlot(const Tplayer* player) {
  const Tplayer* base = Slots().players;
  if (player < base || player >= base + kMaxPlayers) return -1;
  return static_cast<int>(player - base);
}

uint16_t FreshObjectId(int32_t bound) {
  // Random draws find a free id almost at once (at most 1009 of 65534 are
  // taken); the bounded loop and the scan keep a small bound from spinning.
  for (int tries = 0; tries < 100000; ++tries) {
    const auto id = static_cast<uint16_t>(Random(bound));
    if (id != 0 && !IdInUse(id)) return id;
  }
  // Reached when no draw gave a free id. Takes the lowest free one below the bound (1 or 2 for a
  // bound of 3); 0 tells the caller there was none.
  for (int32_t id = 1; id < bound && id <= 65535; ++id)
    if (!IdInUse(static_cast<uint16_t>(id))) return static_cast<uint16_t>(id);
  return 0;
}

uint16_t NewObjectId() { return FreshObjectId(); }

int RegisterPlayer(const Tplayer& player) {
  auto& s = Slots();
  int slot = -1;
  for (int i = 0; i < kMaxPlayers; ++i) {
    if (!s.occupied[static_cast<size_t>(i)]) {
      slot = i;
      break;
    }
  }
  if (slot < 0) return -1;

  Tplayer& p = s.players[static_cast<size_t>(slot)];
  // The slot holds a copy, so later changes must go to the slot's record and not to the caller's.
  // Fields set at registration, such as demoping, must follow this line or be overwritten.
  p = player;
  s.occupied[static_cast<size_t>(slot)] = true;
  // A new serial keeps old handles to this slot from resolving, even if the newcomer bears the
  // same id.
  ++s.serial[static_cast<size_t>(slot)];
  p.demoping = 9999;

  if (BotDllActive()) BotPort().AddPlayer(p);

  ConsoleWindowLine("Player created: #" + std::to_string(slot) + " " + StripColorCodes(p.name.View()));
  return slot;
}

void RemovePlayer(int slot) {
  if (!Player(slot)) return;
  auto& s = Slots();
  // Must run while the slot is still occupied: afterwards PlayerHandle::Of would give an empty
  // handle, which no longer names this player.
  ClearObjectOwners(PlayerHandle::Of(Player(slot)));
  s.occupied[static_cast<size_t>(slot)] = false;
  s.players[static_cast<size_t>(slot)] = Tplayer{};
}

namespace {

const Tplayer* PlayerAtThisMachine() {
  // The followed slot may be empty; the result is then null and the callers return their defaults.
  if (Match().DemoPlaying) return Player(MatchFlow().FollowedPlayer);
  for (int slot = 0; slot < kMaxPlayers; ++slot)
    if (const Tplayer* p = Player(slot); p != nullptr && p->remote == 0) return p;
  return nullptr;
}

}  // namespace

uint16_t LocalPlayerId() {
  const Tplayer* p = PlayerAtThisMachine();
  return p != nullptr ? p->dxid : 0;
}

uint8_t LocalPlayerTeam() {
  const Tplayer* p = PlayerAtThisMachine();
  return p != nullptr ? p->team : 2;
}

uint8_t CountRedPlayers() { return CountTeam(1); }
uint8_t CountBluePlayers() { return CountTeam(0); }
int16_t GetRedTeamScore() { return TeamScore(1); }
int16_t GetBlueTeamScore() { return TeamScore(0); }

void ResetPlayers() {
  auto& s = Slots();
  for (auto& p : s.players) p = Tplayer{};
  for (auto& o : s.occupied) o = false;
  // The registration counts run on, so no handle from before the reset
  // resolves to a player registered after it.
}

}  // namespace vrl
