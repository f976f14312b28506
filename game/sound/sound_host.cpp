#include "game/sound/sound_host.h"

namespace vrl {

SoundHost& SoundHostServices() {
  static SoundHost host;
  return host;
}

namespace host {
namespace {
template <typename R>
R Ask(R (*f)(), R def) {
  return f ? f() : def;
}
}  // namespace

int ScreenWidth() { return Ask(SoundHostServices().ScreenWidth, 640); }
int ScreenHeight() { return Ask(SoundHostServices().ScreenHeight, 480); }
bool FollowedPlayerPresent() { return Ask(SoundHostServices().FollowedPlayerPresent, true); }
bool Started() { return Ask(SoundHostServices().Started, true); }
bool InMenu() { return Ask(SoundHostServices().InMenu, false); }
bool IsTeamGame() { return Ask(SoundHostServices().IsTeamGame, false); }
uint8_t LocalPlayerTeam() { return Ask<uint8_t>(SoundHostServices().LocalPlayerTeam, 2); }
}  // namespace host

}  // namespace vrl
