// The bot plug-in host's own state: the loaded library's exports, the
// frame-rate mode of the per-frame call, and the guard that every call
// into the plug-in passes. The gate's flags (the handle, BotsEnabled,
// BotDllAuthorized) live with the world's match state, where the rules
// read them.
#pragma once
#include <cstdint>
#include <string>

#include "game/botapi/vrl_bot_plugin.h"

namespace vrl {

// The exports in the order they are looked up; the first 25 are required.
enum BotExport : int {
  kRegisterProc1,
  kRegisterProc2,
  kRegisterProc3,
  kRegisterProc4,
  kRegisterProc5,
  kRegisterProc6,
  kRegisterProc7,
  kRegisterProc8,
  kRegisterProc9,
  kRegisterProc10,
  kRegisterProc11,
  kRegisterProc12,
  kEventBeginGame,
  kEventResetGame,
  kEventMapChanged,
  kUpdatePlayer,
  kMainLoop,
  kAddPlayer,
  kRemoveAllPlayers,
  kRemovePlayer,
  kAddModel,
  kDmgReceived,
  kChatReceived,
  kCmd,
  kQueryVersion,
  kEventConsoleMessage,
  kRegisterProc13,
  kRegisterFillRect,
  kRegisterFillRectMap,
  kRegisterFillRectMapEx,
  kRegisterRectangle,
  kRegisterLine,
  kRegisterKeyPressed,
  kRegisterMouseDelta,
  kRegisterPatch,
  kEventItemTaken,
  kEventDroppableWeaponTaken,
  kBotExportCount
};
constexpr int kRequiredBotExports = kEventConsoleMessage;

// The export names, in lookup order.
const char* BotExportName(int index);

struct BotDllState {
  void* BotDllExports[kBotExportCount] = {};
  uint8_t BotDllLoadTried = 0;
  std::string BotDllName = "bot.dll";  // the plug-in's name as the command line gave it ("+dll")
  std::string BotDllShown;             // the loaded library's file, as lines name it
  uint8_t Bot25Mode = 0;
  uint8_t Bot25Phase = 0;
  int CallDepth = 0;          // plug-in calls running, nested
  uint8_t InMainLoop = 0;     // DLL_MainLoop is running: drawing lands in the frame
  uint8_t UnloadPending = 0;  // released when the outermost call returns
};
BotDllState& BotDll();

// Whether a library is loaded and bound.
bool BotDllLoaded();

// The export's cell as its type; null while empty.
template <class Fn>
Fn BotDllExport(BotExport e) {
  return reinterpret_cast<Fn>(BotDll().BotDllExports[e]);
}

// Every call into the plug-in runs inside one of these: it counts the
// nesting (the plug-in may be entered again from its own calls) and
// refuses a call nested deeper than a plug-in could mean, so a plug-in that
// answers every printed line by printing one does not recurse without end.
// It also notes which routine of the plug-in runs, so that a crash or a
// forced stop inside it can name the plug-in and the routine.
class BotCall {
 public:
  explicit BotCall(BotExport e);
  ~BotCall();
  BotCall(const BotCall&) = delete;
  BotCall& operator=(const BotCall&) = delete;
  bool Allowed() const { return allowed_; }

 private:
  bool allowed_;
  const char* outer_routine_ = nullptr;  // the call this one runs inside, if any
};

// Calls export `e` (of type Fn) with the arguments, when its cell is filled
// and the nesting allows it.
template <class Fn, class... Args>
void CallBotDll(BotExport e, Args... args) {
  Fn fn = BotDllExport<Fn>(e);
  if (fn == nullptr) return;
  BotCall call(e);
  if (call.Allowed()) fn(args...);
}

// Releases the library (after the running calls, when inside one).
void ReleaseBotDll();

// Tests: no library, every flag at its start value.
void ResetBotDllState();

}  // namespace vrl
