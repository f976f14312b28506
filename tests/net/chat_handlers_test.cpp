// Chat, player sounds, teleport flashes and the plug-in warning as they
// arrive: what a client shows and plays, what a server passes on (team
// chat to the speaker's team mates only), and that nobody speaks or makes
// a sound for another player or as the server.
#include "game/net/chat_handlers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/protocol/sounds.h"
#include "game/world/objects/game_objects.h"
#include "game/world/ports/player_io.h"
#include "game/world/state/game_vars.h"
#include "tests/net/game_event_fixture.h"

namespace vrltest {
namespace {

// Team chat wraps the same SayMsg, so both forms carry the same player and text and differ in the
// message kind.
Bytes ChatLine(uint16_t player, const std::string& text, bool team = false) {
  vrl::SayMsg m;
  m.player = player;
  m.text.Assign(text);
  return team ? Encode(vrl::SayTeamMsg{m}) : Encode(m);
}

// Looks through every object slot and counts the live ones, since a teleport's effect on the world
// is seen here only as flash objects. Comparing through string_view compares the characters of the
// name.
int Flashes() {
  int n = 0;
  for (int i = 0; i < vrl::kMaxObjects; ++i) {
    const vrl::TMonoSprite* o = vrl::GameObject(i);
    if (o->dead == vrl::kObjLive && o->objname == std::string_view("flash")) ++n;
  }
  return n;
}

class ChatHandlers : public GameEventTest {
 protected:
  void SetUp() override {
    GameEventTest::SetUp();
    vrl::RegisterChatHandlers();
    // Set for every test here, the ServerChat ones included, because team chat is told apart by
    // the players' teams.
    vrl::Vars().gametype = 2;  // teamplay
  }
};

TEST_F(ChatHandlers, AClientShowsChatOfThePlayerOrOfTheServer) {
  Client();
  // On a client the other player carries the server's address and port, as his messages reach it
  // through the server.
  vrl::Tplayer* speaker = AddPlayer("Ann", 4, 1, kServerIp, kServerPort);
  // Both start at values the chat has to change: heard goes from 0 to 1 and silentframes from 300
  // to 0 once Ann's line arrives. Only the case with id 4 names her.
  speaker->heard = 0;
  speaker->silentframes = 300;
  const struct {
    const char* what;
    uint16_t id;
    Lines lines;
    std::vector<int> records;
  } cases[] = {
      {"the dedicated server", 0, {"^%Dedicated^7: ^5hi"}, {vrl::DDEMO_SAY}},
      {"a player", 4, {"Ann^7^n: ^5hi"}, {vrl::DDEMO_SAY}},
      {"no such player", 9, {}, {}},
  };
  // An unknown id, 9, still plays the talk sound but shows no line and records nothing. The sound
  // must therefore not depend on finding the player.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sounds().clear();
    records().clear();
    EXPECT_EQ(Receive(ChatLine(c.id, "hi")), c.lines);
    EXPECT_EQ(sounds(), std::vector<int>{vrl::SND_TALK});  // whoever speaks
    EXPECT_EQ(RecordKinds(), c.records);
  }
  EXPECT_EQ(speaker->heard, 1);
  EXPECT_EQ(speaker->silentframes, 0);
  EXPECT_EQ(records().size(), 0u);

  // While the menu is shown chat waits: nothing shown, nothing played.
  vrl::Frame().InMenu = 1;
  vrl::Net().pr = 0;  // past the sender filter, to the handler's own test
  sounds().clear();
  EXPECT_EQ(Receive(ChatLine(4, "hi")), Lines{});
  EXPECT_EQ(Receive(ChatLine(4, "hi", true)), Lines{});
  EXPECT_EQ(sounds(), std::vector<int>{});
}

// Which side hears is decided by comparing the local player's team with the speaker's. Team 2
// stands for no team and matches neither side, so that player sees nothing.
TEST_F(ChatHandlers, TeamChatShowsOnlyOnTheSpeakersSide) {
  Client();
  const struct {
    const char* what;
    uint8_t own_team, speaker_team;
    const char* location;
    Lines lines;
  } cases[] = {
      {"a team mate", 1, 1, "", {"Ann^7^n: ^5go"}},
      {"a team mate at a place", 1, 1, "Rail room", {"Ann^7^n (Rail room^7^n): ^5go"}},
      {"the other team", 0, 1, "", {}},
      {"no team", 2, 1, "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Ids 3 and 4 are used again in each case with other teams, so the players of the last case
    // have to go first.
    vrl::ResetPlayers();
    AddPlayer("me", 3, c.own_team);
    // A location, when there is one, is shown in brackets between the name and the text; an empty
    // one leaves no brackets.
    AddPlayer("Ann", 4, c.speaker_team, kServerIp, kServerPort)->location = c.location;
    sounds().clear();
    records().clear();
    EXPECT_EQ(Receive(ChatLine(4, "go", true)), c.lines);
    const bool shown = !c.lines.empty();
    EXPECT_EQ(sounds() == std::vector<int>{vrl::SND_TALK}, shown);
    // The check above would also pass for a hidden line that played some other sound. This one
    // demands silence then.
    EXPECT_EQ(sounds().empty(), !shown);
    EXPECT_EQ(RecordKinds() == std::vector<int>{vrl::DDEMO_SAY}, shown);
  }
}

// A server with its own red player and remote players: Ann (red, the
// speaker), Bob (red), Cid (blue), and a spectator.
class ServerChat : public ChatHandlers {
 protected:
  // The host's own player has no address and so gets nothing through the queue. Each remote peer's
  // port equals the last number of its address, which makes the queued entries easy to tell apart.
  void SetUp() override {
    ChatHandlers::SetUp();
    Server();
    AddPlayer("host", 1, 1);
    AddPlayer("Ann", 4, 1, "10.0.0.4", 4);
    AddPlayer("Bob", 5, 1, "10.0.0.5", 5);
    AddPlayer("Cid", 6, 0, "10.0.0.6", 6);
    vrl::Net().Spectators.push_back(vrl::TSpectator{"eye", "10.0.0.7", 7});
  }
};

TEST_F(ServerChat, ChatIsPassedOnAndTeamChatOnlyToTeamMates) {
  const struct {
    const char* what;
    bool team;
    // Each entry reads address:port, then the message kind (4 for chat, 67 for team chat), then
    // the reliable flag. Spectators come before players, and players follow in the order they were
    // added.
    std::vector<std::string> queued;
    Lines lines;
  } cases[] = {
      {"chat to all but the speaker, plain",
       false,
       {"10.0.0.7:7 4 0", "10.0.0.5:5 4 0", "10.0.0.6:6 4 0"},
       {"Ann^7^n: ^5hello"}},
      {"team chat to the team mates only", true, {"10.0.0.5:5 67 0"}, {"Ann^7^n: ^5hello"}},
  };
  vrl::Tplayer* ann = vrl::PlayerById(4);
  ASSERT_NE(ann, nullptr);
  // The speaker gets no copy back, while the server shows the line itself in both cases because
  // its own player is red like Ann. Team chat leaves out Cid, who is blue, and the spectator.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vrl::OutgoingQueue().clear();
    ann->silentframes = 300;
    EXPECT_EQ(Receive(ChatLine(4, "hello", c.team), "10.0.0.4", 4), c.lines);
    EXPECT_EQ(Queued(), c.queued);
    // The same bytes go on.
    for (const Bytes& b : QueuedBytes()) EXPECT_EQ(b, ChatLine(4, "hello", c.team));
    // A line in the player's name proves nothing of its receiving.
    EXPECT_EQ(ann->silentframes, 300);
  }
}

// Here the host speaks, so Ann is among the receivers. The server's own lines are queued reliable,
// flag 1, whereas the chat it passes on for others goes plain, flag 0.
TEST_F(ServerChat, TheServersOwnTeamChatReachesItsTeamMatesOnly) {
  const Lines shown = Run("say_team regroup");
  EXPECT_EQ(shown, Lines{"host^7^n: ^5regroup"});
  EXPECT_EQ(Queued(), (std::vector<std::string>{"10.0.0.4:4 67 1", "10.0.0.5:5 67 1"}));
  vrl::OutgoingQueue().clear();
  // Plain chat still goes to everyone.
  Run("say hello");
  EXPECT_EQ(Queued(),
            (std::vector<std::string>{"10.0.0.7:7 4 1", "10.0.0.4:4 4 1", "10.0.0.5:5 4 1", "10.0.0.6:6 4 1"}));
}

// With the sender filter off, the handlers themselves must match the named player to the sender's
// address and port. Id 0, the server, and id 1, the host's player, belong to no remote sender. A
// teleport names no player, so there the sender alone has to be a known one.
TEST_F(ServerChat, NobodySpeaksOrSoundsForAnotherOrAsTheServer) {
  vrl::Net().pr = 0;  // even past the sender filter
  const struct {
    const char* what;
    Bytes message;
    const char* from;
    uint16_t port;
  } cases[] = {
      {"chat as another player", ChatLine(5, "I quit"), "10.0.0.4", 4},
      {"team chat as another player", ChatLine(5, "I quit", true), "10.0.0.4", 4},
      {"chat as the server", ChatLine(0, "kicking all"), "10.0.0.4", 4},
      {"chat as the host's own player", ChatLine(1, "kicking all"), "10.0.0.4", 4},
      {"chat from a known address on another port", ChatLine(4, "hi"), "10.0.0.4", 5},
      {"chat from a stranger", ChatLine(4, "hi"), "10.0.0.66", 4},
      {"a sound of another player", Encode(vrl::PlayerSoundMsg{.sound = 1, .player = 5}), "10.0.0.4", 4},
      {"a sound as the server", Encode(vrl::PlayerSoundMsg{.sound = 1, .player = 0}), "10.0.0.4", 4},
      {"a flash from a stranger", Encode(vrl::TeleportMsg{.x = 64, .y = 64, .to_x = 96, .to_y = 96}), "10.0.0.66", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vrl::OutgoingQueue().clear();
    sounds().clear();
    records().clear();
    // A refused message must leave no trace at all: not shown, not passed on, not played, not
    // recorded and, for a teleport, no flash.
    EXPECT_EQ(Receive(c.message, c.from, c.port), Lines{});
    EXPECT_EQ(Queued(), std::vector<std::string>{});
    EXPECT_EQ(sounds(), std::vector<int>{});
    EXPECT_EQ(records(), std::vector<Bytes>{});
    EXPECT_EQ(Flashes(), 0);
  }
}

TEST_F(ChatHandlers, PlayerSoundsPlayAtThePlayerAndAreAlwaysRecorded) {
  Client();
  vrl::Tplayer* p = AddPlayer("Ann", 4, 1, kServerIp, kServerPort);
  // A value set on this player alone: kind 0 has to play the player's own jump sound, while kinds
  // 1 to 4 play fixed ones.
  p->jumpsound = 321;
  const struct {
    uint8_t kind;
    std::vector<int> sounds;
  } cases[] = {
      {0, {321}},  // the player's own jump
      {1, {vrl::SND_FLIGHT}},
      {2, {vrl::SND_JUMPPAD}},
      {3, {vrl::SND_DAMAGE3}},
      {4, {vrl::SND_NOAMMO}},
      {5, {}},
      {255, {}},
  };
  // Kinds above 4 have no sound, yet they are recorded with the kind unchanged. The record holds
  // its type, the player id as two bytes, low byte first (4, 0), and the kind.
  for (const auto& c : cases) {
    // The plus turns the uint8_t into an int, so the trace shows a number and not a character.
    SCOPED_TRACE(+c.kind);
    sounds().clear();
    records().clear();
    Receive(Encode(vrl::PlayerSoundMsg{.sound = c.kind, .player = 4}));
    EXPECT_EQ(sounds(), c.sounds);
    EXPECT_EQ(records(), (std::vector<Bytes>{{vrl::DDEMO_PLAYERSOUND, 4, 0, c.kind}}));
  }
  // No such player: only the record.
  sounds().clear();
  Receive(Encode(vrl::PlayerSoundMsg{.sound = 1, .player = 9}));
  EXPECT_EQ(sounds(), std::vector<int>{});
}

TEST_F(ServerChat, SoundsAndFlashesOfAPlayerArePassedOn) {
  const struct {
    const char* what;
    Bytes message;
    int flashes;
  } cases[] = {
      {"a jump", Encode(vrl::PlayerSoundMsg{.sound = 0, .player = 4}), 0},
      {"a teleport", Encode(vrl::TeleportMsg{.x = 64, .y = 64, .to_x = 96, .to_y = 160}), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Flashes left by an earlier case would be counted again.
    vrl::ResetGameObjects();
    vrl::OutgoingQueue().clear();
    Receive(c.message, "10.0.0.4", 4);
    // The first byte of an encoded message is its kind, so one expected list serves both messages.
    // The speaker is left out and the flag is 0, as with chat passed on.
    const int kind = c.message[0];
    EXPECT_EQ(Queued(), (std::vector<std::string>{"10.0.0.7:7 " + std::to_string(kind) + " 0",
                                                  "10.0.0.5:5 " + std::to_string(kind) + " 0",
                                                  "10.0.0.6:6 " + std::to_string(kind) + " 0"}));
    EXPECT_EQ(Flashes(), c.flashes);
  }
}

// Both ends of the teleport are tested, and one bad end refuses both flashes: {64, 64, 96, 497}
// has a good start but makes none. A little outside is allowed, as -16 shows, while -33 and 497
// are too far. The last two cases use the extremes of int16_t.
TEST_F(ChatHandlers, TeleportFlashesOutsideTheMapAreRefused) {
  Client();
  const struct {
    int16_t x, y, to_x, to_y;
    int flashes;
  } cases[] = {
      {64, 64, 96, 160, 2},  {-16, 0, 640, 480, 2},  // at the edge
      {-33, 64, 96, 160, 0}, {64, 64, 96, 497, 0},  {32767, 64, 96, 160, 0}, {64, -32768, 96, 160, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " " + std::to_string(c.to_x) + "," +
                 std::to_string(c.to_y));
    vrl::ResetGameObjects();
    Receive(Encode(vrl::TeleportMsg{.x = c.x, .y = c.y, .to_x = c.to_x, .to_y = c.to_y}));
    EXPECT_EQ(Flashes(), c.flashes);
  }
}

// The warning needs two things: the program is a client, and the message comes from its server.
// The filter stays off for both refusals below, so they rest on the handler's own tests.
TEST_F(ChatHandlers, TheExclusivePlugInIsWarnedOf) {
  Client();
  EXPECT_EQ(Receive(Encode(vrl::BotExclusiveMsg{})),
            (Lines{"^1: Warning: Server's dll file is switched to EXLUSIVE mode.",
                   "^1: Server cheating now possible. Hope this is trusted server."}));
  // From anyone else, or on a server: nothing.
  vrl::Net().pr = 0;
  EXPECT_EQ(Receive(Encode(vrl::BotExclusiveMsg{}), "10.0.0.66", kServerPort), Lines{});
  Server();
  EXPECT_EQ(Receive(Encode(vrl::BotExclusiveMsg{})), Lines{});
}

}  // namespace
}  // namespace vrltest
