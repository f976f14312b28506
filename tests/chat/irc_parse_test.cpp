// Splitting, line assembly, decoding and the classification of server lines
// taken from real ngircd and InspIRCd sessions, and the automatic CTCP
// answers with their flood limit.
#include "chat/irc_parse.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "chat/irc_client.h"

using namespace vrl::chat;

namespace {

// The conversion yields UTF-8, so a QString can be compared with a plain literal: a decoded
// u-umlaut comes back as the two bytes c3 bc that the decoding test expects.
std::string ParsedStr(const QString& q) { return q.toStdString(); }

// Each case runs Split on a fresh TParaPhrase and compares the whole StringList. Without
// AllowEmptyString the empty pieces vanish, so "a,,b" gives two entries and "" gives none. With it
// they are kept, so "a,,b" gives three, ",a," has an empty piece at both ends, and "" gives one
// empty entry.
TEST(ParaPhrase, SplitsAtTheBreakString) {
  struct Case {
    const char* base;
    // The break is a whole string, not a set of characters: " :: " parts "x :: y :: z" into three.
    // An empty break string parts nothing, so "abc" must come back as one piece.
    const char* brk;
    bool allowEmpty;
    QStringList want;
  } cases[] = {
      {"a,,b", ",", false, {"a", "b"}},
      {"a,,b", ",", true, {"a", "", "b"}},
      {"abc", ",", false, {"abc"}},
      {"", ",", false, {}},
      {"", ",", true, {""}},
      {"x :: y :: z", " :: ", false, {"x", "y", "z"}},
      {"abc", "", false, {"abc"}},
      {",a,", ",", true, {"", "a", ""}},
  };
  for (const Case& c : cases) {
    TParaPhrase p;
    p.BaseString = QString::fromLatin1(c.base);
    p.BreakString = QString::fromLatin1(c.brk);
    p.AllowEmptyString = c.allowEmpty;
    // The leftover entry shows that Split replaces the list. If it appended, "stale" would turn up
    // in front of the wanted pieces.
    p.StringList = {"stale"};
    p.Split();
    EXPECT_EQ(p.StringList, c.want) << c.base << " at '" << c.brk << "'";
  }
}

// CopyFrom counts from 1: a start of 3 drops "he" from "hello", a start of 1 or less returns all
// of it, and a start past the end returns an empty string instead of failing. CopyTo takes a
// length, so 2 gives "he" and 0 gives nothing.
TEST(IrcText, HelpersOfTheComponent) {
  EXPECT_EQ(ParsedStr(CopyFrom("hello", 1)), "hello");
  EXPECT_EQ(ParsedStr(CopyFrom("hello", -3)), "hello");
  EXPECT_EQ(ParsedStr(CopyFrom("hello", 3)), "llo");
  EXPECT_EQ(ParsedStr(CopyFrom("hello", 9)), "");
  EXPECT_EQ(ParsedStr(CopyTo("hello", 2)), "he");
  EXPECT_EQ(ParsedStr(CopyTo("hello", 0)), "");
  EXPECT_TRUE(IsNumber("353"));
  // A leading minus counts as part of a number, while an empty string is not a number.
  EXPECT_TRUE(IsNumber("-12"));
  EXPECT_FALSE(IsNumber("abc"));
  EXPECT_FALSE(IsNumber(""));
  // The most significant byte comes first: 0x7F000001 reads as 7F.00.00.01, hence 127.0.0.1.
  EXPECT_EQ(ParsedStr(DccAddressToText(0x7F000001u)), "127.0.0.1");
  // 3232235777 is 192*2^24 + 168*2^16 + 1*2^8 + 1. This is the decimal form in which the DCC SEND
  // offers below carry their address.
  EXPECT_EQ(ParsedStr(DccAddressToText(3232235777u)), "192.168.1.1");
  EXPECT_EQ(ParsedStr(TextAfter(":a PRIVMSG #c :hi", ":a PRIVMSG #c :")), "hi");
  // A break at the very end leaves an empty text, whereas a missing break returns the whole input.
  // A caller can therefore not read an empty result as "break not found".
  EXPECT_EQ(ParsedStr(TextAfter(":a TOPIC #c :", ":a TOPIC #c :")), "");
  EXPECT_EQ(ParsedStr(TextAfter("no break", " :")), "no break");
  // The trim takes control characters as well as blanks: the tab, the 0x01 and the space all go,
  // and it stops at the "c".
  EXPECT_EQ(ParsedStr(TrimRight32(QString("abc \x01\t"))), "abc");
}

// Tokens are the runs between blanks; any number of blanks parts two.
TEST(IrcText, LineTokensAreTheRunsBetweenBlanks) {
  // A colon does not hold the rest of the line together here, so ":hi there" becomes two tokens,
  // and the colon stays on the first. Only the space separates; a tab remains inside its token.
  const struct {
    const char* line;
    QStringList tokens;
  } cases[] = {
      {"", {}},
      {"   ", {}},
      {"PING", {"PING"}},
      {":n!u@h PRIVMSG #vrl :hi there", {":n!u@h", "PRIVMSG", "#vrl", ":hi", "there"}},
      {"  lead  and   trail  ", {"lead", "and", "trail"}},
      {"tab\tstays one", {"tab\tstays", "one"}},
  };
  for (const auto& c : cases) EXPECT_EQ(LineTokens(QString::fromUtf8(c.line)), c.tokens) << c.line;
}

TEST(IrcText, DecodesUtf8WithWindows1252Fallback) {
  // These bytes are valid UTF-8 and must survive unchanged. Read as Windows-1252 they would become
  // four characters in place of two.
  EXPECT_EQ(ParsedStr(DecodeIrcLine(QByteArray("gr\xc3\xbc\xc3\x9f"))), "gr\xc3\xbc\xc3\x9f");
  // 0xFC alone is not UTF-8: Windows-1252 u-umlaut; 0x80 is the euro sign.
  EXPECT_EQ(DecodeIrcLine(QByteArray("gr\xfc\x80")), QString::fromUtf8("gr\xc3\xbc\xe2\x82\xac"));
}

TEST(LineAssembler, AssemblesLinesAcrossReads) {
  TLineAssembler a;
  std::vector<QByteArray> lines;
  // The first read ends in the middle of a line. Only the line feed ends a line, so the carriage
  // return stays on "abc", and "de" waits for the next read.
  a.Feed("abc\r\nde", 7, lines);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], QByteArray("abc\r"));
  // Feed appends to the vector, so the count goes from 1 to 4. The pending "de" joins "f", and two
  // line feeds in a row produce an empty line, which is delivered, not skipped.
  a.Feed("f\n\ng\n", 5, lines);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], QByteArray("def"));
  EXPECT_EQ(lines[2], QByteArray(""));
  EXPECT_EQ(lines[3], QByteArray("g"));
  // The last byte fed was a line feed, so nothing may be left waiting.
  EXPECT_EQ(a.Pending(), 0);
}

TEST(LineAssembler, BoundsTheLineLength) {
  TLineAssembler a;
  std::vector<QByteArray> lines;
  // Exactly the limit, in two reads: accepted.
  const QByteArray exact(TLineAssembler::kMaxLine, 'x');
  // The split at 100 bytes makes the length check work on the sum of both reads, not on the size
  // of one.
  a.Feed(exact.constData(), 100, lines);
  a.Feed(exact.constData() + 100, exact.size() - 100, lines);
  // The line feed is not counted towards the limit, so a line of exactly kMaxLine bytes still gets
  // through.
  a.Feed("\n", 1, lines);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), TLineAssembler::kMaxLine);
  // One byte more, without a line feed for a long time: refused, and the
  // buffer never grows past the limit.
  lines.clear();
  // 64 chunks of 4096 bytes make 262144 bytes with no line feed among them. Pending is checked
  // after each chunk, because a check at the end alone would miss a buffer that had grown in
  // between and was then cleared.
  const QByteArray chunk(4096, 'y');
  for (int i = 0; i < 64; ++i) {
    a.Feed(chunk.constData(), chunk.size(), lines);
    EXPECT_LE(a.Pending(), TLineAssembler::kMaxLine);
  }
  EXPECT_TRUE(lines.empty());
  // "tail" still belongs to the overlong line and is discarded with it up to its line feed. "next"
  // starts clean and must be delivered, so one bad line does not cost the one after it.
  a.Feed("tail\nnext\n", 10, lines);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], QByteArray("next"));
  // The count is per line, not per chunk or read: 64 oversized feeds plus the tail are one dropped
  // line.
  EXPECT_EQ(a.DroppedLines(), 1);
  a.Reset();
  a.Feed("half", 4, lines);
  // Reset has to forget the unfinished "half"; otherwise the next line would arrive as "halfnew",
  // with the end of one connection glued to the start of another.
  a.Reset();
  a.Feed("new\n", 4, lines);
  EXPECT_EQ(lines.back(), QByteArray("new"));
}

// The assembler leaves the carriage return in place, and this step takes it off together with any
// blanks and tabs before it. Only the end is touched, so a carriage return inside the line stays,
// and a line holding nothing else becomes empty.
TEST(LineAssembler, CleansLineEnds) {
  EXPECT_EQ(CleanReceivedLine("abc\r"), QByteArray("abc"));
  EXPECT_EQ(CleanReceivedLine("abc \t\r"), QByteArray("abc"));
  EXPECT_EQ(CleanReceivedLine("\r"), QByteArray());
  EXPECT_EQ(CleanReceivedLine("a\rb"), QByteArray("a\rb"));
}

// One server line and the fields expected from it. The sender is the part of the prefix before
// "!", or the whole prefix when there is none; a line without a prefix yields its first word, such
// as "PING". The last field is true for messages and notices to channels that start with "&".
struct LineCase {
  const char* line;
  IrcEventKind kind;
  const char* shortfrom;
  const char* target;
  const char* text;
  bool local;
};

TEST(ClassifyLine, ServerLinesBecomeEvents) {
  // Some literals are cut after \x01 because a hex escape takes in every hex digit that follows:
  // "\x01ACTION" would read the A and C as part of the escape. VERSION, TIME and PING start with
  // other letters and need no cut. New cases with a command starting with A to F need the same
  // treatment.
  const LineCase cases[] = {
      // registration and numerics, as ngircd and InspIRCd send them
      {":irc.ngircd.test 001 ann :Welcome to the Internet Relay Network ann!~a@127.0.0.1", IrcEventKind::UnknownNumeric,
       "irc.ngircd.test", "", "", false},
      {":irc.ngircd.test 353 ann = #vrl :ann @bob +carl", IrcEventKind::Numeric353, "irc.ngircd.test", "#vrl",
       "ann @bob +carl", false},
      {":irc.inspircd.test 353 ann = #vrl :@ann", IrcEventKind::Numeric353, "irc.inspircd.test", "#vrl", "@ann", false},
      {":irc.ngircd.test 366 ann #vrl :End of NAMES list", IrcEventKind::Numeric366, "irc.ngircd.test", "#vrl", "",
       false},
      {":irc.ngircd.test 332 ann #vrl :welcome topic", IrcEventKind::Numeric332, "irc.ngircd.test", "#vrl",
       "welcome topic", false},
      {":irc.inspircd.test 433 * ann :Nickname is already in use.", IrcEventKind::Numeric433, "irc.inspircd.test",
       "ann", "", false},
      {":irc.inspircd.test 451 ann JOIN :You have not registered.", IrcEventKind::UnknownNumeric, "irc.inspircd.test",
       "", "", false},
      // server ping, with and without prefix and colon
      {"PING :irc.example", IrcEventKind::Ping, "PING", "", "irc.example", false},
      {"PING :a:b", IrcEventKind::Ping, "PING", "", "a:b", false},
      {"PING token", IrcEventKind::Ping, "PING", "", "token", false},
      {":irc.example PING :irc.example", IrcEventKind::Ping, "irc.example", "", "irc.example", false},
      // short and prefix-less lines
      {"NOTICE AUTH :*** Looking up your hostname", IrcEventKind::Raw, "NOTICE", "", "", false},
      {":irc.ngircd.test NOTICE * :*** hello", IrcEventKind::Raw, "irc.ngircd.test", "", "", false},
      {"ERROR :Closing connection", IrcEventKind::Raw, "ERROR", "", "", false},
      // user events
      {":bob!~b@127.0.0.1 JOIN :#vrl", IrcEventKind::Join, "bob", "#vrl", "", false},
      {":bob!~b@127.0.0.1 JOIN #vrl", IrcEventKind::Join, "bob", "#vrl", "", false},
      {":bob!~b@h PART #c :bye", IrcEventKind::Part, "bob", "#c", "", false},
      {":bob!~b@h PART #c bye", IrcEventKind::Part, "bob", "#c bye", "", false},
      {":bob!~b@h PART :#c", IrcEventKind::Part, "bob", "#c", "", false},
      {":bob!~b@h QUIT :Quit: later on", IrcEventKind::Quit, "bob", "", "Quit: later on", false},
      {":bob!~b@h QUIT :", IrcEventKind::Quit, "bob", "", "", false},
      {":bob!~b@h NICK :robert", IrcEventKind::NickChange, "bob", "", "robert", false},
      {":bob!~b@h NICK robert", IrcEventKind::NickChange, "bob", "", "robert", false},
      {":bob!~b@h PRIVMSG #vrl :hello  all :)", IrcEventKind::ChannelMsg, "bob", "#vrl", "hello  all :)", false},
      {":bob!~b@h PRIVMSG &local :hi", IrcEventKind::ChannelMsg, "bob", "&local", "hi", true},
      {":bob!~b@h PRIVMSG ann :psst", IrcEventKind::PrivateMsg, "bob", "ann", "psst", false},
      {":bob!~b@h PRIVMSG ann :", IrcEventKind::PrivateMsg, "bob", "ann", "", false},
      {":bob!~b@h NOTICE #vrl :note", IrcEventKind::NoticePublic, "bob", "#vrl", "note", false},
      {":bob!~b@h NOTICE &l :note", IrcEventKind::NoticePublic, "bob", "&l", "note", true},
      {":bob!~b@h NOTICE ann :quiet", IrcEventKind::NoticePrivate, "bob", "ann", "quiet", false},
      {":bob!~b@h TOPIC #vrl :new topic", IrcEventKind::Topic, "bob", "#vrl", "new topic", false},
      {":bob!~b@h TOPIC #c :", IrcEventKind::Topic, "bob", "#c", "", false},
      {":bob!~b@h TOPIC bob :x", IrcEventKind::Nothing, "bob", "bob", "x", false},
      {":bob!~b@h KICK #vrl ann :behave", IrcEventKind::Kick, "bob", "#vrl", "behave", false},
      {":bob!~b@h KICK #vrl ann", IrcEventKind::Kick, "bob", "#vrl", "", false},
      {":bob!~b@h MODE #vrl +o ann", IrcEventKind::Raw, "bob", "", "", false},
      // CTCP
      {":bob!~b@h PRIVMSG ann :\x01VERSION\x01", IrcEventKind::CtcpVersion, "bob", "ann", "", false},
      {":bob!~b@h PRIVMSG ann :\x01TIME\x01", IrcEventKind::CtcpTime, "bob", "ann", "", false},
      {":bob!~b@h PRIVMSG ann :\x01TIME now\x01", IrcEventKind::CtcpOther, "bob", "ann", "now", false},
      {":bob!~b@h PRIVMSG ann :\x01PING 123\x01", IrcEventKind::CtcpPing, "bob", "ann", "", false},
      {":bob!~b@h PRIVMSG ann :\x01"
       "DEVELOPER\x01",
       IrcEventKind::CtcpDeveloper, "bob", "ann", "", false},
      {":bob!~b@h PRIVMSG #vrl :\x01"
       "ACTION waves\x01",
       IrcEventKind::CtcpAction, "bob", "#vrl", "", false},
      {":bob!~b@h PRIVMSG ann :\x01"
       "FOO\x01",
       IrcEventKind::CtcpOther, "bob", "ann", "<<blank>>", false},
      // DCC offers: reported, never acted on
      {":bob!~b@h PRIVMSG ann :\x01"
       "DCC SEND file.txt 3232235777 5000 1234\x01",
       IrcEventKind::DccSend, "bob", "ann", "", false},
      {":bob!~b@h PRIVMSG ann :\x01"
       "DCC CHAT chat 127.0.0.1 5001\x01",
       IrcEventKind::DccChat, "bob", "ann", "", false},
      {":bob!~b@h PRIVMSG ann :\x01"
       "DCC RESUME file.txt 5000 100\x01",
       IrcEventKind::DccResume, "bob", "ann", "", false},
      {":bob!~b@h PRIVMSG ann :\x01"
       "DCC ACCEPT file.txt 5000 100\x01",
       IrcEventKind::DccAccept, "bob", "ann", "", false},
      {":bob!~b@h PRIVMSG ann :\x01"
       "DCC SEND f 1.2.3.4 notaport 5\x01",
       IrcEventKind::Nothing, "bob", "ann", "", false},
      {":bob!~b@h PRIVMSG ann :\x01"
       "DCC SEND f 99999999999 1 5\x01",
       IrcEventKind::Nothing, "bob", "ann", "", false},
      {":bob!~b@h PRIVMSG ann :\x01"
       "DCC SEND only\x01",
       IrcEventKind::CtcpOther, "bob", "ann", "SEND only", false},
  };
  // The table pins some results that are easy to break. "PART #c bye" has no colon, so the target
  // is "#c bye", while "PART #c :bye" gives "#c". A TOPIC for a name that is not a channel is
  // Nothing. "TIME now" is CtcpOther, since only the bare request is CtcpTime. A DCC offer with a
  // port that is not a number, or an address above 32 bits such as 99999999999, is Nothing, but
  // one with too few fields falls back to CtcpOther.
  for (const LineCase& c : cases) {
    const IrcEvent e = ClassifyLine(QString::fromUtf8(c.line));
    // All cases share the same expectations, so the trace names the line that failed.
    SCOPED_TRACE(c.line);
    EXPECT_EQ(e.kind, c.kind);
    EXPECT_EQ(ParsedStr(e.shortfrom), c.shortfrom);
    EXPECT_EQ(ParsedStr(e.target), c.target);
    // For these two kinds the empty text column is only a filler and is not compared, so it says
    // nothing about what the event carries.
    if (c.kind != IrcEventKind::UnknownNumeric && c.kind != IrcEventKind::Raw) {
      EXPECT_EQ(ParsedStr(e.text), c.text);
    }
    EXPECT_EQ(e.local, c.local);
    // The raw line is kept whole, including the prefix and the \x01 marks.
    EXPECT_EQ(ParsedStr(e.raw), c.line);
    // The tokens are the line's own words, wherever they are kept.
    EXPECT_EQ(e.Tokens(), LineTokens(e.raw));
  }
}

TEST(ClassifyLine, FullPrefixAndDccFields) {
  IrcEvent e = ClassifyLine(":bob!~b@host.example PRIVMSG ann :hi");
  EXPECT_EQ(ParsedStr(e.from), "bob!~b@host.example");
  // The offer gives the address as one decimal number, which the event holds in dotted form; the
  // chat offer below already has it dotted, and it passes through as it is.
  e = ClassifyLine(
      ":bob!~b@h PRIVMSG ann :\x01"
      "DCC SEND file.txt 3232235777 5000 1234\x01");
  EXPECT_EQ(ParsedStr(e.fileName), "file.txt");
  EXPECT_EQ(ParsedStr(e.address), "192.168.1.1");
  EXPECT_EQ(e.port, 5000);
  EXPECT_EQ(e.bytes, 1234);
  e = ClassifyLine(
      ":bob!~b@h PRIVMSG ann :\x01"
      "DCC CHAT chat 10.0.0.2 5001\x01");
  EXPECT_EQ(ParsedStr(e.address), "10.0.0.2");
  EXPECT_EQ(e.port, 5001);
  // The numeric is kept as text, so the leading zeros of "004" are not lost.
  e = ClassifyLine(":irc.x 004 ann irc.x v1 abc def");
  EXPECT_EQ(ParsedStr(e.numeric), "004");
}

TEST(CtcpAnswers, AnswersAsTheOtherUserSeesThem) {
  auto answer = [](const char* line, const QString& timeReply = "default", const QString& reply = "<<none>>") {
    return CtcpAnswerLines(ClassifyLine(QString::fromUtf8(line)), "VRL Chat v1.0", timeReply, reply, "NOW");
  };
  // A PING answer echoes whatever followed the command, with one, several or no arguments, so the
  // asker can match it to the request.
  EXPECT_EQ(answer(":bob!b@h PRIVMSG ann :\x01PING\x01"), QStringList{"NOTICE bob :\x01PING\x01"});
  EXPECT_EQ(answer(":bob!b@h PRIVMSG ann :\x01PING 123\x01"), QStringList{"NOTICE bob :\x01PING 123\x01"});
  EXPECT_EQ(answer(":bob!b@h PRIVMSG ann :\x01PING 123 456\x01"), QStringList{"NOTICE bob :\x01PING 123 456\x01"});
  EXPECT_EQ(answer(":bob!b@h PRIVMSG ann :\x01VERSION\x01"), QStringList{"NOTICE bob :\x01VERSION VRL Chat v1.0\x01"});
  EXPECT_EQ(answer(":bob!b@h PRIVMSG ann :\x01TIME\x01"), QStringList{"NOTICE bob :\x01TIME NOW\x01"});
  EXPECT_EQ(answer(":bob!b@h PRIVMSG ann :\x01TIME\x01", "noon"), QStringList{"NOTICE bob :\x01TIME noon\x01"});
  // Although "TIME now" is classified as CtcpOther, it is answered like the bare request.
  EXPECT_EQ(answer(":bob!b@h PRIVMSG ann :\x01TIME now\x01"), QStringList{"NOTICE bob :\x01TIME NOW\x01"});
  // With no reply set, an unknown command is answered with ERRMSG and its name in lower case. With
  // a reply set, as in the next check, the answer keeps the command and carries the reply in place
  // of the request's own argument.
  EXPECT_EQ(answer(":bob!b@h PRIVMSG ann :\x01"
                   "FOO\x01"),
            QStringList{"NOTICE bob :\x01"
                        "ERRMSG foo\x01"});
  EXPECT_EQ(answer(":bob!b@h PRIVMSG ann :\x01"
                   "FOO bar\x01",
                   "default", "baz"),
            QStringList{"NOTICE bob :\x01"
                        "FOO baz\x01"});
  const QStringList dev = answer(
      ":bob!b@h PRIVMSG ann :\x01"
      "DEVELOPER\x01");
  ASSERT_EQ(dev.size(), 3);
  EXPECT_EQ(ParsedStr(dev[0]),
            "NOTICE bob :\x01"
            "DEVELOPER version.dll\x01");
  EXPECT_EQ(ParsedStr(dev[1]),
            "NOTICE bob :\x01"
            "DEVELOPER VRL Chat\x01");
  // An action is something to show, not a request, so it must produce no answer line.
  EXPECT_TRUE(answer(":bob!b@h PRIVMSG #c :\x01"
                     "ACTION x\x01")
                  .isEmpty());
}

// Allow takes the time as an argument, so the windows can be tested without waiting. A call that
// returns true uses up part of the sender's quota.
TEST(CtcpLimiter, LimitsPerSenderAndPerSecond) {
  TCtcpLimiter lim;
  int64_t t = 1000;
  for (int i = 0; i < TCtcpLimiter::kPerSender; ++i) EXPECT_TRUE(lim.Allow("bob", t + i * 300));
  EXPECT_FALSE(lim.Allow("BOB", t + 1500));  // the same sender in another case
  EXPECT_TRUE(lim.Allow("carl", t + 1600));
  // Just past the window the answer given at t no longer counts, which frees a place for bob
  // again.
  EXPECT_TRUE(lim.Allow("bob", t + TCtcpLimiter::kSenderWindowMs + 10));
  // Many senders at once: at most kPerSecond answers in one second.
  TCtcpLimiter flood;
  int allowed = 0;
  // Each request comes from a new name, so the limit per sender never applies and only the shared
  // one can refuse.
  for (int i = 0; i < 100; ++i) allowed += flood.Allow(QString("n%1").arg(i), 50000 + i) ? 1 : 0;
  EXPECT_EQ(allowed, TCtcpLimiter::kPerSecond);
  // The requests above ran from 50000 to 50099, so at 51200 even the last is more than a second
  // old.
  EXPECT_TRUE(flood.Allow("late", 51200));
}

TEST(ServerSupport, ReadsIsupportAndFoldsCase) {
  TServerSupport s;
  // The CHANMODES groups decide about arguments: those in the first two, such as b and k, take one
  // both ways, l in the third only when set, and n in the fourth never. The letters in PREFIX,
  // such as h, take one too.
  s.ParseIsupport(LineTokens(
      ":irc.ngircd.test 005 ann RFC2812 CASEMAPPING=ascii PREFIX=(qaohv)~&@%+ CHANMODES=beI,k,l,imMnOPQRstVz "
      "NICKLEN=9 :are supported on this server"));
  EXPECT_EQ(ParsedStr(s.prefixChars), "~&@%+");
  EXPECT_EQ(s.nickLen, 9);
  EXPECT_FALSE(s.rfc1459Case);
  EXPECT_TRUE(s.ModeTakesArgument('+', 'b'));
  EXPECT_TRUE(s.ModeTakesArgument('-', 'k'));
  EXPECT_TRUE(s.ModeTakesArgument('+', 'l'));
  EXPECT_FALSE(s.ModeTakesArgument('-', 'l'));
  EXPECT_TRUE(s.ModeTakesArgument('+', 'h'));
  EXPECT_FALSE(s.ModeTakesArgument('+', 'n'));
  // With CASEMAPPING=ascii only letters are folded, so the brackets stay as they are.
  EXPECT_EQ(ParsedStr(s.Fold("Ann[x]")), "ann[x]");
  s.Reset();
  // Reset brings back the RFC 1459 folding, which treats [ ] ~ as the upper case of { } ^. Without
  // it, the mapping of one server would be applied to the next.
  EXPECT_EQ(ParsedStr(s.Fold("Ann[x]~")), "ann{x}^");
  s.ParseIsupport(LineTokens(":x 005 ann PREFIX=(ov)@+ NICKLEN=abc NICKLEN=99999 :ok"));
  // Neither the word nor the huge number may get through as it stands; the nick length must be 64
  // after both.
  EXPECT_EQ(s.nickLen, 64);
}

// The component on received bytes, without a socket: lines split over
// reads, each line handled on its own.
TEST(IrcClientLines, EachLineIsHandledOnItsOwn) {
  TircClient irc;
  QStringList seen;
  int pings = 0;
  irc.OnPing = [&](const QString& reply, const QString&) {
    EXPECT_EQ(ParsedStr(reply), "PING? PONG!");
    ++pings;
  };
  irc.OnMAINSEVERChannelMsg = [&](const QString&, const QString& who, const QString&, const QString& m,
                                  const QString&) {
    // The exception leaves the handler in the middle of a read. The PING in the same read must
    // still be handled, so a failing handler costs its own line and nothing more.
    if (m == "boom") throw std::runtime_error("handler failure");
    seen << who + ":" + m;
  };
  irc.OnMAINSERVERTopicMsg = [&](const QString&, const QString&, const QString& c, const QString& m, const QString&) {
    seen << "topic " + c + "=" + m;
  };
  // The read stops inside the word PRIVMSG. The third line must produce no event until the next
  // call brings the rest.
  irc.ProcessReceived(":a!a@h PRIVMSG #c :boom\r\nPING :srv\r\n:b!b@h PRI");
  EXPECT_EQ(pings, 1);
  irc.ProcessReceived("VMSG #c :after\r\n:b!b@h TOPIC #c :\r\n");
  // "boom" is absent because the handler threw before recording it. The empty topic is reported as
  // an event with empty text, not dropped.
  EXPECT_EQ(seen, (QStringList{"b:after", "topic #c="}));
  int unknown = 0;
  irc.OnUnknownNumeric = [&](const QString&, const QString&) { ++unknown; };
  irc.ProcessReceived(":s 433 * ann :in use\r\n:s 451 ann JOIN :not registered\r\n");
  // The one count comes from 451. A 433 is not passed on to the handler for unknown numerics just
  // because On433 is unset.
  EXPECT_EQ(unknown, 1);  // 433 without its handler raises nothing
  EXPECT_FALSE(irc.IsRegistered());
  // The 001 makes the client registered, and the 005 in the same read fills the server limits.
  irc.ProcessReceived(":s 001 ann :Welcome\r\n:s 005 ann NICKLEN=12 :ok\r\n");
  EXPECT_TRUE(irc.IsRegistered());
  EXPECT_EQ(irc.Support().nickLen, 12);
}

}  // namespace
