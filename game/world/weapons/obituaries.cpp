/*
 * Turns a death into one console line, along two paths that meet in PrintLine. PrintObituary works
 * out weapon and cause from the object that did the harm, while PrintObituaryEvent is handed them
 * ready. FormatObituary then joins names and fixed texts in the caller's buffer, and a length of 0
 * makes PrintLine print nothing.
 */
#include "game/world/weapons/obituaries.h"

#include <cstring>

#include "game/world/objects/combat.h"
#include "game/world/objects/game_objects.h"
#include "game/world/players/players.h"
#include "game/world/ports/console_print.h"

namespace vrl {
namespace {

// Texts after the victim's name for self-inflicted and world deaths, by cause.
const char* SelfText(uint8_t cause) {
  switch (cause) {
    case DIE_OWNPLASMA:
      return " ^7^nmelted him self.";
    case DIE_OWNGRENADE:
      return " ^7^ntripped on his own grenade.";
    case DIE_OWNROCKET:
      return " ^7^nblew himself up.";
    case DIE_LAVA:
      return " ^7^ndoes flip in lava.";
    case DIE_DEATHAREA:
      return " ^7^nwas in the wrong place.";
    case DIE_PAIN:
      return " ^7^ndied in pain.";
    case DIE_DROWN:
      return " ^7^nsank like a rock.";
    default:
      return nullptr;
  }
}

struct KillText {
  const char* before;  // between the victim and the killer
  const char* after;   // after the killer
};

// Indexed by weapon number 0..8, so the order of the rows matters; FormatObituary checks the range
// before it reads.
constexpr KillText kKillTexts[9] = {
    {" ^7^nwas pummeled by ", ""},
    {" ^7^nwas machinegunned by ", ""},
    {" ^7^nwas gunned down by ", ""},
    {" ^7^nwas shredded by ", "^7^n's shrapnel"},
    {" ^7^nate ", "^7^n's rocket"},
    {" ^7^nwas electrocuted by ", ""},
    {" ^7^nwas railed by ", ""},
    {" ^7^nwas melted by ", "^7^n's plasmagun"},
    {" ^7^nwas blasted by ", "^7^n's bfg"},
};

void Append(char* out, size_t cap, size_t& len, std::string_view s) {
  for (char c : s) {
    // One byte is kept for the NUL: of PrintLine's 256 bytes at most 255 hold text, and the rest
    // is cut off.
    if (len + 1 >= cap) break;
    out[len++] = c;
  }
  if (cap > 0) out[len] = '\0';
}

void PrintLine(std::string_view victim, std::string_view killer, uint8_t weapon, uint8_t cause) {
  char line[256];
  const size_t n = FormatObituary(line, sizeof line, victim, killer, weapon, cause);
  if (n > 0) ConsolePrint(std::string_view(line, n));
}

std::string_view NameOf(const Tplayer& p) { return p.name.View(); }

}  // namespace

size_t FormatObituary(char* out, size_t cap, std::string_view victim, std::string_view killer, uint8_t weapon,
                      uint8_t cause) {
  if (cap == 0) return 0;
  out[0] = '\0';
  size_t len = 0;
  if (cause != DIE_WEAPON) {
    const char* text = SelfText(cause);
    // The buffer already holds an empty string here, so a cause without a text still leaves it
    // terminated.
    if (!text) return 0;
    Append(out, cap, len, victim);
    Append(out, cap, len, text);
    return len;
  }
  if (weapon > 8) return 0;
  const KillText& k = kKillTexts[weapon];
  Append(out, cap, len, victim);
  Append(out, cap, len, k.before);
  Append(out, cap, len, killer);
  Append(out, cap, len, k.after);
  return len;
}

void PrintObituary(const Tplayer& victim, const TMonoSprite& obj, uint8_t mode) {
  if (mode == OBIT_SUICIDE) {
    // GrenadeThink renames a grenade to "rocket" as it blows up, so the name can't tell the two
    // apart; subkind 1 does.
    uint8_t cause = DIE_OWNROCKET;
    if (obj.objname == "plasma") cause = DIE_OWNPLASMA;
    else if (obj.subkind == 1) cause = DIE_OWNGRENADE;
    PrintLine(NameOf(victim), {}, 0, cause);
    return;
  }
  if (mode != OBIT_KILL) {
    // The mode doubles as the cause here, and values outside this range print nothing.
    if (mode >= DIE_LAVA && mode <= DIE_DROWN) PrintLine(NameOf(victim), {}, 0, mode);
    return;
  }
  const int weapon = WeaponOfObject(obj);
  if (weapon < 0) return;
  const Tplayer* killer = obj.owner.Get();
  // When the owner lookup gives null, the line still appears, with an empty killer name.
  PrintLine(NameOf(victim), killer ? NameOf(*killer) : std::string_view{}, static_cast<uint8_t>(weapon), DIE_WEAPON);
}

void PrintObituaryEvent(const Tplayer& victim, std::string_view killer, uint8_t weapon, uint8_t cause) {
  PrintLine(NameOf(victim), killer, weapon, cause);
}

}  // namespace vrl
