// The effects on a player: the bubble that rises from him, the blood of a
// hit (and the step of a blood object, which follows the player it came
// from), the corpse he leaves and the push that a hit gives him. Every
// spawner takes the lowest free object slot and does nothing when the pool
// is full.
#pragma once
#include <cstdint>

namespace vrl {

struct Tplayer;
struct TMonoSprite;

void SpawnBubble(Tplayer* player);
void SpawnHitBlood(Tplayer& player, double hitx, double hity);
void SpawnCorpse(Tplayer& player);

// Pushes the player away from the object.
void ApplyKnockback(Tplayer& player, const TMonoSprite& obj, int32_t amount);

}  // namespace vrl
