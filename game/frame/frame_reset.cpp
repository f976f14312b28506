#include "game/frame/frame_reset.h"

#include "game/frame/brick_effect.h"
#include "game/frame/camera.h"
#include "game/frame/chat_bar.h"
#include "game/frame/console_window.h"
#include "game/frame/effect_engines.h"
#include "game/frame/frame_state.h"
#include "game/frame/hud.h"
#include "game/frame/texture_upload.h"
#include "game/frame/world_draw.h"

namespace vrl {

void ResetFrame() {
  // The textures go first, while the renderer that holds them still exists.
  FinalizeAll();
  SetReleaseTexelsAfterUpload(false);
  ResetFrameState();  // with the match clock and the match flow's frame part
  ResetCamera();
  ResetConsoleWindow();
  ResetEffectEngines();
  ResetHud();
  ResetBrickEffectState();
  ResetWorldDraw();
  ChatBar() = ChatBarState{};
}

}  // namespace vrl
