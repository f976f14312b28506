/*
 * Hands each menu frame to the function of the page in MenuPage. The number is read once, so a
 * page that changes MenuPage takes effect at the next call; kPageStartGame has no case and draws
 * nothing.
 */
#include "game/menu/menu_pages.h"

#include "game/menu/menu_state.h"

namespace vrl {

void DrawMenuPage() {
  switch (Menu().MenuPage) {
    case kPageMain:
      MainPage();
      break;
    case kPageSetup:
      SetupPage();
      break;
    case kPageCredits:
      CreditsPage();
      break;
    case kPageDemos:
      DemosPage();
      break;
    case kPageLocalGame:
      LocalGamePage();
      break;
    case kPagePlayer1:
      Player1Page();
      break;
    case kPagePlayer2:
      Player2Page();
      break;
    case kPageControls1:
      Controls1Page();
      break;
    case kPageControls2:
      Controls2Page();
      break;
    case kPageMultiplayer:
      MultiplayerPage();
      break;
    default:
      break;
  }
}

}  // namespace vrl
