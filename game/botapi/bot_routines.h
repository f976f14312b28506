// The host routines the plug-in calls. Each takes what the plug-in handed
// over and checks it first: a text is read by its length byte within the
// bytes given, numbers and indices against the tables they reach, floats
// for being finite. A refused call changes nothing and prints one line per
// routine and kind of fault for the run (bot_text.h). The C entry points
// that the plug-in receives (bot_bindings.cpp) call these.
#pragma once
#include <cstdint>

#include "game/botapi/bot_text.h"

namespace vrl {

// Console and commands.
void BD_ConsolePrint(PluginBytes text);
void BD_RegisterCommand(PluginBytes text);
void BD_Execute(PluginBytes text);
void BD_ExecuteQuiet(PluginBytes text);
void BD_Authorize(PluginBytes text);
// Writes the answer as a short string into the 256-byte `result`; an
// unknown key leaves it as it was.
void BD_GetSystemVariable(PluginBytes name, uint8_t* result);

// Bots. A routine that changes the game does nothing on a network client.
uint16_t AddBot(PluginBytes name, PluginBytes model, uint8_t team);
void BD_RemoveBot(uint16_t dxid);
void BD_SetAngle(uint16_t dxid, uint16_t degrees);
void BD_SetKeys(uint16_t dxid, uint8_t keys);
void BD_SelectWeapon(uint16_t dxid, uint8_t weapon);
void BD_SetBotFlag(uint16_t dxid, uint8_t flag);
void BD_BotSay(uint16_t dxid, PluginBytes text, uint8_t team);
void BD_Patch(uint16_t dxid, float opcode, float value);

// The slot of the bot (control kind 2) with this dxid; -1 when none.
int FindBot(uint16_t dxid);
// Keeps a bot's aim within 0..360 and on the side it faces.
void NormalizeBotAngle(int slot);

// Map and objects: `out` is the record's buffer (32, 136 or 24 bytes).
uint8_t BD_TestBlocked(uint16_t x, uint16_t y);
void BD_GetBrickStructure(uint16_t column, uint16_t row, uint8_t* out);
void BD_GetObjectStructure(uint16_t index, uint8_t* out);
void BD_GetSpecialObjectStructure(uint8_t slot, uint8_t* out);

// Drawing, taken only while DLL_MainLoop runs (inside the frame's scene).
// With `map` set the view offsets are added, so map pixels become screen
// pixels. Colours are $AABBGGRR.
void BD_DrawText(uint16_t x, uint16_t y, PluginBytes text);
void BD_DrawTextMap(uint16_t x, uint16_t y, PluginBytes text);
void BD_DrawTextEx(uint16_t x, uint16_t y, PluginBytes text, uint8_t font, uint8_t map);
void BD_FillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, uint32_t effect, uint8_t map);
void BD_Rectangle(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t frame_colour, uint32_t fill_colour,
                  uint32_t effect, uint8_t map);
void BD_FillRectMap(const int32_t corners[8], uint32_t colour, uint32_t effect, uint8_t map);
void BD_FillRectMapEx(const int32_t corners[8], const uint32_t colours[4], uint32_t effect, uint8_t map);
void BD_Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, uint32_t effect, uint8_t map);

// Input.
uint8_t BD_KeyPressed(uint8_t code);
void BD_MouseDelta(int32_t* dx_dy);

}  // namespace vrl
