// The per-frame brain of one player slot: death, timers, the physics step,
// respawning, then the player's input (local keys, a bot's key bits) turned
// into velocities, crouching, weapon choice and shots. Remote players get
// the physics, the timers, the haste smoke and the gauntlet's spin only.
#pragma once

namespace vrl {

// Bot key bits of Tplayer::keys.
constexpr unsigned kBotRight = 0x01, kBotLeft = 0x02, kBotJump = 0x08, kBotCrouch = 0x10, kBotFire = 0x20;

// Per-jump-chain tables (32-bit reals, indexed by jumpchain 0..6).
extern const float JumpChainLift[7];
extern const float RunChainBonus[7];

// One frame of the player in a slot; nothing for an empty slot.
void PlayerThink(int slot);

// The frame's player control: PlayerThink for slots 7 down to 0, then the
// restart that a finished trix arena run asked for. The restart is run
// after the slot loop rather than inside it, so that no slot's step runs
// halfway through a map restart.
void PlayerThinkAll();
// Runs the restart asked for during the slot loop (when one is pending).
// PlayerThinkAll calls it; a frame that runs PlayerThink itself calls it
// after its loop.
void RunPendingRestart();

}  // namespace vrl
