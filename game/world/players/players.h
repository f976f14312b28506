// Player slots: every participant of a match (local player, bot, remote
// player) is one Tplayer in one of the eight slots of Players. The slots are
// fixed storage created once; registering copies the player into the lowest
// empty slot and removing empties it again, so nothing is allocated in play.
#pragma once
#include <cstdint>
#include <string>

#include "common/short_string.h"
#include "game/world/objects/player_handle.h"

namespace vrl {

// Tplayer::control of a player the bot plug-in steers.
inline constexpr uint8_t kBotControl = 2;

// The player record, fields in their declared order. Counts are in frames of
// 20 ms unless said otherwise. All fields start at zero.
struct Tplayer {
  uint8_t dead{};               // 0 alive; 1 after a death; 2 set by the plug-in's patch
  uint8_t animframe{};          // walk or crouch animation frame
  uint8_t animdelay{};          // frames until the animation frame advances
  uint8_t refire{};             // frames until the current weapon may fire again
  uint8_t jumptimer{};          // frames left of the jump window
  uint8_t weaponchange{};       // frames of a running weapon switch
  uint8_t weapon{};             // current weapon, WPN_ 0..8
  uint8_t nextweapon{};         // weapon being switched to
  uint8_t dir{};                // 0 walking left, 1 walking right, 2 standing left, 3 standing right
  uint8_t control{};            // 0 first local player, 1 second, 2 bot plug-in (kBotControl), 255 network
  uint8_t keyset{};             // 1 first key set, 2 second; 255 bots, 0 network players
  uint8_t shaftframe{};         // shaft beam animation frame 0..15
  uint8_t shaftsoundtimer{};    // frames until the shaft start sound may play again
  uint8_t lavatimer{};          // frames until lava may hurt again
  uint8_t paintimer{};          // frames until the next pain sound
  uint8_t hittimer{};           // frames until this player's next hit sound
  uint8_t pickupblock{};        // frames during which the player picks nothing up
  uint8_t respawnguard{};       // frames a server ignores further respawn requests
  uint8_t gauntlettimer{};      // gauntlet timer, cleared with gauntletframe
  uint8_t gauntletsoundflip{};  // which of the two gauntlet whir sounds plays next
  uint8_t gauntlethittimer{};   // frames until the gauntlet may hit again
  uint8_t gauntletframe{};      // gauntlet animation frame
  uint8_t shafting{};           // 1 while the shaft beam is on
  uint8_t noammotimer{};        // frames until the out-of-ammunition click may sound again
  // Ammunition by weapon number: [1] machine gun, [2] shotgun, [3] grenade
  // launcher, [4] rocket launcher, [5] shaft, [6] railgun, [7] plasma gun,
  // [8] BFG. [0] (the gauntlet) is never used, so rules index it by WPN_.
  uint8_t ammo[9]{};
  uint8_t ranked{};  // scratch mark of the scoreboard ranking
  uint8_t air{};     // frames of air left
  uint8_t team{};    // 0 blue, 1 red, 2 none
  uint16_t walktex{}, dietex{}, crouchtex{}, walkpowertex{}, crouchpowertex{};  // texture slots of the model
  uint16_t deathsounds[3]{};                                                    // the model's death sounds
  uint16_t jumpsound{};                                                         // the model's jump sound
  uint16_t painsounds[4]{};  // pain sounds for health 76+, 51..75, 26..50, 1..25
  double aim{};              // vertical aim in 1/64 radian, -100..100, negative up
  int32_t health{};
  int32_t armor{};
  int32_t frags{};
  ShortString<30> objname;  // always "player"
  ShortString<30> name;     // colour codes allowed
  ShortString<30> model;    // "model+skin"
  ShortString<30> savedmodel;
  uint16_t keys{};           // control key bits of this frame
  uint8_t crouch{};          // 1 while crouching
  uint8_t balloon{};         // 1 while the player is typing
  uint8_t flagcarrier{};     // 1 while carrying the enemy flag
  uint8_t heard{};           // 1 while messages from the player arrive
  uint16_t silentframes{};   // frames without a message from this remote player
  ShortString<64> location;  // name of the nearest map location
  ShortString<255> ip;       // network address of the player's host, dotted
  uint16_t port{};           // network port of the player's host
  uint16_t jointoken{};      // server: the join token the remote player's program drew
  uint8_t VoteMark{};        // the running vote: 0 none, 1 yes, 2 no (server)
  double botangle{};         // aim angle in degrees 0..360 set by the plug-in
  uint8_t railcolor{};       // rail trail colour 1..8
  double drawx{}, drawy{};   // smoothed draw position
  // Copy of the model description.
  uint8_t walkframes{}, dieframes{}, modelsizex{}, walkstartframe{}, framerefreshtime{}, dieframerefreshtime{};
  uint8_t diesizey{}, crouchsizex{}, crouchsizey{}, crouchframes{}, crouchrefreshtime{}, crouchstartframe{};
  uint8_t remote{};  // 1 when reached over the network
  // Seconds left of each powerup.
  uint8_t quad{}, regen{}, battle{}, fly{}, haste{}, invis{};
  uint8_t quadsoundtimer{};    // frames before the quad sound may play again
  uint8_t hastesmoketimer{};   // frames until the next haste smoke puff
  uint8_t regenflash{};        // frames of regeneration glow left
  uint8_t battlesoundtimer{};  // frames before the battle suit sound may play again
  uint8_t flysoundtimer{};     // frames before the flight sound may play again
  uint8_t railstreak{};        // consecutive railgun hits toward "impressive"
  uint8_t excellenttimer{};    // frames within which a further frag earns "excellent"
  uint8_t rewardkind{};        // 1 impressive, 2 excellent, 3 humiliation
  uint8_t rewardtimer{};       // frames the reward icon stays
  uint8_t has_rl{}, has_gl{}, has_rg{}, has_bfg{}, has_sg{}, has_mg{}, has_sh{}, has_pg{};  // weapons owned
  uint16_t dxid{};          // identifier on the wire, in demos and for the plug-in
  uint16_t respawntimer{};  // frames until respawn is allowed or forced
  double x{}, y{};          // position in pixels (y grows downward)
  double aimx{}, aimy{};    // aim point
  double fangle{};          // aim angle in 360/255 degree units
  double dx{}, dy{};        // velocity in pixels per frame
  uint16_t suicides{}, kills{}, deaths{};
  int32_t damagegiven{}, damagetaken{};
  uint16_t impressive{}, excellent{}, humiliation{};
  // Per-weapon hits and shots, in their declared order.
  uint16_t gauntlet_hits{};
  uint16_t mg_hits{}, mg_shots{};
  uint16_t sg_hits{}, sg_shots{};
  uint16_t gl_shots{}, gl_hits{};
  uint16_t rl_shots{}, rl_hits{};
  uint16_t sh_shots{}, sh_hits{};
  uint16_t pg_shots{}, pg_hits{};
  uint16_t rg_hits{}, rg_shots{};
  uint16_t bfg_shots{}, bfg_hits{};
  // State last written in the demo's player-state record.
  uint16_t demolastx{}, demolasty{};
  float demolastdx{}, demolastdy{};
  uint8_t demolastcrouch{}, demolastballoon{}, demolastdir{}, demolastdead{}, demolastweapon{}, demolastangle{};
  uint8_t reportedarmor{};  // armour last reported in a damage message or vitals record
  int16_t reportedhealth{}, reportedfrags{};
  uint8_t demolastframe{};                                        // match-clock frame of the last player-state record
  int16_t sentvitalhealth{}, sentvitalfrags{}, sentvitalarmor{};  // values last sent as vitals
  uint16_t vitalstamp{}, sentvitalstamp{};
  double sentdy{}, sentdx{};                // velocity last sent in a player update
  uint8_t sentstate{};                      // state byte of the last player update sent
  uint16_t respawnmark{};                   // 255 when the server respawns the player on request
  uint16_t demoping{};                      // ping last written to the demo; 9999 after registration
  uint32_t respawnresend{};                 // tick count after which a client repeats its respawn request
  uint8_t spawncellx{}, spawncelly{};       // spawn cell of the last respawn by the server
  uint16_t ping{};                          // milliseconds
  uint8_t groundframes{}, jumpchain{};      // movement state
  uint8_t mgframe{}, mgspin{};              // machine-gun barrel frame and spin
  uint32_t mgfiringuntil{}, mgnextframe{};  // tick counts of the barrel animation
  uint8_t drawangle{}, drawanglesnap{};     // drawn aim angle and its snap flag
};

namespace players_detail {
// The eight slots: fixed storage and an occupied flag per slot.
struct PlayerSlots {
  Tplayer players[kMaxPlayers]{};
  bool occupied[kMaxPlayers]{};
  uint32_t serial[kMaxPlayers]{};  // registrations made in each slot
};
inline PlayerSlots& Slots() {
  static PlayerSlots slots;
  return slots;
}
}  // namespace players_detail

// The player in a slot 0..7, or null when the slot is empty (or out of range).
// Inline: every shot and object asks for the players each frame.
inline Tplayer* Player(int slot) {
  if (slot < 0 || slot >= kMaxPlayers) return nullptr;
  auto& s = players_detail::Slots();
  return s.occupied[slot] ? &s.players[slot] : nullptr;
}

// The storage of a slot 0..7, taken or not, and whether it is taken. A scan
// whose first test rules out most slots may make that test before asking
// whether the slot is taken: an empty slot's fields are stale, never
// undefined.
inline Tplayer& SlotStorage(int slot) { return players_detail::Slots().players[slot]; }
inline bool SlotTaken(int slot) { return players_detail::Slots().occupied[slot]; }

inline Tplayer* PlayerHandle::Get() const {
  Tplayer* p = Player(slot);
  if (!p || p->dxid != dxid || players_detail::Slots().serial[slot] != serial) return nullptr;
  return p;
}
// The slot of a registered player, or -1 when the pointer is not one of ours.
int PlayerSlot(const Tplayer* player);
// The player of the first occupied slot whose id is `id`, or null.
Tplayer* PlayerById(uint16_t id);
// The player was heard from now: its silence starts over.
void MarkHeard(Tplayer& p);
// Plays a sound at the player's position.
void PlaySoundAtPlayer(int sound, const Tplayer& p);
// Name of the used map location nearest to the player in a slot
// (GetLocationNameAt); empty for an empty slot.
std::string GetLocationName(int slot);
// Starts the weapon bar time of a local player (control 0 or 1; nothing for
// null or a remote player).
void ShowWeaponBarFor(const Tplayer* player);
void ShowWeaponBar(int slot);

// A fresh object id, Random(bound) until it is neither 0 nor borne by any
// object slot or player.
uint16_t FreshObjectId(int32_t bound = 65535);
// The same with the whole range of ids, for a new player or object.
uint16_t NewObjectId();

// Copies the player into the lowest empty slot and returns the slot, or -1
// with no effect when all eight are taken. Sets demoping to 9999, tells the
// bot plug-in (while it may run) and adds "Player created: #<slot> <name>"
// to the console window.
int RegisterPlayer(const Tplayer& player);
// Empties a slot (the player left or was dropped) and clears every game
// object's owner reference to that player.
void RemovePlayer(int slot);

// Number of occupied slots with team 1 (red) / team 0 (blue).
uint8_t CountRedPlayers();
uint8_t CountBluePlayers();
// Sum of the frags of team 1 / team 0 in slot order, as a 16-bit signed
// total; 0 while the warm-up runs.
int16_t GetRedTeamScore();
int16_t GetBlueTeamScore();

// The player at this machine: the first slot steered here (not remote), or
// while a demo plays the player the view follows. Its id (0 when there is
// none) and its team (2 when there is none).
uint16_t LocalPlayerId();
uint8_t LocalPlayerTeam();

void ResetPlayers();  // tests: every slot empty and zeroed

}  // namespace vrl
