/*
 * Keeps the loaded plug-in's state and decides when it may be called and when its library may
 * close. CallBotDll puts a BotCall around each call, and the shared CallDepth both limits nesting
 * and holds back the closing. ReleaseBotDll closes at once when no call runs; otherwise the
 * outermost BotCall does it.
 */
#include "game/botapi/bot_host.h"

#include "common/library_open.h"
#include "game/platform/stop_signal.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

// Deep enough for every chain a plug-in can mean (its frame call runs a
// line that loads a map that starts a game that reports a player ...).
constexpr int kMaxCallDepth = 16;

// Indexed by BotExport, so the order must match the enum: DLL_QUERY_VERSION, at 24, is the last
// required name.
constexpr const char* kExportNames[kBotExportCount] = {
    "DLL_RegisterProc1",
    "DLL_RegisterProc2",
    "DLL_RegisterProc3",
    "DLL_RegisterProc4",
    "DLL_RegisterProc5",
    "DLL_RegisterProc6",
    "DLL_RegisterProc7",
    "DLL_RegisterProc8",
    "DLL_RegisterProc9",
    "DLL_RegisterProc10",
    "DLL_RegisterProc11",
    "DLL_RegisterProc12",
    "DLL_EVENT_BeginGame",
    "DLL_EVENT_ResetGame",
    "DLL_EVENT_MapChanged",
    "DLL_SYSTEM_UpdatePlayer",
    "DLL_MainLoop",
    "DLL_SYSTEM_AddPlayer",
    "DLL_SYSTEM_RemoveAllPlayers",
    "DLL_SYSTEM_RemovePlayer",
    "DLL_AddModel",
    "DLL_DMGReceived",
    "DLL_ChatReceived",
    "DLL_CMD",
    "DLL_QUERY_VERSION",
    "DLL_EVENT_ConsoleMessage",
    "DLL_RegisterProc13",
    "DLL_RegisterProcFX_FillRect",
    "DLL_RegisterProcFX_FillRectMap",
    "DLL_RegisterProcFX_FillRectMapEx",
    "DLL_RegisterProcFX_Rectangle",
    "DLL_RegisterProcFX_Line",
    "DLL_RegisterKeyPressed",
    "DLL_RegisterMouseDelta",
    "DLL_RegisterProcPatch",
    "DLL_EVENT_ItemTaken",
    "DLL_EVENT_DroppableWeaponTaken",
};

void CloseLibrary() {
  void* handle = BotHost().BotDllHandle;
  // The state is emptied first, so code run by the closing already finds nothing loaded.
  BotHost().BotDllHandle = nullptr;
  for (void*& cell : BotDll().BotDllExports) cell = nullptr;
  BotDll().UnloadPending = 0;
  CloseLibraryWatched(handle, BotDll().BotDllShown);
}

}  // namespace

const char* BotExportName(int index) { return index >= 0 && index < kBotExportCount ? kExportNames[index] : ""; }

BotDllState& BotDll() {
  static BotDllState state;
  return state;
}

bool BotDllLoaded() { return BotHost().BotDllHandle != nullptr; }

// Tested before counting: depths 0 to 15 pass, so the 17th nested call is refused. A refused call
// is counted too, because the destructor lowers the count either way.
BotCall::BotCall(BotExport e) : allowed_(BotDllLoaded() && BotDll().CallDepth < kMaxCallDepth) {
  ++BotDll().CallDepth;
  if (allowed_) outer_routine_ = EnterPluginCall(BotExportName(e));
}

BotCall::~BotCall() {
  if (allowed_) LeavePluginCall(outer_routine_);
  auto& s = BotDll();
  // Closing earlier would unmap code that outer calls still return into.
  if (--s.CallDepth == 0 && s.UnloadPending) CloseLibrary();
}

void ReleaseBotDll() {
  if (!BotDllLoaded()) return;
  if (BotDll().CallDepth > 0) {
    BotDll().UnloadPending = 1;
    // Nothing is called in the plug-in from now on.
    for (void*& cell : BotDll().BotDllExports) cell = nullptr;
    return;
  }
  CloseLibrary();
}

// Call only while no plug-in call runs: the fresh state sets CallDepth to 0 and forgets a pending
// unload.
void ResetBotDllState() {
  ReleaseBotDll();
  BotDll() = BotDllState{};
  BotHost().BotDllHandle = nullptr;
}

}  // namespace vrl
