// A known state for the player name, model and music command tests: the
// sound fixture's models, a host that records what the commands send, and
// a helper that runs a line as the console hands it over.
#pragma once
#include <string>
#include <vector>

#include "common/byte_io.h"
#include "common/text_words.h"
#include "game/sound/sound_commands.h"
#include "game/world/ports/demo_port.h"
#include "game/world/ports/net_port.h"
#include "tests/sound/model_fixture.h"

namespace vrltest {

struct HostState {
  bool started = true, in_menu = false, recording = false;
};
inline HostState g_host;
inline std::vector<std::string> g_sent;  // "rename 7 Name", "model 7 x+y", "demo-rename ..."

class CommandsTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    g_host = HostState{};
    g_sent.clear();
    auto& h = vrl::SoundToFrame();
    h.Started = [] { return g_host.started; };
    h.InMenu = [] { return g_host.in_menu; };
    vrl::DemoPort().Recording = [] { return g_host.recording; };
    vrl::NetPort().SendToAll = [](const uint8_t* m, size_t n, bool ack) {
      g_sent.push_back("all " + Message(m, n, ack));
    };
    vrl::NetPort().SendToHost = [](const uint8_t* m, size_t n, bool ack) {
      g_sent.push_back("host " + Message(m, n, ack));
    };
    vrl::DemoPort().WriteRecord = [](uint8_t kind, const uint8_t* body, size_t n) {
      std::vector<uint8_t> rec{kind};
      rec.insert(rec.end(), body, body + n);
      g_sent.push_back("demo " + Message(rec.data(), rec.size(), true));
    };
    g_host.started = false;
    WriteStandardModels();
    ASSERT_TRUE(vrl::LoadModels());
    g_host.started = true;
    vrl::ClearConsoleHistory();
  }

  // A message or record as text: "kind/size dxid text", checked to be the
  // fixed 34-byte layout (kind, dxid, short string of 30) and acknowledged.
  static std::string Message(const uint8_t* m, size_t n, bool ack) {
    vrl::ByteReader r(m, n);
    const int kind = r.U8();
    const int dxid = r.U16();
    const std::string text = r.FixedShortString(30);
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.Remaining(), 0u);
    EXPECT_EQ(n, 34u);
    EXPECT_TRUE(ack);
    return std::to_string(kind) + " " + std::to_string(dxid) + " " + text;
  }

  // Runs a console line as the console hands it over: the raw line and its
  // working copy (quotes removed, lower case).
  void Run(const std::string& raw) {
    std::string work;
    for (char c : raw)
      if (c != '"') work += c;
    work = vrl::LowerCase(work);
    const std::string word = vrl::GetNthWord(work, 0);
    EXPECT_TRUE(vrl::RunSoundCommand(word, raw, work)) << "no command " << word;
  }

  int AddPlayer(uint8_t control, uint8_t remote, uint16_t dxid, const char* model = "dovav+default") {
    vrl::Tplayer p;
    p.control = control;
    p.remote = remote;
    p.dxid = dxid;
    p.name = control == 1 ? "player2" : "player";
    p.model = model;
    return vrl::RegisterPlayer(p);
  }
};

}  // namespace vrltest
