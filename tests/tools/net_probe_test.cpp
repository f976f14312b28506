// The probe's own pieces and the probe program against a peer played by
// the test: the CRC-32 key, the datagram layouts it writes and reads, its
// command line, and what it prints and answers on the wire.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "common/crc32.h"
#include "net_probe_process.h"
#include "net_probe_script.h"
#include "net_probe_udp.h"
#include "net_probe_wire.h"

namespace {

using netkit::Bytes;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Counts upwards from `first` and wraps at 256, so neighbouring bytes differ and a shifted or
// dropped byte changes the result.
Bytes Filled(size_t n, uint8_t first) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(first + i);
  return b;
}

// The game's own CRC-32 of a datagram, as the probe prints keys.
std::string CrcText(const Bytes& b) {
  // Eight hex digits and the terminating zero.
  char t[9];
  std::snprintf(t, sizeof t, "%08x", vrl::Crc32Update(0xFFFFFFFFu, b.data(), static_cast<uint32_t>(b.size())));
  return t;
}

// The program tests start the built probe as a process of its own, so they see only its output,
// its exit code and its datagrams.
const std::string kProbe = std::string(VRL_BINARY_DIR) + "/tests/tools/net_probe";

TEST(NetProbeWire, Crc32MatchesTheCheckValueAndTheGamesTable) {
  // The check value of "123456789" is 0xCBF43926 after the final inversion,
  // which this key leaves out.
  const Bytes check = Text("123456789");
  EXPECT_EQ(netkit::Crc32(check.data(), check.size()), 0x340BC6D9u);
  // No input leaves the register at its start value, and the null pointer is never read because
  // the loop does not run.
  EXPECT_EQ(netkit::Crc32(nullptr, 0), 0xFFFFFFFFu);
  // The 252-byte run starts at 0x80 and wraps to 0 after 128 bytes, so bytes with and without the
  // high bit both pass through the two implementations.
  for (const Bytes& b :
       {Text("a"), Filled(36, 0), Filled(252, 0x80), Bytes{1, 3, 8, 5, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e}}) {
    EXPECT_EQ(netkit::Crc32(b.data(), b.size()),
              vrl::Crc32Update(0xFFFFFFFFu, b.data(), static_cast<uint32_t>(b.size())))
        << netkit::Hex(b);
  }
}

TEST(NetProbeWire, BuildsBundlesAcksAndProbes) {
  const Bytes ten = Filled(10, 0x20);
  const Bytes three = netkit::Bundle(false, {ten, ten, ten});
  // Three header bytes and three entries of one length byte plus ten message bytes: 3 + 3 * 11 =
  // 36.
  ASSERT_EQ(three.size(), 36u);
  EXPECT_EQ(three[0], 0);
  EXPECT_EQ(three[1], 3);
  EXPECT_EQ(three[2], 36);
  EXPECT_EQ(three[3], 10);
  // The second entry's length byte: the first entry starts at 3 and takes 1 + 10 bytes.
  EXPECT_EQ(three[14], 10);
  const Bytes reliable = netkit::Bundle(true, {Bytes{0x1a, 1, 2, 3, 4}, Bytes{}});
  // The total 10 is the header's 3, then 1 + 5 for the first message and 1 + 0 for the empty one,
  // which still counts as an entry.
  EXPECT_EQ(reliable, (Bytes{1, 2, 10, 5, 0x1a, 1, 2, 3, 4, 0}));
  // The CRC goes out low byte first, so 0x11223344 starts with 0x44.
  EXPECT_EQ(netkit::Ack({0x11223344u, 36}), (Bytes{2, 0x44, 0x33, 0x22, 0x11, 36}));
  EXPECT_EQ(netkit::Probe(1), (Bytes{4, 1, 2}));
  // The key covers the bytes the length field names, no more.
  Bytes padded = reliable;
  padded.push_back(0xEE);
  EXPECT_EQ(netkit::KeyOf(padded), netkit::KeyOf(reliable));
  EXPECT_EQ(netkit::KeyOf(reliable).length, 10);
}

TEST(NetProbeWire, DescribesEachDatagramKind) {
  struct Case {
    Bytes datagram;
    std::string line;
  };
  // Only the first disagreement found is printed: the entries are walked first (count, entry),
  // then the total is compared with the size (length), and last the end of the walk with the size
  // (tail). An odd case therefore has to be correct in all that is checked before it.
  const std::vector<Case> cases = {
      {{}, "size=0 empty"},
      {{4, 0, 2}, "size=3 probe step=0"},
      {{4, 0, 2, 9}, "size=4 probe bad=size 04000209"},
      {{2, 0x44, 0x33, 0x22, 0x11, 36}, "size=6 ack crc=11223344 len=36"},
      {{2, 1}, "size=2 ack bad=size 0201"},
      {{7, 1, 2}, "size=3 other 070102"},
      {{0, 0, 3}, "size=3 plain n=0 len=3"},
      {{0, 2, 8, 1, 0x0b, 2, 0x0c, 0x0d}, "size=8 plain n=2 len=8 msg=0b msg=0c0d"},
      // A zero-length entry shows as an empty message.
      {{0, 3, 9, 1, 0x0b, 0, 2, 0x0c, 0x0d}, "size=9 plain n=3 len=9 msg=0b msg= msg=0c0d"},
      // Counts, lengths and sizes that do not agree are named.
      {{0, 3, 5, 1, 0x0b}, "size=5 plain n=3 len=5 msg=0b bad=count"},
      {{0, 1, 5, 9, 0x0b}, "size=5 plain n=1 len=5 bad=entry"},
      {{0, 1, 9, 1, 0x0b}, "size=5 plain n=1 len=9 msg=0b bad=length"},
      {{0, 1, 6, 1, 0x0b, 0x99}, "size=6 plain n=1 len=6 msg=0b bad=tail"},
      {{1, 0}, "size=2 reliable bad=short"},
  };
  for (const Case& c : cases) EXPECT_EQ(netkit::Describe(c.datagram), c.line) << netkit::Hex(c.datagram);
  // A reliable bundle names its key.
  const Bytes r{1, 1, 6, 2, 0x1b, 0x00};
  // The key comes from the game's CRC code and not from the probe's, so the expected line does not
  // depend on the function under test.
  EXPECT_EQ(netkit::Describe(r), "size=6 reliable n=1 len=6 crc=" + CrcText(r) + " msg=1b00");
}

TEST(NetProbeWire, HexRoundTripsAndRefusesNonHex) {
  Bytes b;
  ASSERT_TRUE(netkit::ParseHex("00ffA5", b));
  EXPECT_EQ(b, (Bytes{0, 0xff, 0xa5}));
  EXPECT_EQ(netkit::Hex(b), "00ffa5");
  // "0" and "0 1" fail on their odd length before a digit is looked at; "0g" and "zz" have an even
  // length and fail on the digits.
  for (const char* bad : {"0", "0g", "zz", "0 1"}) EXPECT_FALSE(netkit::ParseHex(bad, b)) << bad;
}

TEST(NetProbeScript, ReadsStepsAndOptions) {
  struct Case {
    std::string step;
    Bytes datagram;
    int repeat;
  };
  // A step's text becomes the exact datagram. "-" stands for a zero-length message, so
  // "plain:0b,-,0c0d" has the length 3 + 2 + 1 + 3 = 9, while "plain:" with nothing behind it
  // makes a bundle of no entries. An acknowledgement's CRC is written high digit first and sent
  // low byte first.
  const std::vector<Case> cases = {
      {"hex:0401", {4, 1}, 1},
      {"probe:0", {4, 0, 2}, 1},
      {"ack:11223344/36", {2, 0x44, 0x33, 0x22, 0x11, 36}, 1},
      {"plain:0b,-,0c0d", {0, 3, 9, 1, 0x0b, 0, 2, 0x0c, 0x0d}, 1},
      {"reliable:1a", {1, 1, 5, 1, 0x1a}, 1},
      {"plain:", {0, 0, 3}, 1},
      {"repeat:3:reliable:1a", {1, 1, 5, 1, 0x1a}, 3},
  };
  for (const Case& c : cases) {
    netkit::ProbeScript s;
    std::string error;
    ASSERT_TRUE(netkit::ParseProbeArgs({"--to", "127.0.0.2:29991", c.step}, s, error)) << c.step << ": " << error;
    // "repeat:3:" wraps another step and stays a single step with a repeat count; it is not
    // unrolled into three.
    ASSERT_EQ(s.steps.size(), 1u);
    EXPECT_EQ(s.steps[0].datagram, c.datagram) << c.step;
    EXPECT_EQ(s.steps[0].repeat, c.repeat) << c.step;
  }
  netkit::ProbeScript s;
  std::string error;
  ASSERT_TRUE(
      netkit::ParseProbeArgs({"--from", "127.0.0.7", "--to", "127.0.0.2:30001", "--wait", "40", "--gap", "3", "--ack",
                              "--stop-after", "2", "--stop-on-probe", "sleep:10", "flood:5", "flood:7:300:1000"},
                             s, error))
      << error;
  // The source may leave out its port, which then reads as 0, the value that lets the system
  // choose one.
  EXPECT_EQ(s.from, (netkit::Endpoint{"127.0.0.7", 0}));
  EXPECT_EQ(s.to, (netkit::Endpoint{"127.0.0.2", 30001}));
  EXPECT_EQ(s.wait_ms, 40);
  EXPECT_EQ(s.gap_ms, 3);
  EXPECT_EQ(s.stop_after, 2);
  EXPECT_TRUE(s.ack);
  EXPECT_TRUE(s.stop_on_probe);
  ASSERT_EQ(s.steps.size(), 3u);
  // Steps keep their command-line order, because the script is played as a sequence.
  EXPECT_EQ(s.steps[0].kind, netkit::ProbeStep::kSleep);
  EXPECT_EQ(s.steps[0].ms, 10);
  EXPECT_EQ(s.steps[1].kind, netkit::ProbeStep::kFlood);
  EXPECT_EQ(s.steps[1].flood_count, 5);
  // A flood without a rate has rate 0; the full form is count, rate, first number.
  EXPECT_EQ(s.steps[1].flood_rate, 0);
  EXPECT_EQ(s.steps[2].flood_count, 7);
  EXPECT_EQ(s.steps[2].flood_rate, 300);
  EXPECT_EQ(s.steps[2].flood_first, 1000);
  // Plain --ack leaves the file name empty, which tells it apart from --ack-until.
  EXPECT_EQ(s.ack_until, "");
  // Acknowledging only for a while is acknowledging.
  netkit::ProbeScript quiet_later;
  ASSERT_TRUE(netkit::ParseProbeArgs({"--to", "127.0.0.2:1", "--ack-until", "/tmp/quiet"}, quiet_later, error))
      << error;
  EXPECT_TRUE(quiet_later.ack);
  EXPECT_EQ(quiet_later.ack_until, "/tmp/quiet");
}

// The step is "random:count:seed". The same seed must give the same datagrams, so that a run can
// be repeated, and another seed must give others.
TEST(NetProbeScript, RandomDatagramsAreSeededAndMixed) {
  netkit::ProbeScript a, b, c;
  std::string error;
  ASSERT_TRUE(netkit::ParseProbeArgs({"--to", "127.0.0.2:1", "random:400:9"}, a, error)) << error;
  ASSERT_TRUE(netkit::ParseProbeArgs({"--to", "127.0.0.2:1", "random:400:9"}, b, error)) << error;
  ASSERT_TRUE(netkit::ParseProbeArgs({"--to", "127.0.0.2:1", "random:400:10"}, c, error)) << error;
  ASSERT_EQ(a.steps.size(), 400u);
  int differ = 0, lying = 0, honest = 0;
  std::map<std::string, int> kinds;
  for (size_t i = 0; i < a.steps.size(); ++i) {
    const Bytes& d = a.steps[i].datagram;
    EXPECT_EQ(d, b.steps[i].datagram);
    // Compared position by position with the run of the other seed.
    differ += d != c.steps[i].datagram ? 1 : 0;
    EXPECT_LE(d.size(), 300u);
    const std::string line = netkit::Describe(d);
    // The kind is the second word of the description, cut out between the first two spaces. For
    // "size=0 empty" there is no second space; the count then becomes huge and substr stops at the
    // end of the text.
    const std::string kind = line.substr(line.find(' ') + 1, line.find(' ', line.find(' ') + 1) - line.find(' ') - 1);
    ++kinds[kind];
    // A bundle counts as lying when its description names a disagreement, and as honest otherwise;
    // the other kinds count as neither.
    if (kind == "plain" || kind == "reliable") (line.find(" bad=") != std::string::npos ? lying : honest)++;
  }
  // Short datagrams may coincide by chance under two seeds, so up to nine equal pairs out of 400
  // are let through.
  EXPECT_GT(differ, 390);
  // The lookup creates a zero entry for a kind that never came up, so a missing kind fails the
  // comparison.
  for (const char* kind : {"plain", "reliable", "ack", "probe", "other"}) EXPECT_GT(kinds[kind], 10) << kind;
  EXPECT_GT(lying, 50);
  EXPECT_GT(honest, 5);
}

TEST(NetProbeScript, RefusesBadArguments) {
  // All but the first case name a target, and in those with a valid one the fault lies in the
  // option or step that follows.
  const std::vector<std::vector<std::string>> cases = {
      {"probe:0"},                                  // no target
      {"--to", "127.0.0.2", "probe:0"},             // no port
      {"--to", "localhost:29991", "probe:0"},       // not dotted
      {"--to", "127.0.0.2:70000", "probe:0"},       // port out of range
      {"--to", "127.0.0.2:1", "probe:256"},         // step out of range
      {"--to", "127.0.0.2:1", "plain:0b,,0c"},      // empty item (a zero-length one is "-")
      {"--to", "127.0.0.2:1", "ack:1122/3"},        // short CRC
      {"--to", "127.0.0.2:1", "hex:"},              // no bytes
      {"--to", "127.0.0.2:1", "repeat:0:probe:1"},  // no repeat
      {"--to", "127.0.0.2:1", "frobnicate:1"},
      {"--to", "127.0.0.2:1", "flood:0"},    // nothing to flood
      {"--to", "127.0.0.2:1", "flood:5:x"},  // bad rate
      {"--to", "127.0.0.2:1", "--wait"},
      {"--to", "127.0.0.2:1", "--ack-until", ""},  // no file
  };
  for (const auto& args : cases) {
    netkit::ProbeScript s;
    std::string error;
    EXPECT_FALSE(netkit::ParseProbeArgs(args, s, error)) << args.back();
    // A refusal must also give a reason, since the program prints it to the user.
    EXPECT_FALSE(error.empty());
  }
}

// A peer played by the test: answers each datagram that comes with the
// datagrams `answer` gives for it, and keeps what came.
struct FakePeer {
  // The test opens this before Run, since the probe's command line needs the port the system
  // picked.
  netkit::UdpPort port;
  // Filled by the thread without a lock, so the test reads it only after Join.
  std::vector<std::pair<netkit::Endpoint, Bytes>> received;
  // Has to be joined before the peer goes out of scope: destroying a std::thread that is still
  // joinable ends the whole test program.
  std::thread thread;

  // Returns at once and serves in the background until `expected` datagrams have come or five
  // seconds have passed. With fewer than expected the thread simply ends, and the test sees it by
  // the size of `received`.
  template <typename Answer>
  void Run(int expected, Answer answer) {
    // `answer` is copied into the thread, but `this` is a pointer and whatever `answer` captured
    // by reference stays a reference, so both must live until Join.
    thread = std::thread([this, expected, answer] {
      Bytes d;
      netkit::Endpoint from;
      const int64_t end = netkit::NowMs() + 5000;
      while (static_cast<int>(received.size()) < expected && netkit::NowMs() < end) {
        // Waits in slices of 50 ms, so the end time is looked at even when nothing arrives.
        if (!port.Receive(d, from, 50)) continue;
        // Kept before it is answered, in the order of arrival, which the tests use as an index.
        received.push_back({from, d});
        for (const Bytes& reply : answer(d)) port.SendTo(from, reply);
      }
    });
  }
  void Join() {
    // The check makes Join harmless when Run was never called or the thread has already been
    // joined.
    if (thread.joinable()) thread.join();
  }
};

TEST(NetProbeProgram, SendsFromItsAddressAndPrintsDecodedReplies) {
  FakePeer peer;
  ASSERT_TRUE(peer.port.Open({"127.0.0.61", 0})) << peer.port.Error();
  // A fixed source port lets the test check that the probe really sends from the address and port
  // it was given.
  const uint16_t from_port = netkit::FreePort("127.0.0.62");
  // The peer answers a probe with the next step, and an acknowledged bundle
  // with a fixed acknowledgement and a bundle of its own.
  peer.Run(2, [](const Bytes& d) -> std::vector<Bytes> {
    // Byte 0 is the datagram kind, and 4 is a probe: step 0 is answered with step 1.
    if (d[0] == 4) return {{4, static_cast<uint8_t>(d[1] + 1), 2}};
    return {{2, 0x44, 0x33, 0x22, 0x11, 10}, {0, 2, 7, 1, 0x1b, 1, 0x1c}};
  });
  // Starts at a value other than the expected 0, so a run that never sets it fails.
  int code = -1;
  // The peer gives three replies in all, one to the probe and two to the bundle, which is the
  // number given to --stop-after.
  const auto lines = netkit::RunToolLines(
      {kProbe, "--from", "127.0.0.62:" + std::to_string(from_port), "--to", peer.port.Local().Text(), "--wait", "300",
       "--stop-after", "3", "probe:0", "reliable:1a01,-"},
      5000, &code);
  // Joined before `received` is read, as the thread may still be adding to it.
  peer.Join();
  EXPECT_EQ(code, 0);
  ASSERT_EQ(peer.received.size(), 2u);
  EXPECT_EQ(peer.received[0].first, (netkit::Endpoint{"127.0.0.62", from_port}));
  // "1a01,-" gives 3 header bytes, 1 + 2 for the first message and 1 for the empty one, so the
  // length byte is 7.
  const Bytes sent_bundle{1, 2, 7, 2, 0x1a, 0x01, 0};
  EXPECT_EQ(peer.received[1].second, sent_bundle);
  const std::string crc = CrcText(sent_bundle);
  const std::string to = peer.port.Local().Text();
  // Replies may come before or after the next step is sent: the lines are
  // compared in any order, the closing counts last.
  std::vector<std::string> expected = {
      "sent " + to + " size=3 probe step=0",
      "recv " + to + " size=3 probe step=1",
      "sent " + to + " size=7 reliable n=2 len=7 crc=" + crc + " msg=1a01 msg=",
      "recv " + to + " size=6 ack crc=11223344 len=10",
      "recv " + to + " size=7 plain n=2 len=7 msg=1b msg=1c",
  };
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "done sent=2 recv=3 ack=1 probe=1 plain=1 reliable=0 other=0");
  // The closing line has been checked by its place; the others are sorted on both sides.
  std::vector<std::string> got(lines.begin(), lines.end() - 1);
  std::sort(got.begin(), got.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(got, expected);
}

TEST(NetProbeProgram, AcknowledgesReliableBundlesWithTheirKey) {
  FakePeer peer;
  ASSERT_TRUE(peer.port.Open({"127.0.0.63", 0})) << peer.port.Error();
  // Eleven bytes: 3 of header and two entries of 1 + 3. The peer's thread holds a reference to it,
  // so it must outlive the Join below.
  const Bytes bundle{1, 2, 11, 3, 0x04, 0x01, 0x02, 3, 0x05, 0x06, 0x07};
  // The peer sends an acknowledged bundle when the probe's first datagram
  // comes, and then waits for the acknowledgement.
  peer.Run(2, [&bundle](const Bytes& d) -> std::vector<Bytes> {
    // Only the probe gets the bundle; the acknowledgement that comes back gets no reply, or the
    // exchange would go on.
    return d[0] == 4 ? std::vector<Bytes>{bundle} : std::vector<Bytes>{};
  });
  const auto lines = netkit::RunToolLines({kProbe, "--from", "127.0.0.64", "--to", peer.port.Local().Text(), "--ack",
                                           "--stop-after", "1", "--wait", "2000", "probe:2"},
                                          5000);
  peer.Join();
  ASSERT_EQ(peer.received.size(), 2u) << testing::PrintToString(lines);
  // The length byte is 11, the whole datagram, so the key covers all of it.
  const uint32_t c = vrl::Crc32Update(0xFFFFFFFFu, bundle.data(), 11);
  EXPECT_EQ(peer.received[1].second, (Bytes{2, static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8),
                                            static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 24), 11}));
  ASSERT_FALSE(lines.empty());
  // The acknowledgement counts as sent next to the probe, hence sent=2.
  EXPECT_EQ(lines.back(), "done sent=2 recv=1 ack=0 probe=0 plain=0 reliable=1 other=0");
}

TEST(NetProbeProgram, FloodsNumberedBundlesAtTheGivenRate) {
  FakePeer peer;
  ASSERT_TRUE(peer.port.Open({"127.0.0.65", 0})) << peer.port.Error();
  peer.Run(40, [](const Bytes&) { return std::vector<Bytes>{}; });
  // The measured time includes starting the program, which can only lengthen it, so the test sets
  // a lower bound and no upper one.
  const int64_t start = netkit::NowMs();
  const auto lines = netkit::RunToolLines(
      {kProbe, "--from", "127.0.0.66", "--to", peer.port.Local().Text(), "--wait", "0", "flood:40:200:500"}, 5000);
  const int64_t took = netkit::NowMs() - start;
  peer.Join();
  ASSERT_EQ(peer.received.size(), 40u) << testing::PrintToString(lines);
  // Numbers start at the third flood field, so the 40 bundles run from 500 to 539, and they must
  // arrive in that order.
  for (size_t i = 0; i < peer.received.size(); ++i)
    EXPECT_EQ(peer.received[i].second, netkit::FloodBundle(static_cast<uint32_t>(500 + i)));
  // 40 at 200 a second take at least 195 ms.
  EXPECT_GE(took, 195);
  // A flood prints one line for all its datagrams, while the closing count takes in each of them.
  EXPECT_EQ(lines, (std::vector<std::string>{"sent " + peer.port.Local().Text() + " flood n=40",
                                             "done sent=40 recv=0 ack=0 probe=0 plain=0 reliable=0 other=0"}));
}

TEST(NetProbeProgram, RefusesABadCommandLineWithUsage) {
  // Starts at 0, so that the 2 has to come from the program.
  int code = 0;
  const auto lines = netkit::RunToolLines({kProbe, "--to", "nowhere", "probe:0"}, 5000, &code);
  EXPECT_EQ(code, 2);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "net_probe: bad --to: nowhere");
}

}  // namespace
