// The multiplayer page tried as a newcomer would, with the pointer and the
// keys of an input script: "Search for LAN games" finds a server on the
// loopback net (the server listens on the address the query goes to) and
// lists it, and the fight key joins it; "Join to specified IP Address"
// takes a typed address and joins that server; a slow click on next leaves
// the pointer off the settings screen's fight button.
#include <gtest/gtest.h>

#include <string>

#include "bmp_pixels.h"
#include "fake_lobby.h"
#include "input_script.h"
#include "menu_player.h"
#include "tests/tools/net_probe_udp.h"
#include "tests/tools/net_probe_wire.h"
#include "vrl_net_host.h"

namespace {

using vrltest::Frame24;
using vrltest::LightPixels;
using vrltest::MenuPlayer;
using vrltest::NetHost;
using vrltest::ToConnectionRow;

constexpr int kMultiplayerPageWaitMs = MenuPlayer::kWaitMs;

// Pixels of the menu pointer's red inside a rectangle.
int PointerPixels(const Frame24& f, int x1, int y1, int x2, int y2) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) {
      const uint32_t p = f.At(x, y);
      n += (p >> 16 & 0xFF) > 120 && (p >> 8 & 0xFF) < 60 && (p & 0xFF) < 60 ? 1 : 0;
    }
  return n;
}

TEST(VrlMultiplayerPage, ANewcomerFindsALanServerInTheListAndJoinsIt) {
  NetHost server;
  // The list's query goes to the .255 address of the program's own net.
  ASSERT_TRUE(server.Start("127.200.39.255")) << server.Output();
  vrltest::InputScript s = ToConnectionRow(2);  // "Search for LAN games"
  s.Click(80, 570, 440);                        // next
  s.Capture(200);
  s.Key(210, "f");  // fight
  MenuPlayer player;
  player.paced_clock = true;
  ASSERT_TRUE(player.Start("127.200.39.41", server.Address().port, "lanfinder", s)) << player.Output();
  Frame24 list;
  ASSERT_TRUE(player.Shot(200, list)) << player.Output();
  // One row of text in the list, none in the row below it.
  EXPECT_GT(LightPixels(list, 15, 104, 610, 121), 60) << player.Output();
  EXPECT_EQ(LightPixels(list, 15, 140, 610, 157), 0);
  EXPECT_TRUE(server.WaitFor("console: lanfinder join the game", kMultiplayerPageWaitMs))
      << server.Output() << player.Output();
  player.Stop();
  EXPECT_EQ(server.Quit(), 0);
}

// A server's answer to the LAN query (MMP_LANINFO): its counts, game type,
// host name and map.
netkit::Bytes LanInfo(const std::string& host) {
  netkit::Bytes m = {0x55, 0xFA, 0xBE, 1, 8, 0, static_cast<uint8_t>(host.size())};
  m.insert(m.end(), host.begin(), host.end());
  m.resize(37, 0);
  const std::string map = "dm2";
  m.push_back(static_cast<uint8_t>(map.size()));
  m.insert(m.end(), map.begin(), map.end());
  m.resize(68, 0);
  return m;
}

// The first answer ends the scan a second later; a server that answers
// later still is listed beside it while the list shows.
TEST(VrlMultiplayerPage, AServerThatAnswersMoreThanASecondAfterTheFirstIsListed) {
  const std::string net = "127.200.39.";
  const uint16_t port = netkit::FreePort(net + "111");
  netkit::UdpPort query_catcher, quick, slow;
  ASSERT_TRUE(query_catcher.Open({net + "255", port})) << query_catcher.Error();
  ASSERT_TRUE(quick.Open({net + "112", 0})) << quick.Error();
  ASSERT_TRUE(slow.Open({net + "113", 0})) << slow.Error();
  vrltest::InputScript s = ToConnectionRow(2);  // "Search for LAN games"
  s.Click(80, 570, 440);                        // next: the query goes out
  s.Capture(400);
  MenuPlayer player;
  player.paced_clock = true;
  ASSERT_TRUE(player.Start(net + "111", port, "lanwaiter", s)) << player.Output();
  netkit::Bytes query;
  netkit::Endpoint from;
  ASSERT_TRUE(query_catcher.Receive(query, from, kMultiplayerPageWaitMs)) << player.Output();
  ASSERT_NE(netkit::Describe(query).find(" msg=47"), std::string::npos) << netkit::Describe(query);
  ASSERT_TRUE(quick.SendTo(from, netkit::Bundle(false, {LanInfo("Quick")})));
  usleep(1500 * 1000);
  ASSERT_TRUE(slow.SendTo(from, netkit::Bundle(false, {LanInfo("Slow")})));
  Frame24 list;
  ASSERT_TRUE(player.Shot(400, list)) << player.Output();
  // Two rows of text, none in the row below them.
  EXPECT_GT(LightPixels(list, 15, 104, 610, 121), 60) << player.Output();
  EXPECT_GT(LightPixels(list, 15, 122, 610, 139), 60) << player.Output();
  EXPECT_EQ(LightPixels(list, 15, 140, 610, 157), 0);
  player.Stop();
}

TEST(VrlMultiplayerPage, ANewcomerTypesTheServersAddressAndJoinsIt) {
  NetHost server;
  ASSERT_TRUE(server.Start("127.200.39.51")) << server.Output();
  vrltest::InputScript s = ToConnectionRow(3);  // "Join to specified IP Address"
  s.Click(80, 570, 440);                        // next: the address box
  s.Line(100, "text 127.200.39.51");
  s.Capture(110);
  s.Key(120, "enter");
  MenuPlayer player;
  player.paced_clock = true;
  ASSERT_TRUE(player.Start("127.200.39.52", server.Address().port, "typist", s)) << player.Output();
  Frame24 box;
  ASSERT_TRUE(player.Shot(110, box)) << player.Output();
  // The typed address shows in the box.
  EXPECT_GT(LightPixels(box, 212, 241, 420, 259), 40) << player.Output();
  EXPECT_TRUE(server.WaitFor("console: typist join the game", kMultiplayerPageWaitMs))
      << server.Output() << player.Output();
  player.Stop();
  EXPECT_EQ(server.Quit(), 0);
}

// A slow click on next: the pointer jumps off the place where the settings
// screen's fight button comes, so the button still held starts nothing and
// the settings screen shows.
TEST(VrlMultiplayerPage, AHeldClickOnNextShowsTheServerSettingsWithThePointerMovedAway) {
  const std::string ip = "127.200.39.61";
  const uint16_t port = netkit::FreePort(ip);
  vrltest::InputScript s = ToConnectionRow(1);  // "Create game (TCP\IP or LAN)"
  s.Point(80, 570, 440);                        // next
  s.Line(80, "button down 1");
  s.Line(95, "button up 1");  // held 15 frames
  s.Capture(160);
  MenuPlayer player;
  player.fixed_clock = true;
  ASSERT_TRUE(player.Start(ip, port, "slowclicker", s)) << player.Output();
  Frame24 shot;
  ASSERT_TRUE(player.Shot(160, shot)) << player.Output();
  // "SERVER SETTINGS:" and the option rows, and no server.
  EXPECT_GT(LightPixels(shot, 330, 50, 600, 75), 100) << player.Output();
  EXPECT_GT(LightPixels(shot, 300, 100, 600, 175), 200);
  EXPECT_EQ(player.Output().find("Port: " + std::to_string(port)), std::string::npos) << player.Output();
  // The pointer (red) is drawn at (510, 400), and no longer over the fight
  // button.
  EXPECT_GT(PointerPixels(shot, 510, 400, 530, 425), 20);
  EXPECT_EQ(PointerPixels(shot, 560, 430, 600, 465), 0);
  player.Stop();
}

TEST(VrlMultiplayerPage, OneNewcomerCreatesAGameAndAnotherJoinsItFromTheMenusAlone) {
  const std::string host_ip = "127.200.39.81";
  const uint16_t port = netkit::FreePort(host_ip);
  vrltest::InputScript create = ToConnectionRow(1);  // "Create game (TCP\IP or LAN)"
  create.Click(80, 570, 440);                        // next: the server settings
  create.Click(110, 100, 95);                        // dm1 in the map list
  create.Key(150, "f");                              // fight: the server starts
  MenuPlayer host;
  host.paced_clock = true;
  ASSERT_TRUE(host.Start(host_ip, port, "creator", create)) << host.Output();
  ASSERT_TRUE(host.WaitFor("console: Port: " + std::to_string(port))) << host.Output();
  vrltest::InputScript join = ToConnectionRow(3);  // "Join to specified IP Address"
  join.Click(80, 570, 440);
  join.Line(100, "text " + host_ip);
  join.Click(120, 570, 440);  // next connects
  MenuPlayer guest;
  guest.paced_clock = true;
  ASSERT_TRUE(guest.Start("127.200.39.82", port, "joiner", join)) << guest.Output();
  EXPECT_TRUE(host.WaitFor("console: joiner join the game")) << host.Output() << guest.Output();
  guest.Stop();
  host.Stop();
}

TEST(VrlMultiplayerPage, AnUnreachableLobbyShowsTheErrorPanelUntilOk) {
  vrltest::InputScript s = ToConnectionRow(0);  // "Connect to ORBANA"
  s.Click(80, 570, 440);
  s.Capture(120);
  s.Click(140, 320, 350);  // OK
  s.Capture(170);
  MenuPlayer player;
  player.paced_clock = true;
  // A name: the lobby's address must be a dotted one.
  ASSERT_TRUE(player.Start("127.200.39.91", netkit::FreePort("127.200.39.91"), "nolobby", s,
                           "\n[orbana]\naddress=lobby.invalid\nport=10003\n"))
      << player.Output();
  Frame24 panel, after;
  ASSERT_TRUE(player.Shot(120, panel)) << player.Output();
  ASSERT_TRUE(player.Shot(170, after)) << player.Output();
  // The panel's lines of reasons, then the choice list back in their place.
  EXPECT_GT(LightPixels(panel, 90, 175, 500, 300), 400);
  EXPECT_LT(LightPixels(after, 90, 245, 500, 300), LightPixels(panel, 90, 245, 500, 300) / 4);
  EXPECT_GT(LightPixels(after, 135, 150, 510, 230), 100);
  player.Stop();
}

TEST(VrlMultiplayerPage, TheLobbyListIsSortedByPingAndItsFirstGameJoined) {
  const std::string lobby_ip = "127.200.39.71", real_ip = "127.200.39.72", silent_ip = "127.200.39.74";
  vrltest::FakeLobby lobby;
  ASSERT_TRUE(lobby.Start(lobby_ip));
  NetHost server;
  ASSERT_TRUE(server.Start(real_ip)) << server.Output();
  vrltest::InputScript s = ToConnectionRow(0);  // "Connect to ORBANA"
  s.Click(80, 570, 440);                        // next
  s.Capture(380);
  s.Click(390, 580, 92);  // the "Ping" column's title
  s.Key(420, "f");        // fight: the first row
  MenuPlayer player;
  player.paced_clock = true;
  ASSERT_TRUE(player.Start("127.200.39.73", server.Address().port, "lobbyplayer", s,
                           "\n[orbana]\naddress=" + lobby_ip + "\nport=" + std::to_string(lobby.Port()) + "\n"))
      << player.Output();
  ASSERT_TRUE(lobby.WaitForRequest("?V", kMultiplayerPageWaitMs)) << player.Output();
  ASSERT_TRUE(lobby.Send({vrltest::LobbyReply("V075")}));
  ASSERT_TRUE(lobby.WaitForRequest("?G", kMultiplayerPageWaitMs)) << player.Output();
  // The silent game first: only the real one answers the ping.
  ASSERT_TRUE(lobby.Send({vrltest::LobbyReply("L" + silent_ip + "\rSilent\rdm1\r0\r1\r8"),
                          vrltest::LobbyReply("L" + real_ip + "\rReal\rdm2\r0\r1\r8"), vrltest::LobbyReply("E")}));
  Frame24 list;
  ASSERT_TRUE(player.Shot(380, list)) << player.Output();
  EXPECT_GT(LightPixels(list, 15, 104, 610, 121), 60);
  EXPECT_GT(LightPixels(list, 15, 122, 610, 139), 60);
  EXPECT_TRUE(server.WaitFor("console: lobbyplayer join the game", kMultiplayerPageWaitMs))
      << server.Output() << player.Output();
  // The join ends the lobby connection; the answered game needed no
  // invitation.
  EXPECT_TRUE(lobby.WaitForClose(kMultiplayerPageWaitMs)) << player.Output();
  for (const std::string& r : lobby.Requests()) EXPECT_EQ(r.rfind("?X", 0), std::string::npos) << r;
  player.Stop();
  EXPECT_EQ(server.Quit(), 0);
}

}  // namespace
