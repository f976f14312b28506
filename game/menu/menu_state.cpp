/*
 * Keeps the one menu state, built at the first Menu() call and reset in place, so references to it
 * stay valid.
 */
#include "game/menu/menu_state.h"

namespace vrl {

MenuState& Menu() {
  static MenuState state;
  return state;
}

void ResetMenuState() { Menu() = MenuState{}; }

}  // namespace vrl
