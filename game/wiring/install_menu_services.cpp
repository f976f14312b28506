// What the world, the frame and the console ask of the menus: the message
// box's page and fade, the menu frame and the fade step, the start-up's
// credits and browser folders, Ctrl+Delete in the demo browser, the return
// from a game, the edit fields' and the address box's typing; and the
// menus' console words.
#include "game/console/console_services.h"
#include "game/frame/frame_services.h"
#include "game/menu/address_box.h"
#include "game/menu/credits_text.h"
#include "game/menu/file_browser.h"
#include "game/menu/menu_commands.h"
#include "game/menu/menu_edit.h"
#include "game/menu/menu_frame.h"
#include "game/menu/menu_pages.h"
#include "game/wiring/install_game.h"
#include "game/world/world_services.h"

namespace vrl {

void InstallMenuServices() {
  WorldToMenu().ShowMessageBox = MenuShowMessageBox;
  auto& cm = ConsoleToMenu();
  cm.MenuEditKey = MenuEditKey;
  cm.AddressBoxKey = AddressBoxKey;
  cm.AddressBoxPaste = AddressBoxPaste;
  cm.ReturnToMenu = MenuReturned;
  RegisterMenuCommands();
}

}  // namespace vrl
