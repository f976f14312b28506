// Effect objects: the spawners of blood, impact puffs and smoke, and the
// wall marks that shots leave (the effects on a player are in
// players/player_effects.h). Every spawner takes the lowest free object
// slot and does nothing when the pool is full.
#pragma once
#include <cstdint>

namespace vrl {

struct Tplayer;
struct TMonoSprite;

void SpawnBlood(Tplayer* player);
void SpawnBloodAt(double x, double y);
// The fields every new blood object starts with; the owner may be null.
void BloodFields(TMonoSprite& blood, Tplayer* owner);
void SpawnShotgunPuff(int16_t x, int16_t y);
void SpawnBulletPuff(int16_t x, int16_t y);
void SpawnBulletPuffFromObject(const TMonoSprite& obj);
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

}  // namespace vrl
