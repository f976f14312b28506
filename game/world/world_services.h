// What the game world needs of the subsystems above it (console, frame and
// sound, network and demos, menus, bot plug-in host). The world calls
// through this table; each subsystem installs its routines at start-up.
// An entry left empty does nothing, so the world runs alone in tests and
// before the owning subsystem is built.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vrl {

struct Tplayer;
struct WorldDrawCall;  // combat.h

struct WorldServices {
  // Console (runs one line; quiet: no output, no history).
  void (*ConsoleExecute)(const std::string& line) = nullptr;
  void (*ConsoleExecuteQuiet)(const std::string& line) = nullptr;
  // Sound: play a sound id at a world position (0, 0 = unpositioned).
  void (*PlaySoundAt)(int sound, double x, double y) = nullptr;
  // Bot plug-in events, sent only while BotDllActive() (match_state.h)
  // holds. The host fills the plug-in's records; it leaves an export that the
  // plug-in lacks uncalled. ConsoleMessage gets every printed line cut to 255
  // characters, colour codes kept; AddPlayer gets a newly registered player.
  void (*BotConsoleMessage)(const std::string& text) = nullptr;
  void (*BotAddPlayer)(const Tplayer& player) = nullptr;
  // Menus: the message box asks for the menu page and fade.
  void (*MenuShowMessageBox)() = nullptr;
  // Console window: one line added to the window's memo (stdout and log).
  void (*ConsoleWindowLine)(const std::string& line) = nullptr;

  // Map loading and item cells (map_grid.h, map_loading.h).
  // The render surface's size in pixels; 640 x 480 while none is installed.
  void (*RenderSurfaceSize)(int& width, int& height) = nullptr;
  void (*SetViewOffset)(int x, int y) = nullptr;  // ViewOffsetX, ViewOffsetY
  void (*HideStatsPage)() = nullptr;              // ShowStats := 0
  // The end of a match raises the statistics page: ShowStats 1, its right
  // panel's edge at the surface's width and its left panel's at 0.
  void (*ShowStatsPage)() = nullptr;
  void (*StartBrickEffect)() = nullptr;
  void (*ResetBrickEffect)() = nullptr;
  // The palette texture (slot 48) is freed and loaded again from
  // MapInfo().PaletteStream, with its colour key when transparent.
  void (*ReloadPaletteTexture)() = nullptr;
  // Server: MMP_ITEMRESPAWN [x, y] to all clients (acknowledged) and
  // MMP_POWERUPSOON [0, x, y] (plain). Called only on a server.
  void (*SendItemRespawn)(uint8_t x, uint8_t y) = nullptr;
  void (*SendPowerupSoon)(uint8_t x, uint8_t y) = nullptr;
  // Demo records DDEMO_ITEMRESPAWN [x, y, code] and DDEMO_POWERUPSOON
  // [pixel x, pixel y]: called every time; written only while recording.
  void (*DemoWriteItemRespawn)(uint8_t x, uint8_t y, uint8_t code) = nullptr;
  void (*DemoWritePowerupSoon)(uint16_t x, uint16_t y) = nullptr;

  // Weapons, shots, damage and effects (combat.h). Messages are built by
  // the world with their exact byte layouts, kind byte first.
  // BNETSendData2PlayerEx: to a remote player's own address (server only).
  void (*NetSendToPlayer)(const Tplayer& player, const uint8_t* msg, size_t len, bool acknowledged) = nullptr;
  int32_t (*ServerCountdown)() = nullptr;           // client: warm-up second shown; 0 when empty
  void (*GetViewOffset)(int& x, int& y) = nullptr;  // ViewOffsetX, ViewOffsetY; 0, 0 when empty
  // Pattern size of a texture slot; 0 x 0 for a missing image.
  void (*ImagePatternSize)(int slot, int& width, int& height) = nullptr;
  // DLL_DMGReceived (victim id, attacker id or 0, damage), while BotDllActive.
  void (*BotDamageReceived)(uint16_t victim, uint16_t attacker, int32_t damage) = nullptr;
  // Effect engines: TPartEngine.AddWallMark (colour $AABBGGRR), AddSprite
  // (image slot, life ms, x, y, alpha, layer, colour), AddSmokePuff,
  // AddRisingSmoke, AddRings; TParticleEngine.Add (kind, x, y, dx, dy);
  // SpawnCorpseGibs (x, y) of the player drawing.
  void (*FxWallMark)(uint32_t colour, double x, double y) = nullptr;
  void (*FxSprite)(int image, uint32_t life_ms, double x, double y, int alpha, int layer, uint32_t colour) = nullptr;
  void (*FxSmokePuff)(double x, double y) = nullptr;
  void (*FxRisingSmoke)(double x, double y) = nullptr;
  void (*FxRings)(double x, double y) = nullptr;
  void (*FxParticle)(int kind, double x, double y, double dx, double dy) = nullptr;
  void (*FxCorpseGibs)(double x, double y) = nullptr;
  // One drawing call of a world object (combat.h WorldDrawCall).
  void (*DrawWorldImage)(const WorldDrawCall& call) = nullptr;
  // Network and demo recording, shared by every world rule that sends or
  // records: BNETSendData2All / BNETSendData2HOST (message with its kind
  // byte first), whether a demo is being recorded, and one demo record (the
  // recorder adds the clock header). The frame's FrameTime.
  void (*NetSendToAll)(const uint8_t* msg, size_t len, bool acknowledged) = nullptr;
  void (*NetSendToHost)(const uint8_t* msg, size_t len, bool acknowledged) = nullptr;
  bool (*DemoRecording)() = nullptr;
  void (*DemoWriteRecord)(uint8_t kind, const uint8_t* body, size_t len) = nullptr;
  uint32_t (*FrameTime)() = nullptr;

  // Items and map objects. The pick-up flash of a local player's status bar
  // (which: 1 the first local player, 2 the second). A message sent to all
  // once more 1200 ms later. A message to one address and port (a joining
  // client). The plug-in's item events (DLL_EVENT_ItemTaken: cell column,
  // row, brick code, taker; DLL_EVENT_DroppableWeaponTaken: object, taker).
  // A text made safe as a file name.
  void (*StartBarFlash)(int which) = nullptr;
  void (*ScheduleRebroadcast)(const uint8_t* msg, size_t len) = nullptr;
  void (*NetSendToAddress)(const std::string& ip, uint16_t port, const uint8_t* msg, size_t len,
                           bool acknowledged) = nullptr;
  void (*BotItemTaken)(uint8_t column, uint8_t row, uint8_t code, uint16_t player) = nullptr;
  void (*BotDroppableWeaponTaken)(uint16_t object, uint16_t player) = nullptr;
  std::string (*SanitizeFileName)(std::string_view text) = nullptr;
  uint8_t (*FlagAnimFrame)() = nullptr;  // the flag animation frame 0..13 of the frame loop
};

WorldServices& Services();

// Convenience wrappers: call the installed routine, or do nothing.
void ConsoleExecute(const std::string& line);
void ConsoleExecuteQuiet(const std::string& line);
void PlaySoundAt(int sound, double x, double y);

}  // namespace vrl
