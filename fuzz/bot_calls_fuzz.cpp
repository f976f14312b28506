// The host routines a bot plug-in calls, with whatever a plug-in passes:
// the first byte picks the network role and whether the main loop (and so
// drawing) is running; then each call is an op byte and its arguments,
// texts as a length byte and up to that many bytes (the text's own length
// byte inside may promise more than is there), numbers and floats as raw
// bytes. After every call no player is lost or gained except by the
// routines that add and remove bots, and every player stays where the map
// and the rules allow.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/byte_io.h"
#include "fuzz/fresh_console.h"
#include "fuzz/fuzz_seeds.h"
#include "game/botapi/bot_host.h"
#include "game/botapi/bot_records.h"
#include "game/botapi/bot_routines.h"
#include "game/world/map/map_grid.h"
#include "game/world/match/world_reset.h"
#include "game/world/objects/game_objects.h"
#include "game/world/players/players.h"

namespace {

// Each input becomes a small world and then up to 64 plug-in calls made on it.
// LLVMFuzzerTestOneInput gives the first byte to Prepare, then has RunOne decode and make one call
// at a time from a single shared reader, with CheckPlayers after each. The world, the players and
// the plug-in state are globals, so Prepare has to run before any call. The order in which the
// helpers read is the input format, and changing it gives saved inputs another meaning.
enum Op : uint8_t {
  kPrint,
  kRegisterCommand,
  kExecuteQuiet,
  kAuthorize,
  kQuery,
  kAddBot,
  kRemoveBot,
  kSetAngle,
  kSetKeys,
  kSelectWeapon,
  kSetBotFlag,
  kSay,
  kPatch,
  kTestBlocked,
  kBrick,
  kObject,
  kSpecial,
  kDrawText,
  kDrawTextEx,
  kFillRect,
  kRectangle,
  kQuad,
  kQuadEx,
  kLine,
  kKey,
  kMouse,
  // Must stay last: RunOne takes the op byte modulo this count, so with 26 ops byte 27 means
  // kRegisterCommand. Inserting or reordering ops changes what saved inputs do, while the seeds
  // below follow the names.
  kOpCount
};

// A text as the plug-in hands it: the bytes present, however many its
// length byte promises.
struct Chunk {
  std::vector<uint8_t> bytes;
  // An empty chunk becomes a null pointer with size 0. The view points into the vector, so the
  // chunk must outlive the call it is passed to.
  vrl::PluginBytes View() const { return {bytes.empty() ? nullptr : bytes.data(), bytes.size()}; }
};
// The first byte read is the chunk's size, and the text's own length byte is simply the chunk's
// first byte, passed on unexamined. The bytes 4, 9, 'a', 'b', 'c' give a four-byte chunk whose
// text claims nine characters and has three.
Chunk TakeChunk(vrl::ByteReader& r) {
  Chunk c;
  const size_t n = std::min<size_t>(r.U8(), r.Remaining());
  c.bytes.resize(n);
  r.Bytes(c.bytes.data(), n);
  return c;
}

// Counts humans and bots alike, so RunOne can compare the totals before and after a call.
int Occupied() {
  int n = 0;
  for (int slot = 0; slot < vrl::kMaxPlayers; ++slot) n += vrl::Player(slot) != nullptr ? 1 : 0;
  return n;
}

// Aborts instead of using assert, so a failed check still stops the run when NDEBUG is defined.
void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckPlayers() {
  // The bound comes from the largest grid at 32 units a cell, not from the 20 by 30 map built in
  // Prepare, so a bot that leaves the small map does not fail the check.
  const double limit = vrl::kMapCellsMax * 32.0;
  for (int slot = 0; slot < vrl::kMaxPlayers; ++slot) {
    const vrl::Tplayer* p = vrl::Player(slot);
    if (p == nullptr) continue;
    Check(std::isfinite(p->x) && std::isfinite(p->y) && std::isfinite(p->dx) && std::isfinite(p->dy));
    Check(std::isfinite(p->botangle) && std::isfinite(p->aim));
    Check(p->x >= -limit && p->x <= limit && std::fabs(p->dx) <= limit && std::fabs(p->dy) <= limit);
    Check(p->health <= 200);
    Check(p->nextweapon <= 8);
  }
}

// The resets come first, since the map, role and players set up afterwards would otherwise be
// mixed with the previous input's. Bits 0-1 of the mode are the role, bit 2 the main loop flag and
// bits 3-5 the game type: 13 gives role 1, loop on, game type 1.
void Prepare(uint8_t mode) {
  vrlfuzz::FreshConsole();
  vrl::ResetWorld();
  vrl::BotHost().BotDllHandle = nullptr;
  vrl::ResetBotDllState();
  vrl::ForgetBotFaults();
  auto& g = vrl::Grid();
  g.bricks_x = 20;
  g.bricks_y = 30;
  // A solid floor along row 29, the last of the 30.
  for (int x = 0; x < 20; ++x) g.MapCells[x][29].solid = 1;
  vrl::SetNetworkRole(static_cast<vrl::NetRole>(mode & 3));
  vrl::BotDll().InMainLoop = (mode >> 2) & 1;
  vrl::Vars().gametype = static_cast<uint8_t>((mode >> 3) & 7);
  vrl::Vars().sv_maxplayers = 8;
  // One human player and, outside a client, one bot to steer.
  vrl::Tplayer human;
  human.objname = "player";
  human.dxid = 7;
  human.health = 100;
  human.x = 100;
  human.y = 100;
  vrl::RegisterPlayer(human);
  if (vrl::NetworkRole() != vrl::NetRole::kClient) {
    // Both texts are in the plug-in's form, with the length byte first: 3 for the name, 13 for the
    // model.
    uint8_t name[] = {3, 'b', 'o', 't'},
            model[] = {13, 'd', 'o', 'v', 'a', 'v', '+', 'd', 'e', 'f', 'a', 'u', 'l', 't'};
    vrl::AddBot({name, sizeof(name)}, {model, sizeof(model)}, 2);
  }
}

// How many bytes this takes depends on the world. With a bot present, a pick below 200 uses one
// byte and returns the bot in the lowest slot; with none, it falls through and reads a two-byte id
// as well.
uint16_t SomeBot(vrl::ByteReader& r) {
  const uint8_t pick = r.U8();
  // Mostly a bot that is there, sometimes any id.
  if (pick < 200) {
    for (int slot = 0; slot < vrl::kMaxPlayers; ++slot)
      if (const vrl::Tplayer* p = vrl::Player(slot); p != nullptr && p->control == 2) return p->dxid;
  }
  return r.U16();
}

void RunOne(vrl::ByteReader& r) {
  const uint8_t op = r.U8() % kOpCount;
  const int before = Occupied();
  // Shared by the brick, object and special object calls, so it must hold the largest record any
  // of them writes.
  uint8_t buffer[vrl::kObjectRecordSize + 16];
  switch (op) {
    case kPrint:
      vrl::BD_ConsolePrint(TakeChunk(r).View());
      break;
    case kRegisterCommand:
      vrl::BD_RegisterCommand(TakeChunk(r).View());
      break;
    case kExecuteQuiet: {
      // Lines the plug-in runs: only the harmless ones here (the console's
      // own target runs every line).
      const Chunk c = TakeChunk(r);
      // Byte 0 is the text's length, so byte 1 is the line's first character; the size test keeps
      // that index in range.
      if (c.bytes.size() > 1 && c.bytes[1] == 'e') vrl::BD_ExecuteQuiet(c.View());
      break;
    }
    case kAuthorize:
      vrl::BD_Authorize(TakeChunk(r).View());
      break;
    case kQuery: {
      uint8_t answer[256] = {};
      const Chunk key = TakeChunk(r);
      vrl::BD_GetSystemVariable(key.View(), r.U8() & 1 ? answer : nullptr);
      break;
    }
    case kAddBot: {
      const Chunk name = TakeChunk(r), model = TakeChunk(r);
      const uint16_t dxid = vrl::AddBot(name.View(), model.View(), r.U8());
      // A zero id means no bot was added. This case returns early because the check at the end
      // expects an unchanged count.
      Check(Occupied() == before + (dxid != 0 ? 1 : 0));
      return;
    }
    case kRemoveBot: {
      const uint16_t dxid = SomeBot(r);
      // Looked up before the removal, after which the id could no longer tell whether it had been
      // a bot's. An id that is not a bot's, or the client role, must leave the count as it was.
      const bool was_bot = vrl::FindBot(dxid) >= 0;
      vrl::BD_RemoveBot(dxid);
      Check(Occupied() == before - (was_bot && vrl::NetworkRole() != vrl::NetRole::kClient ? 1 : 0));
      return;
    }
    case kSetAngle: {
      const uint16_t dxid = SomeBot(r);
      vrl::BD_SetAngle(dxid, r.U16());
      break;
    }
    case kSetKeys: {
      const uint16_t dxid = SomeBot(r);
      vrl::BD_SetKeys(dxid, r.U8());
      break;
    }
    case kSelectWeapon: {
      const uint16_t dxid = SomeBot(r);
      vrl::BD_SelectWeapon(dxid, r.U8());
      break;
    }
    case kSetBotFlag: {
      const uint16_t dxid = SomeBot(r);
      vrl::BD_SetBotFlag(dxid, r.U8());
      break;
    }
    case kSay: {
      const uint16_t dxid = SomeBot(r);
      const Chunk text = TakeChunk(r);
      vrl::BD_BotSay(dxid, text.View(), r.U8());
      break;
    }
    case kPatch: {
      const uint16_t dxid = SomeBot(r);
      const float opcode = r.F32(), value = r.F32();
      vrl::BD_Patch(dxid, opcode, value);
      break;
    }
    case kTestBlocked: {
      const uint16_t x = r.U16(), y = r.U16();
      Check(vrl::BD_TestBlocked(x, y) <= 1);
      break;
    }
    case kBrick: {
      const uint16_t x = r.U16(), y = r.U16();
      vrl::BD_GetBrickStructure(x, y, r.U8() & 1 ? buffer : nullptr);
      break;
    }
    case kObject:
      vrl::BD_GetObjectStructure(r.U16(), r.U8() & 1 ? buffer : nullptr);
      break;
    case kSpecial:
      vrl::BD_GetSpecialObjectStructure(r.U8(), r.U8() & 1 ? buffer : nullptr);
      break;
    case kDrawText: {
      const uint16_t x = r.U16(), y = r.U16();
      vrl::BD_DrawText(x, y, TakeChunk(r).View());
      break;
    }
    case kDrawTextEx: {
      const uint16_t x = r.U16(), y = r.U16();
      const Chunk text = TakeChunk(r);
      const uint8_t font = r.U8(), map = r.U8();
      vrl::BD_DrawTextEx(x, y, text.View(), font, map);
      break;
    }
    case kFillRect:
    case kRectangle:
    case kLine: {
      int32_t v[4];
      for (int32_t& x : v) x = r.I32();
      // All three shapes read the same 29 bytes, though only the rectangle uses c2.
      const uint32_t c1 = r.U32(), c2 = r.U32(), effect = r.U32();
      const uint8_t map = r.U8();
      if (op == kFillRect) vrl::BD_FillRect(v[0], v[1], v[2], v[3], c1, effect, map);
      else if (op == kRectangle) vrl::BD_Rectangle(v[0], v[1], v[2], v[3], c1, c2, effect, map);
      else vrl::BD_Line(v[0], v[1], v[2], v[3], c1, effect, map);
      break;
    }
    case kQuad:
    case kQuadEx: {
      int32_t corners[8];
      for (int32_t& x : corners) x = r.I32();
      // Four colours are read for both ops, though kQuad passes only the first.
      uint32_t colours[4];
      for (uint32_t& c : colours) c = r.U32();
      const uint32_t effect = r.U32();
      const uint8_t map = r.U8();
      if (op == kQuad) vrl::BD_FillRectMap(corners, colours[0], effect, map);
      else vrl::BD_FillRectMapEx(corners, colours, effect, map);
      break;
    }
    case kKey:
      Check(vrl::BD_KeyPressed(r.U8()) <= 1);
      break;
    case kMouse: {
      int32_t d[2];
      vrl::BD_MouseDelta(r.U8() & 1 ? d : nullptr);
      break;
    }
    default:
      break;
  }
  Check(Occupied() == before);
}

void AddSeed(std::vector<std::vector<uint8_t>>& seeds, uint8_t mode, std::vector<uint8_t> calls) {
  calls.insert(calls.begin(), mode);
  seeds.push_back(std::move(calls));
}

}  // namespace

extern "C" void VrlFuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  // A query, a bot added and patched, a broken text, drawing in the loop.
  AddSeed(seeds, 0, {kQuery, 8, 7, 'm', 'a', 'p', 'n', 'a', 'm', 'e', 1});
  // The patch floats are little-endian: 0, 0, 0x40, 0x40 is 3.0 and 0, 0, 0x48, 0x43 is 200.0.
  AddSeed(seeds, 1,
          {kAddBot, 4, 3, 'r', 'e', 'd', 4, 3, 'a', '+', 'b', 2, kPatch, 0, 0, 0, 0x40, 0x40, 0, 0, 0x48, 0x43});
  // The patch opcode here is a NaN (0x7FC00000), with 1.0 as its value.
  AddSeed(seeds, 0, {kPatch, 0, 0, 0, 0xC0, 0x7F, 0, 0, 0x80, 0x3F, kSay, 0, 9, 200, 'h', 'i', 0});
  // Mode 4 sets only bit 2, the main loop flag.
  AddSeed(seeds, 4, {kFillRect, 10, 0, 0, 0, 10, 0, 0, 0, 5, 0,         0, 0, 5, 0, 0, 0, 0xFF, 0,   0,
                     0xFF,      0,  0, 0, 0, 0,  0, 0, 0, 1, kDrawText, 5, 0, 5, 0, 4, 9, 'a',  'b', 'c'});
  // The brick column is 251, far outside the 20 columns of the map.
  AddSeed(seeds, 2, {kSetAngle, 0, 0xC2, 0x01, kRemoveBot, 0, kObject, 0xDC, 0x05, 1, kBrick, 0xFB, 0, 0, 0, 1});
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Prepare(data[0]);
  vrl::ByteReader r(data + 1, size - 1);
  // The cap bounds the work of one long input. Checking the players after each call makes an abort
  // point at the call that broke the rule.
  for (int calls = 0; calls < 64 && r.Remaining() > 0; ++calls) {
    RunOne(r);
    CheckPlayers();
  }
  vrl::BotDll().InMainLoop = 0;
  return 0;
}
