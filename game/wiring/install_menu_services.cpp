// What the world, the console and the demos ask of the menus: the message
// box's page and fade, the menu's part of ending a game, and the fade from
// black when a demo starts; and the menus' console words. (The program
// shell calls the menus directly.)
#include "game/console/console_services.h"
#include "game/menu/menu_commands.h"
#include "game/menu/menu_frame.h"
#include "game/net/net_menu_port.h"
#include "game/wiring/install_game.h"
#include "game/world/ports/world_services.h"

namespace vrl {

void InstallMenuServices() {
  WorldToMenu().ShowMessageBox = MenuShowMessageBox;
  ConsoleToMenu().ReturnToMenu = MenuReturned;
  ConsoleToMenu().FadeFromBlack = MenuFadeFromBlack;
  NetToMenu().MenuPage = [] { return Menu().MenuPage; };
  NetToMenu().GoToMenuPage = GoToMenuPage;
  NetToMenu().SetMenuPage = [](uint8_t page) { Menu().MenuPage = page; };
  RegisterMenuCommands();
}

}  // namespace vrl
