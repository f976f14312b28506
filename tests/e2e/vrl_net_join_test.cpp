// Joining a hosted match with a second game program on loopback: the
// client connects by address, the server answers and both print their
// lines; refusals (full, banned, map), kicks, spectators, leaving,
// reconnecting and time-outs as both programs see them; a player who
// returns gets its frags back.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bmp_pixels.h"
#include "tests/world/map/map_builder.h"
#include "vrl_net_host.h"

namespace {

using vrltest::NetHost;

constexpr int kNetJoinJoinMs = 20000;
// A client program in the menu on `ip`, its name set.
bool NetJoinStartClient(NetHost& client, const std::string& ip, const std::string& name) {
  if (!client.Start(ip, {}, false)) return false;
  client.Line("name " + name);
  return true;
}

std::string ConnectLine(const NetHost& host) { return "connect " + host.Address().Text(); }

// A client program on `ip` named `name` connects and joins the server's
// match; false when the server did not tell the player in time.
bool JoinAs(NetHost& server, NetHost& client, const std::string& ip, const std::string& name) {
  if (!NetJoinStartClient(client, ip, name)) return false;
  client.Line(ConnectLine(server));
  return server.WaitFor("console: " + name + " join the game", kNetJoinJoinMs);
}

TEST(VrlNetJoin, AClientJoinsAndBothSidesPrintTheirLines) {
  NetHost server, client;
  ASSERT_TRUE(server.Start("127.0.0.201")) << server.Output();
  ASSERT_TRUE(JoinAs(server, client, "127.0.0.202", "joiner")) << server.Output() << client.Output();
  EXPECT_TRUE(server.WaitFor("console: Connection attempt from 127.0.0.202", 1000));
  ASSERT_TRUE(client.WaitFor("console: Server's maxplayers is: 4", kNetJoinJoinMs)) << client.Output();
  // The server's own player is told to the client.
  EXPECT_TRUE(client.WaitForPlayerTold("player", kNetJoinJoinMs)) << client.Output();
  // The client has printed all that joining prints before its words run.
  ASSERT_TRUE(client.WaitFor("Player created: #1 joiner", kNetJoinJoinMs)) << client.Output();

  // Both sides list the remote player with its address.
  const auto info = server.Run("svinfo");
  ASSERT_FALSE(info.empty());
  EXPECT_EQ(info[0], "console: ---svinfo------ m 1");
  bool listed = false;
  for (const std::string& l : info)
    if (l.find("|Player \"joiner\" DXID#") != std::string::npos &&
        l.find(" IP:127.0.0.202 (networked). ") != std::string::npos)
      listed = true;
  EXPECT_TRUE(listed) << server.Output();
  const auto client_info = client.Run("svinfo");
  ASSERT_FALSE(client_info.empty());
  EXPECT_EQ(client_info[0], "console: ---svinfo------ m 2");
  EXPECT_EQ(client.Run("sv?"),
            std::vector<std::string>{"console: 127.0.0.201:" + std::to_string(client.Address().port)});

  // Leaving: the server prints the line at once.
  const size_t mark = server.Lines().size();
  client.Line("disconnect");
  EXPECT_TRUE(server.WaitFor("console: joiner has left the game.", kNetJoinJoinMs, mark)) << server.Output();
}

// A server with a second local player (a test setting): a joining client
// knows both of the server's players, at the server's address.
TEST(VrlNetJoin, AClientKnowsBothOfTheServersOwnPlayers) {
  NetHost server, client;
  ASSERT_TRUE(server.Start("127.0.76.1", {}, false)) << server.Output();
  server.Line("sv_testplayer2 1");
  server.Line("map dm2");
  ASSERT_TRUE(server.WaitFor("console: Map reborned (Crucible)", kNetJoinJoinMs)) << server.Output();
  ASSERT_TRUE(JoinAs(server, client, "127.0.76.2", "joiner")) << server.Output() << client.Output();
  const std::map<std::string, int> on_server = vrltest::PlayersListed(server);
  ASSERT_EQ(on_server.size(), 3u) << server.Output();
  // The client comes to list the same players.
  std::map<std::string, int> on_client;
  const int64_t end = netkit::NowMs() + kNetJoinJoinMs;
  while ((on_client = vrltest::PlayersListed(client)) != on_server && netkit::NowMs() < end) usleep(100 * 1000);
  EXPECT_EQ(on_client, on_server) << client.Output();
  int at_server = 0;
  for (const std::string& l : client.Run("svinfo"))
    at_server += l.find(" IP:127.0.76.1 (networked). ") != std::string::npos;
  EXPECT_EQ(at_server, 2) << client.Output();
}

TEST(VrlNetJoin, RefusalsShowTheirBox) {
  NetHost server;
  ASSERT_TRUE(server.Start("127.0.0.203")) << server.Output();
  server.Line("sv_maxplayers 2");
  NetHost first, second, banned;
  ASSERT_TRUE(JoinAs(server, first, "127.0.0.204", "first")) << server.Output() << first.Output();

  // Two slots taken: the next player is refused.
  ASSERT_TRUE(NetJoinStartClient(second, "127.0.0.205", "second"));
  second.Line(ConnectLine(server));
  EXPECT_TRUE(second.WaitFor("box: Disconnected from server | Server is full | ", kNetJoinJoinMs)) << second.Output();
  EXPECT_TRUE(server.WaitFor("console: Connection attempt from 127.0.0.205. Dropped by sv_maxplayers", 1000));

  // A banned address is refused whatever it asks for.
  server.Line("sv_maxplayers 8");
  server.Line("banplayer 1");
  ASSERT_TRUE(server.WaitFor("console: first was banned (127.0.0.204)", kNetJoinJoinMs)) << server.Output();
  EXPECT_TRUE(first.WaitFor("box: Disconnected from server | You was kicked by server | ", kNetJoinJoinMs))
      << first.Output();
  first.Line(ConnectLine(server));
  EXPECT_TRUE(first.WaitFor("box: Disconnected from server | Your are banned at this server | ", kNetJoinJoinMs))
      << first.Output();
  EXPECT_TRUE(server.WaitFor("console: 127.0.0.204  dropped by ban.", 1000)) << server.Output();
  // Nor does it get in by joining as a player or a spectator without the
  // request, from any port.
  server.Line("sv_allowspectators 1");
  const size_t mark = server.Lines().size();
  server.Probe("127.0.0.204", {"--wait", "500", "reliable:" + vrltest::NewPlayerHex("sneak")});
  server.Probe("127.0.0.204", {"--wait", "500", "reliable:" + vrltest::SpectatorJoinHex("sneak")});
  int refusals = 0;
  for (const std::string& l : server.LinesSince(mark)) refusals += l == "console: 127.0.0.204  dropped by ban.";
  EXPECT_EQ(refusals, 2) << server.Output();
  const auto info = server.Run("svinfo");
  for (const std::string& l : info) {
    EXPECT_EQ(l.find("first"), std::string::npos) << l;
    EXPECT_EQ(l.find("sneak"), std::string::npos) << l;
  }
}

TEST(VrlNetJoin, KickRemovesThePlayerAtOnce) {
  NetHost server, client;
  ASSERT_TRUE(server.Start("127.0.0.206")) << server.Output();
  ASSERT_TRUE(JoinAs(server, client, "127.0.0.207", "kicked")) << server.Output() << client.Output();
  EXPECT_EQ(server.Run("kickplayer 0"), std::vector<std::string>{"console: Cannot kick local players."});
  EXPECT_EQ(server.Run("kickplayer 9"), std::vector<std::string>{"console: no such player with playerid=9"});
  EXPECT_EQ(server.Run("kickplayer 1"), std::vector<std::string>{"console: kicked was kicked."});
  // The slot is empty on the server at once.
  EXPECT_EQ(server.Run("kickplayer 1"), std::vector<std::string>{"console: no such player with playerid=1"});
  EXPECT_TRUE(client.WaitFor("box: Disconnected from server | You was kicked by server | ", kNetJoinJoinMs))
      << client.Output();
  EXPECT_EQ(client.Run("kickplayer 1"), std::vector<std::string>{"console: Use this command in the match."});
}

TEST(VrlNetJoin, ASpectatorJoinsAndLeaves) {
  NetHost server, client;
  ASSERT_TRUE(server.Start("127.0.0.208")) << server.Output();
  ASSERT_TRUE(NetJoinStartClient(client, "127.0.0.209", "watcher"));
  client.Line("spectator 1");
  // Not allowed yet: refused with the reason.
  client.Line(ConnectLine(server));
  EXPECT_TRUE(client.WaitFor("box: Disconnected from server | Server does not allow spectators. | ", kNetJoinJoinMs))
      << client.Output();
  server.Run("sv_allowspectators 1");
  const size_t mark = server.Lines().size();
  client.Line(ConnectLine(server));
  ASSERT_TRUE(server.WaitFor("console: watcher joined as spectator.", kNetJoinJoinMs, mark)) << server.Output();
  client.Line("disconnect");
  EXPECT_TRUE(server.WaitFor("console: Spectator watcher disconnected.", kNetJoinJoinMs, mark)) << server.Output();
}

TEST(VrlNetJoin, AKilledClientIsDroppedByTimeoutInFifteenSeconds) {
  NetHost server;
  ASSERT_TRUE(server.Start("127.0.0.210")) << server.Output();
  {
    NetHost client;
    ASSERT_TRUE(JoinAs(server, client, "127.0.0.211", "victim")) << server.Output() << client.Output();
    kill(client.Pid(), SIGKILL);
    // 751 silent frames of 20 ms, checked once per clock second.
    const int64_t start = netkit::NowMs();
    ASSERT_TRUE(server.WaitFor("console: victim dropped by timeout.", 30000)) << server.Output();
    const int64_t took = netkit::NowMs() - start;
    EXPECT_GE(took, 14000);
    EXPECT_LE(took, 20000);
  }
}

// A spectator program that is killed is taken off the list within the time
// a silent player is kept; a spectator join sent in another address's name
// (the probe, which acknowledges nothing) never gets on it, and the forged
// address is sent no player states, only the acknowledgement of its join
// and the question it could not answer. A spectator that stays is kept,
// and a real spectator then finds room.
TEST(VrlNetJoin, AKilledSpectatorIsTakenOffAndAForgedOneNeverGetsOn) {
  NetHost server;
  ASSERT_TRUE(server.Start("127.0.0.216")) << server.Output();
  server.Run("sv_allowspectators 1");
  server.Run("sv_maxspectators 3");
  auto join = [&server](NetHost& spectator, const std::string& ip, const std::string& name) {
    if (!NetJoinStartClient(spectator, ip, name)) return false;
    spectator.Line("spectator 1");
    const size_t mark = server.Lines().size();
    spectator.Line(ConnectLine(server));
    return server.WaitFor("console: " + name + " joined as spectator.", kNetJoinJoinMs, mark);
  };
  NetHost stayer, killed, late;
  ASSERT_TRUE(join(stayer, "127.0.0.217", "stayer")) << server.Output() << stayer.Output();
  ASSERT_TRUE(join(killed, "127.0.0.218", "killed")) << server.Output() << killed.Output();
  kill(killed.Pid(), SIGKILL);
  // 751 silent frames of 20 ms, as for a player; the probe listens for 19 s.
  const auto lines =
      server.Probe("127.0.0.219", {"--quiet", "--wait", "19000", "reliable:" + vrltest::SpectatorJoinHex("ghost")});
  ASSERT_FALSE(lines.empty());
  int sent = 0, recv = 0, ack = 0, probe = 0, plain = 0, reliable = 0, other = 0;
  ASSERT_EQ(std::sscanf(lines.back().c_str(), "done sent=%d recv=%d ack=%d probe=%d plain=%d reliable=%d other=%d",
                        &sent, &recv, &ack, &probe, &plain, &reliable, &other),
            7)
      << lines.back();
  EXPECT_TRUE(server.WaitFor("console: Spectator killed disconnected.", 1000)) << server.Output();
  for (const std::string& l : server.Lines()) EXPECT_EQ(l.find("ghost"), std::string::npos) << l;
  // The forged address: the acknowledgement of its join and one question.
  EXPECT_EQ(plain, 0) << lines.back();
  EXPECT_EQ(ack, 1) << lines.back();
  EXPECT_EQ(reliable, 1) << lines.back();
  EXPECT_EQ(other, 0) << lines.back();

  ASSERT_TRUE(join(late, "127.0.0.220", "late")) << server.Output() << late.Output();
  for (const std::string& l : server.Lines()) EXPECT_EQ(l.find("Spectator stayer"), std::string::npos) << l;
}

TEST(VrlNetJoin, TheHostLeavingEndsTheClientsGame) {
  NetHost server, client;
  ASSERT_TRUE(server.Start("127.0.0.212")) << server.Output();
  ASSERT_TRUE(JoinAs(server, client, "127.0.0.213", "stayer")) << server.Output() << client.Output();
  ASSERT_TRUE(client.WaitFor("console: Server's maxplayers is: 4", kNetJoinJoinMs)) << client.Output();
  server.Line("disconnect");
  EXPECT_TRUE(client.WaitFor("box: Disconnected from server | The game host has left | ", kNetJoinJoinMs))
      << client.Output();
  EXPECT_EQ(client.Run("svinfo"), std::vector<std::string>{"console: ---svinfo------ m 0"});
}

TEST(VrlNetJoin, AReconnectRightAfterLeavingIsAnswered) {
  NetHost server, client;
  ASSERT_TRUE(server.Start("127.0.0.214")) << server.Output();
  ASSERT_TRUE(JoinAs(server, client, "127.0.0.215", "comeback")) << server.Output() << client.Output();
  // "reconnect" leaves and asks again at once: the server takes the new
  // request for one, not for a resend of the first.
  const size_t mark = server.Lines().size();
  client.Line("reconnect");
  EXPECT_TRUE(server.WaitFor("console: comeback has left the game.", kNetJoinJoinMs, mark)) << server.Output();
  EXPECT_TRUE(server.WaitFor("console: comeback join the game", kNetJoinJoinMs, mark)) << server.Output();
  const auto info = server.Run("svinfo");
  int listed = 0;
  for (const std::string& l : info) listed += l.find("|Player \"comeback\" DXID#") != std::string::npos;
  EXPECT_EQ(listed, 1) << server.Output();
}

// A client shown at 800 x 600 keeps that mode on a server that allows it
// and is set back to 640 x 480 within the mode check's 5 s on one that
// does not.
TEST(VrlNetJoin, AClientKeepsItsDisplayModeOnlyWhereTheServerAllowsIt) {
  const std::string refused = "console: r_mode is NOT ALLOWED on this server.";
  const struct {
    bool allowed;
    const char *server_ip, *client_ip;
    const char* mode_after;  // "r_mode"'s line once joined
  } cases[] = {
      {false, "127.0.0.223", "127.0.0.224", "console: Current r_mode is \"1\" 640x480."},
      {true, "127.0.0.225", "127.0.0.226", "console: Current r_mode is \"2\" 800x600."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.allowed ? "allowed" : "not allowed");
    NetHost server, client;
    ASSERT_TRUE(server.Start(c.server_ip)) << server.Output();
    server.Run(std::string("sv_allow_r_mode ") + (c.allowed ? "1" : "0"));
    ASSERT_TRUE(client.Start(c.client_ip, {{"VRL_VIDEO", "soft"}}, false)) << client.Output();
    client.Line("name viewer");
    client.Run("r_mode 2");
    client.Line(ConnectLine(server));
    ASSERT_TRUE(server.WaitFor("console: viewer join the game", kNetJoinJoinMs)) << server.Output();
    if (c.allowed) {
      ASSERT_TRUE(client.WaitFor("console: r_mode is ALLOWED on this server.", kNetJoinJoinMs)) << client.Output();
      // Past the check's 5 s (and one more round of it), nothing changed.
      usleep(11000 * 1000);
      for (const std::string& l : client.Lines()) EXPECT_NE(l, refused);
    } else {
      EXPECT_TRUE(client.WaitFor(refused, 15000)) << client.Output();
    }
    const auto mode = client.Run("r_mode");
    ASSERT_FALSE(mode.empty());
    EXPECT_EQ(mode[0].rfind(c.mode_after, 0), 0u) << mode[0];
  }
}

// ---- a returning player's frags --------------------------------------------

// The messages in a probe's lines (the hex after each "msg="), as bytes.
std::vector<netkit::Bytes> MessagesIn(const std::vector<std::string>& lines) {
  std::vector<netkit::Bytes> out;
  for (const std::string& l : lines)
    for (size_t at = l.find("msg="); at != std::string::npos; at = l.find("msg=", at + 4)) {
      const size_t end = l.find(' ', at);
      const std::string hex = l.substr(at + 4, end == std::string::npos ? std::string::npos : end - at - 4);
      netkit::Bytes m;
      for (size_t i = 0; i + 1 < hex.size(); i += 2)
        m.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
      out.push_back(m);
    }
  return out;
}

using vrltest::Described;
using vrltest::Word;

// The description the server sent a joiner of its own player: the one
// that carries the joiner's token.
Described OwnPlayer(const std::vector<std::string>& lines, uint16_t token) {
  Described d;
  for (const netkit::Bytes& m : MessagesIn(lines)) vrltest::DescribesOwnPlayer(m, token, d);
  return d;
}
// The frags the server last told for player `id` (MMP_PLAYERVITALS); -999
// when it told none.
int FragsTold(const std::vector<std::string>& lines, int id) {
  int frags = -999;
  for (const netkit::Bytes& m : MessagesIn(lines))
    if (m.size() == 9 && m[0] == 0x07 && Word(m, 3) == id) frags = static_cast<int16_t>(Word(m, 7));
  return frags;
}

void AppendFloat(netkit::Bytes& m, float v) {
  uint8_t b[4];
  std::memcpy(b, &v, 4);
  m.insert(m.end(), b, b + 4);
}
// The player `id` standing at (x, y), at rest, alive, looking right
// (MMP_FULLUPDATE), in hex.
std::string StandingAt(int id, float x, float y) {
  netkit::Bytes m = {0x03, static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8), 0xFF, 0x7F, 0xFF, 0x7F};
  AppendFloat(m, x);
  AppendFloat(m, y);
  m.insert(m.end(), {0x00, 0x00, 0x30, 0x01});
  return netkit::Hex(m);
}

// A capture-the-flag corridor: the red base (41) and red spawn at the
// left end, the blue ones at the right, a neutral spawn between. A player
// standing on the floor has its feet in the bases' row.
vrltest::TestMap FlagCorridor() {
  return vrltest::TestMap({
      "####################",
      "#..................#",
      "#..................#",
      "#..................#",
      "#.rR.....P......Bb.#",
      "####################",
  });
}
constexpr float kRedBaseX = 2 * 32 + 16, kBlueBaseX = 17 * 32 + 16, kStandingY = 56;

bool WaitForPrefix(const NetHost& host, const std::string& prefix, int timeout_ms, size_t mark) {
  const int64_t end = netkit::NowMs() + timeout_ms;
  do {
    for (const std::string& l : host.LinesSince(mark))
      if (l.rfind(prefix, 0) == 0) return true;
    usleep(10000);
  } while (netkit::NowMs() < end);
  return false;
}

// A player joined from the probe's address takes the enemy flag and
// brings it home (five frags), leaves, and joins again with the same name
// and model: the server gives the frags back and tells them to the player;
// a second capture ends the match with ten.
TEST(VrlNetJoin, APlayerWhoReturnsGetsItsFragsBack) {
  NetHost server;
  ASSERT_TRUE(server.Start("127.0.0.216", {}, false)) << server.Output();
  FlagCorridor().WriteTo(server.Home() + "/maps/flags.mapa");
  server.Line("warmup 6");
  server.Line("capturelimit 2");
  // The server's second player takes a team, its first the other: the
  // warm-up of a team game counts down once both teams have a player, and
  // flags count once it is over (the map starts again then).
  server.Line("sv_testplayer2 1");
  server.Line("map flags ctf");
  ASSERT_TRUE(server.WaitFor("console: Map reborned (test map)", 60000)) << server.Output();
  const size_t started = server.Lines().size();
  server.Line("join auto");
  ASSERT_TRUE(server.WaitFor("console: Map reborned (test map)", 60000, started)) << server.Output();

  // A first player takes one team; the returning one then always gets the
  // other (a newcomer joins the smaller team).
  const std::string anchor_at = netkit::Endpoint{"127.0.0.217", netkit::FreePort("127.0.0.217")}.Text();
  const Described anchor =
      OwnPlayer(server.Probe(anchor_at, {"--ack", "--wait", "1000", "reliable:" + vrltest::NewPlayerHex("anchor")}), 5);
  ASSERT_TRUE(anchor.team == 0 || anchor.team == 1) << server.Output();

  const std::string ghost = netkit::Endpoint{"127.0.0.218", netkit::FreePort("127.0.0.218")}.Text();
  const auto join = [&](uint16_t token) {
    const auto lines = server.Probe(
        ghost, {"--ack", "--wait", "1000", "reliable:" + vrltest::NewPlayerHex("ghost", "dovav+default", token)});
    return std::pair{OwnPlayer(lines, token), lines};
  };
  // Standing on the enemy base, then on its own; its frags as told to it.
  const auto capture = [&](const Described& me, size_t mark) {
    const bool red = me.team == 1;
    const auto lines = server.Probe(
        ghost,
        {"--ack", "--wait", "2500", "repeat:3:plain:" + StandingAt(me.id, red ? kBlueBaseX : kRedBaseX, kStandingY),
         "sleep:400", "repeat:3:plain:" + StandingAt(me.id, red ? kRedBaseX : kBlueBaseX, kStandingY)});
    EXPECT_TRUE(WaitForPrefix(server, "console: ghost captured ", kNetJoinJoinMs, mark)) << server.Output();
    return FragsTold(lines, me.id);
  };

  const Described first = join(5).first;
  ASSERT_EQ(first.team, 1 - anchor.team) << server.Output();
  EXPECT_EQ(capture(first, 0), 5) << server.Output();

  size_t mark = server.Lines().size();
  server.Probe(ghost, {"--ack", "--wait", "500", "reliable:" + vrltest::LeavingHex(first.id)});
  ASSERT_TRUE(server.WaitFor("console: ghost has left the game.", kNetJoinJoinMs, mark)) << server.Output();

  // Back, with a new join token as a program that connects again has. The
  // first player speaks meanwhile and answers the server's question, so it
  // keeps its place (and its team).
  server.Probe(
      anchor_at,
      {"--ack", "--wait", "1200",
       "plain:" + netkit::Hex({0x1A, 0, 0, static_cast<uint8_t>(anchor.id), static_cast<uint8_t>(anchor.id >> 8)})});
  mark = server.Lines().size();
  const auto [back, back_lines] = join(6);
  ASSERT_EQ(back.team, first.team) << server.Output();
  ASSERT_TRUE(server.WaitFor("console: ghost join the game", kNetJoinJoinMs, mark)) << server.Output();
  // The player hears its frags within a clock second of its return.
  const auto told = server.Probe(ghost, {"--ack", "--wait", "100", "sleep:1500"});
  std::vector<std::string> heard = back_lines;
  heard.insert(heard.end(), told.begin(), told.end());
  EXPECT_EQ(FragsTold(heard, back.id), 5) << server.Output();

  // A second capture reaches the limit: the server's scores show 5 + 5.
  mark = server.Lines().size();
  capture(back, mark);
  EXPECT_TRUE(server.WaitFor("console: ghost    : 10 frags.", kNetJoinJoinMs, mark)) << server.Output();
}

// ---- the wait for the game state ------------------------------------------

// Bright pixels in the band where "AWAITING GAME STATE" is written (the
// middle of a 640 x 480 frame): how many, how far apart the outermost, and
// where each is (y * width + x, ascending).
struct Band {
  int count = 0, width = 0;
  std::vector<int> lit;
};
Band BrightBand(const vrltest::Frame24& f) {
  Band b;
  int left = f.w, right = -1;
  for (int y = f.h / 2 - 8; y < f.h / 2 + 12; ++y)
    for (int x = 0; x < f.w; ++x) {
      const uint32_t p = f.At(x, y);
      if ((p >> 16 & 0xFF) < 200 || (p >> 8 & 0xFF) < 200 || (p & 0xFF) < 200) continue;
      ++b.count;
      b.lit.push_back(y * f.w + x);
      left = std::min(left, x);
      right = std::max(right, x);
    }
  b.width = right >= left ? right - left : 0;
  return b;
}

// How many of the bright pixels of `a` are bright in `b` too.
int SharedLit(const Band& a, const Band& b) {
  int shared = 0;
  for (size_t i = 0, j = 0; i < a.lit.size() && j < b.lit.size();) {
    if (a.lit[i] == b.lit[j]) ++shared, ++i, ++j;
    else if (a.lit[i] < b.lit[j]) ++i;
    else ++j;
  }
  return shared;
}

// A relay that holds every datagram two seconds keeps the client waiting
// between the server's answer and its own player: the frames of that time
// say so in the middle of the screen; once the player has come they do not.
TEST(VrlNetJoin, TheGameStateIsAwaitedUntilTheOwnPlayerComes) {
  NetHost server, client;
  ASSERT_TRUE(server.Start("127.0.0.219")) << server.Output();
  vrltest::TempDir dir;
  netkit::ChildProcess relay;
  const netkit::Endpoint listen{"127.0.0.220", netkit::FreePort("127.0.0.220")};
  ASSERT_TRUE(relay.Start({vrltest::NetToolPath("net_relay"), "--listen", listen.Text(), "--via", "127.0.0.221",
                           "--target", server.Address().Text(), "--delay", "2000"},
                          {}, dir / "relay.txt"));
  ASSERT_TRUE(relay.WaitForText("relay listen=", 10000)) << relay.Output();
  ASSERT_TRUE(client.Start("127.0.0.222", {{"VRL_VIDEO", "soft"}}, false)) << client.Output();
  client.Line("name waiter");
  client.Line("cl_avimode 1");
  client.Line("connect " + listen.Text());
  // The server hears the player once the client has joined; its answer is
  // two seconds away from the client. Frames 0, 1, ... are taken meanwhile.
  ASSERT_TRUE(server.WaitFor("console: waiter join the game", kNetJoinJoinMs)) << server.Output() << client.Output();
  client.Run("cl_avidemo");
  usleep(300 * 1000);
  client.Run("cl_avidemo");
  // The server's players reach the client together, its own among them:
  // the server's own player is told ("already in the game." or, once the
  // match clock runs, "connected").
  const size_t mark = client.Lines().size();
  ASSERT_TRUE(WaitForPrefix(client, "console: player ", kNetJoinJoinMs, mark)) << client.Output();
  // Its own player may come a frame or two after the others when the
  // server sent it in a later datagram.
  const auto own_player_came = [&] {
    for (const std::string& l : client.Lines())
      if (l.rfind("Player created: #", 0) == 0 && l.size() > 7 && l.compare(l.size() - 7, 7, " waiter") == 0)
        return true;
    return false;
  };
  for (int64_t end = netkit::NowMs() + kNetJoinJoinMs; !own_player_came() && netkit::NowMs() < end;) usleep(10000);
  ASSERT_TRUE(own_player_came()) << client.Output();
  client.Run("cl_avidemo 100");
  usleep(300 * 1000);
  client.Run("cl_avidemo");

  const auto waiting = vrltest::NumberedCaptures(client.Home(), 0),
             playing = vrltest::NumberedCaptures(client.Home(), 100);
  ASSERT_FALSE(waiting.empty());
  ASSERT_FALSE(playing.empty());
  // The line is some 220 pixels wide.
  for (const auto& f : waiting) {
    const Band b = BrightBand(f);
    EXPECT_GT(b.width, 150) << b.count;
    EXPECT_GT(b.count, 300) << b.width;
  }
  // Afterwards its pixels are dark. Through the relay's four-second round
  // trip the client soon finds its pings unanswered and says "Connection
  // Interrupted" there for a few seconds, a line of other letters as wide
  // that lights about a quarter of the waiting line's pixels: so the test
  // looks at those pixels, not at the band's width.
  const Band line = BrightBand(waiting.back());
  for (const auto& f : playing) {
    const Band b = BrightBand(f);
    EXPECT_LT(SharedLit(line, b) * 2, line.count) << SharedLit(line, b) << " of " << line.count << " still lit";
  }
  EXPECT_EQ(relay.Stop(), 0);
}

}  // namespace
