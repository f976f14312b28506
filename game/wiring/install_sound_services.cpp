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
  t.ScreenWidth = ScreenWidth;
  t.ScreenHeight = ScreenHeight;
  t.GetViewOffset = GetViewOffset;
  t.Started = ProgramStarted;
  t.InMenu = MenuShown;
  t.LocalPlayerTeam = LocalPlayerTeam;
  t.LoadModelSheet = LoadModelSheet;
}

}  // namespace vrl
