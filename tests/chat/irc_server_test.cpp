// The IRC component against real servers (ngircd and InspIRCd) on loopback,
// with a second, independent client playing the other users.
#include <gtest/gtest.h>

#include "chat/irc_client.h"
#include "tests/chat/irc_test_support.h"

using namespace vrl::chat;
using vrltest::IrcServerKind;
using vrltest::RawIrcClient;
using vrltest::TestIrcServer;
using vrltest::WaitFor;

namespace {

// Fixture run once for each server kind. The clients are locals of the test bodies, so they are
// gone before the fixture members that their handlers write to. Handlers turn events into text
// entries, and the tests wait for an entry to appear instead of sleeping for a fixed time.
class IrcServerTest : public ::testing::TestWithParam<IrcServerKind> {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so a machine without this server reports a
    // skip, not a failure.
    if (!vrltest::IrcServerAvailable(GetParam())) GTEST_SKIP() << IrcServerName(GetParam()) << " is not installed";
  }
  // Must succeed before Wire is called, because Wire copies the port of the running server.
  bool StartServer(int pingSeconds = 60) { return server_.Start(pingSeconds); }

  // Sets up `irc` with a nick and an event log ("kind|args" entries).
  void Wire(TircClient& irc, const QString& nick) {
    irc.IrcAddr = "127.0.0.1";
    irc.IrcPort = QString::number(server_.Port());
    irc.NickName = nick;
    // The alternative differs from the nick by default; tests that need a certain one set it after
    // Wire.
    irc.AltNickName = nick + "_";
    irc.UserName = "vrltest";
    irc.RealName = "vrl test";
    // Sent lines go to their own list, so that the order of log_ reflects events only.
    irc.OnLineSent = [this](const QString& l) { sent_ << l; };
    irc.OnConnected = [this] { log_ << "connected"; };
    irc.OnRegistered = [this] { log_ << "registered"; };
    irc.OnDisconnect = [this] { log_ << "disconnect"; };
    irc.OnErrorMessage = [this](const QString& m) { log_ << "error|" + m; };
    // Pings are only counted, since how many arrive during a test depends on timing.
    irc.OnPing = [this](const QString&, const QString&) { ++pings_; };
    irc.OnRawData = [this](const QString& r) { log_ << "raw|" + r; };
    irc.OnJoinMsg = [this](const QString&, const QString& s, const QString& c, const QString&) {
      log_ << "join|" + s + "|" + c;
    };
    irc.OnPartMsg = [this](const QString&, const QString& s, const QString& c, const QString&) {
      log_ << "part|" + s + "|" + c;
    };
    irc.OnQuitMsg = [this](const QString&, const QString& s, const QString& m, const QString&) {
      log_ << "quit|" + s + "|" + m;
    };
    irc.OnNickChange = [this](const QString&, const QString& s, const QString& n, const QString&) {
      log_ << "nick|" + s + "|" + n;
    };
    // Builds one handler per message kind, as these events share a signature. The kind is captured
    // by value because the handler outlives this call.
    auto msg = [this](const QString& kind) {
      return [this, kind](const QString&, const QString& s, const QString& t, const QString& m, const QString&) {
        log_ << kind + "|" + s + "|" + t + "|" + m;
      };
    };
    irc.OnMAINSEVERChannelMsg = msg("chanmsg");
    irc.OnPrivateMsg = msg("privmsg");
    irc.OnMAINSEVERNoticeMsg = msg("notice");
    irc.OnNoticePrivateMsg = msg("privnotice");
    irc.OnMAINSERVERTopicMsg = msg("topic");
    irc.OnMAINSEVERKick = msg("kick");
    // The last field is the raw line with the sender's full prefix, whose host part varies, so
    // tests match only the start of this entry.
    irc.OnCTCPAction = [this](const QString&, const QString& s, const QString& t, const QString&, const QString& r) {
      log_ << "action|" + s + "|" + t + "|" + r;
    };
    irc.On353 = [this](const QString&, const QString& c, const QString& n, const QString&) {
      log_ << "353|" + c + "|" + n;
    };
    irc.On366 = [this](const QString& c, const QString&) { log_ << "366|" + c; };
    irc.On332 = [this](const QString& c, const QString& t, const QString&) { log_ << "332|" + c + "|" + t; };
    irc.On433 = [this](const QString& n, const QString&) { log_ << "433|" + n; };
    irc.OnUnknownNumeric = [this](const QString& n, const QString&) { log_ << "numeric|" + n; };
  }
  bool Logged(const QString& entry) const { return log_.contains(entry); }
  // Compares whole entries and looks at the entire log, so an entry from an earlier step satisfies
  // it at once. For a repeated event, clear the log or count the entries.
  bool WaitLogged(const QString& entry, int ms = 20000) {
    return WaitFor([&] { return Logged(entry); }, ms);
  }
  bool WaitLoggedPrefix(const QString& prefix, int ms = 20000) {
    return WaitFor(
        [&] {
          for (const QString& l : log_)
            if (l.startsWith(prefix)) return true;
          return false;
        },
        ms);
  }

  // Created along with the fixture, even for a test that is then skipped; the process is a matter
  // for StartServer.
  TestIrcServer server_{GetParam()};
  QStringList log_;
  QStringList sent_;
  int pings_ = 0;
};

// Follows one session from connecting to quitting and checks the order of the handshake: the
// connected event comes first, NICK goes out before USER, and the nick is the one given to Wire.
TEST_P(IrcServerTest, RegistersAndIsWelcomed) {
  ASSERT_TRUE(StartServer());
  TircClient irc;
  Wire(irc, "ann");
  irc.Connect();
  ASSERT_TRUE(WaitLogged("registered"));
  EXPECT_EQ(log_.indexOf("connected"), 0);
  EXPECT_TRUE(Logged("numeric|001"));
  ASSERT_GE(sent_.size(), 2);
  EXPECT_EQ(sent_[0].toStdString(), "NICK ann");
  EXPECT_TRUE(sent_[1].startsWith("USER vrltest 127.0.0.1 ")) << sent_[1].toStdString();
  EXPECT_TRUE(sent_[1].endsWith(" :vrl test"));
  // ISUPPORT is read from 005.
  ASSERT_TRUE(WaitLogged("numeric|005"));
  // The two servers announce different limits, which shows that the value is taken from the 005
  // line and is not a constant.
  EXPECT_EQ(irc.Support().nickLen, GetParam() == IrcServerKind::Ngircd ? 9 : 30);
  EXPECT_TRUE(irc.IsConnected());
  irc.QuitMessage = "see you";
  irc.Quit();
  // Checked without waiting, so Quit has to report the line before it returns. Only the end of the
  // connection is awaited.
  EXPECT_EQ(sent_.last().toStdString(), "QUIT :see you");
  ASSERT_TRUE(WaitLogged("disconnect"));
  EXPECT_FALSE(irc.IsOpen());
}

TEST_P(IrcServerTest, NickInUseAndTheAlternativeNick) {
  ASSERT_TRUE(StartServer());
  RawIrcClient other;
  // The other client must hold the nick before the component asks for it, or there would be no
  // conflict.
  ASSERT_TRUE(other.Connect(server_.Port(), "taken"));
  TircClient irc;
  Wire(irc, "taken");
  irc.AltNickName = "taken2";
  irc.Connect();
  ASSERT_TRUE(WaitLogged("433|taken"));
  EXPECT_FALSE(irc.IsRegistered());
  // With the automatic reaction, the alternative nick is tried once.
  TircClient second;
  Wire(second, "taken");
  second.AltNickName = "taken2";
  second.ChangeAltNick = TManualAuto::Auto;
  // Both clients write to the same log, so the entries of the first are removed before waiting for
  // the second.
  log_.clear();
  second.Connect();
  ASSERT_TRUE(WaitLogged("registered"));
  // NickName itself must follow the switch, so that it names the nick the server accepted.
  EXPECT_EQ(second.NickName.toStdString(), "taken2");
  EXPECT_TRUE(sent_.contains("NICK taken2"));
}

TEST_P(IrcServerTest, AnswersServerPingsOverSeveralIntervals) {
  // A short interval of 5 seconds lets three pings arrive well within the 60 seconds allowed
  // below.
  ASSERT_TRUE(StartServer(5));
  TircClient irc;
  Wire(irc, "pinger");
  irc.Connect();
  ASSERT_TRUE(WaitLogged("registered"));
  ASSERT_TRUE(WaitFor([&] { return pings_ >= 3; }, 60000)) << pings_ << " pings";
  EXPECT_TRUE(irc.IsConnected());
  EXPECT_FALSE(Logged("disconnect"));
  int pongs = 0;
  for (const QString& s : sent_) pongs += s.startsWith("PONG ") ? 1 : 0;
  // Equal counts mean that each ping got exactly one answer, neither missed nor doubled.
  EXPECT_EQ(pongs, pings_);
}

TEST_P(IrcServerTest, CtcpAnswersAsTheOtherUserSeesThem) {
  ASSERT_TRUE(StartServer());
  TircClient irc;
  Wire(irc, "ctcpme");
  irc.Connect();
  ASSERT_TRUE(WaitLogged("registered"));
  RawIrcClient other;
  ASSERT_TRUE(other.Connect(server_.Port(), "asker"));
  // The four requests up to TIME use up exactly what one sender is allowed. Another request added
  // among them would change which one goes unanswered.
  other.Send("PRIVMSG ctcpme :\x01VERSION\x01");
  // The first word is cut off because it is the sender's prefix, whose user and host part depends
  // on the server.
  EXPECT_EQ(other.WaitLine("VERSION").section(' ', 1).toStdString(), "NOTICE asker :\x01VERSION VRL Chat v1.0\x01");
  other.Send("PRIVMSG ctcpme :\x01PING 12345\x01");
  EXPECT_EQ(other.WaitLine("PING 12345").section(' ', 1).toStdString(), "NOTICE asker :\x01PING 12345\x01");
  other.Send("PRIVMSG ctcpme :\x01PING 1 2\x01");
  EXPECT_EQ(other.WaitLine("PING 1 2").section(' ', 1).toStdString(), "NOTICE asker :\x01PING 1 2\x01");
  other.Send("PRIVMSG ctcpme :\x01TIME\x01");
  const QString time = other.WaitLine("TIME");
  EXPECT_TRUE(time.contains("NOTICE asker :\x01TIME ")) << time.toStdString();
  EXPECT_TRUE(time.endsWith(QChar(1)));
  // The sender's quota is used up: a fifth request goes unanswered, while
  // the connection stays up.
  other.Send("PRIVMSG ctcpme :\x01VERSION\x01");
  // A plain message sent after the request serves as a marker: lines are handled in order, so once
  // it is logged the VERSION before it has been dealt with, and silence means refusal, not delay.
  other.Send("PRIVMSG ctcpme :hello after");
  ASSERT_TRUE(WaitLogged("privmsg|asker|ctcpme|hello after"));
  EXPECT_TRUE(other.WaitLine("VERSION", 1500).isEmpty());
  EXPECT_TRUE(irc.IsConnected());
}

TEST_P(IrcServerTest, ChannelEventsAndMessagesBothWays) {
  ASSERT_TRUE(StartServer());
  RawIrcClient op;
  ASSERT_TRUE(op.Connect(server_.Port(), "opnick"));
  // Being first in the channel makes this user its operator, which the later MODE and KICK need.
  // Waiting for 366 makes sure the join is complete before ann comes.
  op.Send("JOIN #t");
  ASSERT_FALSE(op.WaitLine("366").isEmpty());
  TircClient irc;
  Wire(irc, "ann");
  // Replaces the handler set by Wire, so it has to log the entry itself. Joining here ensures that
  // the server has accepted the registration first.
  irc.OnRegistered = [&] {
    log_ << "registered";
    irc.Join("#t");
  };
  irc.Connect();
  ASSERT_TRUE(WaitLogged("join|ann|#t"));
  ASSERT_TRUE(WaitLogged("366|#t"));
  QStringList names;
  for (const QString& l : log_)
    if (l.startsWith("353|#t|")) names += l.mid(7).split(' ', Qt::SkipEmptyParts);
  names.sort();
  EXPECT_EQ(names, (QStringList{"@opnick", "ann"})) << log_.join("\n").toStdString();
  ASSERT_FALSE(op.WaitLine("JOIN").isEmpty());

  op.Send("TOPIC #t :fresh topic");
  ASSERT_TRUE(WaitLogged("topic|opnick|#t|fresh topic"));
  op.Send("MODE #t +v ann");
  // MODE has no event of its own and shows up as raw data; the entry starts with the operator's
  // prefix.
  ASSERT_TRUE(WaitLoggedPrefix("raw|:opnick!"));
  op.Send("PRIVMSG #t :hello  all");
  // Both blanks must survive, so the text cannot have been put together again from tokens.
  ASSERT_TRUE(WaitLogged("chanmsg|opnick|#t|hello  all"));
  op.Send("NOTICE #t :public note");
  ASSERT_TRUE(WaitLogged("notice|opnick|#t|public note"));
  op.Send(
      "PRIVMSG #t :\x01"
      "ACTION waves\x01");
  ASSERT_TRUE(WaitLoggedPrefix("action|opnick|#t|:opnick!"));
  op.Send("PRIVMSG ann :just you");
  ASSERT_TRUE(WaitLogged("privmsg|opnick|ann|just you"));
  op.Send("NOTICE ann :quiet");
  ASSERT_TRUE(WaitLogged("privnotice|opnick|ann|quiet"));

  // What the component sends arrives exactly.
  EXPECT_TRUE(irc.SayToChannel("#t", "from ann"));
  // A target that is not a channel is refused with false and nothing is sent, which the short wait
  // further down confirms from the other side.
  EXPECT_FALSE(irc.SayToChannel("opnick", "not a channel"));
  irc.SayTo("opnick", "private ann");
  irc.SayTo("opnick",
            "\x01"
            "ACTION nods\x01");
  EXPECT_TRUE(op.WaitLine("PRIVMSG #t :from ann").startsWith(":ann!"));
  EXPECT_FALSE(op.WaitLine("PRIVMSG opnick :private ann").isEmpty());
  EXPECT_FALSE(op.WaitLine("PRIVMSG opnick :\x01"
                           "ACTION nods\x01")
                   .isEmpty());
  EXPECT_TRUE(op.WaitLine("not a channel", 500).isEmpty());
  // Text can never end the line early or smuggle in a line of its own.
  irc.SayTo("opnick", QString::fromUtf8("a\r\nQUIT :x\0b", 12));
  EXPECT_FALSE(op.WaitLine("PRIVMSG opnick :aQUIT :xb").isEmpty());
  EXPECT_TRUE(irc.IsConnected());
  // Lines are UTF-8 both ways.
  op.Send(QString::fromUtf8("PRIVMSG #t :gr\xc3\xbc\xc3\x9f dich"));
  ASSERT_TRUE(WaitLogged(QString::fromUtf8("chanmsg|opnick|#t|gr\xc3\xbc\xc3\x9f dich")));
  irc.SayToChannel("#t", QString::fromUtf8("\xe2\x82\xac 5"));
  EXPECT_FALSE(op.WaitLine(QString::fromUtf8("PRIVMSG #t :\xe2\x82\xac 5")).isEmpty());

  // Another user comes, leaves, comes again and quits.
  RawIrcClient guest;
  ASSERT_TRUE(guest.Connect(server_.Port(), "guest"));
  guest.Send("JOIN #t");
  ASSERT_TRUE(WaitLogged("join|guest|#t"));
  guest.Send("PART #t :gone");
  ASSERT_TRUE(WaitLogged("part|guest|#t"));
  guest.Send("JOIN #t");
  // The first join is still in the log, so only a count of two proves the second.
  ASSERT_TRUE(WaitFor([&] { return log_.count("join|guest|#t") == 2; }));
  guest.Send("QUIT :later");
  // Only the sender is matched, as the wording of the quit reason is up to the server.
  ASSERT_TRUE(WaitLoggedPrefix("quit|guest|"));
  op.Send("NICK opnew");
  ASSERT_TRUE(WaitLogged("nick|opnick|opnew"));

  // The own nick is changed and confirmed, then kicked.
  irc.ChangeNick("annie");
  ASSERT_TRUE(WaitLogged("nick|ann|annie"));
  // After the change the former nick becomes the alternative, replacing the "ann_" set by Wire.
  EXPECT_EQ(irc.AltNickName.toStdString(), "ann");
  op.Send("KICK #t annie :behave");
  // The kick is reported under "opnew", so the sender must come from the line as received after
  // the nick change.
  ASSERT_TRUE(WaitLogged("kick|opnew|#t|behave"));
}

TEST_P(IrcServerTest, RefusedConnectionIsReported) {
  const quint16 closedPort = vrltest::FreeLoopbackPort();
  TircClient irc;
  Wire(irc, "nobody");
  // Overrides the port from Wire, as no server is started in this test.
  irc.IrcPort = QString::number(closedPort);
  irc.Connect();
  ASSERT_TRUE(WaitLoggedPrefix("error|"));
  // The whole message is compared, number included, so its wording is part of what the component
  // promises.
  EXPECT_TRUE(Logged("error|Asynchronous socket error 10061")) << log_.join("\n").toStdString();
  EXPECT_FALSE(irc.IsOpen());
  // A failed host lookup names the lookup.
  log_.clear();
  // The .invalid domain is reserved and never resolves. The same object is used again, so a
  // refused attempt must leave it able to connect anew.
  irc.IrcAddr = "no-such-host.invalid";
  irc.Connect();
  ASSERT_TRUE(WaitLoggedPrefix("error|", 30000));
  EXPECT_TRUE(log_.last().contains("async lookup")) << log_.last().toStdString();
}

TEST_P(IrcServerTest, ServerClosingTheConnectionEndsIt) {
  ASSERT_TRUE(StartServer());
  TircClient irc;
  Wire(irc, "leaver");
  irc.Connect();
  ASSERT_TRUE(WaitLogged("registered"));
  // The server ends the session without a Quit from the client, which must still raise the
  // disconnect event and clear both the open and the registered state.
  server_.Stop();
  ASSERT_TRUE(WaitLogged("disconnect"));
  EXPECT_FALSE(irc.IsOpen());
  EXPECT_FALSE(irc.IsRegistered());
}

// GoogleTest accepts only letters, digits and underscores in these names, so IrcServerName must
// return nothing else, and a different name for each kind.
INSTANTIATE_TEST_SUITE_P(Servers, IrcServerTest, ::testing::Values(IrcServerKind::Ngircd, IrcServerKind::Inspircd),
                         [](const auto& info) { return std::string(vrltest::IrcServerName(info.param)); });

}  // namespace
