// The player name and model commands, the forced models, the model list
// and the music commands' table.
#include "tests/sound/commands_fixture.h"

namespace vrltest {
namespace {

// Run passes both the raw line and a lower-case copy without quotes; the name must come from the
// raw one, as its capitals and quotes survive. The player with control 2 is also called "player",
// so its unchanged name shows that renaming goes by control and not by the old name.
TEST_F(CommandsTest, NameKeepsCaseAndCutsTo30) {
  AddPlayer(0, 0, 11);
  AddPlayer(1, 0, 12);
  AddPlayer(2, 0, 13);
  Run("name");
  EXPECT_EQ(Printed().back(), "\"name\" is \"player^7^n\"");
  Run("name Big Bad Wolf");
  EXPECT_EQ(Printed().back(), "player^7^n renamed to Big Bad Wolf");
  EXPECT_EQ(vrl::Vars().name.Str(), "Big Bad Wolf");
  EXPECT_EQ(vrl::Player(0)->name.Str(), "Big Bad Wolf");
  EXPECT_EQ(vrl::Player(1)->name.Str(), "player2");
  EXPECT_EQ(vrl::Player(2)->name.Str(), "player");
  // Forty characters in all: "Al " and 37 x. The cut keeps the first 30, which is "Al " and 27 x,
  // in both the setting and the player.
  const std::string forty = "Al " + std::string(37, 'x');
  Run("name " + forty);
  EXPECT_EQ(vrl::Vars().name.Str(), forty.substr(0, 30));
  EXPECT_EQ(vrl::Player(0)->name.Str(), forty.substr(0, 30));
  Run("name \"^1Red ^7Baron\"");
  EXPECT_EQ(vrl::Vars().name.Str(), "\"^1Red ^7Baron\"");
  // A local game sends nothing.
  EXPECT_TRUE(g_sent.empty());
  Run("p2name Second One");
  EXPECT_EQ(Printed().back(), "player2^7^n renamed to Second One");
  EXPECT_EQ(vrl::Player(1)->name.Str(), "Second One");
  Run("p2name");
  EXPECT_EQ(Printed().back(), "\"p2name\" is \"Second One^7^n\"");
  // During playback: refused.
  vrl::Match().DemoPlaying = 1;
  // Only the last printed line is checked, but both settings are compared below, so a rename let
  // through by either command would show.
  Run("name Other");
  Run("p2name Other");
  EXPECT_EQ(Printed().back(), "Not able in demo.");
  EXPECT_EQ(vrl::Vars().name.Str(), "\"^1Red ^7Baron\"");
  EXPECT_EQ(vrl::Vars().p2name.Str(), "Second One");
}

// The remote player is registered first, so the local player is not at index 0. The 9 in the
// expected messages is the local player's dxid and would be 5 if the command took the first
// player.
TEST_F(CommandsTest, NameTellsTheServerAndTheDemo) {
  AddPlayer(255, 1, 5);  // a remote player
  AddPlayer(0, 0, 9);
  vrl::SetNetworkRole(vrl::NetRole::kClient);
  g_host.recording = true;
  Run("name Ann");
  // On a client: the record (53) and the message (0x2D) to the server.
  EXPECT_EQ(g_sent, (std::vector<std::string>{"demo 53 9 Ann", "host 45 9 Ann"}));
  // The sent list is emptied between steps, since it grows with each message and is compared as a
  // whole.
  g_sent.clear();
  g_host.recording = false;
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  // The name is already cut to 30 when it is sent. The server sends to all where the client sent
  // to the host, and with recording off no demo record appears.
  Run("name " + std::string(40, 'n'));
  EXPECT_EQ(g_sent, (std::vector<std::string>{"all 45 9 " + std::string(30, 'n')}));
  g_sent.clear();
  Run("p2name Bob");
  EXPECT_TRUE(g_sent.empty());
}

// In the menu the setting is checked against the loaded models. The text is lower-cased, and a
// name without a skin gets "+default", so Visor becomes visor+default. The skins in brackets are
// the model's others: sarge has blue, default and red, so choosing blue lists default and red. An
// unknown name falls back to dovav+default. The p2model answers carry no skin list.
TEST_F(CommandsTest, ModelInTheMenu) {
  g_host.in_menu = true;
  Run("model");
  EXPECT_EQ(Printed().back(), "\"model\" is \"dovav+default\"");
  Run("model sarge+blue");
  EXPECT_EQ(Printed().back(), "\"model\" is set to sarge+blue (more skins:  default, red)");
  EXPECT_EQ(vrl::Vars().model.Str(), "sarge+blue");
  Run("model Visor");
  EXPECT_EQ(vrl::Vars().model.Str(), "visor+default");
  EXPECT_EQ(Printed().back(), "\"model\" is set to visor+default (more skins:  red)");
  vrl::ClearConsoleHistory();
  Run("model doesnotexist");
  EXPECT_EQ(Printed(), (std::vector<std::string>{"invalid model+skin name.",
                                                 "\"model\" is set to dovav+default (more skins:  blue, red)"}));
  EXPECT_EQ(vrl::Vars().model.Str(), "dovav+default");
  Run("p2model nosuch");
  EXPECT_EQ(vrl::Vars().p2model.Str(), "dovav+default");
  EXPECT_EQ(Printed().back(), "\"p2model\" is set to dovav+default");
  Run("p2model sarge+red");
  EXPECT_EQ(Printed().back(), "\"p2model\" is set to sarge+red");
  Run("p2model");
  EXPECT_EQ(Printed().back(), "\"p2model\" is \"sarge+red\"");
  // Before the start-up has finished nothing is checked or printed.
  g_host.started = false;
  vrl::ClearConsoleHistory();
  Run("model NoSuch+Thing");
  EXPECT_EQ(vrl::Vars().model.Str(), "nosuch+thing");
  EXPECT_TRUE(Printed().empty());
  vrl::Match().DemoPlaying = 1;
  // The start-up flag is still off here, yet the refusal is printed, so playback is checked ahead
  // of the silent start-up case.
  Run("model sarge+red");
  EXPECT_EQ(Printed().back(), "Not able in demo.");
}

// In a game the command also changes the player, not just the setting. The walktex checks show
// that the textures were switched along with the name: it must be one past the SlotBase of the
// chosen model's entry.
TEST_F(CommandsTest, ModelInAGame) {
  AddPlayer(0, 0, 21);
  AddPlayer(1, 0, 22);
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  g_host.recording = true;
  Run("model visor+red");
  EXPECT_EQ(vrl::Player(0)->model.Str(), "visor+red");
  EXPECT_EQ(vrl::Player(0)->walktex, Entry("visor+red").SlotBase + 1);
  EXPECT_EQ(vrl::Player(1)->model.Str(), "dovav+default");
  // On a server: the record (54) and the message (0x2E) to all.
  EXPECT_EQ(g_sent, (std::vector<std::string>{"demo 54 21 visor+red", "all 46 21 visor+red"}));
  g_sent.clear();
  // An unknown name: the player gets a fallback, the setting the default.
  Run("model nosuch+x");
  EXPECT_TRUE(PrintedLine("invalid model+skin name (nosuch+x)"));
  EXPECT_EQ(vrl::Vars().model.Str(), "dovav+default");
  // Recording is still on, so the empty list shows that an unknown name goes neither to the demo
  // nor to the other players.
  EXPECT_TRUE(g_sent.empty());
  // The second player: no message to anyone.
  Run("p2model sarge+red");
  EXPECT_EQ(vrl::Player(1)->model.Str(), "sarge+red");
  EXPECT_EQ(vrl::Player(1)->walktex, Entry("sarge+red").SlotBase + 1);
  EXPECT_TRUE(g_sent.empty());
  Run("p2model nosuch");
  EXPECT_EQ(vrl::Vars().p2model.Str(), "dovav+default");
}

// A forced model changes only what is drawn for a player: walktex moves to the forced entry, and
// clearing the setting brings back the textures of the player's own model. Indexes follow the
// order of registration: 0 is local, 1 the bot, 2 the remote player.
TEST_F(CommandsTest, ForcedModels) {
  AddPlayer(0, 0, 1);
  AddPlayer(2, 0, 2, "visor+red");        // a bot
  AddPlayer(255, 1, 3, "visor+default");  // a remote player
  Run("enemymodel");
  EXPECT_EQ(Printed().back(), "\"enemymodel\" is undefined.");
  Run("enemymodel Sarge");
  EXPECT_EQ(Printed().back(), "\"enemymodel\" changed to \"sarge+default\"");
  EXPECT_EQ(vrl::Vars().enemymodel.Str(), "sarge+default");
  // Applied to the bot and the remote player, not to the local one.
  EXPECT_EQ(vrl::Player(1)->walktex, Entry("sarge+default").SlotBase + 1);
  EXPECT_EQ(vrl::Player(2)->walktex, Entry("sarge+default").SlotBase + 1);
  // Registering a player here leaves walktex at 0, so 0 means that the command never touched the
  // local player.
  EXPECT_EQ(vrl::Player(0)->walktex, 0);
  Run("enemymodel");
  EXPECT_EQ(Printed().back(), "\"enemymodel\" is \"sarge+default\"");
  Run("enemymodel nosuch+skin");
  EXPECT_EQ(Printed().back(), "Invalid enemy model. \"enemymodel\" now undefined.");
  EXPECT_TRUE(vrl::Vars().enemymodel.Empty());
  EXPECT_EQ(vrl::Player(1)->walktex, Entry("visor+red").SlotBase + 1);  // back to its own
  // Allowed during playback.
  vrl::Match().DemoPlaying = 1;
  Run("teammodel dovav+blue");
  EXPECT_EQ(Printed().back(), "\"teammodel\" changed to \"dovav+blue\"");
  Run("teammodel nosuch");
  EXPECT_EQ(Printed().back(), "Invalid enemy model. \"teammodel\" now undefined.");
  Run("teammodel");
  EXPECT_EQ(Printed().back(), "\"teammodel\" is undefined.");
}

// The names come out in alphabetical order, one line for each model and skin pair: three for
// dovav, three for sarge and two for visor make the 8 in the heading.
TEST_F(CommandsTest, ModelsList) {
  Run("modelslist");
  std::vector<std::string> expect = {"^2--- Models List (8) ---",
                                     "dovav+blue",
                                     "dovav+default",
                                     "dovav+red",
                                     "sarge+blue",
                                     "sarge+default",
                                     "sarge+red",
                                     "visor+default",
                                     "visor+red",
                                     "^2------------------"};
  EXPECT_EQ(Printed(), expect);
  g_host.started = false;
  vrl::ClearConsoleHistory();
  Run("modelslist");
  // Before start-up has finished the heading still gives the full count, but no names are listed.
  EXPECT_EQ(Printed(), (std::vector<std::string>{"^2--- Models List (8) ---", "^2------------------"}));
}

TEST_F(CommandsTest, MusicCommandsInTheTable) {
  const char* words[] = {"name",    "p2name",  "model",   "p2model",  "enemymodel", "teammodel", "modelslist",
                         "mp3play", "mp3next", "mp3stop", "mp3reset", "midiplay",   "midinext",  "midistop"};
  // The size is asserted first because the loop below indexes the table by the length of the word
  // list. A command added, removed or moved in the table must be changed here too.
  ASSERT_EQ(vrl::SoundCommands().size(), std::size(words));
  // An unknown word returns false. This goes to RunSoundCommand directly because the Run helper
  // expects the command to exist.
  EXPECT_FALSE(vrl::RunSoundCommand("randommodels", "randommodels", "randommodels"));
  for (size_t i = 0; i < std::size(words); ++i) EXPECT_STREQ(vrl::SoundCommands()[i].word, words[i]);
  vrl::Sound().SoundEnabled = 1;
  // With no mp3list.dat to find, play prints the message and starts nothing. Stop still prints its
  // line although nothing was playing.
  Run("mp3play");
  EXPECT_TRUE(PrintedLine("file mp3list.dat not found in the basevrl\\music\\"));
  EXPECT_FALSE(vrl::Mp3Playing());
  Run("mp3stop");
  EXPECT_EQ(Printed().back(), "vrlamp - ^5stopped");
}

}  // namespace
}  // namespace vrltest
