// The ports of the network, the demos and the bot plug-in host: each entry
// is listed under its port's name, the world's reset empties every port,
// and the countdown query reads the net port.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/service_entry.h"
#include "game/world/ports/bot_port.h"
#include "game/world/ports/demo_port.h"
#include "game/world/ports/net_port.h"
#include "game/world/ports/world_services.h"

namespace vrl {
namespace {

bool IsPort(const std::string& table) { return table == "NetPort" || table == "DemoPort" || table == "BotPort"; }

std::set<std::string> InstalledPortEntries() {
  std::set<std::string> names;
  ForEachServiceEntry([&](const ServiceEntryBase& e) {
    if (IsPort(e.Table()) && e.Installed()) names.insert(e.FullName());
  });
  return names;
}

TEST(WorldPorts, WorldResetEmptiesEveryPort) {
  ResetWorldServices();
  EXPECT_TRUE(InstalledPortEntries().empty());
  NetPort().SendToAll = [](const uint8_t*, size_t, bool) {};
  NetPort().LobbySetMap = [](const std::string&, uint8_t) {};
  DemoPort().StopRecording = [](int) {};
  DemoPort().EndDemo = [] {};
  BotPort().BeginGame = [] {};
  BotPort().MapChanged = [] {};
  EXPECT_EQ(InstalledPortEntries(),
            (std::set<std::string>{"BotPort.BeginGame", "BotPort.MapChanged", "DemoPort.EndDemo",
                                   "DemoPort.StopRecording", "NetPort.LobbySetMap", "NetPort.SendToAll"}));
  ResetWorldServices();
  EXPECT_TRUE(InstalledPortEntries().empty());
}

TEST(WorldPorts, ServerCountdownAsksTheNetPort) {
  ResetWorldServices();
  EXPECT_EQ(ServerCountdown(), 0);  // no network: no countdown
  NetPort().ServerCountdown = [] { return int32_t{7}; };
  EXPECT_EQ(ServerCountdown(), 7);
  ResetWorldServices();
  EXPECT_EQ(ServerCountdown(), 0);
}

}  // namespace
}  // namespace vrl
