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
    case kPagePlayer2:
    case kPageMultiplayer:
    case kPageControls1:
    case kPageControls2:
      PendingPage();
      break;
    default:
      break;
  }
}

}  // namespace vrl
