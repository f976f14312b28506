// Datagrams from the probe reaching a game that hosts a match: probes are
// answered step by step, bundles are split into their messages in order,
// a zero-length entry is reported and skipped, the largest datagram is
// taken whole and a larger one is refused, and bundles whose counts or
// lengths lie harm nothing. The "ps" trace shows each message that reaches
// the dispatcher ("RECV address:port -- kind"); the kinds used here lie
// above the catalogue, so no handler acts on them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vrl_net_host.h"

namespace {

using vrltest::NetHost;

// A message of `kind` and `size` bytes in hex.
std::string Message(int kind, size_t size) {
  netkit::Bytes m(size, 0xA5);
  m[0] = static_cast<uint8_t>(kind);
  return netkit::Hex(m);
}

// Messages of `count` kinds from 100 on, each `size` bytes, as a step list.
std::string Messages(int count, size_t size) {
  std::string list;
  for (int i = 0; i < count; ++i) list += (i ? "," : "") + Message(100 + i, size);
  return list;
}

// The trace and error lines the game printed.
std::vector<std::string> Trace(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (l.rfind("console: RECV ", 0) == 0 || l.find("NETUNIT ERROR") != std::string::npos) out.push_back(l);
  return out;
}

class VrlNetBundles : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host_.Start("127.0.0.110")) << host_.Output();
    ASSERT_EQ(host_.Run("ps"), std::vector<std::string>{"console: PS ENABLED"});
    from_ = "127.0.0.111:" + std::to_string(netkit::FreePort("127.0.0.111"));
  }
  void TearDown() override { EXPECT_EQ(host_.Quit(), 0) << host_.Output(); }

  // Sends one step and then a probe; once the probe's answer came, every
  // line the step caused has been printed. Those lines; the probe's closing
  // counts in `counts`.
  std::vector<std::string> LinesOf(const std::string& step, std::string* counts = nullptr) {
    const size_t mark = host_.Lines().size();
    const auto lines = host_.Probe(from_, {"--stop-on-probe", "--wait", "3000", step, "probe:0"});
    EXPECT_FALSE(lines.empty());
    if (counts) *counts = lines.empty() ? "" : lines.back();
    EXPECT_TRUE(!lines.empty() && lines.back().find(" probe=1 ") != std::string::npos) << step;
    return host_.LinesSince(mark);
  }
  // The trace lines of a step.
  std::vector<std::string> TraceOf(const std::string& step, std::string* counts = nullptr) {
    return Trace(LinesOf(step, counts));
  }
  std::vector<std::string> Recv(std::initializer_list<int> kinds) {
    std::vector<std::string> out;
    for (int k : kinds) out.push_back(vrltest::RecvLine(from_, k));
    return out;
  }

  NetHost host_;
  std::string from_;
};

TEST_F(VrlNetBundles, ProbesAreAnsweredStepByStep) {
  // Step 0 is answered with step 1, step 1 with step 2; step 2 and unknown
  // steps get nothing.
  const auto lines =
      host_.Probe(from_, {"--wait", "400", "probe:0", "sleep:50", "probe:1", "sleep:50", "probe:2", "probe:7"});
  const std::string host = host_.Address().Text();
  EXPECT_EQ(vrltest::Starting(lines, "recv "), (std::vector<std::string>{"recv " + host + " size=3 probe step=1",
                                                                         "recv " + host + " size=3 probe step=2"}));
}

TEST_F(VrlNetBundles, MessagesArriveInBundleOrder) {
  struct Case {
    std::string what, step;
    std::vector<std::string> trace;
  };
  const std::vector<Case> cases = {
      {"three messages", "plain:" + Messages(3, 10), Recv({100, 101, 102})},
      {"twenty-two ten-byte messages (245 bytes)", "plain:" + Messages(22, 10),
       Recv({100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110,
             111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121})},
      {"a zero-length entry is reported and skipped",
       "plain:" + Message(100, 3) + ",-," + Message(101, 4),
       {vrltest::RecvLine(from_, 100), "console: NETUNIT ERROR: ZERO SIZED DATA!", vrltest::RecvLine(from_, 101)}},
      {"one 248-byte message, the largest datagram (252 bytes)", "plain:" + Message(104, 248), Recv({104})},
      {"a bundle of no messages", "plain:", {}},
      {"a 249-byte message (253 bytes) is refused whole", "plain:" + Message(105, 249), {}},
      {"twenty-three ten-byte messages do not fit one datagram", "plain:" + Messages(23, 10), {}},
      {"the same in an acknowledged bundle", "reliable:" + Message(106, 249), {}},
  };
  for (const Case& c : cases) {
    std::string counts;
    EXPECT_EQ(TraceOf(c.step, &counts), c.trace) << c.what;
    // Nothing but the probe's answer came back: a refused acknowledged
    // bundle is not acknowledged either.
    EXPECT_EQ(counts, "done sent=2 recv=1 ack=0 probe=1 plain=0 reliable=0 other=0") << c.what;
  }
}

TEST_F(VrlNetBundles, LyingCountsAndLengthsHarmNothing) {
  // Counts and lengths that run past the datagram, lengths that do not
  // match, datagrams of unknown kinds, acknowledgements of nothing: the game
  // reads no byte beyond the datagram, keeps answering, and says nothing of
  // them unless the trace is on.
  const std::vector<std::string> steps = {
      "hex:0005080164016502",            // five entries announced, two present
      "hex:000109ff6401",                // an entry longer than the datagram
      "hex:0001ff0164",                  // a total length beyond the datagram
      "hex:01050801640165",              // the same, acknowledged
      "hex:00",                          // a header cut short
      "hex:01",                          //
      "hex:0201020304",                  // an acknowledgement cut short
      "ack:deadbeef/9",                  // an acknowledgement of nothing
      "hex:04",                          // a probe cut short
      "hex:0a0b0c0d",                    // an unknown datagram kind
      "hex:ff" + std::string(600, 'e'),  // longer than any datagram of the game
  };
  const std::string sender = from_.substr(0, from_.find(':'));
  for (const std::string& step : steps) {
    const auto lines = LinesOf(step);
    // Whatever was taken was taken from inside the datagram: at most the
    // two entries present, each once.
    EXPECT_LE(Trace(lines).size(), 2u) << step;
    // With the trace on, what is said of a datagram names its sender.
    for (const std::string& l : lines) EXPECT_NE(l.find(sender), std::string::npos) << step << ": " << l;
  }
  // With the trace off, all of it passes in silence.
  ASSERT_EQ(host_.Run("ps"), std::vector<std::string>{"console: PS DISABLED"});
  for (const std::string& step : steps) EXPECT_EQ(LinesOf(step), std::vector<std::string>{}) << step;
  ASSERT_EQ(host_.Run("ps"), std::vector<std::string>{"console: PS ENABLED"});
  // Bundles far beyond the largest datagram, however well formed inside,
  // are refused whole: nothing of them reaches the dispatcher.
  for (const int entries : {23, 60, 255}) {
    std::string list;
    for (int i = 0; i < entries; ++i) list += (i ? "," : "") + Message(100 + i % 100, 248);
    EXPECT_EQ(TraceOf("plain:" + list), std::vector<std::string>{}) << entries << " entries of 248 bytes";
  }
  // Still whole: a proper bundle is traced as before.
  EXPECT_EQ(TraceOf("plain:" + Messages(2, 5)), Recv({100, 101}));
}

TEST_F(VrlNetBundles, SeededHostileDatagramsHarmNothing) {
  // A thousand datagrams of any content, bundles whose counts and lengths
  // lie among them, from a stranger: the game keeps running (the sanitizer
  // build stops at the first byte read or written out of bounds), answers
  // the probe after them, and ends cleanly (TearDown).
  for (const char* seed : {"1", "2"}) {
    host_.Probe(from_, {"--quiet", "--gap", "1", "--wait", "100", std::string("random:500:") + seed});
    // Answered only once everything before it was handled (from another
    // address, so that no late answer to the flood is counted).
    const auto lines = host_.Probe("127.0.0.112", {"--stop-on-probe", "--wait", "5000", "probe:0"});
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "done sent=1 recv=1 ack=0 probe=1 plain=0 reliable=0 other=0") << seed;
  }
}

}  // namespace
