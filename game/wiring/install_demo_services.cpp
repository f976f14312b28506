// What the world, the frame and the console ask of the demos: the demo port
// (game/world/ports/demo_port.h), filled with the recorder's and the player's
// routines, and the demo words.
#include "game/demo/demo_player.h"
#include "game/demo/demo_recorder.h"
#include "game/demo/demo_words.h"
#include "game/wiring/install_game.h"
#include "game/world/ports/demo_port.h"

namespace vrl {

void InstallDemoServices() {
  auto& port = DemoPort();
  port.Recording = &IsDemoRecording;
  port.WriteRecord = &WriteRecord;
  port.WriteItemRespawn = &WriteItemRespawnRecord;
  port.WritePowerupSoon = &WritePowerupSoonRecord;
  port.WritePlayerState = &DemoWritePlayerState;
  port.StopRecording = &StopDemoRecording;
  port.EndDemo = &EndDemo;
  RegisterDemoWords();
}

}  // namespace vrl
