// The chat window's text logic: colour stripping, word helpers, nick checks,
// the nick list with the server's mode tables, what commands echo, the
// server list and the settings sections of vrlsetup.ini.
#include "chat/chat_text.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/file_paths.h"
#include "common/ini_file.h"
#include "tests/common/test_dir.h"

using namespace vrl::chat;

namespace {

std::string S(const QString& q) { return q.toStdString(); }

TEST(StripIrcColors, DropsCodesAndControls) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"\x03"
       "04hello",
       "hello"},
      {"\x03"
       "12,4text",
       "text"},
      {"a\x03"
       "9b",
       "ab"},
      {"abc\rdef", "def"},
      {"\x02"
       "bold\x1f under\x0f",
       "bold under"},
      {"line\nfeed", "linefeed"},
      {"\x03"
       "4,\x02"
       "5x",
       "x"},  // a control inside a colour code keeps it running
      {"\x03 7", " 7"},
      {"plain", "plain"},
      {"", ""},
      {"abc\r", ""},
      {"tail\x02", "tail"},
      {"\x0f", ""},
      {"one\rtwo\rthree \x03"
       "3,12x",
       "three x"},
  };
  for (const Case& c : cases) EXPECT_EQ(S(StripIrcColors(QString::fromUtf8(c.in))), c.out) << c.in;
  EXPECT_EQ(StripIrcColors(QString::fromUtf8("caf\xc3\xa9")), QString::fromUtf8("caf\xc3\xa9"));
}

TEST(ChatWords, WordAtAndWordsFrom) {
  // Words are runs of anything but blanks; runs of blanks count as one.
  const struct {
    const char* text;
    int n;
    const char* word;  // WordAt
    const char* from;  // WordsFrom
  } cases[] = {
      {"  /msg   bob hi ", 0, "/msg", "/msg bob hi "},
      {"  /msg   bob hi ", 1, "bob", "bob hi "},
      {"  /msg   bob hi ", 2, "hi", "hi "},
      {"  /msg   bob hi ", 3, "", ""},
      {"one", 3, "", ""},
      {"one", 0, "one", "one "},
      {"one", -1, "", "one "},
      {"/me  waves   hello", 1, "waves", "waves hello "},
      {"/msg Bob", 2, "", ""},
      {"", 0, "", ""},
      {"    ", 0, "", ""},
      {":n!u@h MODE #vrl +ov n n", 4, "n", "n n "},
      {"a\tb c", 0, "a\tb", "a\tb c "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(S(WordAt(c.text, c.n)), c.word) << c.text << " " << c.n;
    EXPECT_EQ(S(WordsFrom(c.text, c.n)), c.from) << c.text << " " << c.n;
  }
  EXPECT_EQ(S(TimeStampText(false, QTime(9, 5))), "");
  EXPECT_EQ(S(TimeStampText(true, QTime(9, 5))), "09:05 ");
}

TEST(ChatNicks, ValidityAndGeneratedNicks) {
  for (const char* bad : {"a", "", "a@b", "x+y", "a!b", "a:b", "a/b", "a\\b", "a`b", "a~b", "#chan"})
    EXPECT_FALSE(IsValidNick(QString::fromUtf8(bad))) << bad;
  for (const char* good : {"ab", "a b", "vrl_user12", "[x]"}) EXPECT_TRUE(IsValidNick(QString::fromUtf8(good))) << good;
  EXPECT_EQ(S(GeneratedNick("vrl_user", 123, 64)), "vrl_user123");
  EXPECT_EQ(S(GeneratedNick("vrl_user", 123, 9)), "vrl_us123");
  EXPECT_EQ(GeneratedNick("vrl_user", 7, 9).size(), 9);
}

TEST(NickList, ModeTableOfTheMarks) {
  // mode, present entry, resulting entry
  struct Case {
    const char* mode;
    const char* before;
    const char* after;
  } cases[] = {
      {"+o", "@ann", "@ann"}, {"+o", "+ann", "@ann"}, {"+o", "ann", "@ann"},  {"-o", "@ann", "ann"},
      {"-o", "+ann", "ann"},  {"-o", "ann", "ann"},   {"+v", "@ann", "@ann"}, {"+v", "+ann", "+ann"},
      {"+v", "ann", "+ann"},  {"-v", "@ann", "@ann"}, {"-v", "+ann", "ann"},  {"-v", "ann", "ann"},
  };
  for (const Case& c : cases) {
    TNickList list;
    list.Add("bob");
    list.Add(c.before);
    list.SetNickMode(c.mode, "ANN");
    EXPECT_EQ(list.Entries(), (QStringList{"bob", c.after})) << c.mode << " on " << c.before;
  }
  TNickList list;
  list.SetNickMode("+o", "zed");  // not listed: added without a mark
  EXPECT_EQ(list.Entries(), QStringList{"zed"});
}

TEST(NickList, ModeArgumentsFollowTheServerTables) {
  TNickList list;
  TServerSupport ngircd;
  ngircd.ParseIsupport(LineTokens(":s 005 me PREFIX=(qaohv)~&@%+ CHANMODES=beI,k,l,imnst CASEMAPPING=ascii :ok"));
  list.SetSupport(ngircd);
  list.Fill("alice bob ~owner %half &admin @+both carl");
  EXPECT_EQ(list.Entries(), (QStringList{"alice", "bob", "owner", "half", "admin", "@both", "carl"}));
  list.ApplyModes("+ov", "alice bob");
  EXPECT_EQ(list.Entries().mid(list.Entries().size() - 2), (QStringList{"@alice", "+bob"}));
  // Every letter that takes an argument consumes one, so the nicks after
  // them are the right ones.
  list.ApplyModes("+bkl-e+v", "*!*@bad key 10 *!*@ok carl");
  EXPECT_TRUE(list.Entries().contains("+carl"));
  EXPECT_EQ(list.Find("*!*@bad"), -1);
  list.ApplyModes("-l+hv", "half carl");
  EXPECT_TRUE(list.Entries().contains("+carl"));
  list.ApplyModes("+b", "mask");  // changes no nick
  EXPECT_EQ(list.Entries().size(), 7);
  // Nicks compare case-insensitively; no ghost entry is left behind.
  EXPECT_FALSE(list.Add("ALICE"));
  EXPECT_TRUE(list.Rename("Alice", "alicia"));
  EXPECT_TRUE(list.Entries().contains("@alicia"));
  EXPECT_FALSE(list.Rename("nobody", "x"));
  EXPECT_TRUE(list.Remove("OWNER"));
  EXPECT_FALSE(list.Remove("owner"));
  EXPECT_EQ(S(list.StripNickPrefix("@+~x")), "x");
  EXPECT_EQ(S(list.NickPrefix("+@x")), "@");
  // rfc1459 folding: [ and { are the same letter.
  TNickList rfc;
  rfc.Add("[dan]");
  EXPECT_FALSE(rfc.Add("{DAN}"));
}

TEST(NickList, MarksOnAManyNickListKeepTheOrderAndTheTable) {
  // Each mark moves its entry to the end and leaves a hole where it was;
  // the holes are closed as they come to outnumber the entries. Rounds of
  // two mode changes on each nick in turn, the second finding the entry the
  // first moved: after each round the nicks are in their first order with
  // their marks, each found at its place.
  TNickList list;
  QString names;
  for (int i = 0; i < 200; ++i) names += "n" + QString::number(i) + ' ';
  list.Fill(names);
  struct Round {
    const char* first;
    const char* second;
    const char* mark;
  } rounds[] = {{"+v", "+o", "@"}, {"-o", "+v", "+"}, {"+o", "-v", "@"}, {"-o", "-v", ""}};
  for (const Round& r : rounds) {
    for (int i = 0; i < 200; ++i) {
      list.SetNickMode(r.first, "N" + QString::number(i));
      list.SetNickMode(r.second, "n" + QString::number(i));
      ASSERT_EQ(list.Count(), 200);
    }
    QStringList expected;
    for (int i = 0; i < 200; ++i) expected << r.mark + QString("n") + QString::number(i);
    ASSERT_EQ(list.Entries(), expected) << r.first << r.second;
    for (int i = 0; i < 200; ++i) EXPECT_EQ(list.Find("n" + QString::number(i)), i) << r.first << r.second;
  }
}

TEST(NickList, FindsEveryNickAsTheListChanges) {
  // A names reply of thousands of nicks, as a large channel sends it: each
  // nick is found at its place, marks included, and none is listed twice.
  TNickList list;
  QString names;
  for (int i = 0; i < 3000; ++i) names += (i % 3 == 0 ? "@n" : "n") + QString::number(i) + ' ';
  list.Fill(names);
  list.Fill("@N1 n2999 +n5");  // the same nicks again: marks change, nothing is added
  ASSERT_EQ(list.Entries().size(), 3000);
  EXPECT_EQ(list.Find("N2999"), 2999);
  EXPECT_EQ(S(list.Entries()[1]), "@N1");
  EXPECT_EQ(S(list.Entries()[5]), "+n5");

  // Every change that moves or renames entries: each row is applied in
  // turn, then the nicks are looked up where they must be now.
  TNickList small;
  small.Fill("ann bob cat dan");
  struct Step {
    std::function<void(TNickList&)> change;
    QStringList entries;
  } steps[] = {
      {[](TNickList& l) { l.Remove("ANN"); }, {"bob", "cat", "dan"}},
      {[](TNickList& l) { l.SetNickMode("+o", "bob"); }, {"cat", "dan", "@bob"}},
      {[](TNickList& l) { l.Rename("Cat", "[eve]"); }, {"[eve]", "dan", "@bob"}},
      {[](TNickList& l) { l.Add("+fay"); }, {"[eve]", "dan", "@bob", "+fay"}},
      {[](TNickList& l) { l.ApplyModes("-o+v", "bob dan"); }, {"[eve]", "+fay", "bob", "+dan"}},
  };
  for (const Step& step : steps) {
    step.change(small);
    ASSERT_EQ(small.Entries(), step.entries);
    for (int i = 0; i < step.entries.size(); ++i)
      EXPECT_EQ(small.Find(step.entries[i].toUpper()), i) << S(step.entries[i]);
    EXPECT_EQ(small.Find("ann"), -1);
  }
  // A server that folds by rfc1459 rules makes "{EVE}" the same nick; one
  // that folds plain ASCII does not.
  TServerSupport ascii;
  ascii.ParseIsupport(LineTokens(":s 005 me CASEMAPPING=ascii :ok"));
  small.SetSupport(ascii);
  EXPECT_EQ(small.Find("{EVE}"), -1);
  EXPECT_EQ(small.Find("[EVE]"), 0);
  small.SetSupport(TServerSupport{});
  EXPECT_EQ(small.Find("{EVE}"), 0);
  small.Clear();
  EXPECT_EQ(small.Find("bob"), -1);
  EXPECT_TRUE(small.Add("bob"));
  EXPECT_EQ(small.Find("BOB"), 0);
}

TEST(ChatServices, EchoHidesSecretsAndServicesAreChecked) {
  struct Case {
    const char* typed;
    const char* echo;
  } cases[] = {
      {"/identify secret", "/identify"},
      {"/IDENT secret", "/ident"},
      {"/ns identify secret", "/ns identify ***"},
      {"/NickServ IDENTIFY nick secret", "/nickserv identify ***"},
      {"/cs identify #vrl secret", "/cs identify ***"},
      {"/msg NickServ identify secret", "/msg nickserv identify ***"},
      {"/msg nickserv help", "/msg nickserv help"},
      {"/msg Bob Hello", "/msg bob hello"},
      {"/JOIN #x", "/join #x"},
  };
  for (const Case& c : cases) EXPECT_EQ(S(CommandEcho(c.typed)), c.echo) << c.typed;
  EXPECT_TRUE(IsServicePrefix("NickServ!NickServ@services.example.net", "irc.example.net"));
  EXPECT_TRUE(IsServicePrefix("ChanServ!cs@irc.example.net", "irc.example.net"));
  EXPECT_FALSE(IsServicePrefix("NickServ!~evil@127.0.0.1", "irc.example.net"));
  EXPECT_FALSE(IsServicePrefix("Bob!b@services.example.net", "irc.example.net"));
  EXPECT_FALSE(IsServicePrefix("NickServ", ""));
}

TEST(ChatServers, ListFromTheSwitch) {
  const QList<TChatServer> list = ParseServerList(" 127.0.0.1:16667 ,bad, host.example:x,::1:7000,h:70000,b:1");
  ASSERT_EQ(list.size(), 3);
  EXPECT_EQ(S(list[0].host), "127.0.0.1");
  EXPECT_EQ(S(list[0].port), "16667");
  EXPECT_EQ(S(list[1].host), "::1");
  EXPECT_EQ(S(list[2].port), "1");
  qunsetenv("VRLCHAT_SERVERS");
  EXPECT_EQ(ChatServerList().size(), 4);
  for (const TChatServer& s : ChatServerList()) EXPECT_EQ(S(s.port), "6667");
  qputenv("VRLCHAT_SERVERS", "127.0.0.1:20001,127.0.0.1:20002");
  EXPECT_EQ(ChatServerList().size(), 2);
  qunsetenv("VRLCHAT_SERVERS");
}

int FixedRandom() { return 42; }

TEST(ChatSettings, DefaultsWithoutAFile) {
  vrl::IniFile ini;
  const TChatSettings s = ReadChatSettings(ini, 4, FixedRandom);
  EXPECT_EQ(S(s.NickName), "vrl_user42");
  EXPECT_EQ(S(s.AltNickName), "vrl_user_42");
  EXPECT_EQ(S(s.UserName), "vrl_user");
  EXPECT_FALSE(s.ShowTimeStamp);
  EXPECT_TRUE(s.FlashOnMessage);
  EXPECT_FALSE(s.ConnectAtStartUp);
  EXPECT_EQ(S(s.QuitMessage), "bye...");
  EXPECT_EQ(s.ServerId, 0);
  EXPECT_EQ(s.FontSize, 8);
}

TEST(ChatSettings, OnlyTheNamedValuesSwitchAndNumbersAreClamped) {
  struct Case {
    const char* options;
    bool flash, stamps;
    int server, font;
  } cases[] = {
      {"FlashOnMessage=no\nShowTimeStamp=yes\nSERVERID=2\n", true, false, 2, 8},
      {"FlashOnMessage=0\nShowTimeStamp=1\nSERVERID=7\n", false, true, 0, 8},
      {"SERVERID=259\nFontSize=259\n", true, false, 0, 255},
      {"SERVERID=-1\nFontSize=-5\n", true, false, 0, 1},
      {"SERVERID=abc\nFontSize=abc\n", true, false, 0, 8},
      {"SERVERID=3\nFontSize=12\n", true, false, 3, 12},
  };
  for (const Case& c : cases) {
    vrl::IniFile ini;
    ini.LoadFromText(std::string("[IRC_OPTIONS]\n") + c.options);
    const TChatSettings s = ReadChatSettings(ini, 4, FixedRandom);
    EXPECT_EQ(s.FlashOnMessage, c.flash) << c.options;
    EXPECT_EQ(s.ShowTimeStamp, c.stamps) << c.options;
    EXPECT_EQ(s.ServerId, c.server) << c.options;
    EXPECT_EQ(s.FontSize, c.font) << c.options;
  }
}

TEST(ChatSettings, RoundTripKeepsOtherSectionsAndKeyOrder) {
  vrltest::TempDir dir;
  const std::string path = dir / "vrlsetup.ini";
  const std::string game =
      "[video]\r\nwidth=1024\r\nheight=768\r\n\r\n[orbana]\r\naddress=lobby.example\r\nport=10003\r\n"
      "[DirectConnectHistory]\r\n0=10.0.0.1\r\n";
  ASSERT_TRUE(vrl::WriteWholeFile(path, game));
  TChatSettings s;
  s.NickName = "ann";
  s.AltNickName = "ann_";
  s.EmailAddr = "a@b.invalid";
  s.UserName = "annu";
  s.RealName = "Ann R";
  s.ShowTimeStamp = true;
  s.FlashOnMessage = false;
  s.QuitMessage = "later\nQUIT injected";
  s.ServerId = 2;
  s.FontName = "DejaVu Sans Mono";
  s.FontSize = 11;
  {
    vrl::IniFile ini(path);
    WriteChatSettings(ini, s);
    ASSERT_TRUE(ini.Save());
  }
  std::string text;
  ASSERT_TRUE(vrl::ReadWholeFile(path, text));
  EXPECT_EQ(text.substr(0, game.size()), game);  // the game's sections byte for byte
  vrl::IniFile ini(path);
  std::vector<std::string> keys = ini.SectionKeys("IRC_OPTIONS");
  EXPECT_EQ(keys, (std::vector<std::string>{"Maximized", "ConnectAtStartUp", "ShowTimeStamp", "FlashOnMessage",
                                            "Password", "QuitMessage", "SERVERID", "FontName", "FontSize"}));
  keys = ini.SectionKeys("IRC_USER");
  EXPECT_EQ(keys, (std::vector<std::string>{"NickName", "AltNickName", "EmailAddr", "UserName", "RealName"}));
  EXPECT_EQ(ini.SectionNames().size(), 5u);
  const TChatSettings back = ReadChatSettings(ini, 4, FixedRandom);
  EXPECT_EQ(S(back.NickName), "ann");
  EXPECT_EQ(S(back.RealName), "Ann R");
  EXPECT_TRUE(back.ShowTimeStamp);
  EXPECT_FALSE(back.FlashOnMessage);
  EXPECT_EQ(S(back.QuitMessage), "laterQUIT injected");
  EXPECT_EQ(back.ServerId, 2);
  EXPECT_EQ(S(back.FontName), "DejaVu Sans Mono");
  EXPECT_EQ(back.FontSize, 11);
  // A second write changes values in place and keeps the game's lines.
  s.NickName = "bob";
  WriteChatSettings(ini, s);
  ASSERT_TRUE(ini.Save());
  ASSERT_TRUE(vrl::ReadWholeFile(path, text));
  EXPECT_EQ(text.substr(0, game.size()), game);
  EXPECT_EQ(vrl::IniFile(path).ReadString("IRC_USER", "NickName", ""), "bob");
}

// A line of the file may hold a bare CR (the file splits lines at LF only).
// Such a value is read without it, so what is read is what a write keeps and
// no value carries a line break towards the server.
TEST(ChatSettings, BareCarriageReturnsInsideValuesReadAsWrittenBack) {
  struct Case {
    const char* section;
    const char* key;
    QString TChatSettings::*field;
  } cases[] = {
      {"IRC_USER", "NickName", &TChatSettings::NickName},
      {"IRC_USER", "RealName", &TChatSettings::RealName},
      {"IRC_OPTIONS", "Password", &TChatSettings::Password},
      {"IRC_OPTIONS", "QuitMessage", &TChatSettings::QuitMessage},
      {"IRC_OPTIONS", "FontName", &TChatSettings::FontName},
  };
  for (const Case& c : cases) {
    vrl::IniFile ini;
    ini.LoadFromText(std::string("[") + c.section + "]\r\n" + c.key + "=Player\roptions]\r\n");
    const TChatSettings s = ReadChatSettings(ini, 4, FixedRandom);
    EXPECT_EQ(S(s.*c.field), "Playeroptions]") << c.key;
    WriteChatSettings(ini, s);
    vrl::IniFile back;
    back.LoadFromText(ini.ToText());
    EXPECT_EQ(S(ReadChatSettings(back, 4, FixedRandom).*c.field), S(s.*c.field)) << c.key;
  }
}

TEST(ChatSettings, FoundUnderVrlHomeOrBesideTheProgram) {
  vrltest::TempDir dir;
  qputenv("VRL_HOME", QByteArray::fromStdString(dir.Path()));
  EXPECT_EQ(S(SettingsFilePath("/opt/vrl")), dir / "vrlsetup.ini");
  ASSERT_TRUE(vrl::WriteWholeFile(dir / "VRLSETUP.INI", "[video]\n"));
  EXPECT_EQ(S(SettingsFilePath("/opt/vrl")), dir / "VRLSETUP.INI");
  qunsetenv("VRL_HOME");
  EXPECT_EQ(S(SettingsFilePath(QString::fromStdString(dir.Path()))), dir / "basevrl/vrlsetup.ini");
}

}  // namespace

TEST(ChatText, RoundPauseGrowsToAMinute) {
  const struct { int rounds, ms; } cases[] = {{1, 1000}, {2, 2000}, {3, 4000}, {6, 32000}, {7, 60000}, {100, 60000}};
  for (const auto& c : cases) EXPECT_EQ(vrl::chat::RoundPauseMs(c.rounds), c.ms) << c.rounds;
}
