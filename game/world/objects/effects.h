// Effect objects: the spawners of bubbles, blood, corpses, impact puffs and
// smoke, the wall marks that shots leave, the on-screen test and the push
// that a hit gives a player. Every spawner takes the lowest free object
// slot and does nothing when the pool is full.
#pragma once
#include <cstdint>

namespace vrl {

struct Tplayer;
struct TMonoSprite;

void SpawnBubble(Tplayer* player);
void SpawnBlood(Tplayer* player);
void SpawnHitBlood(Tplayer& player, double hitx, double hity);
void SpawnBloodAt(double x, double y);
void SpawnCorpse(Tplayer& player);
void SpawnShotgunPuff(int16_t x, int16_t y);
void SpawnBulletPuff(int16_t x, int16_t y);
void SpawnBulletPuffFromObject(const TMonoSprite& obj);
void SpawnShotgunSmoke(const Tplayer& player);
void SpawnSmoke(int32_t x, int32_t y);

// Wall marks (nothing while r_markstime is 0). Rail colours outside 1..8
// leave no mark.
void AddRailMark(int colour, float x, float y);
void AddBulletMark(float x, float y);
void AddShotgunMarks(float x, float y);
void AddExplosionMark(float x, float y);
// The rail colour's entry of the text colour table ($AABBGGRR): 1 red,
// 2 green, 3 yellow, 4 blue, 5 cyan, 6 magenta, 7 white, 8 black; false for
// any other colour.
bool RailColourWord(int colour, uint32_t& word);

// Pushes the player away from the object.
void ApplyKnockback(Tplayer& player, const TMonoSprite& obj, int32_t amount);

}  // namespace vrl
