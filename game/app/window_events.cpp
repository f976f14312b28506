/*
 * Passes each platform event on to the parts that react to it. Key and mouse events go to the
 * device state first and then, where there is one, to a handler; the key handlers ask that state
 * which modifiers are held, so the order matters. Window events go to the activation, closing and
 * device-loss functions instead.
 */
#include "game/app/window_events.h"

#include "common/key_codes.h"
#include "game/app/app_events.h"
#include "game/app/app_state.h"
#include "game/app/key_router.h"
#include "game/console/console_typing.h"
#include "game/frame/frame_state.h"
#include "game/frame/main_window.h"

namespace vrl {

void HandleInputEvent(const InputEvent& ev) {
  auto& f = Frame();
  switch (ev.kind) {
    case InputKind::KeyDown: {
      // Fed first, so that pressing Shift, Ctrl or Alt already counts as held in the flags read
      // below.
      f.DXInput.Feed(ev);
      const int key = GenericKeyCode(ev.code);
      const bool shift = f.DXInput.Held(kKeyShift), ctrl = f.DXInput.Held(kKeyCtrl), alt = f.DXInput.Held(kKeyAlt);
      FormKeyDown(key, shift, ctrl, alt);
      // These keys type a control character as well.
      if (key == kKeyBackspace || key == kKeyTab || key == kKeyEnter || key == kKeyEsc) FormKeyPress(key);
      break;
    }
    case InputKind::KeyUp: {
      f.DXInput.Feed(ev);
      FormKeyUp(GenericKeyCode(ev.code), f.DXInput.Held(kKeyCtrl), f.DXInput.Held(kKeyAlt));
      break;
    }
    case InputKind::Char:
      FormKeyPress(ev.code);
      break;
    case InputKind::ButtonUp:
      f.DXInput.Feed(ev);
      if (ev.code == 1) f.MouseClicked = 1;
      break;
    case InputKind::Move: {
      f.DXInput.Feed(ev);
      // A relative move is added to the cursor in 64 bits, so the sum cannot overflow before
      // PlacePointer gets it.
      PlacePointer(ev.absolute ? ev.x : int64_t{f.CursorX} + ev.dx, ev.absolute ? ev.y : int64_t{f.CursorY} + ev.dy);
      break;
    }
    case InputKind::ButtonDown:
    case InputKind::Wheel:
      f.DXInput.Feed(ev);
      break;
    case InputKind::Quit:
      RequestClose();
      break;
    case InputKind::Activate:
      AppActivate();
      break;
    case InputKind::Deactivate:
      // Keys held now may be released while another window has the focus, so both records of held
      // keys are emptied.
      f.DXInput.Reset();
      ForgetKeysDown();
      AppDeactivate();
      break;
    case InputKind::LongFrame:
      // The frame timer's business (the script player hands it there).
      break;
    case InputKind::DeviceLost:
      f.PowerGraph.NoteDeviceLost();
      PowerGraphDeviceLost(App().Active != 0);
      break;
  }
}

}  // namespace vrl
