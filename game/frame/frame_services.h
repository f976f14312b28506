// What the frame loop, the start-up, the hot keys and the shutdown need of
// the subsystems above the frame (console, network and demos, menus, bot
// plug-in host). The program installs their routines at start-up; an entry
// left empty does nothing (a query gives the value in brackets), so the
// frame runs alone in tests and before those subsystems exist.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vrl {

// The console's input state that the hot keys read and change. Each
// pointer starts at storage of the frame's own and may be pointed at the
// console's fields by the program.
struct ConsoleInputLink {
  uint8_t* ConsoleOpen = nullptr;
  std::vector<std::string>* CommandHistory = nullptr;  // entry 0: the empty line
  int32_t* CommandHistoryIndex = nullptr;
  std::string* ConsoleLine = nullptr;
  int32_t* ConsoleCursor = nullptr;
  uint8_t* NoHistory = nullptr;
  uint8_t* NoEcho = nullptr;
};
ConsoleInputLink& ConsoleInput();

struct FrameServices {
  // Start-up steps owned above the frame.
  void (*SetDirectories)(const std::string& base, const std::string& game_dir, const std::string& name) = nullptr;
  void (*StartNetwork)() = nullptr;      // UDP endpoint, local addresses
  bool (*LoadCredits)() = nullptr;       // [true]
  void (*MapBrowserChangeFolder)() = nullptr;
  void (*LoadCommandNames)(const std::string& path) = nullptr;  // system/contab.dat
  void (*DefaultControls)() = nullptr;   // DefaultControlsP1 and P2
  void (*ExecConfig)(const std::string& name) = nullptr;
  void (*LoadBotDll)() = nullptr;
  void (*LobbyConnect)() = nullptr;      // switch the lobby socket on
  void (*LobbyFailed)() = nullptr;       // lookup failure: the connection choice screen, LobbyState 3, socket off
  void (*ResetVoteState)() = nullptr;
  void (*SetHostnameFromOwner)(const std::string& owner) = nullptr;  // step of "+protected"

  // Frame steps owned above the frame.
  void (*MenuFrame)() = nullptr;         // draws and presents the menu frame itself
  void (*FlushQueue)() = nullptr;
  void (*DemoFrame)() = nullptr;
  void (*BotFrame)() = nullptr;          // SendPlayersToBotDll and DLL_MainLoop
  void (*NormalizeBotAngle)(int slot) = nullptr;
  void (*VoteFrame)() = nullptr;         // server: tallies the running vote
  bool (*VoteActive)() = nullptr;        // [false] a vote runs
  // The per-second duties' time-out drop of a silent remote player: the
  // server's list of dropped players, the lobby's player count and the bot
  // plug-in's DLL_SYSTEM_RemovePlayer.
  void (*RememberDroppedPlayer)(const std::string& name, const std::string& model, int32_t frags) = nullptr;
  void (*LobbySetPlayers)(int count) = nullptr;
  void (*BotRemovePlayer)(uint16_t dxid) = nullptr;
  void (*DrawOverlays)() = nullptr;      // overlays, scoreboards, in-game menus
  void (*DrawConsole)() = nullptr;
  void (*SyncFrame)() = nullptr;
  void (*FadeStep)() = nullptr;
  void (*DrawWorld)() = nullptr;         // background, effect layer 0, map cells
  void (*DrawHud)() = nullptr;           // status bars, HUD and the markers over players
  bool (*NextPlayerKeyPressed)() = nullptr;  // [false]

  // Main-window events owned by the console.
  void (*FormKeyDown)(int key, bool shift, bool ctrl, bool alt) = nullptr;
  void (*FormKeyPress)(int ch) = nullptr;
  void (*CompleteCommand)() = nullptr;
  void (*CheckChatLine)() = nullptr;
  void (*RunKeyBind)(int key) = nullptr; // the key's bind, with NoHistory and NoEcho
  void (*DeleteSelectedDemo)() = nullptr;
  bool (*CanChangeTeam)() = nullptr;     // [false]

  // Shutdown.
  void (*WriteConfig)(const std::string& name) = nullptr;
  void (*UnloadBotDll)() = nullptr;
  // Ending a game: the network, demo and menu parts (leave messages,
  // queues, demo streams, the fade); the frame has already set InMenu.
  void (*ReturnToMenu)() = nullptr;
};

FrameServices& FrameSvc();
void ResetFrameServices();  // tests

}  // namespace vrl
