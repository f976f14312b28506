/* The bot plug-in interface of Vorlane: everything a plug-in author needs.
 *
 * A plug-in is a shared object (bot.so beside the game, or the "+dll" name
 * with ".dll" read as ".so") exporting the DLL_ names below with C linkage.
 * Calls in both directions follow the platform's C calling convention
 * (x86_64 System V): parameters and results as declared here.
 *
 * Texts crossing the boundary are short strings: one length byte, then the
 * characters; a VrlShortString buffer holds the longest (255). The host
 * reads a text's length byte first and then only that many characters, and
 * copies what it keeps. DLL_CMD alone receives a zero-terminated line.
 *
 * Records are little-endian with fixed byte offsets (checked below when
 * this header is compiled). Colours are 32-bit $AABBGGRR: alpha in the top
 * byte, then blue, green, and red in the lowest byte.
 *
 * The host may enter the plug-in again while one of its calls runs (adding
 * a bot reports the new player; running a console line reports the line),
 * and a plug-in may run "map", "disconnect" or "quit" from inside any call.
 */
#ifndef VRL_BOT_PLUGIN_H
#define VRL_BOT_PLUGIN_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define VRLBOT_EXTERN_C extern "C"
#define VRLBOT_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define VRLBOT_EXTERN_C
#define VRLBOT_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif
#define VRLBOT_EXPORT VRLBOT_EXTERN_C __attribute__((visibility("default")))

typedef uint8_t VrlShortString[256];

/* Key bits of BD_SetKeys. */
enum {
  VRLBOT_KEY_RIGHT = 0x01,
  VRLBOT_KEY_LEFT = 0x02,
  VRLBOT_KEY_JUMP = 0x08,
  VRLBOT_KEY_CROUCH = 0x10,
  VRLBOT_KEY_FIRE = 0x20 /* also respawns a dead bot */
};

/* Weapons (BD_SelectWeapon, the weapon fields of TBotPlayerRecord). */
enum {
  VRLBOT_WPN_GAUNTLET = 0,
  VRLBOT_WPN_MACHINEGUN = 1,
  VRLBOT_WPN_SHOTGUN = 2,
  VRLBOT_WPN_GRENADE_LAUNCHER = 3,
  VRLBOT_WPN_ROCKET_LAUNCHER = 4,
  VRLBOT_WPN_SHAFT = 5,
  VRLBOT_WPN_RAILGUN = 6,
  VRLBOT_WPN_PLASMA = 7,
  VRLBOT_WPN_BFG = 8
};

/* Teams. */
enum { VRLBOT_TEAM_BLUE = 0, VRLBOT_TEAM_RED = 1, VRLBOT_TEAM_NONE = 2 };

/* Brick codes of the map cells (TBotMapCell.code). 43..53 name nothing;
   VRLBOT_BRICK_WALL_FIRST and above are solid walls. */
enum {
  VRLBOT_BRICK_NONE = 0,
  VRLBOT_BRICK_SHOTGUN = 1,
  VRLBOT_BRICK_GRENADE_LAUNCHER = 2,
  VRLBOT_BRICK_ROCKET_LAUNCHER = 3,
  VRLBOT_BRICK_SHAFT = 4,
  VRLBOT_BRICK_RAILGUN = 5,
  VRLBOT_BRICK_PLASMA = 6,
  VRLBOT_BRICK_BFG = 7,
  VRLBOT_BRICK_AMMO_MACHINEGUN = 8,
  VRLBOT_BRICK_AMMO_SHOTGUN = 9,
  VRLBOT_BRICK_AMMO_GRENADE_LAUNCHER = 10,
  VRLBOT_BRICK_AMMO_ROCKET_LAUNCHER = 11,
  VRLBOT_BRICK_AMMO_SHAFT = 12,
  VRLBOT_BRICK_AMMO_RAILGUN = 13,
  VRLBOT_BRICK_AMMO_PLASMA = 14,
  VRLBOT_BRICK_AMMO_BFG = 15,
  VRLBOT_BRICK_SHARD = 16,
  VRLBOT_BRICK_YELLOW_ARMOR = 17,
  VRLBOT_BRICK_RED_ARMOR = 18,
  VRLBOT_BRICK_HEALTH_5 = 19,
  VRLBOT_BRICK_HEALTH_25 = 20,
  VRLBOT_BRICK_HEALTH_50 = 21,
  VRLBOT_BRICK_MEGAHEALTH = 22,
  VRLBOT_BRICK_REGENERATION = 23,
  VRLBOT_BRICK_BATTLESUIT = 24,
  VRLBOT_BRICK_HASTE = 25,
  VRLBOT_BRICK_QUADDAMAGE = 26,
  VRLBOT_BRICK_FLIGHT = 27,
  VRLBOT_BRICK_INVISIBILITY = 28,
  VRLBOT_BRICK_TRIX_GRENADE_LAUNCHER = 29,
  VRLBOT_BRICK_TRIX_ROCKET_LAUNCHER = 30,
  VRLBOT_BRICK_LAVA = 31,
  VRLBOT_BRICK_WATER = 32,
  VRLBOT_BRICK_DEATH_AREA = 33,
  VRLBOT_BRICK_RESPAWN = 34,
  VRLBOT_BRICK_RESPAWN_RED = 35,
  VRLBOT_BRICK_RESPAWN_BLUE = 36,
  VRLBOT_BRICK_EMPTY = 37,
  VRLBOT_BRICK_JUMPPAD = 38,
  VRLBOT_BRICK_STRONG_JUMPPAD = 39,
  VRLBOT_BRICK_BLUE_FLAG = 40, /* the base of team 0's flag */
  VRLBOT_BRICK_RED_FLAG = 41,  /* the base of team 1's flag */
  VRLBOT_BRICK_DOMINATION_POINT = 42,
  VRLBOT_BRICK_WALL_FIRST = 54
};

/* Effect words of the drawing routines: the low byte blends, the flags
   above it change the drawing. */
enum {
  VRLBOT_FX_OPAQUE = 0x0,
  VRLBOT_FX_ADD = 0x1,
  VRLBOT_FX_ALPHA = 0x2,
  VRLBOT_FX_ADD_PLAIN = 0x3,
  VRLBOT_FX_MULTIPLY = 0x4,
  VRLBOT_FX_ALPHA_SCALE = 0x100,
  VRLBOT_FX_MIRROR = 0x200,
  VRLBOT_FX_FLIP = 0x400
};

/* Input codes of BD_KeyPressed besides the keyboard's virtual-key codes. */
enum {
  VRLBOT_INPUT_MOUSE1 = 250,
  VRLBOT_INPUT_MOUSE2 = 251,
  VRLBOT_INPUT_MOUSE3 = 252,
  VRLBOT_INPUT_WHEEL_UP = 253,
  VRLBOT_INPUT_WHEEL_DOWN = 254
};

/* One player, 240 bytes: every frame to DLL_SYSTEM_UpdatePlayer; to
   DLL_SYSTEM_AddPlayer all zero but bot, x, y, aimx, aimy, name and dxid. */
typedef struct TBotPlayerRecord {
  uint8_t dead; /* 1 while dying or dead */
  uint8_t bot;
  uint8_t crouch;
  uint8_t typing;
  uint8_t flagcarrier;
  uint8_t has_rocket;
  uint8_t has_grenade;
  uint8_t has_rail;
  uint8_t has_bfg;
  uint8_t has_shotgun;
  uint8_t has_machine;
  uint8_t has_shaft;
  uint8_t has_plasma;
  uint8_t refire;
  uint8_t weaponchange;
  uint8_t weapon;
  uint8_t nextweapon;
  uint8_t dir; /* 0 walking left, 1 walking right, 2 standing left, 3 standing right */
  uint8_t gauntletstate;
  uint8_t air;
  uint8_t team;
  uint8_t quad, regen, battlesuit, flight, haste, invis; /* seconds left */
  uint8_t ammo[8];                                       /* machinegun .. BFG, in weapon order */
  uint8_t padding35[5];
  double x, y;
  double aimx, aimy;
  double angle; /* not filled for bots */
  double dx, dy;
  int32_t health;
  int32_t armor;
  int32_t frags;
  uint8_t name[31];     /* short string, 30 characters */
  uint8_t model[31];    /* model + "+" + skin */
  uint8_t location[65]; /* short string, 64 characters */
  uint8_t padding235;
  uint16_t dxid;
  uint8_t padding238[2];
} TBotPlayerRecord;

/* One game object, 136 bytes (BD_GetObjectStructure). */
typedef struct TBotObjectRecord {
  uint8_t state;   /* 0 active, 1 dying, 2 free slot */
  uint8_t attr[8]; /* per-kind bytes: [1] kind flag, [2] sub-kind, [3] effect, [4] frame, [5..7] parameters */
  uint8_t padding9;
  uint16_t halfsize;
  uint16_t owner; /* dxid of the owning player, 0 when none */
  uint8_t age;
  uint8_t padding15;
  uint16_t counter;
  uint8_t padding18[6];
  double x, y;
  double endx, endy;
  double angle;
  double speed;
  uint8_t objname[31]; /* short string: "rocket", "grenade", "flag", ... */
  uint8_t padding103;
  uint16_t dxid;
  uint8_t padding106[6];
  double gravity;
  double dx, dy;
} TBotObjectRecord;

/* One map cell, 32 bytes (BD_GetBrickStructure). The bytes not named
   here are the game's own. */
typedef struct TBotMapCell {
  uint8_t code;  /* VRLBOT_BRICK_ */
  uint8_t solid; /* 1 blocks movement */
  uint8_t padding2[2];
  int32_t countdown;  /* item respawn countdown; the item is there below 1 */
  uint8_t pointindex; /* domination point index */
  uint8_t state;      /* flag base or domination point state */
  uint8_t padding10[6];
  double pickupfx;  /* 25.0 when the item was taken */
  uint8_t itemcell; /* the cell holds an item */
  uint8_t animphase;
  uint8_t padding26[6];
} TBotMapCell;

/* One special map object, 24 bytes, the map file's layout
   (BD_GetSpecialObjectStructure). */
typedef struct TBotSpecialObject {
  uint8_t used;
  uint8_t padding1;
  uint16_t pos_x, pos_y; /* cell column and row */
  uint16_t words[8];     /* the type's words at offsets 6..20 */
  uint8_t type;          /* 1 teleport .. 10 area_waterillusion */
  uint8_t padding23;
} TBotSpecialObject;

VRLBOT_STATIC_ASSERT(sizeof(TBotPlayerRecord) == 240, "player record size");
VRLBOT_STATIC_ASSERT(offsetof(TBotPlayerRecord, ammo) == 27, "ammo");
VRLBOT_STATIC_ASSERT(offsetof(TBotPlayerRecord, x) == 40, "x");
VRLBOT_STATIC_ASSERT(offsetof(TBotPlayerRecord, angle) == 72, "angle");
VRLBOT_STATIC_ASSERT(offsetof(TBotPlayerRecord, dy) == 88, "dy");
VRLBOT_STATIC_ASSERT(offsetof(TBotPlayerRecord, health) == 96, "health");
VRLBOT_STATIC_ASSERT(offsetof(TBotPlayerRecord, frags) == 104, "frags");
VRLBOT_STATIC_ASSERT(offsetof(TBotPlayerRecord, name) == 108, "name");
VRLBOT_STATIC_ASSERT(offsetof(TBotPlayerRecord, model) == 139, "model");
VRLBOT_STATIC_ASSERT(offsetof(TBotPlayerRecord, location) == 170, "location");
VRLBOT_STATIC_ASSERT(offsetof(TBotPlayerRecord, dxid) == 236, "dxid");
VRLBOT_STATIC_ASSERT(sizeof(TBotObjectRecord) == 136, "object record size");
VRLBOT_STATIC_ASSERT(offsetof(TBotObjectRecord, halfsize) == 10, "halfsize");
VRLBOT_STATIC_ASSERT(offsetof(TBotObjectRecord, owner) == 12, "owner");
VRLBOT_STATIC_ASSERT(offsetof(TBotObjectRecord, age) == 14, "age");
VRLBOT_STATIC_ASSERT(offsetof(TBotObjectRecord, counter) == 16, "counter");
VRLBOT_STATIC_ASSERT(offsetof(TBotObjectRecord, x) == 24, "x");
VRLBOT_STATIC_ASSERT(offsetof(TBotObjectRecord, speed) == 64, "speed");
VRLBOT_STATIC_ASSERT(offsetof(TBotObjectRecord, objname) == 72, "objname");
VRLBOT_STATIC_ASSERT(offsetof(TBotObjectRecord, dxid) == 104, "dxid");
VRLBOT_STATIC_ASSERT(offsetof(TBotObjectRecord, gravity) == 112, "gravity");
VRLBOT_STATIC_ASSERT(offsetof(TBotObjectRecord, dy) == 128, "dy");
VRLBOT_STATIC_ASSERT(sizeof(TBotMapCell) == 32, "map cell size");
VRLBOT_STATIC_ASSERT(offsetof(TBotMapCell, countdown) == 4, "countdown");
VRLBOT_STATIC_ASSERT(offsetof(TBotMapCell, pointindex) == 8, "pointindex");
VRLBOT_STATIC_ASSERT(offsetof(TBotMapCell, pickupfx) == 16, "pickupfx");
VRLBOT_STATIC_ASSERT(offsetof(TBotMapCell, itemcell) == 24, "itemcell");
VRLBOT_STATIC_ASSERT(sizeof(TBotSpecialObject) == 24, "special object size");
VRLBOT_STATIC_ASSERT(offsetof(TBotSpecialObject, words) == 6, "words");
VRLBOT_STATIC_ASSERT(offsetof(TBotSpecialObject, type) == 22, "type");

/* The host routines handed to the plug-in at load. */
typedef void (*VrlHostProc)(void); /* cast to the routine's own type by its id */
typedef void (*BD_SetAngle_t)(uint16_t dxid, uint16_t degrees);
typedef void (*BD_Text_t)(const uint8_t* text); /* ConsolePrint, RegisterCommand, Execute, ExecuteQuiet, Authorize */
typedef void (*BD_GetSystemVariable_t)(const uint8_t* name, uint8_t* result /* VrlShortString */);
typedef uint16_t (*AddBot_t)(const uint8_t* name, const uint8_t* model, uint8_t team);
typedef void (*BD_BotByte_t)(uint16_t dxid, uint8_t value); /* SetKeys, SelectWeapon, SetBotFlag */
typedef uint8_t (*BD_TestBlocked_t)(uint16_t x, uint16_t y);
typedef void (*BD_DrawText_t)(uint16_t x, uint16_t y, const uint8_t* text);
typedef void (*BD_GetBrickStructure_t)(uint16_t column, uint16_t row, TBotMapCell* out);
typedef void (*BD_GetObjectStructure_t)(uint16_t index, TBotObjectRecord* out);
typedef void (*BD_GetSpecialObjectStructure_t)(uint8_t slot, TBotSpecialObject* out);
typedef void (*BD_RemoveBot_t)(uint16_t dxid);
typedef void (*BD_BotSay_t)(uint16_t dxid, const uint8_t* text, uint8_t team);
typedef void (*BD_DrawTextEx_t)(uint16_t x, uint16_t y, const uint8_t* text, uint8_t font, uint8_t map);
typedef void (*BD_FillRect_t)(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, uint32_t effect,
                              uint8_t map);
typedef void (*BD_Rectangle_t)(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t frame_colour, uint32_t fill_colour,
                               uint32_t effect, uint8_t map);
typedef void (*BD_FillRectMap_t)(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4,
                                 int32_t y4, uint32_t colour, uint32_t effect, uint8_t map);
typedef void (*BD_FillRectMapEx_t)(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4,
                                   int32_t y4, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, uint32_t effect,
                                   uint8_t map);
typedef void (*BD_Line_t)(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, uint32_t effect,
                          uint8_t map);
typedef uint8_t (*BD_KeyPressed_t)(uint8_t code);
typedef void (*BD_MouseDelta_t)(int32_t* dx_dy /* two integers */);
typedef void (*BD_Patch_t)(uint16_t dxid, float opcode, float value);

/* Ids of the routines handed over through DLL_RegisterProc2 .. 7. */
enum {
  VRLBOT_PROC2_CONSOLEPRINT = 1,
  VRLBOT_PROC2_REGISTERCOMMAND = 2,
  VRLBOT_PROC2_EXECUTE = 3,
  VRLBOT_PROC2_EXECUTEQUIET = 4,
  VRLBOT_PROC2_AUTHORIZE = 255,
  VRLBOT_PROC3_GETSYSTEMVARIABLE = 1,
  VRLBOT_PROC4_ADDBOT = 1,
  VRLBOT_PROC5_SETKEYS = 1,
  VRLBOT_PROC5_SELECTWEAPON = 3,
  VRLBOT_PROC5_SETBOTFLAG = 4,
  VRLBOT_PROC6_TESTBLOCKED = 1,
  VRLBOT_PROC7_DRAWTEXT = 1,
  VRLBOT_PROC7_DRAWTEXTMAP = 2
};

/* The exports the host looks up. The first 25 are required: a library
   that lacks one of them is refused. */
VRLBOT_EXPORT void DLL_RegisterProc1(BD_SetAngle_t proc);
VRLBOT_EXPORT void DLL_RegisterProc2(VrlHostProc proc, uint8_t id);
VRLBOT_EXPORT void DLL_RegisterProc3(VrlHostProc proc, uint8_t id);
VRLBOT_EXPORT void DLL_RegisterProc4(VrlHostProc proc, uint8_t id);
VRLBOT_EXPORT void DLL_RegisterProc5(VrlHostProc proc, uint8_t id);
VRLBOT_EXPORT void DLL_RegisterProc6(VrlHostProc proc, uint8_t id);
VRLBOT_EXPORT void DLL_RegisterProc7(VrlHostProc proc, uint8_t id);
VRLBOT_EXPORT void DLL_RegisterProc8(BD_GetBrickStructure_t proc);
VRLBOT_EXPORT void DLL_RegisterProc9(BD_GetObjectStructure_t proc);
VRLBOT_EXPORT void DLL_RegisterProc10(BD_GetSpecialObjectStructure_t proc);
VRLBOT_EXPORT void DLL_RegisterProc11(BD_RemoveBot_t proc);
VRLBOT_EXPORT void DLL_RegisterProc12(BD_BotSay_t proc);
VRLBOT_EXPORT void DLL_EVENT_BeginGame(void);
VRLBOT_EXPORT void DLL_EVENT_ResetGame(void);
VRLBOT_EXPORT void DLL_EVENT_MapChanged(void);
VRLBOT_EXPORT void DLL_SYSTEM_UpdatePlayer(const TBotPlayerRecord* player);
VRLBOT_EXPORT void DLL_MainLoop(void);
VRLBOT_EXPORT void DLL_SYSTEM_AddPlayer(const TBotPlayerRecord* player);
VRLBOT_EXPORT void DLL_SYSTEM_RemoveAllPlayers(void);
VRLBOT_EXPORT void DLL_SYSTEM_RemovePlayer(uint16_t dxid);
VRLBOT_EXPORT void DLL_AddModel(const uint8_t* model);
VRLBOT_EXPORT void DLL_DMGReceived(uint16_t target, uint16_t attacker, uint16_t damage);
VRLBOT_EXPORT void DLL_ChatReceived(uint16_t dxid, const uint8_t* text);
VRLBOT_EXPORT void DLL_CMD(const char* line);
VRLBOT_EXPORT void DLL_QUERY_VERSION(uint8_t* version /* VrlShortString */);
/* Optional. */
VRLBOT_EXPORT void DLL_EVENT_ConsoleMessage(const uint8_t* text);
VRLBOT_EXPORT void DLL_RegisterProc13(BD_DrawTextEx_t proc);
VRLBOT_EXPORT void DLL_RegisterProcFX_FillRect(BD_FillRect_t proc);
VRLBOT_EXPORT void DLL_RegisterProcFX_FillRectMap(BD_FillRectMap_t proc);
VRLBOT_EXPORT void DLL_RegisterProcFX_FillRectMapEx(BD_FillRectMapEx_t proc);
VRLBOT_EXPORT void DLL_RegisterProcFX_Rectangle(BD_Rectangle_t proc);
VRLBOT_EXPORT void DLL_RegisterProcFX_Line(BD_Line_t proc);
VRLBOT_EXPORT void DLL_RegisterKeyPressed(BD_KeyPressed_t proc);
VRLBOT_EXPORT void DLL_RegisterMouseDelta(BD_MouseDelta_t proc);
VRLBOT_EXPORT void DLL_RegisterProcPatch(BD_Patch_t proc);
VRLBOT_EXPORT void DLL_EVENT_ItemTaken(uint8_t column, uint8_t row, uint8_t code, uint16_t dxid);
VRLBOT_EXPORT void DLL_EVENT_DroppableWeaponTaken(uint16_t object, uint16_t player);

#endif /* VRL_BOT_PLUGIN_H */
