// Shared pieces of the weapons, shots, damage and effect rules: weapon and
// death-cause numbers, the sound ids they play, the whole-degree sine and
// cosine tables, the fixed-size message builder, and the small wrappers
// around the upward services.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/game_math.h"
#include "game/world/game_objects.h"
#include "game/world/match_end.h"
#include "game/world/player_io.h"
#include "game/world/players.h"
#include "game/world/world_services.h"

namespace vrl {

// Game types read by the rules.
namespace combat_gt {
constexpr uint8_t kCtf = 3, kRailArena = 4, kDomination = 7;
}  // namespace combat_gt

// Weapons.
enum : uint8_t {
  WPN_GAUNTLET = 0,
  WPN_MACHINEGUN = 1,
  WPN_SHOTGUN = 2,
  WPN_GRENADE = 3,
  WPN_ROCKET = 4,
  WPN_SHAFT = 5,
  WPN_RAILGUN = 6,
  WPN_PLASMA = 7,
  WPN_BFG = 8
};

// Death causes.
enum : uint8_t {
  DIE_WEAPON = 0,
  DIE_OWNROCKET = 1,
  DIE_OWNGRENADE = 2,
  DIE_LAVA = 3,
  DIE_DEATHAREA = 4,
  DIE_PAIN = 5,
  DIE_DROWN = 6,
  DIE_OWNPLASMA = 7
};

// Message kinds and demo record kinds written here.
namespace combat_msg {
constexpr uint8_t MMP_DAMAGE = 0x08, MMP_FIRE = 0x0B, MMP_RAILTRAIL = 0x0C, MMP_FIRERAIL = 0x0D, MMP_SPAWNROCKET = 0x0F,
                  MMP_SPAWNGRENADE = 0x10, MMP_SPAWNPLASMA = 0x11, TMP_cl_ObjDestroy = 0x13, MMP_KNOCKBACK = 0x1C,
                  MMP_GAUNTLET = 0x1F, MMP_PAIN = 0x29, MMP_PLAYERSOUND = 0x2F, MMP_SHAFTSTART = 0x4C,
                  MMP_BULLETIMPACTEX = 0x61;
constexpr uint8_t DDEMO_FIREROCKET = 1, DDEMO_OBJDESTROY = 5, DDEMO_FIREBFG = 6, DDEMO_FIREPLASMAOLD = 7,
                  DDEMO_FIREGRENADEOLD = 8, DDEMO_FIRERAIL = 9, DDEMO_FIRESHAFT = 10, DDEMO_FIRESHOTGUN = 11,
                  DDEMO_FIREMACHINEGUN = 12, DDEMO_DAMAGE = 15, DDEMO_PAIN = 27, DDEMO_CORPSE = 32,
                  DDEMO_FIREGRENADE = 36, DDEMO_NOAMMO = 37, DDEMO_MUZZLEFLASH = 38, DDEMO_FIREPLASMA = 40,
                  DDEMO_BUBBLE = 42, DDEMO_SHAFTSTART = 75;
}  // namespace combat_msg

// A drawing call of a world object, handed to the renderer through the
// services (the texture table lives above the world).
enum class DrawOp : uint8_t { Draw, DrawScaled, DrawColored, DrawRotated, DrawRotatedColored, AlongLine };
struct WorldDrawCall {
  DrawOp op = DrawOp::Draw;
  int image = 0;          // texture slot
  double x = 0, y = 0;    // world position (screen position for `screen`)
  double x2 = 0, y2 = 0;  // AlongLine: the other end
  int angle = 0;          // byte angle
  int scale = 256;        // 1/256
  uint32_t colour = 0xFFFFFFFF;
  int pattern = 0;
  uint32_t effect = 0;
  bool antialias = false;
  bool screen = false;                                            // position already on the screen (no view offset)
  int halfwidth = 0, texoffset = 0, texwidth = 0, texheight = 0;  // AlongLine band
};
// Inline: the world's objects draw some hundreds of calls a frame.
inline void DrawWorld(const WorldDrawCall& call) { WorldToFrame().DrawWorldImage(call); }
// An object drawn rotated to its angle (degrees) at its position: alpha
// blend, smoothed.
void DrawObjectRotated(const TMonoSprite& o, int image, int pattern, int scale = 256);
// Colour word $AABBGGRR from its bytes.
constexpr uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (b << 16) | (g << 8) | r; }

// Sine and cosine of whole degrees 0..360 (the start-up tables). Any
// degree value is brought into 0..359 first, so no angle from a message, a
// demo or the plug-in can index outside the tables. Inline: every flying
// shot steps along them each frame.
namespace combat_detail {
struct DegreeTables {
  double sin[361]{}, cos[361]{};
  DegreeTables() {
    for (int i = 0; i <= 360; ++i) {
      const double r = i * M_PI / 180.0;
      sin[i] = std::sin(r);
      cos[i] = std::cos(r);
    }
  }
};
inline const DegreeTables& Tables() {
  static const DegreeTables tables;
  return tables;
}
}  // namespace combat_detail

inline int NormalizeDegree(int64_t degree) {
  int64_t d = degree % 360;
  if (d < 0) d += 360;
  return static_cast<int>(d);
}
inline double CosDeg(int64_t degree) { return combat_detail::Tables().cos[NormalizeDegree(degree)]; }
inline double SinDeg(int64_t degree) { return combat_detail::Tables().sin[NormalizeDegree(degree)]; }
// The step direction of a shot: Round(fangle - 90), normalised; a
// non-finite angle counts as 0.
inline int ShotDirection(double fangle) {
  if (!std::isfinite(fangle)) return 270;  // as for an angle of 0
  return NormalizeDegree(Round(fangle - 90.0));
}

// Little-endian message or record body in a fixed buffer (nothing is
// allocated per shot). Writes past the capacity are dropped.
template <size_t N>
struct Packet {
  uint8_t bytes[N]{};
  size_t size = 0;
  void U8(uint8_t v) {
    if (size < N) bytes[size++] = v;
  }
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
  }
  void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v));
    U16(static_cast<uint16_t>(v >> 16));
  }
  void F32(float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    U32(u);
  }
  void F64(double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    U32(static_cast<uint32_t>(u));
    U32(static_cast<uint32_t>(u >> 32));
  }
  void Zeros(size_t n) {
    for (size_t i = 0; i < n; ++i) U8(0);
  }
};

// Demo records (written only while a demo is recorded) and sends, through
// the world services (the common helpers are in player_io.h).
template <size_t N>
void WriteRecord(uint8_t kind, const Packet<N>& p) {
  WriteDemoRecord(kind, p.bytes, p.size);
}
void SendToPlayer(const Tplayer& player, const uint8_t* msg, size_t len, bool acknowledged);
uint32_t CurrentFrameTime();
uint8_t CurrentGameFrames();

// Small rules shared by the combat files.
bool IsTeamGame();  // Teamplay, Capture The Flag, Domination
bool MatchIsOver();
bool HeadUnderLiquid(const Tplayer& p);
void CallUpdateAimPoint(Tplayer& p);  // with the player's aim and rounded position
// A coordinate as a rounded 16-bit message word, held at the word's ends.
int16_t RoundWord(double v);
// Plays a sound at the player's position.
void PlaySoundAtPlayer(int sound, const Tplayer& p);

// NewObjectId: a fresh object id, Random(bound) until it is neither 0 nor borne by any
// object slot or player.
uint16_t FreshObjectId(int32_t bound = 65535);

}  // namespace vrl
