// What the world, the frame and the console ask of the demo subsystem
// (game/demo), which sits above all three: one port, declared in the lowest
// layer that calls it. The demos' installer (game/wiring,
// InstallDemoServices) fills it; an empty entry does nothing and a query
// gives the value in brackets, so the layers below run alone in tests.
// ResetWorldServices() empties it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/service_entry.h"
#include "game/protocol/fixed_layouts.h"

namespace vrl {

struct DemoPortTable {
  static constexpr const char* kTableName = "DemoPort";

  VRL_SERVICE(bool(), Recording, false);  // [false]
  // One record; the recorder adds the clock header. Written only while
  // recording.
  VRL_SERVICE(void(uint8_t kind, const uint8_t* body, size_t len), WriteRecord);
  // The records of an item cell's respawn and of a powerup about to
  // respawn.
  VRL_SERVICE(void(const ItemRespawnRecord& rec), WriteItemRespawn);
  VRL_SERVICE(void(const PowerupSoonRecord& rec), WritePowerupSoon);
  // A player's state record when it changed since the last one (the
  // network calls it as a remote player's state arrives).
  VRL_SERVICE(void(int slot), WritePlayerState);
  // Ends the recording with the given reason: the match end's, or that of
  // a map change, a restart or a quit.
  VRL_SERVICE(void(int reason), StopRecording);
  // The demos' part of ending a game (disconnect): playback stops and its
  // stream is emptied, a running recording is stopped and saved.
  VRL_SERVICE(void(), EndDemo);
};
DemoPortTable& DemoPort();

}  // namespace vrl
