// Games on a real local network: programs in network namespaces of their
// own on one bridge, where a query to the broadcast address reaches every
// server. A server answers with its game, a program on the multiplayer
// page lists, pings and sorts what it finds and joins from there, a
// server's invitation reaches a program on another host, and one host's
// flood of queries does not stop the answers to another.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "net_namespaces.h"
#include "tests/e2e/menu_player.h"
#include "tests/e2e/vrl_net_host.h"

namespace {

using vrltest::Frame24;
using vrltest::MenuPlayer;
using vrltest::NamespaceLan;
using vrltest::NetHost;

constexpr int kWaitMs = 20000;
// Every program has a host of its own, so all of them use one game port
// (away from the default one, so a hosting server prints it).
constexpr uint16_t kPort = 29993;
constexpr int kLanQuery = 0x47, kLanInfo = 0x55, kLanPing = 0x48, kLanPong = 0x49;

// A test on a network of three hosts of its own, skipped (and why said)
// where the machine does not let the test make one.
template <class Base>
class OnLan : public Base {
 protected:
  void SetUp() override {
    std::string why;
    if (!lan_.Create(3, why)) GTEST_SKIP() << "no test network: " << why;
  }
  NamespaceLan lan_;
};
using VrlLanNamespaces = OnLan<testing::Test>;

// A server hosting dm2 on host `i` (with `host` false, a program in the
// menu), on every address it has there.
bool StartOn(NetHost& program, const NamespaceLan& lan, int i, bool host = true) {
  program.StartThrough(lan.Inside(i), kPort);
  return program.Start(lan.Address(i), {{"VRL_BIND", ""}}, host);
}

// Host `i`'s game endpoint, and the one every host's game hears.
std::string At(const NamespaceLan& lan, int i) { return lan.Address(i) + ":" + std::to_string(kPort); }
std::string AtEveryHost(const NamespaceLan& lan) { return lan.Broadcast() + ":" + std::to_string(kPort); }

// The probe run on host `from` towards `to`, with its options and steps.
std::vector<std::string> ProbeArgs(const NamespaceLan& lan, int from, const std::string& to,
                                   const std::vector<std::string>& args) {
  std::vector<std::string> argv = lan.Inside(from);
  argv.insert(argv.end(), {vrltest::NetToolPath("net_probe"), "--from", lan.Address(from), "--to", to});
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}
std::vector<std::string> Probe(const NamespaceLan& lan, int from, const std::string& to,
                               const std::vector<std::string>& args) {
  return netkit::RunToolLines(ProbeArgs(lan, from, to, args), 60000);
}

// The game row a server sends for its game (MMP_LANINFO), in hex.
std::string LanInfoHex(int players, int max_players, int gametype, const std::string& host, const std::string& map) {
  netkit::Bytes m = {kLanInfo,
                     0xFA,
                     0xBE,
                     static_cast<uint8_t>(players),
                     static_cast<uint8_t>(max_players),
                     static_cast<uint8_t>(gametype)};
  vrltest::AppendShortString(m, host, 30);
  vrltest::AppendShortString(m, map, 30);
  return netkit::Hex(m);
}

int CountContaining(const std::vector<std::string>& lines, const std::string& part) {
  return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                        [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

// The rightmost light pixel of a list row's host name, 0 when it has none.
int HostNameEnd(const Frame24& f, int row) {
  const int y = 104 + 18 * row;
  for (int x = 170; x >= 15; --x)
    if (vrltest::LightPixels(f, x, y, x, y + 17) > 0) return x;
  return 0;
}

// Light pixels of a list row's column span.
int CellPixels(const Frame24& f, int row, int x1, int x2) {
  const int y = 104 + 18 * row;
  return vrltest::LightPixels(f, x1, y, x2, y + 17);
}

// Types console lines at a program and waits until it has taken them.
void Type(NetHost& program, const std::vector<std::string>& lines) {
  for (const std::string& l : lines) program.Line(l);
  program.Run("echo typed");
}

std::string Recv(const NamespaceLan& lan, int from, int kind) { return vrltest::RecvLine(At(lan, from), kind); }

TEST_F(VrlLanNamespaces, ServersAnswerABroadcastQueryWithTheirGames) {
  NetHost alpha, zulu;
  ASSERT_TRUE(StartOn(alpha, lan_, 0)) << alpha.Output();
  ASSERT_TRUE(StartOn(zulu, lan_, 1)) << zulu.Output();
  Type(alpha, {"sv_hostname Alpha", "sv_maxplayers 6"});
  Type(zulu, {"sv_hostname Zulu"});
  // One query to the network's broadcast address: one row from each, with
  // its host name, players, maximum, game type and map.
  const std::vector<std::string> lines =
      Probe(lan_, 2, AtEveryHost(lan_), {"--stop-after", "2", "--wait", "5000", "plain:47fabe00"});
  const std::string row = " size=72 plain n=1 len=72 msg=";
  EXPECT_EQ(CountContaining(lines, "recv " + At(lan_, 0) + row + LanInfoHex(1, 6, 0, "Alpha", "dm2")), 1)
      << alpha.Output();
  EXPECT_EQ(CountContaining(lines, "recv " + At(lan_, 1) + row + LanInfoHex(1, 4, 0, "Zulu", "dm2")), 1)
      << zulu.Output();
  EXPECT_EQ(CountContaining(lines, "recv "), 2);
}

// Alpha is full (its own player and a joined one of two), Zulu has one
// player of four: by players Alpha comes first, by ping Zulu (a full
// server is not pinged and shows "XXX"), by host name Alpha.
TEST_F(VrlLanNamespaces, TheLanPageListsPingsAndSortsTheServersItFinds) {
  NetHost alpha, zulu;
  ASSERT_TRUE(StartOn(alpha, lan_, 0)) << alpha.Output();
  ASSERT_TRUE(StartOn(zulu, lan_, 1)) << zulu.Output();
  Type(alpha, {"sv_hostname Alpha", "sv_maxplayers 2", "ps"});
  Type(zulu, {"sv_hostname ZuluZuluZuluZulu", "ps"});
  // The probe's player joins and stays heard (it listens all along and
  // acknowledges the server's questions) while the test runs.
  std::vector<std::string> guest_steps = {"--ack", "--gap", "250",
                                          "reliable:21fabe00," + vrltest::NewPlayerHex("guest")};
  guest_steps.insert(guest_steps.end(), 240, "plain:48");
  vrltest::TempDir dir;
  netkit::ChildProcess guest;
  ASSERT_TRUE(guest.Start(ProbeArgs(lan_, 2, At(lan_, 0), guest_steps), {}, dir / "guest.txt"));
  ASSERT_TRUE(alpha.WaitFor("console: guest join the game", kWaitMs)) << alpha.Output();

  vrltest::InputScript s = vrltest::ToConnectionRow(2);  // "Search for LAN games"
  s.Click(80, 570, 440);                                 // next: the query goes out
  s.Capture(200);
  s.Click(210, 400, 92);  // the "Load" column's title
  s.Capture(240);
  s.Click(250, 580, 92);  // "Ping"
  s.Capture(280);
  s.Click(290, 40, 92);  // "Hostname"
  s.Capture(320);
  MenuPlayer player;
  player.paced_clock = true;
  ASSERT_TRUE(player.Start("", kPort, "finder", s, "", lan_.Inside(2))) << player.Output();
  player.Line("ps");
  Frame24 found, by_load, by_ping, by_name;
  ASSERT_TRUE(player.Shot(200, found)) << player.Output();
  ASSERT_TRUE(player.Shot(240, by_load)) << player.Output();
  ASSERT_TRUE(player.Shot(280, by_ping)) << player.Output();
  ASSERT_TRUE(player.Shot(320, by_name)) << player.Output();

  // Both rows with every column filled: name, map, type, load, address and
  // ping; nothing in the row below.
  constexpr struct {
    const char* column;
    int x1, x2;
  } kCells[] = {{"Hostname", 15, 170}, {"Map", 175, 330},     {"Type", 340, 385},
                {"Load", 390, 425},    {"Address", 430, 560}, {"Ping", 570, 610}};
  for (const auto& c : kCells) {
    EXPECT_GT(CellPixels(found, 0, c.x1, c.x2), 10) << c.column;
    EXPECT_GT(CellPixels(found, 1, c.x1, c.x2), 10) << c.column;
    EXPECT_EQ(CellPixels(found, 2, c.x1, c.x2), 0) << c.column;
  }
  // The short name ends well before the long one.
  const auto alpha_first = [](const Frame24& f) { return HostNameEnd(f, 0) + 40 < HostNameEnd(f, 1); };
  const auto zulu_first = [](const Frame24& f) { return HostNameEnd(f, 1) + 40 < HostNameEnd(f, 0); };
  EXPECT_TRUE(alpha_first(by_load)) << HostNameEnd(by_load, 0) << " " << HostNameEnd(by_load, 1);
  EXPECT_TRUE(zulu_first(by_ping)) << HostNameEnd(by_ping, 0) << " " << HostNameEnd(by_ping, 1);
  EXPECT_TRUE(alpha_first(by_name)) << HostNameEnd(by_name, 0) << " " << HostNameEnd(by_name, 1);

  // Both answered the broadcast query; only Zulu was pinged, and answered.
  EXPECT_TRUE(player.WaitFor(Recv(lan_, 0, kLanInfo))) << player.Output();
  EXPECT_TRUE(player.WaitFor(Recv(lan_, 1, kLanInfo))) << player.Output();
  EXPECT_TRUE(player.WaitFor(Recv(lan_, 1, kLanPong))) << player.Output();
  EXPECT_TRUE(alpha.WaitFor(Recv(lan_, 2, kLanQuery), kWaitMs)) << alpha.Output();
  EXPECT_TRUE(zulu.WaitFor(Recv(lan_, 2, kLanPing), kWaitMs)) << zulu.Output();
  EXPECT_EQ(CountContaining(alpha.Lines(), Recv(lan_, 2, kLanPing)), 0) << alpha.Output();
  EXPECT_EQ(CountContaining(netkit::SplitLines(player.Output()), Recv(lan_, 0, kLanPong)), 0) << player.Output();
  player.Stop();
}

// Two newcomers on two hosts, from the menus alone: one creates a game,
// the other finds it on the LAN page, sees the connection being
// established and joins.
TEST_F(VrlLanNamespaces, ANewcomerCreatesAGameAndAnotherFindsItOnTheLanPage) {
  vrltest::InputScript create = vrltest::ToConnectionRow(1);  // "Create game (TCP\IP or LAN)"
  create.Click(80, 570, 440);                                 // next: the server settings
  create.Click(110, 100, 95);                                 // dm1 in the map list
  create.Key(150, "f");                                       // fight: the server starts
  MenuPlayer host;
  host.paced_clock = true;
  ASSERT_TRUE(host.Start("", kPort, "creator", create, "", lan_.Inside(0))) << host.Output();
  ASSERT_TRUE(host.WaitFor("console: Port: " + std::to_string(kPort))) << host.Output();
  vrltest::InputScript join = vrltest::ToConnectionRow(2);  // "Search for LAN games"
  join.Click(80, 570, 440);
  join.Capture(200);
  join.Key(210, "f");
  join.Capture(210);
  MenuPlayer guest;
  guest.paced_clock = true;
  ASSERT_TRUE(guest.Start("", kPort, "joiner", join, "", lan_.Inside(1))) << guest.Output();
  Frame24 list, connecting;
  ASSERT_TRUE(guest.Shot(200, list)) << guest.Output();
  ASSERT_TRUE(guest.Shot(210, connecting)) << guest.Output();
  // One row found; the fight key opens the "Establishing connection" panel
  // with its "Connecting to <address>:<port>" line over the list.
  EXPECT_GT(CellPixels(list, 0, 15, 610), 60) << guest.Output();
  EXPECT_EQ(CellPixels(list, 1, 15, 610), 0);
  const vrltest::Rect line = {180, 228, 460, 256};
  EXPECT_EQ(vrltest::LightPixels(list, line.x1, line.y1, line.x2, line.y2), 0);
  EXPECT_GT(vrltest::LightPixels(connecting, line.x1, line.y1, line.x2, line.y2), 200);
  EXPECT_TRUE(host.WaitFor("console: joiner join the game")) << host.Output() << guest.Output();
  guest.Stop();
  host.Stop();
}

// One host floods the broadcast address with bursts of queries while
// another asks now and then: the flood gets ten answers a second at most,
// the other host an answer to each of its queries.
TEST_F(VrlLanNamespaces, AFloodOfQueriesFromOneHostDoesNotSilenceTheServerForAnother) {
  NetHost server;
  ASSERT_TRUE(StartOn(server, lan_, 0)) << server.Output();
  ASSERT_EQ(server.Run("ps"), std::vector<std::string>{"console: PS ENABLED"});
  const std::string broadcast = AtEveryHost(lan_);
  // Four seconds of bursts: each window's allowance is spent by the burst
  // that opens it, so an allowance shared by all hosts would leave the
  // other host's queries unanswered.
  constexpr int kBursts = 200, kBurst = 20, kGapMs = 20, kSeconds = kBursts * kGapMs / 1000;
  std::vector<std::string> flood = {"--wait", "1000", "--gap", std::to_string(kGapMs)};
  for (int i = 0; i < kBursts; ++i) flood.push_back("repeat:" + std::to_string(kBurst) + ":plain:47fabe00");
  vrltest::TempDir dir;
  netkit::ChildProcess flooder;
  ASSERT_TRUE(flooder.Start(ProbeArgs(lan_, 1, broadcast, flood), {}, dir / "flood.txt"));
  ASSERT_TRUE(flooder.WaitForText("recv " + At(lan_, 0), kWaitMs)) << flooder.Output();
  constexpr int kAsked = 3;
  const std::vector<std::string> asked = Probe(lan_, 2, broadcast,
                                               {"--stop-after", std::to_string(kAsked), "--wait", "3000", "--gap",
                                                "300", "plain:47fabe00", "plain:47fabe00", "plain:47fabe00"});
  EXPECT_EQ(CountContaining(asked, "recv " + At(lan_, 0) + " size=72 plain n=1 len=72 msg=55fabe"), kAsked)
      << server.Output();
  EXPECT_EQ(flooder.Wait(60000), 0) << flooder.Output();
  // The flood reached the server, before and after the other host's
  // queries.
  int flood_seen = 0, flood_after = 0, asked_seen = 0;
  for (const std::string& l : server.Lines()) {
    if (l.rfind("console: RECV " + lan_.Address(1) + ":", 0) == 0 && l.find(" -- 71") != std::string::npos) {
      ++flood_seen;
      flood_after += asked_seen == kAsked ? 1 : 0;
    }
    asked_seen += l.rfind("console: RECV " + lan_.Address(2) + ":", 0) == 0 ? 1 : 0;
  }
  EXPECT_EQ(asked_seen, kAsked) << server.Output();
  EXPECT_GT(flood_seen, kBursts * kBurst / 2);
  EXPECT_GT(flood_after, 0) << "the other host asked after the flood was over";
  // At most ten answers a second went to the flooding host.
  const int answers = CountContaining(netkit::SplitLines(flooder.Output()), "recv " + At(lan_, 0));
  EXPECT_GE(answers, 1);
  EXPECT_LE(answers, 10 * (kSeconds + 2)) << flooder.Output();
}

// An invitation from a server on one host to a program on another: in the
// menu with c_autoconnectoninvite 1 it joins at once; with 0 it says how to
// join; in a game of its own it only answers that it is busy.
struct InviteCase {
  const char* name;
  int autoconnect;
  bool in_game;
  const char* receipt;  // after "ipinvite: <address>"
  bool joins;
};
constexpr InviteCase kInviteCases[] = {
    {"JoinsAtOnce", 1, false, " has received your invitation.", true},
    {"SaysHowToJoin", 0, false, " has received your invitation.", false},
    {"InAGameOnlyAnswers", 1, true, " already playing somewhere... and dont see your invitation", false},
};

void PrintTo(const InviteCase& c, std::ostream* os) { *os << c.name; }

class VrlLanInvite : public OnLan<testing::TestWithParam<InviteCase>> {};

TEST_P(VrlLanInvite, TheInvitedProgramAnswersAsItIsPlaced) {
  const InviteCase& c = GetParam();
  NetHost server, invited;
  ASSERT_TRUE(StartOn(server, lan_, 0)) << server.Output();
  ASSERT_TRUE(StartOn(invited, lan_, 1, c.in_game)) << invited.Output();
  Type(invited, {"name invited", "c_autoconnectoninvite " + std::to_string(c.autoconnect)});
  const std::vector<std::string> before = invited.Run("ismultip");
  const size_t mark = invited.Lines().size();
  server.Line("ipinvite " + lan_.Address(1));
  EXPECT_TRUE(server.WaitFor("console: ipinvite: " + lan_.Address(1) + c.receipt, kWaitMs))
      << server.Output() << invited.Output();
  const std::string told = "console: You have received invite from " + lan_.Address(0) + ". Type \"connect " +
                           lan_.Address(0) + "\" to joingame.";
  if (c.joins) {
    EXPECT_TRUE(server.WaitFor("console: invited join the game", kWaitMs)) << server.Output() << invited.Output();
  } else {
    // Nothing joined, and the program in the menu said how to.
    EXPECT_EQ(invited.Run("ismultip"), before) << invited.Output();
    EXPECT_EQ(CountContaining(server.Lines(), "join the game"), 0) << server.Output();
  }
  EXPECT_EQ(CountContaining(invited.LinesSince(mark), told), c.autoconnect == 0 ? 1 : 0) << invited.Output();
}

INSTANTIATE_TEST_SUITE_P(Cases, VrlLanInvite, testing::ValuesIn(kInviteCases),
                         [](const testing::TestParamInfo<InviteCase>& i) { return std::string(i.param.name); });

}  // namespace
