// The chat window (offscreen) against a real ngircd on loopback, with a raw
// client in the test playing the other users; and its settings round trips.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTcpServer>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "chat/window/chat_form.h"
#include "chat/window/options_form.h"
#include "common/file_paths.h"
#include "common/ini_file.h"
#include "tests/chat/chat_bursts.h"
#include "tests/chat/irc_test_support.h"
#include "tests/common/no_file_growth.h"

using namespace vrl::chat;
using vrltest::IrcServerKind;
using vrltest::RawIrcClient;
using vrltest::TestIrcServer;
using vrltest::WaitFor;

namespace {

std::string WindowStr(const QString& q) { return q.toStdString(); }

class ChatWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("VRL_HOME", QByteArray::fromStdString(home_.Path()));
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data_.Path()));
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("VRLCHAT_SERVERS");
  }
  void TearDown() override {
    form_.reset();
    qunsetenv("VRL_HOME");
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("VRLCHAT_SERVERS");
  }
  bool StartServer() {
    if (!vrltest::IrcServerAvailable(IrcServerKind::Ngircd)) return false;
    return server_.Start();
  }
  void Servers(const QString& list) { qputenv("VRLCHAT_SERVERS", list.toUtf8()); }
  QString Loopback(quint16 port) const { return QStringLiteral("127.0.0.1:%1").arg(port); }
  void WriteIni(const std::string& text) { ASSERT_TRUE(vrl::WriteWholeFile(home_ / "vrlsetup.ini", text)); }
  std::string ReadIni() {
    std::string text;
    vrl::ReadWholeFile(home_ / "vrlsetup.ini", text);
    return text;
  }
  TForm1& Open() {
    form_ = std::make_unique<TForm1>();
    form_->show();
    return *form_;
  }
  QString Channel() const {
    TUser* tab = form_->FindTab(kChannel);
    return tab ? tab->PlainText() : QString();
  }
  bool WaitChannel(const QString& part, int ms = 20000) {
    return WaitFor([&] { return Channel().contains(part); }, ms);
  }
  QString Tab(const QString& caption) const {
    TUser* tab = form_->FindTab(caption);
    return tab ? tab->PlainText() : QString();
  }

  vrltest::TempDir home_, data_;
  TestIrcServer server_{IrcServerKind::Ngircd};
  std::unique_ptr<TForm1> form_;
};

TEST_F(ChatWindowTest, ConnectsJoinsAndTalksWithAnotherUser) {
  if (!StartServer()) GTEST_SKIP() << "ngircd is not available";
  Servers(Loopback(server_.Port()));
  WriteIni("[IRC_USER]\nNickName=ann\n");
  RawIrcClient bob;
  ASSERT_TRUE(bob.Connect(server_.Port(), "bob"));
  bob.Send("JOIN #vrl");
  ASSERT_FALSE(bob.WaitLine(" 366 ").isEmpty());

  TForm1& form = Open();
  EXPECT_TRUE(Channel().contains("Welcome to VRL Chat"));
  form.Connect();
  EXPECT_TRUE(Channel().contains(QStringLiteral("* Connecting to 127.0.0.1:%1").arg(server_.Port())));
  ASSERT_TRUE(WaitFor([&] { return form.NickEntries().contains("@bob") && form.NickEntries().contains("ann"); }));
  EXPECT_FALSE(bob.WaitLine(":ann!").isEmpty());  // bob sees ann join
  ASSERT_TRUE(WaitChannel("* Joining channel #vrl... Please wait..."));

  // What another user says.
  bob.Send(
      "PRIVMSG #vrl :hello \x03"
      "04ann");
  ASSERT_TRUE(WaitChannel("<bob> hello ann"));
  bob.Send("PRIVMSG ann :just between us");
  ASSERT_TRUE(WaitFor([&] { return Tab("bob").contains("<bob> just between us"); }));
  EXPECT_EQ(form.ActiveTabName().toStdString(), kChannel);  // the new tab is not made active
  EXPECT_EQ(form.TabIcon("bob"), 0);
  bob.Send(
      "PRIVMSG #vrl :\x01"
      "ACTION dances\x01");
  ASSERT_TRUE(WaitChannel("* bob dances"));

  // What the user types arrives exactly.
  form.SubmitInput("hi all");
  EXPECT_FALSE(bob.WaitLine("PRIVMSG #vrl :hi all").isEmpty());
  EXPECT_TRUE(Channel().contains("<ann> hi all"));
  form.SubmitInput("/ME waves");
  EXPECT_FALSE(bob.WaitLine("PRIVMSG #vrl :\x01"
                            "ACTION waves  \x01")
                   .isEmpty());
  EXPECT_TRUE(Channel().contains("* ann waves"));
  form.SubmitInput("/msg bob private  words");
  // (the server drops the trailing blank of the text)
  EXPECT_FALSE(bob.WaitLine("PRIVMSG bob :private words").isEmpty());
  EXPECT_TRUE(Channel().contains("/msg bob private  words"));
  form.SubmitInput("/msg bob");
  EXPECT_TRUE(Channel().endsWith("/msg bob"));
  form.ShowTab("bob");
  EXPECT_EQ(form.TabIcon("bob"), 1);
  form.SubmitInput("hello");
  EXPECT_FALSE(bob.WaitLine("PRIVMSG bob :hello").isEmpty());
  EXPECT_TRUE(Tab("bob").contains("<ann> hello"));
  form.ShowTab(kChannel);

  // Modes, nick changes, joins and quits keep the nick list right.
  bob.Send("MODE #vrl +v ann");
  ASSERT_TRUE(WaitFor([&] { return form.NickEntries().contains("+ann"); }));
  EXPECT_TRUE(Channel().contains("* bob sets mode +v ann"));
  bob.Send("NICK bobby");
  ASSERT_TRUE(WaitFor([&] { return form.NickEntries().contains("@bobby"); }));
  EXPECT_FALSE(form.NickEntries().contains("@bob"));
  EXPECT_TRUE(form.TabCaptions().contains("bobby"));
  RawIrcClient carl;
  ASSERT_TRUE(carl.Connect(server_.Port(), "carl"));
  carl.Send("JOIN #vrl");
  ASSERT_TRUE(WaitFor([&] { return form.NickEntries().contains("carl"); }));
  carl.Send("QUIT :off");
  ASSERT_TRUE(WaitChannel("* Quit: carl ("));
  EXPECT_FALSE(form.NickEntries().contains("carl"));

  // The own nick changes when the server confirms it.
  form.SubmitInput("/Nick annie");
  EXPECT_EQ(form.IrcClient().NickName.toStdString(), "ann");
  ASSERT_TRUE(WaitChannel("* ann is now known as annie"));
  EXPECT_EQ(form.IrcClient().NickName.toStdString(), "annie");
  EXPECT_TRUE(form.NickEntries().contains("+annie"));
  form.SubmitInput("/nick a");
  EXPECT_TRUE(Channel().endsWith("* Invalid nickname..."));

  // The log goes to the user's data folder.
  form.SubmitInput("/savelog");
  std::string log;
  ASSERT_TRUE(vrl::ReadWholeFile(data_ / "vrlchat/chatlog.txt", log));
  EXPECT_NE(log.find("<bob> hello ann"), std::string::npos);
  EXPECT_NE(log.find("* Log saved as chatlog.txt\n"), std::string::npos);
  EXPECT_EQ(log.substr(log.size() - 27), "* Log saved as chatlog.txt\n");

  // Being kicked ends the connection with QUIT.
  bob.Send("KICK #vrl annie :enough");
  ASSERT_TRUE(WaitChannel("* annie was kicked by bobby (enough)"));
  ASSERT_TRUE(WaitFor([&] { return !form.IrcClient().IsOpen(); }));
  ASSERT_TRUE(WaitChannel("* Disconnected..."));
  EXPECT_TRUE(form.NickEntries().isEmpty());
}

TEST_F(ChatWindowTest, MovesToTheNextServerOnRefusalAndKeepsRotating) {
  if (!StartServer()) GTEST_SKIP() << "ngircd is not available";
  const quint16 closed = vrltest::FreeLoopbackPort();
  Servers(Loopback(closed) + "," + Loopback(server_.Port()));
  RawIrcClient bob;
  ASSERT_TRUE(bob.Connect(server_.Port(), "bob"));
  bob.Send("JOIN #vrl");
  ASSERT_FALSE(bob.WaitLine(" 366 ").isEmpty());
  TForm1& form = Open();
  form.Connect();
  ASSERT_TRUE(WaitChannel("* Can't connect to server. No route to host. Trying another server..."));
  EXPECT_EQ(form.ServerIndex, 1);
  EXPECT_EQ(form.Options().Servers->currentIndex(), 1);
  ASSERT_TRUE(WaitFor([&] { return form.NickEntries().contains("@bob"); }));
  EXPECT_TRUE(form.IrcClient().IsRegistered());
  bob.Send("PRIVMSG #vrl :welcome back");
  ASSERT_TRUE(WaitChannel("<bob> welcome back")) << WindowStr(Channel());

  // Every server refuses: a line after each round, and the rounds go on
  // after a pause while the window keeps answering.
  form_.reset();
  server_.Stop();
  Servers(Loopback(closed) + "," + Loopback(vrltest::FreeLoopbackPort()));
  TForm1& second = Open();
  second.Connect();
  ASSERT_TRUE(WaitChannel("* No server accepted the connection. Trying again in 1 s...", 10000))
      << WindowStr(Channel());
  EXPECT_EQ(Channel().count("* Connecting to "), 2);
  ASSERT_TRUE(WaitChannel("* No server accepted the connection. Trying again in 2 s...", 10000))
      << WindowStr(Channel());
  EXPECT_EQ(Channel().count("* Connecting to "), 4);
  EXPECT_FALSE(second.IrcClient().IsOpen());
}

// What the window keeps is bounded: the oldest lines of a tab and the
// oldest typed lines go first.
TEST_F(ChatWindowTest, TabTextAndInputHistoryAreBounded) {
  TForm1& form = Open();
  for (int i = 0; i < kMaxTabLines + 20; ++i) form.AddChatLine(kChannel, QStringLiteral("line %1").arg(i), Qt::black);
  const QStringList lines = Channel().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  EXPECT_LE(lines.size(), kMaxTabLines);
  EXPECT_FALSE(lines.contains(QStringLiteral("line 0")));
  EXPECT_TRUE(lines.contains(QStringLiteral("line %1").arg(kMaxTabLines + 19)));
  for (int i = 0; i < kMaxInputHistory + 10; ++i) form.SubmitInput(QStringLiteral("typed %1").arg(i));
  EXPECT_EQ(form.InputHistory.size(), kMaxInputHistory);
  EXPECT_EQ(form.InputHistory.first(), QStringLiteral("typed %1").arg(kMaxInputHistory + 9));
  EXPECT_FALSE(form.InputHistory.contains(QStringLiteral("typed 0")));
}

// However many lines come between two updates of the view (a few, enough
// to push some out, a view's worth or more), the channel's view holds
// exactly the newest lines in order, each in its colour, and shows the
// newest one.
TEST_F(ChatWindowTest, ViewHoldsTheNewestLinesInTheirColours) {
  const QColor colours[] = {colours::kNavy, colours::kGreen, colours::kMaroon, colours::kRed, colours::kPurple};
  const struct {
    const char* what;
    std::vector<int> runs;
  } cases[] = {
      {"a few at a time", {1, 3, 10}},
      {"some pushed out", {kMaxTabLines - 10, 30, 7}},
      {"a view's worth onto a full view", {kMaxTabLines, kMaxTabLines}},
      {"more than a view, then a few", {1, kMaxTabLines + 250, 2 * kMaxTabLines, 5}},
  };
  for (const auto& c : cases) {
    TForm1& form = Open();
    TUser* tab = form.FindTab(kChannel);
    ASSERT_TRUE(tab != nullptr);
    auto* view = tab->findChild<QPlainTextEdit*>();
    ASSERT_TRUE(view != nullptr);
    QStringList expected = tab->PlainText().split(QLatin1Char('\n'));
    QList<QColor> expectedColours(expected.size());  // the window's own lines: not checked
    int n = 0;
    for (int run : c.runs) {
      for (int i = 0; i < run; ++i, ++n) {
        expected << QStringLiteral("line %1").arg(n);
        expectedColours << colours[n % 5];
        form.AddChatLine(kChannel, expected.last(), expectedColours.last());
      }
      tab->PlainText();  // the view takes what is pending
    }
    const qsizetype keep = std::min<qsizetype>(expected.size(), kMaxTabLines);
    expected = expected.mid(expected.size() - keep);
    expectedColours = expectedColours.mid(expectedColours.size() - keep);
    const QTextDocument* document = view->document();
    ASSERT_EQ(document->blockCount(), keep) << c.what;
    int row = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next(), ++row) {
      ASSERT_EQ(WindowStr(block.text()), WindowStr(expected[row])) << c.what << ", row " << row;
      if (expectedColours[row].isValid()) {
        ASSERT_EQ(block.begin().fragment().charFormat().foreground().color(), expectedColours[row])
            << c.what << ", row " << row;
      }
    }
    const QScrollBar* bar = view->verticalScrollBar();
    EXPECT_EQ(bar->value(), bar->maximum()) << c.what;
  }
}

TEST_F(ChatWindowTest, RefusedNickAndServicesAreHandledSafely) {
  if (!StartServer()) GTEST_SKIP() << "ngircd is not available";
  Servers(Loopback(server_.Port()));
  WriteIni("[IRC_USER]\nNickName=ann\n");
  RawIrcClient taker, fake;
  ASSERT_TRUE(taker.Connect(server_.Port(), "ann"));
  // No services on this server: a user takes the service's nick.
  ASSERT_TRUE(fake.Connect(server_.Port(), "NickServ"));
  TForm1& form = Open();
  form.NickServPassword = "hunter2";
  form.Connect();
  // The nick is refused: a generated one within NICKLEN (9) is used.
  ASSERT_TRUE(WaitFor([&] { return form.IrcClient().IsRegistered(); }));
  const QString nick = form.IrcClient().NickName;
  EXPECT_TRUE(nick.startsWith("vrl_u")) << WindowStr(nick);
  EXPECT_LE(nick.size(), 9);
  ASSERT_TRUE(WaitFor([&] { return form.NickEntries().contains("@" + nick); }))
      << WindowStr(form.NickEntries().join(",")) << "\n"
      << WindowStr(Channel());
  // Identification went to the server's alias, which this server lacks.
  ASSERT_TRUE(WaitChannel("421"));
  EXPECT_FALSE(Channel().contains("hunter2"));
  form.SubmitInput("/ns identify hunter2");
  form.SubmitInput("/msg NickServ identify hunter2");
  form.SubmitInput("/identify hunter2");
  EXPECT_TRUE(Channel().contains("/ns identify ***"));
  EXPECT_TRUE(Channel().contains("/msg nickserv identify ***"));
  fake.Send("PRIVMSG " + nick + " :You are now identified");
  ASSERT_TRUE(WaitFor([&] { return Tab("NickServ").contains("<NickServ> You are now identified"); }));
  EXPECT_FALSE(Channel().contains("* NICKSERV:"));
  WaitFor([] { return false; }, 500);
  for (const QString& l : fake.Lines()) EXPECT_FALSE(l.contains("hunter2")) << WindowStr(l);
  EXPECT_FALSE(Channel().contains("hunter2"));
}

TEST_F(ChatWindowTest, InputLineWithoutConnectionAndHistory) {
  TForm1& form = Open();
  form.SubmitInput("one");
  EXPECT_TRUE(Channel().contains("<" + form.IrcClient().NickName + "> one\n* Not connected..."));
  form.SubmitInput("two");
  form.SubmitInput("three");
  form.InputLine()->clear();
  form.HistoryOlder();
  EXPECT_EQ(WindowStr(form.InputLine()->text()), "three");
  form.HistoryOlder();
  EXPECT_EQ(WindowStr(form.InputLine()->text()), "two");
  form.HistoryNewer();
  EXPECT_EQ(WindowStr(form.InputLine()->text()), "one");
  form.HistoryNewer();
  EXPECT_EQ(WindowStr(form.InputLine()->text()), "two");
  form.SubmitInput("");
  EXPECT_EQ(form.InputHistory.size(), 3);
  // Keys released in the input line: Up, Esc, F7.
  auto release = [&](int key) {
    QKeyEvent event(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(form.InputLine(), &event);
  };
  form.HistoryIndex = 0;
  release(Qt::Key_Up);
  EXPECT_EQ(WindowStr(form.InputLine()->text()), "three");
  release(Qt::Key_Escape);
  EXPECT_TRUE(form.InputLine()->text().isEmpty());
  form.InputLine()->setText("dances");
  release(Qt::Key_F7);
  EXPECT_TRUE(Channel().endsWith("* " + form.IrcClient().NickName + " dances \n* Not connected..."))
      << WindowStr(Channel());
  EXPECT_TRUE(form.InputLine()->text().isEmpty());
  form.SubmitInput("/clear");
  EXPECT_TRUE(Channel().isEmpty());
  form.ShowTab("Zed");
  EXPECT_EQ(WindowStr(form.ActiveTabName()), "Zed");
  form.CloseTab(0);  // the channel tab stays
  EXPECT_TRUE(form.TabCaptions().contains(kChannel));
  form.CloseTab(1);
  EXPECT_FALSE(form.TabCaptions().contains("Zed"));
}

// "View help file" shows help/vrlchat.hlp below the program's folder in a
// window; without it a line says so. The file that ships with the chat
// names every command of the input line.
TEST_F(ChatWindowTest, HelpFileIsShownWhenPresentAndNamesTheCommands) {
  const std::string shipped = std::string(VRL_BINARY_DIR) + "/chat/help/vrlchat.hlp";
  std::string help;
  ASSERT_TRUE(vrl::ReadWholeFile(shipped, help));
  for (const char* cmd : {"/me", "/msg", "/query", "/nick", "/identify", "/ns", "/cs", "/ms", "/xjoin", "/savelog",
                          "/clear", "/connect", "/quit", "/exit", "F7", "F12"})
    EXPECT_NE(help.find(cmd), std::string::npos) << cmd;

  TForm1& form = Open();
  const QString folder = form.ProgramFolder() + QStringLiteral("/help");
  const QString file = folder + QStringLiteral("/vrlchat.hlp");
  QFile::remove(file);
  form.ViewHelpFile();
  EXPECT_TRUE(Channel().endsWith("* Help file not found...")) << WindowStr(Channel());
  auto* window = form.findChild<QDialog*>(QStringLiteral("helpWindow"));
  EXPECT_TRUE(window == nullptr || !window->isVisible());

  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(QFile::copy(QString::fromStdString(shipped), file));
  form.ViewHelpFile();
  QFile::remove(file);
  window = form.findChild<QDialog*>(QStringLiteral("helpWindow"));
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  auto* text = window->findChild<QTextBrowser*>();
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->toPlainText().contains("/xjoin"));
}

TEST_F(ChatWindowTest, SettingsRoundTripKeepsTheGameSections) {
  // As the game writes it: Windows line ends.
  const std::string game =
      "[video]\r\nwidth=800\r\nheight=600\r\n\r\n[sound]\r\nvolume=70\r\n\r\n[orbana]\r\naddress=lobby\r\n";
  WriteIni(game +
           "[IRC_OPTIONS]\r\nPassword=oldsecret\r\nSERVERID=259\r\nFontSize=259\r\n[IRC_USER]\r\nNickName=a\r\n");
  {
    TForm1& form = Open();
    EXPECT_EQ(WindowStr(form.NickServPassword), "oldsecret");  // from an older version's file
    EXPECT_EQ(form.ServerIndex, 0);
    EXPECT_EQ(form.ChatFontSize, 255);
    EXPECT_TRUE(form.IrcClient().NickName.startsWith("vrl_user"));  // "a" is not a valid nick
    form.Options().TimeStamp->setChecked(true);
    form.Options().Flash->setChecked(false);
    EXPECT_FALSE(form.FlashOnMessage);
    form.Options().QuitMsg->setText("gone fishing");
    EXPECT_EQ(WindowStr(form.IrcClient().QuitMessage), "gone fishing");
    form.Options().Password->setText("newsecret");
    form.close();
  }
  const std::string text = ReadIni();
  EXPECT_EQ(text.substr(0, game.size()), game);
  EXPECT_EQ(text.find("secret"), std::string::npos) << text;
  vrl::IniFile ini(home_ / "vrlsetup.ini");
  EXPECT_EQ(ini.ReadString("IRC_OPTIONS", "Password", "x"), "");
  EXPECT_EQ(ini.SectionKeys("IRC_OPTIONS"),
            (std::vector<std::string>{"Password", "SERVERID", "FontSize", "Maximized", "ConnectAtStartUp",
                                      "ShowTimeStamp", "FlashOnMessage", "QuitMessage", "FontName"}));
  // The password sits in the credential store, readable by the user only.
  const std::string store = data_ / "vrlchat/nickserv-password";
  std::string stored;
  ASSERT_TRUE(vrl::ReadWholeFile(store, stored));
  EXPECT_EQ(stored, "newsecret");
  struct stat st {};
  ASSERT_EQ(::stat(store.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A second run reads everything back.
  form_.reset();
  TForm1& again = Open();
  EXPECT_TRUE(again.ShowTimeStamps);
  EXPECT_FALSE(again.FlashOnMessage);
  EXPECT_EQ(WindowStr(again.NickServPassword), "newsecret");
  EXPECT_EQ(WindowStr(again.IrcClient().QuitMessage), "gone fishing");
  EXPECT_EQ(again.ChatFontSize, 255);
  const QString nick = again.IrcClient().NickName;
  EXPECT_EQ(WindowStr(nick), ini.ReadString("IRC_USER", "NickName", ""));
}

TEST_F(ChatWindowTest, PasswordStaysInTheFileWhenTheStoreFails) {
  // The data folder cannot be made (a file stands in its way): the store
  // refuses, so the password is kept where it was instead of being lost.
  ASSERT_TRUE(vrl::WriteWholeFile(data_ / "vrlchat", "not a folder"));
  WriteIni("[IRC_OPTIONS]\r\nPassword=keepme\r\n");
  TForm1& form = Open();
  EXPECT_EQ(WindowStr(form.NickServPassword), "keepme");
  form.close();
  EXPECT_EQ(vrl::IniFile(home_ / "vrlsetup.ini").ReadString("IRC_OPTIONS", "Password", ""), "keepme");
  struct stat st {};
  ASSERT_EQ(::stat((home_ / "vrlsetup.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A save that fails (a full disk here) keeps the file as it was and says
// so with the file and the reason: closing the Options dialog puts the
// line in the channel tab; a quit also shows it in a box, as the window
// goes; a close for a stop signal, which nobody may be there to answer,
// shows none.
TEST_F(ChatWindowTest, ASaveThatFailsIsSaidAndAtQuitShownInABox) {
  const std::string before = "[video]\r\nwidth=800\r\n[IRC_USER]\r\nNickName=keeper\r\n";
  const QString line = QString::fromStdString("* Settings not saved. Could not write " + home_ / "vrlsetup.ini" + ": " +
                                              std::strerror(EFBIG) + ".");
  for (const bool unattended : {false, true}) {
    SCOPED_TRACE(unattended ? "stop signal" : "quit");
    WriteIni(before);
    TForm1& form = Open();
    QStringList boxes;
    form.ShowMessage = [&boxes](const QString& text) { boxes.append(text); };
    {
      vrltest::NoFileGrowth full;
      form.Options().TimeStamp->setChecked(true);
      form.Options().Button2->click();
      EXPECT_TRUE(Channel().endsWith(line)) << WindowStr(Channel());
      EXPECT_TRUE(boxes.isEmpty());
      if (unattended) form.CloseUnattended();
      else form.close();
    }
    EXPECT_EQ(Channel().count(line), 2) << WindowStr(Channel());
    EXPECT_EQ(boxes, unattended ? QStringList{} : QStringList{line});
    EXPECT_EQ(ReadIni(), before);
    form_.reset();
  }
}

TEST_F(ChatWindowTest, PrivateTabsFromOthersAreLimited) {
  TForm1& form = Open();
  TircClient& irc = form.IrcClient();
  irc.ProcessReceived(QByteArray::fromStdString(vrltest::PrivateBurst("me", 100)));
  const QString full = QStringLiteral("* %1 private tabs are open, the most kept").arg(kMaxPrivateTabs);
  EXPECT_EQ(form.TabCaptions().size(), 1 + kMaxPrivateTabs);
  EXPECT_EQ(Channel().count(full), 1) << WindowStr(Channel());
  EXPECT_TRUE(Tab("p0").contains("hello from number 0"));
  EXPECT_TRUE(form.FindTab("p99") == nullptr);
  // A nick with a tab still talks in it.
  irc.ProcessReceived(":p5!u@h PRIVMSG me :again\r\n");
  EXPECT_TRUE(Tab("p5").contains("again"));
  // The player may still open one; a closed tab makes room for others.
  form.ShowTab("friend");
  EXPECT_EQ(form.TabCaptions().size(), 2 + kMaxPrivateTabs);
  form.CloseTab(1);
  form.CloseTab(1);
  irc.ProcessReceived(":late!u@h PRIVMSG me :first\r\n:later!u@h PRIVMSG me :second\r\n");
  EXPECT_TRUE(Tab("late").contains("first"));
  EXPECT_TRUE(form.FindTab("later") == nullptr);
  EXPECT_EQ(Channel().count(full), 2) << "said again once the limit is reached again";
}

TEST_F(ChatWindowTest, NickListFollowsBigNamesRepliesAndNetsplits) {
  TForm1& form = Open();
  TircClient& irc = form.IrcClient();
  irc.ProcessReceived(QByteArray::fromStdString(vrltest::NamesBurst("me", 20000)));
  QStringList entries = form.NickEntries();
  ASSERT_EQ(entries.size(), 20000);
  EXPECT_TRUE(entries.contains("@n0") && entries.contains("+n5") && entries.contains("n19999"));
  irc.ProcessReceived(QByteArray::fromStdString(vrltest::NetsplitBurst("me", 10000)));
  EXPECT_EQ(form.NickEntries().size(), 20000) << "the split nicks came and went";
  // Half of the names quit, renames and modes among them.
  std::string quits;
  for (int i = 0; i < 20000; i += 2) quits += ":n" + std::to_string(i) + "!u@h QUIT :bye\r\n";
  quits += ":n1!u@h NICK :renamed\r\n:op!o@h MODE #vrl +o n3\r\n:n7!u@h NICK :n9\r\n";
  irc.ProcessReceived(QByteArray::fromStdString(quits));
  entries = form.NickEntries();
  EXPECT_EQ(entries.size(), 9999);
  EXPECT_TRUE(entries.contains("renamed") && entries.contains("@n3") && entries.contains("n9"));
  EXPECT_FALSE(entries.contains("n0") || entries.contains("n1") || entries.contains("n7"));
  EXPECT_EQ(entries.filter(QRegularExpression("^[@+]?n9$")).size(), 1) << "n9 is listed once";
}

TEST_F(ChatWindowTest, BurstsRedrawAFewTimesASecond) {
  // A server of the test's own on this thread sends the bursts; the
  // channel's view and the nick list count their paints meanwhile.
  QTcpServer listener;
  ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
  Servers(Loopback(listener.serverPort()));
  WriteIni("[IRC_USER]\nNickName=me\n[IRC_OPTIONS]\nConnectAtStartUp=1\n");
  TForm1& form = Open();
  ASSERT_TRUE(WaitFor([&] { return listener.hasPendingConnections(); }));
  std::unique_ptr<QTcpSocket> peer(listener.nextPendingConnection());
  struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++paints;
      return false;
    }
  } counter;
  auto* view = form.FindTab(kChannel)->findChild<QPlainTextEdit*>();
  ASSERT_TRUE(view != nullptr);
  view->viewport()->installEventFilter(&counter);
  form.findChild<QListWidget*>()->viewport()->installEventFilter(&counter);
  peer->write(":irc.test 001 me :Welcome\r\n");
  ASSERT_TRUE(WaitFor([&] { return peer->readAll().contains("JOIN #vrl"); }));
  const std::string burst = vrltest::NamesBurst("me", 20000) + vrltest::ChannelBurst(20000) +
                            vrltest::MixedBurst("me", 30000, 500) + "PING :done\r\n";
  QElapsedTimer clock;
  clock.start();
  counter.paints = 0;
  peer->write(burst.data(), static_cast<qint64>(burst.size()));
  QByteArray answers;
  ASSERT_TRUE(WaitFor(
      [&] {
        answers += peer->readAll();
        return answers.contains("PONG done");
      },
      120000));
  const double seconds = clock.elapsed() / 1000.0;
  // Two views, four times a second each, and a few more at the edges.
  EXPECT_GT(counter.paints, 0) << "the views are drawn at all";
  EXPECT_LE(counter.paints, 8 * seconds + 6) << counter.paints << " paints in " << seconds << " s";
  EXPECT_TRUE(Channel().contains("line 29999 in the mix"));
  std::printf("%d paints in %.2f s\n", counter.paints, seconds);
}

}  // namespace
