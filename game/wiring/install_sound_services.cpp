// What the sound, music and model code asks of the frame.
#include "game/frame/camera.h"
#include "game/frame/frame_state.h"
#include "game/frame/local_player.h"
#include "game/frame/texture_upload.h"
#include "game/sound/sound_host.h"
#include "game/wiring/install_game.h"

namespace vrl {

void InstallSoundServices() {
  auto& t = SoundToFrame();
  t.ScreenWidth = [] { return Frame().PowerGraph.Width; };
  t.ScreenHeight = [] { return Frame().PowerGraph.Height; };
  t.GetViewOffset = [](int& x, int& y) {
    x = Camera().ViewOffsetX;
    y = Camera().ViewOffsetY;
  };
  t.Started = [] { return Frame().Started != 0; };
  t.InMenu = [] { return Frame().InMenu != 0; };
  t.LocalPlayerTeam = LocalPlayerTeam;
  t.LoadModelSheet = LoadModelSheet;
}

}  // namespace vrl
