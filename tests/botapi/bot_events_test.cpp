// The events as the plug-in receives them: each port entry calls its
// export with the arguments converted as the boundary defines them (texts
// as short strings cut to 255, the damage as a word, the added player's
// record), an empty optional cell is not called, and a call nested deeper
// than any plug-in means is refused.
#include "game/botapi/bot_events.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bot_fixture.h"

namespace vrltest {
namespace {

// Fills the plug-in's export cells with small functions that append a line of text to one static
// list, sends events through the host, and compares the list with what should have arrived. The
// list is static because a plain function pointer cannot carry a reference to the fixture. SetUp
// empties it and the table test empties it again between steps, so a comparison sees the calls of
// its own step. The last test puts in a handler that calls the host back, to measure how deep the
// nesting goes.
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}
// Byte 0 is the length and the characters start at byte 1; no terminator is looked for, so a text
// of 255 characters reads back whole.
std::string Str(const uint8_t* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

class BotEvents : public BotHostTest {
 protected:
  void SetUp() override {
    BotHostTest::SetUp();
    Calls().clear();
    // Static storage keeps the address valid after SetUp returns, while the tests send their
    // events.
    static int fake_library;
    // A stand-in handle: the cells below are the test's own functions.
    vrl::BotHost().BotDllHandle = &fake_library;
    auto& cells = vrl::BotDll().BotDllExports;
    Set(
        cells[vrl::kEventBeginGame], +[] { Calls().push_back("BeginGame"); });
    Set(
        cells[vrl::kEventResetGame], +[] { Calls().push_back("ResetGame"); });
    Set(
        cells[vrl::kEventMapChanged], +[] { Calls().push_back("MapChanged"); });
    Set(
        cells[vrl::kRemoveAllPlayers], +[] { Calls().push_back("RemoveAllPlayers"); });
    Set(
        cells[vrl::kRemovePlayer], +[](uint16_t id) { Calls().push_back("RemovePlayer " + std::to_string(id)); });
    // This cell takes a zero-terminated C string, unlike the message and chat cells, whose texts
    // start with a length byte.
    Set(
        cells[vrl::kCmd], +[](const char* line) { Calls().push_back(std::string("CMD ") + line); });
    Set(
        cells[vrl::kEventConsoleMessage], +[](const uint8_t* t) { Calls().push_back("Message " + Str(t)); });
    Set(
        cells[vrl::kChatReceived],
        +[](uint16_t id, const uint8_t* t) { Calls().push_back("Chat " + std::to_string(id) + " " + Str(t)); });
    Set(
        cells[vrl::kDmgReceived], +[](uint16_t v, uint16_t a, uint16_t d) {
          Calls().push_back("Damage " + std::to_string(v) + " " + std::to_string(a) + " " + std::to_string(d));
        });
    Set(
        cells[vrl::kEventItemTaken], +[](uint8_t c, uint8_t r, uint8_t code, uint16_t id) {
          Calls().push_back("Item " + std::to_string(c) + " " + std::to_string(r) + " " + std::to_string(code) + " " +
                            std::to_string(id));
        });
    Set(
        cells[vrl::kEventDroppableWeaponTaken],
        +[](uint16_t o, uint16_t p) { Calls().push_back("Weapon " + std::to_string(o) + " " + std::to_string(p)); });
    Set(
        cells[vrl::kAddPlayer], +[](const TBotPlayerRecord* r) {
          Calls().push_back("Added " + std::to_string(r->dxid) + " " + Str(r->name) + " health " +
                            std::to_string(r->health));
        });
  }
  // Stores a function pointer as the untyped address a cell holds. The unary plus at the callers
  // turns each lambda into such a pointer. The signature is lost here, so the compiler cannot
  // notice one that differs from what the host calls.
  template <class Fn>
  static void Set(void*& cell, Fn fn) {
    cell = reinterpret_cast<void*>(fn);
  }
};

TEST_F(BotEvents, EachEventReachesItsExportWithItsArguments) {
  vrl::Tplayer added;
  added.name = "newcomer";
  added.dxid = 31;
  added.health = 90;
  const std::string long_text(300, 'y');
  struct Case {
    // A plain function pointer, so these lambdas cannot capture; the events that need the local
    // player or the long text are sent after the loop.
    void (*send)();
    std::string expected;
  } cases[] = {
      {[] { vrl::BotBeginGame(); }, "BeginGame"},
      {[] { vrl::BotResetGame(); }, "ResetGame"},
      {[] { vrl::BotMapChanged(); }, "MapChanged"},
      {[] { vrl::BotRemoveAllPlayers(); }, "RemoveAllPlayers"},
      {[] { vrl::BotRemovePlayer(513); }, "RemovePlayer 513"},
      {[] { vrl::BotCommand("Map \"DM2\""); }, "CMD Map \"DM2\""},
      {[] { vrl::BotConsoleMessage("^1red line"); }, "Message ^1red line"},
      {[] { vrl::BotChatReceived(9, "hello there"); }, "Chat 9 hello there"},
      {[] { vrl::BotDamageReceived(4, 0, 70000); }, "Damage 4 0 65535"},
      {[] { vrl::BotDamageReceived(4, 5, -3); }, "Damage 4 5 0"},
      {[] { vrl::BotItemTaken(250, 7, 26, 12); }, "Item 250 7 26 12"},
      {[] { vrl::BotDroppableWeaponTaken(800, 12); }, "Weapon 800 12"},
  };
  for (const Case& c : cases) {
    Calls().clear();
    c.send();
    // Comparing the whole list also fails when an event arrives twice or reaches a second recorded
    // export. In the damage rows 70000 is held at 65535, where a bare cast to 16 bits would give
    // 4464, and -3 becomes 0.
    EXPECT_EQ(Calls(), std::vector<std::string>{c.expected});
  }
  Calls().clear();
  vrl::BotAddPlayer(added);
  EXPECT_EQ(Calls(), std::vector<std::string>{"Added 31 newcomer health 0"}) << "only the identity is filled";
  Calls().clear();
  vrl::BotConsoleMessage(long_text);
  vrl::BotChatReceived(1, long_text);
  EXPECT_EQ(Calls(),
            (std::vector<std::string>{"Message " + long_text.substr(0, 255), "Chat 1 " + long_text.substr(0, 255)}));
}

TEST_F(BotEvents, EmptyCellsAreNotCalled) {
  auto& cells = vrl::BotDll().BotDllExports;
  // The other cells stay filled, so an empty list also shows that neither event was passed to
  // another export.
  cells[vrl::kEventConsoleMessage] = nullptr;
  cells[vrl::kEventItemTaken] = nullptr;
  vrl::BotConsoleMessage("unheard");
  vrl::BotItemTaken(1, 2, 3, 4);
  EXPECT_TRUE(Calls().empty());
}

// A plug-in that answers every message it hears by printing one.
TEST_F(BotEvents, AnEchoingPluginDoesNotRecurseWithoutEnd) {
  static int depth_seen;
  // The static outlives the test, so a repeated run in one process would otherwise start from the
  // old maximum.
  depth_seen = 0;
  vrl::BotDll().BotDllExports[vrl::kEventConsoleMessage] = reinterpret_cast<void*>(+[](const uint8_t*) {
    depth_seen = std::max(depth_seen, vrl::BotDll().CallDepth);
    vrl::BotConsoleMessage("again");
  });
  vrl::BotConsoleMessage("start");
  // More than 1 proves that the handler really was entered again from inside itself; without that
  // the upper bound would prove nothing.
  EXPECT_GT(depth_seen, 1);
  EXPECT_LE(depth_seen, 16);
  // The depth must be back at 0 after the refused call too, or later events would start with part
  // of the allowance used up.
  EXPECT_EQ(vrl::BotDll().CallDepth, 0);
}

}  // namespace
}  // namespace vrltest
