/*
 * Wraps the BD_ routines and AddBot in plain entry functions and passes their addresses to the
 * plug-in through its registration exports. A call from the plug-in lands in an Entry function,
 * which turns a text address into the bytes the routine takes, runs the checked routine inside
 * Guarded and hands back its result, or 0 after an error. The loader calls HandOverOptional for
 * each optional export it found, then HandOverRequired once. Both go through CallBotDll, so the
 * library handle must be stored before either runs.
 */
#include "game/botapi/bot_bindings.h"

#include <exception>

#include "game/botapi/bot_host.h"
#include "game/botapi/bot_routines.h"
#include "game/world/ports/console_print.h"

namespace vrl {

namespace {

// Runs one host routine for the plug-in; an error that ends it is
// reported and goes no further.
template <class R, class F>
R Guarded(const char* routine, R refused, F&& f) {
  // An exception must not unwind into the plug-in's frames, which need not be C++ at all, so both
  // handlers end it here. The second takes thrown values that do not derive from std::exception
  // and so carry no text to print.
  try {
    return f();
  } catch (const std::exception& e) {
    BotFault(routine, std::string("ended by an error: ") + e.what());
  } catch (...) {
    BotFault(routine, "ended by an error");
  }
  // Reached only after a fault was reported; the plug-in sees the refused value as an ordinary
  // result.
  return refused;
}
// The form for routines without a result. The lambda returns a dummy 0 so that the catching form
// above serves both; the three arguments select that form, so this one does not call itself.
template <class F>
void Guarded(const char* routine, F&& f) {
  Guarded<int>(routine, 0, [&] {
    f();
    return 0;
  });
}

// The string given to Guarded is only the name shown in the report. Nothing ties it to the routine
// called, so a new entry copied from this one needs both changed.
void SetAngleEntry(uint16_t dxid, uint16_t degrees) {
  Guarded("BD_SetAngle", [&] { BD_SetAngle(dxid, degrees); });
}
// ShortStringAt runs inside the lambda, so an error while reading the text is reported under the
// same routine name.
void ConsolePrintEntry(const uint8_t* text) {
  Guarded("BD_ConsolePrint", [&] { BD_ConsolePrint(ShortStringAt(text)); });
}
void RegisterCommandEntry(const uint8_t* text) {
  Guarded("BD_RegisterCommand", [&] { BD_RegisterCommand(ShortStringAt(text)); });
}
// Because Guarded catches the error, the stack unwinds through BD_Execute first, and its scope
// object has put NoHistory back before the fault is reported.
void ExecuteEntry(const uint8_t* text) {
  Guarded("BD_Execute", [&] { BD_Execute(ShortStringAt(text)); });
}
void ExecuteQuietEntry(const uint8_t* text) {
  Guarded("BD_ExecuteQuiet", [&] { BD_ExecuteQuiet(ShortStringAt(text)); });
}
void AuthorizeEntry(const uint8_t* text) {
  Guarded("BD_Authorize", [&] { BD_Authorize(ShortStringAt(text)); });
}
// The plug-in's own buffer is passed on as it came; after an error it holds whatever was written
// up to then.
void GetSystemVariableEntry(const uint8_t* name, uint8_t* result) {
  Guarded("BD_GetSystemVariable", [&] { BD_GetSystemVariable(ShortStringAt(name), result); });
}
uint16_t AddBotEntry(const uint8_t* name, const uint8_t* model, uint8_t team) {
  return Guarded<uint16_t>("AddBot", 0, [&] { return AddBot(ShortStringAt(name), ShortStringAt(model), team); });
}
void SetKeysEntry(uint16_t dxid, uint8_t keys) {
  Guarded("BD_SetKeys", [&] { BD_SetKeys(dxid, keys); });
}
void SelectWeaponEntry(uint16_t dxid, uint8_t weapon) {
  Guarded("BD_SelectWeapon", [&] { BD_SelectWeapon(dxid, weapon); });
}
void SetBotFlagEntry(uint16_t dxid, uint8_t flag) {
  Guarded("BD_SetBotFlag", [&] { BD_SetBotFlag(dxid, flag); });
}
uint8_t TestBlockedEntry(uint16_t x, uint16_t y) {
  return Guarded<uint8_t>("BD_TestBlocked", 0, [&] { return BD_TestBlocked(x, y); });
}
// Unsigned 16-bit coordinates reach 65535 at most, so the limit of 65536 in Place cannot refuse
// them; a call outside DLL_MainLoop still is refused.
void DrawTextEntry(uint16_t x, uint16_t y, const uint8_t* text) {
  Guarded("BD_DrawText", [&] { BD_DrawText(x, y, ShortStringAt(text)); });
}
void DrawTextMapEntry(uint16_t x, uint16_t y, const uint8_t* text) {
  Guarded("BD_DrawTextMap", [&] { BD_DrawTextMap(x, y, ShortStringAt(text)); });
}
// The typed pointer exists only at the boundary. The routine gets the same address as raw bytes,
// so the two must agree on the record's layout.
void GetBrickStructureEntry(uint16_t column, uint16_t row, TBotMapCell* out) {
  Guarded("BD_GetBrickStructure", [&] { BD_GetBrickStructure(column, row, reinterpret_cast<uint8_t*>(out)); });
}
void GetObjectStructureEntry(uint16_t index, TBotObjectRecord* out) {
  Guarded("BD_GetObjectStructure", [&] { BD_GetObjectStructure(index, reinterpret_cast<uint8_t*>(out)); });
}
void GetSpecialObjectStructureEntry(uint8_t slot, TBotSpecialObject* out) {
  Guarded("BD_GetSpecialObjectStructure", [&] { BD_GetSpecialObjectStructure(slot, reinterpret_cast<uint8_t*>(out)); });
}
void RemoveBotEntry(uint16_t dxid) {
  Guarded("BD_RemoveBot", [&] { BD_RemoveBot(dxid); });
}
void BotSayEntry(uint16_t dxid, const uint8_t* text, uint8_t team) {
  Guarded("BD_BotSay", [&] { BD_BotSay(dxid, ShortStringAt(text), team); });
}
// A font above 6 is drawn as 6, so 9 gives 6. Any nonzero map adds the camera's view offsets to
// the position.
void DrawTextExEntry(uint16_t x, uint16_t y, const uint8_t* text, uint8_t font, uint8_t map) {
  Guarded("BD_DrawTextEx", [&] { BD_DrawTextEx(x, y, ShortStringAt(text), font, map); });
}
// Place holds the size to the same limit as the position: 65536 passes, 65537 is reported and
// nothing is drawn.
void FillRectEntry(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, uint32_t effect, uint8_t map) {
  Guarded("BD_FillRect", [&] { BD_FillRect(x, y, w, h, colour, effect, map); });
}
void RectangleEntry(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t frame_colour, uint32_t fill_colour,
                    uint32_t effect, uint8_t map) {
  Guarded("BD_Rectangle", [&] { BD_Rectangle(x, y, w, h, frame_colour, fill_colour, effect, map); });
}
// The corners are packed as x, y pairs, so even indices are x and odd ones y: y3 lands at index 5.
// BD_FillRectMap relies on this when it adds the x and y offsets. The array is on this stack frame
// and valid only during the call.
void FillRectMapEntry(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4,
                      uint32_t colour, uint32_t effect, uint8_t map) {
  const int32_t corners[8] = {x1, y1, x2, y2, x3, y3, x4, y4};
  Guarded("BD_FillRectMap", [&] { BD_FillRectMap(corners, colour, effect, map); });
}
// The colours keep argument order, c1 at index 0, because BD_FillRectMapEx passes them on by
// index.
void FillRectMapExEntry(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4,
                        uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, uint32_t effect, uint8_t map) {
  const int32_t corners[8] = {x1, y1, x2, y2, x3, y3, x4, y4};
  const uint32_t colours[4] = {c1, c2, c3, c4};
  Guarded("BD_FillRectMapEx", [&] { BD_FillRectMapEx(corners, colours, effect, map); });
}
// The four values are two end points, so a map offset moves both, unlike the width and height of a
// rectangle, which stay as given.
void LineEntry(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, uint32_t effect, uint8_t map) {
  Guarded("BD_Line", [&] { BD_Line(x1, y1, x2, y2, colour, effect, map); });
}
// The 0 after an error equals the answer for a key that is up or an open console; only the fault
// line tells them apart.
uint8_t KeyPressedEntry(uint8_t code) {
  return Guarded<uint8_t>("BD_KeyPressed", 0, [&] { return BD_KeyPressed(code); });
}
// Needs room for two int32_t, dx then dy. A null pointer is reported by the routine and nothing is
// written.
void MouseDeltaEntry(int32_t* dx_dy) {
  Guarded("BD_MouseDelta", [&] { BD_MouseDelta(dx_dy); });
}
void PatchEntry(uint16_t dxid, float opcode, float value) {
  Guarded("BD_Patch", [&] { BD_Patch(dxid, opcode, value); });
}

// Drops the entry's signature so that routines of different shapes fit one export. The compiler no
// longer checks them; the id passed beside the pointer is all that tells the plug-in which
// signature to call.
template <class Fn>
VrlHostProc Proc(Fn fn) {
  return reinterpret_cast<VrlHostProc>(fn);
}

// Calls a registration export with one routine, or a routine and an id.
template <class Routine>
void Register(BotExport e, Routine routine) {
  // Callers name Routine explicitly, so an entry whose signature differs from that type fails to
  // compile.
  CallBotDll<void (*)(Routine)>(e, routine);
}
void Register(BotExport e, VrlHostProc routine, uint8_t id) {
  CallBotDll<void (*)(VrlHostProc, uint8_t)>(e, routine, id);
}

}  // namespace

void HandOverOptional(int export_index) {
  switch (export_index) {
    case kRegisterProc13:
      Register<BD_DrawTextEx_t>(kRegisterProc13, DrawTextExEntry);
      break;
    case kRegisterFillRect:
      Register<BD_FillRect_t>(kRegisterFillRect, FillRectEntry);
      break;
    case kRegisterFillRectMap:
      Register<BD_FillRectMap_t>(kRegisterFillRectMap, FillRectMapEntry);
      break;
    case kRegisterFillRectMapEx:
      Register<BD_FillRectMapEx_t>(kRegisterFillRectMapEx, FillRectMapExEntry);
      break;
    case kRegisterRectangle:
      Register<BD_Rectangle_t>(kRegisterRectangle, RectangleEntry);
      break;
    case kRegisterLine:
      Register<BD_Line_t>(kRegisterLine, LineEntry);
      break;
    case kRegisterKeyPressed:
      Register<BD_KeyPressed_t>(kRegisterKeyPressed, KeyPressedEntry);
      break;
    case kRegisterMouseDelta:
      Register<BD_MouseDelta_t>(kRegisterMouseDelta, MouseDeltaEntry);
      break;
    case kRegisterPatch:
      Register<BD_Patch_t>(kRegisterPatch, PatchEntry);
      break;
    // kEventConsoleMessage, kEventItemTaken and kEventDroppableWeaponTaken also arrive here when
    // found: they are optional, but the host calls them with events and they take no routine.
    default:
      break;
  }
}

// No check is needed between these calls. If the plug-in has itself released during one of them,
// the export cells are null and the remaining calls do nothing.
void HandOverRequired() {
  Register<BD_SetAngle_t>(kRegisterProc1, SetAngleEntry);
  // This export is called five times, once per id. Entry and id must be changed together, since
  // Proc hides a mismatch from the compiler.
  Register(kRegisterProc2, Proc(ConsolePrintEntry), VRLBOT_PROC2_CONSOLEPRINT);
  Register(kRegisterProc2, Proc(RegisterCommandEntry), VRLBOT_PROC2_REGISTERCOMMAND);
  Register(kRegisterProc2, Proc(ExecuteEntry), VRLBOT_PROC2_EXECUTE);
  Register(kRegisterProc2, Proc(ExecuteQuietEntry), VRLBOT_PROC2_EXECUTEQUIET);
  Register(kRegisterProc2, Proc(AuthorizeEntry), VRLBOT_PROC2_AUTHORIZE);
  Register(kRegisterProc3, Proc(GetSystemVariableEntry), VRLBOT_PROC3_GETSYSTEMVARIABLE);
  Register(kRegisterProc4, Proc(AddBotEntry), VRLBOT_PROC4_ADDBOT);
  Register(kRegisterProc5, Proc(SetKeysEntry), VRLBOT_PROC5_SETKEYS);
  Register(kRegisterProc5, Proc(SelectWeaponEntry), VRLBOT_PROC5_SELECTWEAPON);
  Register(kRegisterProc5, Proc(SetBotFlagEntry), VRLBOT_PROC5_SETBOTFLAG);
  Register(kRegisterProc6, Proc(TestBlockedEntry), VRLBOT_PROC6_TESTBLOCKED);
  Register(kRegisterProc7, Proc(DrawTextEntry), VRLBOT_PROC7_DRAWTEXT);
  Register(kRegisterProc7, Proc(DrawTextMapEntry), VRLBOT_PROC7_DRAWTEXTMAP);
  // From here on each export takes a single routine without an id, so the type-checked form
  // applies again.
  Register<BD_GetBrickStructure_t>(kRegisterProc8, GetBrickStructureEntry);
  Register<BD_GetObjectStructure_t>(kRegisterProc9, GetObjectStructureEntry);
  Register<BD_GetSpecialObjectStructure_t>(kRegisterProc10, GetSpecialObjectStructureEntry);
  Register<BD_RemoveBot_t>(kRegisterProc11, RemoveBotEntry);
  Register<BD_BotSay_t>(kRegisterProc12, BotSayEntry);
}

}  // namespace vrl
