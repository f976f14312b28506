// A known state of every layer the program shell drives: the frame, the
// world and the settings (the frame tests' fixture), the console with its
// own words, key binds and typing, the network's state, the menus, and the
// shell's own state.
#pragma once
#include <functional>
#include <memory>
#include <utility>

#include "game/app/app_state.h"
#include "game/app/key_router.h"
#include "game/botapi/bot_host.h"
#include "game/console/console_draw.h"
#include "game/console/console_exec.h"
#include "game/console/console_state.h"
#include "game/console/console_typing.h"
#include "game/demo/demo_state.h"
#include "game/menu/menu_state.h"
#include "game/net/net_state.h"
#include "game/net/send_operations.h"
#include "game/world/state/match_state.h"
#include "tests/frame/frame_fixture.h"
#include "tests/net/net_fixture.h"

namespace vrltest {

// What the stand-in plug-in's main loop does (see AppTest::FakePlugin).
inline std::function<void()>& PluginMainLoop() {
  static std::function<void()> fn;
  return fn;
}

// The endpoint's socket of the shell's tests: every datagram sent runs
// `on_send` first, so a test sees the state of the frame at the flush.
class SendWatch final : public ScriptedSocket {
 public:
  explicit SendWatch(std::function<void()> on_send) : on_send_(std::move(on_send)) {}
  int SendTo(const uint8_t* data, size_t size, uint32_t address, uint16_t port) override {
    on_send_();
    return ScriptedSocket::SendTo(data, size, address, port);
  }

 private:
  std::function<void()> on_send_;
};

// A plug-in taken as loaded and authorized, no library behind it: its main
// loop runs PluginMainLoop(). ForgetFakePlugin takes it away.
inline void FakePlugin(std::function<void()> main_loop) {
  static int fake_library;
  PluginMainLoop() = std::move(main_loop);
  vrl::BotHost().BotDllHandle = &fake_library;
  vrl::BotHost().BotDllAuthorized = 1;
  vrl::BotDll().BotDllExports[vrl::kMainLoop] = reinterpret_cast<void*>(+[] { PluginMainLoop()(); });
}
inline void ForgetFakePlugin() {
  PluginMainLoop() = nullptr;
  vrl::BotHost().BotDllHandle = nullptr;  // never a real library here
  vrl::ResetBotDllState();
}

class AppTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    vrl::ResetAppState();
    vrl::ForgetKeysDown();
    vrl::ResetNetwork();
    vrl::ResetDemoState();
    vrl::ResetConsoleState();
    vrl::ResetConsoleTyping();
    vrl::ResetConsoleDraw();
    vrl::ResetMenuState();
    vrl::ClearConsoleCommands();
    vrl::RegisterConsoleCommands();
  }

  // One plain message waits in the send queue for the next flush.
  static void QueueOneDatagram() {
    Script() = SocketScript{};
    const uint8_t message[] = {1, 2, 3};
    vrl::BNETSendData2IP_("10.0.0.2", 29991, message, sizeof message, false);
  }
  void TearDown() override {
    ForgetFakePlugin();
    vrl::ResetDemoState();
    vrl::ResetNetwork();
    vrl::ResetConsoleState();
    vrl::ResetMenuState();
    vrl::ResetAppState();
    FrameTest::TearDown();
  }
};

}  // namespace vrltest
