// What a lying flag, a shot at a button and a shot at a door trigger do to
// the world: the dropped capture-the-flag flag (taken, returned, back home
// by itself, falling and settling), shootable buttons and door triggers.
#pragma once

namespace vrl {

struct TMonoSprite;

void FlagObjectDraw(TMonoSprite& obj);
bool FlagObjectThink(TMonoSprite& obj);

// A shot passing the whole-pixel point (x, y) presses the shootable
// buttons there (local game and server only, not in demo playback).
void ShootButton(int x, int y);
// Opens the doors of the door triggers at the point; true when at least
// one door was set moving. The callers decide about role and playback.
bool ShootDoorTrigger(int x, int y);

}  // namespace vrl
