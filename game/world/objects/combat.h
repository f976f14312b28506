// Shared pieces of the weapons, shots, damage and effect rules: weapon and
// death-cause numbers, the whole-degree sine and cosine tables, and the
// small wrappers around the upward services. Their messages and records are
// the protocol structs (game/protocol), sent and written through
// event_out.h.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "common/game_math.h"
#include "game/world/objects/game_objects.h"
#include "game/world/ports/player_io.h"
#include "game/world/ports/world_services.h"

namespace vrl {

struct Tplayer;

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

// The weapon number of a shot object for reports (0..8), or -1 for an
// object that is no weapon's.
int WeaponOfObject(const TMonoSprite& obj);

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

uint32_t CurrentFrameTime();
uint8_t CurrentGameFrames();

// Small rules shared by the combat files.
bool IsTeamGame();  // Teamplay, Capture The Flag, Domination
bool MatchIsOver();
// A coordinate as a rounded 16-bit message word, held at the word's ends.
int16_t RoundWord(double v);

}  // namespace vrl
