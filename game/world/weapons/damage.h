// All harm to players: the damage rule with armour, quad damage and the
// battle suit, splash around explosions, corpses blown apart, the plasma
// ball that bursts next to its own shooter, pain sounds, and at a death the
// drops, the corpse, the obituary, frags, rewards and the frag limit.
#pragma once
#include <cstdint>

#include "game/protocol/wire_values.h"

namespace vrl {

struct Tplayer;
struct TMonoSprite;

constexpr uint8_t GrenadeDamageCap = 65;

void DamagePlayer(Tplayer& victim, int32_t damage, TMonoSprite& obj, uint8_t cause);
void SplashDamage(TMonoSprite& obj, double damage, double radius, double cy, double cx);
void SplashCorpses(TMonoSprite& obj, double damage, double radius);
void PlasmaSelfSplash(TMonoSprite& ball);
void PlayPainSound(Tplayer& player);
// The battle suit's sound on its wearer when a hit lands, at most once a
// second.
void BattleSuitSound(Tplayer& wearer);
// A reward the server decided (or a demo recorded), as a client or the
// playback shows it: the kind is kept, its sound plays unless the last
// reward is still fresh (display time above 170), and the display time
// starts again. Kinds other than 1..3 play nothing.
void ApplyReward(Tplayer& player, uint8_t kind);
int16_t PointDistance(float x1, float y1, float x2, float y2);

// Projectile impact tests: the object's point inside the box of a living
// player other than its owner. ShotHitDamage also deals the plasma ball's
// damage to the first player hit and frees the ball.
bool ShotHitsPlayer(const TMonoSprite& obj);
bool ShotHitDamage(TMonoSprite& obj);

}  // namespace vrl
