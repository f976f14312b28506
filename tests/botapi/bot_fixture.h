// A known world for the plug-in host's tests: the world's fixture, no
// library (or a stand-in handle where a test needs the gate open), the
// fault lines forgotten, and helpers to hand the routines what a plug-in
// hands them.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "game/botapi/bot_host.h"
#include "game/botapi/bot_routines.h"
#include "game/botapi/bot_text.h"
#include "game/world/ports/console_print.h"
#include "tests/world/fixtures/world_fixture.h"

namespace vrltest {

class BotHostTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    vrl::BotHost().BotDllHandle = nullptr;  // never a real library here
    vrl::ResetBotDllState();
    vrl::ForgetBotFaults();
    seen_ = vrl::ConsoleLinesPrinted();
  }
  void TearDown() override {
    vrl::BotHost().BotDllHandle = nullptr;
    vrl::ResetBotDllState();
    WorldTest::TearDown();
  }

  // A short string in a buffer of its own, as a plug-in passes one.
  struct Text {
    std::vector<uint8_t> bytes;
    explicit Text(const std::string& s, size_t buffer = 256) : bytes(buffer, 0) {
      bytes[0] = static_cast<uint8_t>(s.size());
      std::memcpy(bytes.data() + 1, s.data(), std::min(s.size(), buffer - 1));
    }
    vrl::PluginBytes View() const { return {bytes.data(), bytes.size()}; }
  };

  // The lines printed since the last call, colour codes kept, oldest first.
  std::vector<std::string> NewLines() {
    std::vector<std::string> lines;
    const uint64_t printed = vrl::ConsoleLinesPrinted();
    for (uint64_t i = printed; i > seen_; --i) lines.insert(lines.begin(), vrl::ConsoleHistoryLine(printed - i));
    seen_ = printed;
    return lines;
  }

  // A bot added by the routine, its slot (-1 when refused).
  int AddTestBot(const std::string& name, uint8_t team = 2) {
    const uint16_t dxid = vrl::AddBot(Text(name).View(), Text("dovav+default").View(), team);
    return dxid ? vrl::FindBot(dxid) : -1;
  }

 private:
  uint64_t seen_ = 0;
};

}  // namespace vrltest
