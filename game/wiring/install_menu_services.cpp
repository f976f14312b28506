// What the world and the console ask of the menus: the message box's page
// and fade, and the menu's part of ending a game; and the menus' console
// words. (The program shell calls the menus directly.)
#include "game/console/console_services.h"
#include "game/menu/menu_commands.h"
#include "game/menu/menu_frame.h"
#include "game/net/net_menu_port.h"
#include "game/wiring/install_game.h"
#include "game/world/world_services.h"

namespace vrl {

void InstallMenuServices() {
  WorldToMenu().ShowMessageBox = MenuShowMessageBox;
  ConsoleToMenu().ReturnToMenu = MenuReturned;
  NetToMenu().MenuPage = [] { return Menu().MenuPage; };
  NetToMenu().GoToMenuPage = GoToMenuPage;
  NetToMenu().SetMenuPage = [](uint8_t page) { Menu().MenuPage = page; };
  RegisterMenuCommands();
}

}  // namespace vrl
