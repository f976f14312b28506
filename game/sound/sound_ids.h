// The fixed sound ids: id n is the sample loaded from the n-th file of the
// sound folder. The player models' own sounds (death, jump, pain) take the
// ids after them, eight per model folder.
#pragma once
#include <cstdint>

namespace vrl {

enum SoundId : uint16_t {
  SND_1_MIN = 1,
  SND_5_MIN,
  SND_AMMOPKUP,
  SND_ARMOR,
  SND_BFG_FIRE,
  SND_BOUNCE,
  SND_BUTTON,
  SND_DAMAGE2,
  SND_DAMAGE3,
  SND_DR1_END,
  SND_DR1_STRT,
  SND_ERROR,
  SND_EXCELLENT,
  SND_EXPL,
  SND_FIGHT,
  SND_FLIGHT,
  SND_GAMEEND,
  SND_GAUNTL_R1,
  SND_GAUNTL_R2,
  SND_GIB1,
  SND_GIB2,
  SND_GRENADE,
  SND_HASTE,
  SND_HEALTH100,
  SND_HEALTH25,
  SND_HEALTH5,
  SND_HEALTH50,
  SND_HIT,
  SND_HOLDABLE,
  SND_HUMILIATION,
  SND_IMPRESSIVE,
  SND_INVISIBILITY,
  SND_JUMPPAD,
  SND_LAVA,
  SND_LG_HUM,
  SND_LG_START,
  SND_MACHINE,
  SND_MENU2,
  SND_MENU3,
  SND_NOAMMO,
  SND_ONE,
  SND_PLASMA,
  SND_POWERUPRESPAWN,
  SND_PREPARE,
  SND_PROTECT3,
  SND_QUADDAMAGE,
  SND_RAIL,
  SND_REGEN,
  SND_REGENERATION,
  SND_RESPAWN,
  SND_ROCKET,
  SND_SHARD,
  SND_SHOTGUN,
  SND_SUDDEN_DEATH,
  SND_TALK,
  SND_THREE,
  SND_TWO,
  SND_WEAROFF,
  SND_WPKUP,
  SND_GAUNTL_A,
  SND_TAKENLEAD,
  SND_LOSTLEAD,
  SND_TIEDLEAD,
  SND_REDLEADS,
  SND_BLUELEADS,
  SND_TEAMSTIED,
  SND_FLAGCAP,
  SND_FLAGRET,
  SND_FLAGTK,
  SND_DOMTAKE,
  SND_DOMTAKE2,
  SND_VOTE
};

constexpr int kFixedSoundCount = 72;
// Highest sound id of the sample table (ids 0..kMaxSoundId; 0 is never
// loaded). Ids are 16-bit everywhere, so model sounds never wrap into the
// fixed ones.
constexpr int kMaxSoundId = 5000;
constexpr int kModelSoundCount = 8;

// File name of fixed sound id 1..72 (as written in the sound folder); null
// for any other id.
const char* SoundFileName(int id);

}  // namespace vrl
