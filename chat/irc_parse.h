// The text side of the IRC client: splitting, line assembly, decoding, the
// classification of one server line into an event, the server's ISUPPORT
// values, the automatic CTCP answers and their flood limit. Nothing here
// touches a socket, so all of it is tested from tables of raw lines.
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVarLengthArray>
#include <cstdint>
#include <vector>

namespace vrl::chat {

// String splitter: fills StringList with the pieces of BaseString between
// occurrences of BreakString (empty pieces only with AllowEmptyString).
class TParaPhrase {
 public:
  QString BreakString;
  QString BaseString;
  bool AllowEmptyString = false;
  QStringList StringList;
  void Split();
};

// Stateless text helpers of the component.
QString CopyFrom(const QString& text, int n);  // from 1-based position n
QString CopyTo(const QString& text, int n);    // the first n characters
bool IsNumber(const QString& text);
QString DccAddressToText(uint32_t n);  // most significant byte first
// The text after the break string: everything that follows it when the line
// begins with it, the whole line when it does not occur, and empty when
// nothing follows.
QString TextAfter(const QString& line, const QString& breakString);
// Removes every trailing character with a code of 32 or less.
QString TrimRight32(const QString& text);

// Received bytes are UTF-8; a line that is not valid UTF-8 is read as
// Windows-1252 (what older clients send).
QString DecodeIrcLine(const QByteArray& bytes);

// Cuts the received byte stream into lines at LF. A line longer than
// kMaxLine bytes (without its LF) is dropped whole, without the buffer ever
// growing past the limit.
class TLineAssembler {
 public:
  static constexpr int kMaxLine = 8192;
  void Feed(const char* data, int64_t size, std::vector<QByteArray>& lines);
  void Reset() {
    buffer_.clear();
    dropping_ = false;
  }
  int Pending() const { return static_cast<int>(buffer_.size()); }
  int DroppedLines() const { return dropped_; }

 private:
  QByteArray buffer_;
  bool dropping_ = false;
  int dropped_ = 0;
};

// One CR at the end, then every trailing character of code 32 or less, go.
QByteArray CleanReceivedLine(const QByteArray& line);

// Tokens of a line: split at blanks, runs of blanks count as one.
QStringList LineTokens(const QString& line);

enum class IrcEventKind {
  Raw,   // no other event takes the line
  Ping,  // server PING: answered automatically
  Numeric353,
  Numeric366,
  Numeric332,
  Numeric433,
  UnknownNumeric,  // every other numeric
  Join,
  Part,
  Quit,
  NickChange,
  ChannelMsg,  // PRIVMSG to # (or & with local set)
  PrivateMsg,
  NoticePublic,
  NoticePrivate,
  Topic,
  Kick,
  CtcpAction,
  CtcpVersion,
  CtcpTime,
  CtcpDeveloper,
  CtcpPing,
  CtcpOther,
  DccSend,
  DccChat,
  DccResume,
  DccAccept,
  Nothing,  // recognised and consumed without an event (TOPIC to a nick, a bad DCC offer)
};

struct IrcEvent {
  IrcEventKind kind = IrcEventKind::Raw;
  bool local = false;  // the target began with "&"
  QString raw;         // RawData: the whole line
  QString from;        // the prefix without ":"
  QString shortfrom;   // the prefix up to its first "!"
  QString target;      // chan, priv, notice, Channel, MessageSentTo, NickInUse
  QString text;        // messages, topic, KickMsg, QuitMsg, NewNick, nicknames, PONG argument
  QString numeric;     // numeric replies as three-character text
  // The blank-separated tokens of raw, kept as their places in it: a line
  // is classified without copying each of its words.
  struct Span {
    qsizetype at = 0;
    qsizetype size = 0;
  };
  QVarLengthArray<Span, 16> spans;
  qsizetype TokenCount() const { return spans.size(); }
  // Token k of raw; empty when the line has no token k.
  QStringView Token(qsizetype k) const {
    if (k < 0 || k >= spans.size()) return {};
    return QStringView(raw).mid(spans[k].at, spans[k].size);
  }
  QStringList Tokens() const;  // every token, copied
  // CTCP and DCC
  QString ctcpCommand;  // the CTCP word as sent (without ":\x01")
  QString ctcpArgs;     // the CTCP parameters without the closing \x01 ("" when none)
  QString fileName;
  QString address;
  int32_t port = 0;
  int32_t bytes = 0;
};

// Classifies one cleaned line (non-empty).
IrcEvent ClassifyLine(const QString& line);

// What the server says it supports (numeric 005), reset on every connect.
struct TServerSupport {
  QString prefixModes = "ov";  // PREFIX=(ov)@+
  QString prefixChars = "@+";
  QString listModes = "beI";  // CHANMODES group A: always take an argument
  QString argModes = "k";     // group B: always take an argument
  QString setArgModes = "l";  // group C: take one when set
  int nickLen = 9;
  bool rfc1459Case = true;  // CASEMAPPING rfc1459 (the default) folds []\~ too
  void Reset() { *this = TServerSupport(); }
  void ParseIsupport(const QStringList& tokens);  // tokens of a 005 line
  // Whether a mode letter under sign '+' or '-' takes an argument.
  bool ModeTakesArgument(QChar sign, QChar letter) const;
  // IRC's case folding, for comparing nicks.
  QString Fold(const QString& nick) const;
};

// Automatic CTCP answers per sender and per second, so that no one can make
// the client flood itself off its server.
class TCtcpLimiter {
 public:
  static constexpr int kSenders = 32;
  static constexpr int kPerSender = 4;           // answers per sender ...
  static constexpr int kSenderWindowMs = 10000;  // ... within this time
  static constexpr int kPerSecond = 5;           // answers to everyone within one second
  bool Allow(const QString& sender, int64_t nowMs);
  void Reset();

 private:
  struct Slot {
    QString sender;
    int64_t windowStart = 0;
    int count = 0;
    int64_t lastUse = -1;
  };
  Slot slots_[kSenders];
  int64_t secondStart_ = -1000000;
  int secondCount_ = 0;
};

// The lines answering an automatic CTCP request (without CR LF). timeReply
// is what the time handler returned ("default" for the local time);
// ctcpReply what the unknown-request handler returned ("<<none>>" when
// untouched).
QStringList CtcpAnswerLines(const IrcEvent& e, const QString& versionReply, const QString& timeReply,
                            const QString& ctcpReply, const QString& nowText);

// The web address of the third DEVELOPER answer and the About box.
inline constexpr const char* kMakerWebAddress = "http://vorlane.example.org/";

}  // namespace vrl::chat
