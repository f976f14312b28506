// The routines that steer a bot: aim, keys, weapon, the typing balloon.
#include <cmath>

#include "game/botapi/bot_routines.h"
#include "game/world/players/players.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

bool FacingRight(const Tplayer& p) { return p.dir == 1 || p.dir == 3; }

// The bot to change, or null (none with this id, or a network client,
// which changes nothing).
Tplayer* BotToChange(uint16_t dxid) {
  if (NetworkRole() == NetRole::kClient) return nullptr;
  const int slot = FindBot(dxid);
  return slot >= 0 ? Player(slot) : nullptr;
}

bool Owns(const Tplayer& p, uint8_t weapon) {
  // Indexed by weapon number, with the gauntlet (0) always owned. The caller must have checked
  // that the number is at most 8.
  const uint8_t owned[] = {1, p.has_mg, p.has_sg, p.has_gl, p.has_rl, p.has_sh, p.has_rg, p.has_pg, p.has_bfg};
  return owned[weapon] != 0;
}

}  // namespace

// Facing right keeps the angle in 0..180, facing left in 180..360; an angle on the wrong side is
// mirrored, so 270 becomes 90 when facing right. One turn at most is added or taken off.
void NormalizeBotAngle(int slot) {
  Tplayer* p = Player(slot);
  if (p == nullptr || p->control != 2) return;
  double& a = p->botangle;
  if (!std::isfinite(a)) a = 0;
  if (a < 0) a += 360;
  if (a > 360) a -= 360;
  if (FacingRight(*p)) {
    if (a > 180) a = 360 - a;
  } else if (a <= 180) {
    a = 360 - a;
  }
}

void BD_SetAngle(uint16_t dxid, uint16_t degrees) {
  const int slot = FindBot(dxid);
  if (NetworkRole() == NetRole::kClient || slot < 0) return;
  Tplayer& p = *Player(slot);
  // 360 itself stays, while 725 becomes 5.
  p.botangle = degrees > 360 ? degrees % 360 : degrees;
  NormalizeBotAngle(slot);
  const double a = p.botangle;
  p.fangle = a * 255 / 360;
  // Aim runs from -100 to 100 on either side: 90 facing right and 270 facing left both give 0, and
  // 180 gives 100.
  if (FacingRight(p)) p.aim = std::nearbyint(a * 200 / 180) - 100;
  else p.aim = 100 - std::nearbyint((a - 180) * 200 / 180);
}

void BD_SetKeys(uint16_t dxid, uint8_t keys) {
  if (Tplayer* p = BotToChange(dxid)) p->keys = keys;
}

void BD_SelectWeapon(uint16_t dxid, uint8_t weapon) {
  // Tested before the lookup because the number indexes the table in Owns.
  if (weapon > 8) {
    BotFault("BD_SelectWeapon", "a weapon number above 8");
    return;
  }
  Tplayer* p = BotToChange(dxid);
  if (p != nullptr && Owns(*p, weapon)) p->nextweapon = weapon;
}

void BD_SetBotFlag(uint16_t dxid, uint8_t flag) {
  if (Tplayer* p = BotToChange(dxid)) p->balloon = flag != 0 ? 1 : 0;
}

}  // namespace vrl
