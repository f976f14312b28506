// What the player step reads from the devices and the frame: the input
// state of this tick (filled by the frame from the platform's input layer
// after each poll) and the frame's flags that freeze input. (What it asks of
// the layers above goes through world_services.h.)
//
// Also here: the input test and the weapon bar's display time, small
// services of the player step and the menus.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vrl {

struct Tplayer;
struct TMonoSprite;

// Action slots of the key table (the console's numbering): the first local
// player's actions at 0..18, the second player's at the same offsets + 20.
enum ActionSlot : int {
  ACT_MOVERIGHT = 0,
  ACT_MOVELEFT = 1,
  ACT_MOVEUP = 2,
  ACT_MOVEDOWN = 3,
  ACT_NEXTWEAPON = 4,
  ACT_PREVWEAPON = 5,
  ACT_LOOKUP = 6,
  ACT_LOOKDOWN = 7,
  ACT_FIRE = 8,
  ACT_CENTER = 9,
  ACT_WEAPON0 = 10,     // weapon0 .. weapon8 at 10..18
  ACT_SCOREBOARD = 19,  // first player only
  ACT_P2 = 20,          // offset of the second player's slot of each action
};
constexpr int kActionSlotCount = 39;

// The device state of the current poll, by the game's key codes.
struct PlayerInputState {
  uint8_t keys[256] = {};          // keyboard: 1 while held
  uint8_t mouse_buttons[8] = {};   // buttons 0..7 (0 left, 1 right, 2 middle)
  int wheel = 0;                   // +1 moved up in this poll, -1 down, 0 none
  int mouse_dx = 0, mouse_dy = 0;  // mouse movement of this poll
  // The action key table (kActionSlotCount codes); the console points it at
  // its own table. Null: no action has a key.
  const int32_t* action_keys = nullptr;
};
PlayerInputState& PlayerInput();

// The frame's state that the player step reads, set by the frame each tick.
struct ControlFrameState {
  uint32_t FrameTime = 0;   // millisecond tick of this frame
  uint8_t ConsoleOpen = 0;  // input of local players is frozen while any
  uint8_t ChatOpen = 0;     //   of these three is open
  uint8_t GameMenuShown = 0;
  uint8_t TeamMenuShown = 0;          // team choice overlay: no movement input
  uint8_t ConnectionInterrupted = 0;  // client: the server went silent
  uint8_t AwaitingGameState = 0;      // client: joined, its own player not yet told
  uint8_t BotNoRespawnTimer = 0;      // plug-in: dead bots wait for their own respawn
  // Weapon bar display time of the first and the second local player, in
  // frames (the frame loop counts them down).
  uint8_t WeaponBarTime1 = 0, WeaponBarTime2 = 0;
};
ControlFrameState& ControlFrame();

// The sound kinds of MMP_PLAYERSOUND: what the receivers play at the
// player (kinds 5 and above play nothing).
enum PlayerSoundKind : uint8_t {
  kPlayerSoundJump = 0,      // the player's own jump sample
  kPlayerSoundFlight = 1,    // a flight powerup thrust
  kPlayerSoundJumpPad = 2,   // a jump pad launch
  kPlayerSoundQuadFire = 3,  // a shot with quad damage
  kPlayerSoundNoAmmo = 4,    // a shot without ammunition
};

// Helpers over the demo table of world_services.h: nothing happens while
// the routine is empty. (Messages and records as structs: event_out.h.)
bool DemoRecordingNow();
void WriteDemoRecord(uint8_t kind, const uint8_t* payload, size_t size);

// Whether an input code is held in this poll: 253 wheel up, 254 wheel down,
// 250..252 mouse buttons 0..2, 245..249 mouse buttons 3..7, any other code
// the keyboard key.
bool IsInputDown(uint8_t code);
// Whether the key of an action slot (0..38) is held; an action without a key
// (code 0) is never held.
bool ActionDown(int action);
// The same for a local player's key set: keyset 1 reads the first player's
// slot, keyset 2 the second player's; any other key set holds nothing.
bool KeysetActionDown(uint8_t keyset, int action);

// Tests: input and frame state back to their start values.
void ResetPlayerIo();

}  // namespace vrl
