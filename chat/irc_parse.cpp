/*
 * Turns received bytes into typed IRC events and words the answers to CTCP requests.
 * TLineAssembler cuts the stream at line feeds, CleanReceivedLine and DecodeIrcLine make text of
 * each piece, and ClassifyLine records where its tokens lie and picks the event kind, passing
 * numerics and CTCP requests to classifiers of their own. An unrecognised line keeps the kind a
 * new event starts with. TServerSupport holds what the server declares about itself, and
 * TCtcpLimiter decides from times supplied by its caller whether an answer may go out. The
 * assembler and the limiter carry state between calls, so a new connection has to reset them.
 */
#include "chat/irc_parse.h"

#include <QStringDecoder>
#include <cstring>

#include "chat/blank_words.h"
#include "common/ini_file.h"

namespace vrl::chat {

void TParaPhrase::Split() {
  StringList.clear();
  QString rest = BaseString;
  for (;;) {
    // With an empty BreakString the whole text is one piece. Otherwise "a,,b" split at "," gives
    // "a", "", "b" when empty strings are allowed, and "a", "b" when they are not.
    const qsizetype p = BreakString.isEmpty() ? -1 : rest.indexOf(BreakString);
    const QString piece = p < 0 ? rest : rest.left(p);
    if (!piece.isEmpty() || AllowEmptyString) StringList.append(piece);
    if (p < 0) break;
    rest = rest.mid(p + BreakString.size());
  }
}

// Positions count from 1: CopyFrom("hello", 3) gives "llo", and a position past the end gives an
// empty string.
QString CopyFrom(const QString& text, int n) { return n <= 1 ? text : text.mid(n - 1); }

// The test for n <= 0 is needed because left() returns the whole string for a negative length.
QString CopyTo(const QString& text, int n) { return n <= 0 ? QString() : text.left(n); }

bool IsNumber(const QString& text) {
  int32_t v = 0;
  return vrl::ParseInt32(text.toStdString(), v);
}

QString DccAddressToText(uint32_t n) {
  return QStringLiteral("%1.%2.%3.%4").arg(n >> 24).arg((n >> 16) & 0xFF).arg((n >> 8) & 0xFF).arg(n & 0xFF);
}

// Returns what follows breakString when the line starts with it, but what precedes it when it
// occurs further on. With ":" as the break, ":abc" gives "abc" and "ab:c" gives "ab"; a line
// without it comes back unchanged.
QString TextAfter(const QString& line, const QString& breakString) {
  if (breakString.isEmpty() || !line.contains(breakString)) return line;
  if (line.startsWith(breakString)) return line.mid(breakString.size());
  return line.left(line.indexOf(breakString));
}

// Removes control characters as well as blanks from the end, including the \x01 that closes a CTCP
// request.
QString TrimRight32(const QString& text) {
  qsizetype n = text.size();
  while (n > 0 && text[n - 1].unicode() <= 32) --n;
  return text.left(n);
}

namespace {
// Windows-1252 for 0x80..0x9F; the rest of the upper half is Latin-1.
const char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
}  // namespace

QString DecodeIrcLine(const QByteArray& bytes) {
  // Stateless, so a sequence cut off at the end of the line counts as an error instead of waiting
  // for more bytes.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(bytes);
  if (!utf8.hasError()) return text;
  // One bad sequence makes the whole line be read again byte by byte, so a line never mixes the
  // two encodings. Byte 0x80 then becomes the euro sign through the table, while 0xE9 maps
  // straight to U+00E9.
  text.clear();
  text.reserve(bytes.size());
  for (char c : bytes) {
    const unsigned char b = static_cast<unsigned char>(c);
    text.append(b >= 0x80 && b < 0xA0 ? QChar(kCp1252High[b - 0x80]) : QChar(b));
  }
  return text;
}

void TLineAssembler::Feed(const char* data, int64_t size, std::vector<QByteArray>& lines) {
  int64_t pos = 0;
  while (pos < size) {
    const void* hit = std::memchr(data + pos, '\n', static_cast<size_t>(size - pos));
    const int64_t end = hit ? static_cast<const char*>(hit) - data : size;
    const int64_t len = end - pos;
    if (!dropping_) {
      // Checked before appending, so the buffer never exceeds kMaxLine, however long the server
      // goes without a line feed. A line of exactly kMaxLine bytes is kept, its carriage return
      // counted in.
      if (buffer_.size() + len > kMaxLine) {
        // Over-long line: forget it up to its line feed.
        dropping_ = true;
        buffer_.clear();
        ++dropped_;
      } else {
        buffer_.append(data + pos, len);
      }
    }
    // Without a line feed the piece stays buffered, and a dropped line stays dropped, until a
    // later call brings the end. Feeding "PI" and then "NG\r\n" yields the one line "PING\r".
    if (!hit) break;
    if (!dropping_) lines.push_back(buffer_);
    buffer_.clear();
    dropping_ = false;
    pos = end + 1;
  }
}

QByteArray CleanReceivedLine(const QByteArray& line) {
  // Other trailing bytes up to 32 go too, so the \x01 closing a CTCP request is removed here when
  // it ends the line. Code further on has to cope with requests both with and without it.
  qsizetype n = line.size();
  if (n > 0 && line[n - 1] == '\r') --n;
  while (n > 0 && static_cast<unsigned char>(line[n - 1]) <= 32) --n;
  return line.left(n);
}

QStringList LineTokens(const QString& line) {
  // Counted first, so the list is made once at its size.
  BlankWords counter(line);
  qsizetype count = 0;
  while (!counter.Next().isEmpty()) ++count;
  QStringList tokens;
  tokens.reserve(count);
  BlankWords words(line);
  for (QStringView word = words.Next(); !word.isEmpty(); word = words.Next()) tokens.append(word.toString());
  return tokens;
}

QStringList IrcEvent::Tokens() const {
  QStringList out;
  out.reserve(spans.size());
  for (qsizetype k = 0; k < spans.size(); ++k) out.append(Token(k).toString());
  return out;
}

namespace {

// A trailing parameter starting at token k: without its one leading colon,
// empty when the line has no token k.
QString Trailing(const IrcEvent& e, qsizetype k) {
  if (e.TokenCount() <= k) return QString();
  // Cut from the raw line rather than joined from tokens, so runs of blanks inside the text
  // survive.
  QString rest = e.raw.mid(e.spans[k].at);
  if (rest.startsWith(QLatin1Char(':'))) rest.remove(0, 1);
  return rest;
}

// Whether the token, lowered, is the given lower-case ASCII word. An ASCII
// token (the usual case) is compared in place; any other is lowered whole.
bool LowerEquals(QStringView token, QLatin1StringView word) {
  for (QChar c : token)
    if (c.unicode() >= 0x80) return token.toString().toLower() == word;
  return token.size() == word.size() && token.compare(word, Qt::CaseInsensitive) == 0;
}

bool ParseUint32(const QString& text, uint32_t& out) {
  bool ok = false;
  // Parsed as 64 bits so that 4294967296 is seen as too large instead of wrapping to 0. On failure
  // out is left unchanged.
  const qulonglong v = text.toULongLong(&ok, 10);
  if (!ok || v > 0xFFFFFFFFull) return false;
  out = static_cast<uint32_t>(v);
  return true;
}

bool ParsePortOrSize(const QString& text, int32_t& out) {
  uint32_t v = 0;
  // Values in the upper half of the unsigned range are refused, since 3000000000 would turn
  // negative in the signed field.
  if (!ParseUint32(text, v) || v > 0x7FFFFFFFu) return false;
  out = static_cast<int32_t>(v);
  return true;
}

bool DccAddress(const QString& text, QString& out) {
  // Text with a dot is passed on as it stands; anything else must be the address as one decimal
  // number.
  if (text.contains(QLatin1Char('.'))) {
    out = text;
    return true;
  }
  uint32_t n = 0;
  if (!ParseUint32(text, n)) return false;
  out = DccAddressToText(n);
  return true;
}

// Expects at least four tokens, the fourth starting with a colon and \x01; ClassifyLine checks
// both before calling.
void ClassifyCtcp(IrcEvent& e) {
  auto t = [&e](qsizetype k) { return e.Token(k).toString(); };
  const qsizetype count = e.TokenCount();
  const QString t3 = t(3).toLower();
  const QString body = Trailing(e, 3);  // starts with \x01
  // For a fourth token onward of ":\x01PING 12 34\x01" this leaves "PING 12 34", so ctcpCommand
  // becomes "PING" and ctcpArgs "12 34".
  QString inner = body.mid(1);
  if (inner.endsWith(QChar(1))) inner.chop(1);
  const qsizetype blank = inner.indexOf(QLatin1Char(' '));
  e.ctcpCommand = blank < 0 ? inner : inner.left(blank);
  e.ctcpArgs = blank < 0 ? QString() : inner.mid(blank + 1);
  e.target = t(2);

  // The literal is in two parts because a hex escape takes every hex digit after it: written in
  // one, the "dcc" would become part of the escape. The developer and action texts below are split
  // for the same reason.
  const bool dcc = t3 == QStringLiteral(
                             ":\x01"
                             "dcc") &&
                   count >= 5;
  const QString t4 = dcc ? t(4).toLower() : QString();
  // Prefix, PRIVMSG, target, DCC, SEND, file, address, port and size make nine tokens. A file name
  // containing blanks gives more, and the line then ends up as CtcpOther. With the right count but
  // unreadable numbers it becomes Nothing, which is neither reported nor answered.
  if (dcc && count == 9 && t4 == QStringLiteral("send")) {
    e.fileName = t(5);
    if (DccAddress(t(6), e.address) && ParsePortOrSize(t(7), e.port) && ParsePortOrSize(TrimRight32(t(8)), e.bytes))
      e.kind = IrcEventKind::DccSend;
    else e.kind = IrcEventKind::Nothing;
    return;
  }
  if (dcc && count == 8 && t4 == QStringLiteral("chat")) {
    // The last token may still carry the closing \x01, which would make the number unreadable, so
    // it is trimmed first.
    e.kind = DccAddress(t(6), e.address) && ParsePortOrSize(TrimRight32(t(7)), e.port) ? IrcEventKind::DccChat
                                                                                       : IrcEventKind::Nothing;
    return;
  }
  if (dcc && count == 8 && (t4 == QStringLiteral("resume") || t4 == QStringLiteral("accept"))) {
    e.fileName = t(5);
    if (ParsePortOrSize(t(6), e.port) && ParsePortOrSize(TrimRight32(t(7)), e.bytes))
      e.kind = t4 == QStringLiteral("resume") ? IrcEventKind::DccResume : IrcEventKind::DccAccept;
    else e.kind = IrcEventKind::Nothing;
    return;
  }
  // TIME has to be followed directly by its closing \x01. The tests below compare just the
  // beginning, so any word starting with "version" counts as VERSION.
  if (t3.left(7) == QStringLiteral(":\x01time\x01")) {
    e.kind = IrcEventKind::CtcpTime;
  } else if (t3.startsWith(QStringLiteral(":\x01version"))) {
    e.kind = IrcEventKind::CtcpVersion;
  } else if (t3.startsWith(QStringLiteral(":\x01"
                                          "developer"))) {
    e.kind = IrcEventKind::CtcpDeveloper;
  } else if (t3.startsWith(QStringLiteral(":\x01ping"))) {
    e.kind = IrcEventKind::CtcpPing;
  } else if (t3.startsWith(QStringLiteral(":\x01"
                                          "action"))) {
    e.kind = IrcEventKind::CtcpAction;
  } else {
    e.kind = IrcEventKind::CtcpOther;
    // Taken again from the token without its ":\x01" and any closing \x01. ":\x01FINGER\x01" gives
    // the command "FINGER" and, having no argument, the text "<<blank>>".
    e.ctcpCommand = TrimRight32(t(3)).mid(2);
    const QString rest = TrimRight32(Trailing(e, 4));
    e.text = count > 4 ? rest : QStringLiteral("<<blank>>");
  }
}

void ClassifyNumeric(IrcEvent& e) {
  const qsizetype count = e.TokenCount();
  e.numeric = e.Token(1).toString();
  const int n = e.numeric.toInt();
  // In ":srv 353 Ann = #room :Ann Bob" token 4 is the channel and the names start at token 5. A
  // known numeric with too few tokens falls through to UnknownNumeric, so the tokens read here
  // exist.
  if (n == 353 && count >= 5) {
    e.kind = IrcEventKind::Numeric353;
    e.target = e.Token(4).toString();
    e.text = Trailing(e, 5);
  } else if (n == 366 && count >= 4) {
    e.kind = IrcEventKind::Numeric366;
    e.target = e.Token(3).toString();
  } else if (n == 332 && count >= 4) {
    e.kind = IrcEventKind::Numeric332;
    e.target = e.Token(3).toString();
    e.text = Trailing(e, 4);
  } else if (n == 433 && count >= 4) {
    e.kind = IrcEventKind::Numeric433;
    // Token 3 is the refused nick; token 2 is the name the server currently has for the client.
    e.target = e.Token(3).toString();
  } else {
    e.kind = IrcEventKind::UnknownNumeric;
  }
}

}  // namespace

IrcEvent ClassifyLine(const QString& line) {
  IrcEvent e;
  e.raw = line;
  const QStringView whole(e.raw);
  BlankWords words(whole);
  // Spans are offsets into raw, and Trailing cuts raw by them, so raw must not be altered once
  // they are recorded.
  for (QStringView word = words.Next(); !word.isEmpty(); word = words.Next())
    e.spans.append({word.constData() - whole.constData(), word.size()});
  const qsizetype count = e.TokenCount();
  if (count == 0) return e;
  const QStringView t0 = e.Token(0);
  const bool hasPrefix = t0.startsWith(QLatin1Char(':'));
  e.from = (hasPrefix ? t0.mid(1) : t0).toString();
  // "nick!user@host" gives "nick". Without a "!" indexOf returns -1, and left(-1) keeps the whole
  // name, as is wanted for a server.
  e.shortfrom = e.from.left(e.from.indexOf(QLatin1Char('!')));

  // The command is the first token after an optional prefix.
  const int ci = hasPrefix ? 1 : 0;
  // Tested before the token count below, because a PING normally has just one or two tokens.
  if (count > ci && e.Token(ci).compare(QStringView(u"PING"), Qt::CaseInsensitive) == 0) {
    e.kind = IrcEventKind::Ping;
    e.text = Trailing(e, ci + 1);
    // A parameter without a colon ends at the next blank: "PING abc def" gives "abc", while "PING
    // :abc def" gives "abc def".
    if (count > ci + 1 && !e.Token(ci + 1).startsWith(QLatin1Char(':'))) e.text = e.Token(ci + 1).toString();
    return e;
  }

  if (count <= 2) return e;
  const QStringView t1 = e.Token(1);
  if (t1.size() == 3 && IsNumber(t1.toString())) {
    ClassifyNumeric(e);
    return e;
  }
  // The commands below are recognised just from senders of the form nick!user@host; lines from a
  // bare server name return here.
  const bool user = t0.contains(QLatin1Char('@')) && t0.contains(QLatin1Char('!'));
  if (!user) return e;
  const QStringView t2 = e.Token(2);
  if (LowerEquals(t1, QLatin1StringView("join"))) {
    e.kind = IrcEventKind::Join;
    e.target = TrimRight32(t2.startsWith(QLatin1Char(':')) ? Trailing(e, 2) : t2.toString());
    return e;
  }
  if (LowerEquals(t1, QLatin1StringView("part"))) {
    e.kind = IrcEventKind::Part;
    QString chan = line.mid(e.spans[2].at);
    if (chan.startsWith(QLatin1Char(':'))) {
      chan.remove(0, 1);
    } else {
      // Separates the channel from the reason: "#room :gone home" leaves "#room".
      const qsizetype reason = chan.indexOf(QStringLiteral(" :"));
      if (reason >= 0) chan.truncate(reason);
    }
    e.target = TrimRight32(chan);
    return e;
  }
  if (LowerEquals(t1, QLatin1StringView("quit"))) {
    e.kind = IrcEventKind::Quit;
    e.text = Trailing(e, 2);
    return e;
  }
  if (LowerEquals(t1, QLatin1StringView("nick"))) {
    e.kind = IrcEventKind::NickChange;
    e.text = TrimRight32(Trailing(e, 2));
    return e;
  }
  // JOIN, PART, QUIT and NICK can be complete with three tokens and were handled above; the
  // remaining commands need a fourth.
  if (count < 4) return e;
  const QChar kind0 = t2.isEmpty() ? QChar() : t2[0];
  const bool channel = kind0 == QLatin1Char('#') || kind0 == QLatin1Char('&');
  e.local = kind0 == QLatin1Char('&');
  e.target = t2.toString();
  const bool privmsg = LowerEquals(t1, QLatin1StringView("privmsg"));
  // CTCP is looked for in PRIVMSG alone. A reply that arrives as a NOTICE stays an ordinary
  // notice, so two clients cannot keep answering each other's answers.
  if (privmsg && e.Token(3).startsWith(QStringView(u":\x01"))) {
    ClassifyCtcp(e);
    return e;
  }
  if (privmsg) {
    e.kind = channel ? IrcEventKind::ChannelMsg : IrcEventKind::PrivateMsg;
    e.text = Trailing(e, 3);
  } else if (LowerEquals(t1, QLatin1StringView("notice"))) {
    e.kind = channel ? IrcEventKind::NoticePublic : IrcEventKind::NoticePrivate;
    e.text = Trailing(e, 3);
  } else if (LowerEquals(t1, QLatin1StringView("topic"))) {
    e.kind = channel ? IrcEventKind::Topic : IrcEventKind::Nothing;
    e.text = Trailing(e, 3);
  } else if (LowerEquals(t1, QLatin1StringView("kick"))) {
    e.kind = channel ? IrcEventKind::Kick : IrcEventKind::Nothing;
    // Token 3 is the nick being kicked, so the reason starts at token 4; the nick itself stays
    // available through raw.
    e.text = Trailing(e, 4);
  } else {
    // Undoes the two fields set before the command was known, so an unrecognised line carries no
    // target.
    e.local = false;
    e.target.clear();
  }
  return e;
}

void TServerSupport::ParseIsupport(const QStringList& tokens) {
  // The first three tokens are the server, the numeric and our nick, and a token with a leading
  // colon starts the closing free text. Keys that are absent keep their values, so several such
  // lines add up.
  for (int i = 3; i < tokens.size(); ++i) {
    const QString& tok = tokens[i];
    if (tok.startsWith(QLatin1Char(':'))) break;
    const qsizetype eq = tok.indexOf(QLatin1Char('='));
    const QString key = (eq < 0 ? tok : tok.left(eq)).toUpper();
    const QString value = eq < 0 ? QString() : tok.mid(eq + 1);
    if (key == QStringLiteral("PREFIX")) {
      // (modes)chars, both of the same length
      const qsizetype close = value.indexOf(QLatin1Char(')'));
      // "(ov)@+" has its bracket at 3, giving modes "ov" and chars "@+", paired by position.
      // Unequal lengths are ignored because the pairing would break. "PREFIX=" clears both, while
      // a bare "PREFIX" changes nothing.
      if (value.startsWith(QLatin1Char('(')) && close > 0) {
        const QString modes = value.mid(1, close - 1);
        const QString chars = value.mid(close + 1);
        if (modes.size() == chars.size()) {
          prefixModes = modes;
          prefixChars = chars;
        }
      } else if (value.isEmpty() && eq >= 0) {
        prefixModes.clear();
        prefixChars.clear();
      }
    } else if (key == QStringLiteral("CHANMODES")) {
      const QStringList groups = value.split(QLatin1Char(','));
      // "b,k,l,imnpst" stores "b", "k" and "l"; the fourth group takes no argument, so it is not
      // kept.
      if (groups.size() >= 3) {
        listModes = groups[0];
        argModes = groups[1];
        setArgModes = groups[2];
      }
    } else if (key == QStringLiteral("NICKLEN")) {
      bool ok = false;
      const int n = value.toInt(&ok);
      // A length of 100 is held to 64; zero, negative or unreadable values leave the previous one
      // in place.
      if (ok && n >= 1) nickLen = n > 64 ? 64 : n;
    } else if (key == QStringLiteral("CASEMAPPING")) {
      rfc1459Case = value.toLower() != QStringLiteral("ascii");
    }
  }
}

// Callers need this to pair mode letters with the arguments after them. A letter in setArgModes,
// such as "l" in the usual case, takes one when set but none when removed.
bool TServerSupport::ModeTakesArgument(QChar sign, QChar letter) const {
  if (prefixModes.contains(letter) || listModes.contains(letter) || argModes.contains(letter)) return true;
  return sign == QLatin1Char('+') && setArgModes.contains(letter);
}

QString TServerSupport::Fold(const QString& nick) const {
  // Written only where a letter changes: a nick already folded is shared,
  // not copied.
  QString out = nick;
  for (qsizetype i = 0; i < out.size(); ++i) {
    // Read through at(), which does not detach the shared string; the write below makes the copy
    // at the first changed letter. With rfc1459Case set "Nick[A]" becomes "nick{a}"; letters
    // outside ASCII stay as they are.
    const char16_t u = out.at(i).unicode();
    char16_t f = u;
    if (u >= 'A' && u <= 'Z') f = static_cast<char16_t>(u + 32);
    else if (rfc1459Case && u == '[') f = '{';
    else if (rfc1459Case && u == ']') f = '}';
    else if (rfc1459Case && u == '\\') f = '|';
    else if (rfc1459Case && u == '~') f = '^';
    if (f != u) out[i] = QChar(f);
  }
  return out;
}

bool TCtcpLimiter::Allow(const QString& sender, int64_t nowMs) {
  // Two fixed windows apply: one second for all senders together and kSenderWindowMs for each
  // sender. The times passed in must not run backwards.
  if (nowMs - secondStart_ >= 1000) {
    secondStart_ = nowMs;
    secondCount_ = 0;
  }
  // Refused before the slots are touched, so a burst over the total does not push known senders
  // out of the table.
  if (secondCount_ >= kPerSecond) return false;
  const QString key = sender.toLower();
  Slot* slot = nullptr;
  Slot* oldest = &slots_[0];
  for (Slot& s : slots_) {
    if (s.lastUse >= 0 && s.sender == key) {
      slot = &s;
      break;
    }
    // Remembers the least recently used slot, which an unknown sender then takes over with a fresh
    // count.
    if (s.lastUse < oldest->lastUse) oldest = &s;
  }
  if (!slot) {
    slot = oldest;
    slot->sender = key;
    slot->windowStart = nowMs;
    slot->count = 0;
  }
  if (nowMs - slot->windowStart >= kSenderWindowMs) {
    slot->windowStart = nowMs;
    slot->count = 0;
  }
  // Updated even when the answer is refused below, so a sender who keeps asking keeps its slot and
  // its count. Refusals do not move windowStart, so the window still ends on time.
  slot->lastUse = nowMs;
  if (slot->count >= kPerSender) return false;
  ++slot->count;
  ++secondCount_;
  return true;
}

void TCtcpLimiter::Reset() {
  for (Slot& s : slots_) s = Slot();
  // Far enough in the past that the first call opens a new second, even at time 0.
  secondStart_ = -1000000;
  secondCount_ = 0;
}

QStringList CtcpAnswerLines(const IrcEvent& e, const QString& versionReply, const QString& timeReply,
                            const QString& ctcpReply, const QString& nowText) {
  // Opens the \x01 delimiter that each answer has to close. Answers go out as NOTICE, which is how
  // CTCP tells a reply from a request.
  const QString head = QStringLiteral("NOTICE ") + e.shortfrom + QStringLiteral(" :\x01");
  auto timeLine = [&](const QString& when) { return head + QStringLiteral("TIME ") + when + QChar(1); };
  switch (e.kind) {
    case IrcEventKind::CtcpTime:
      return {timeLine(timeReply.toLower() != QStringLiteral("default") ? timeReply : nowText)};
    case IrcEventKind::CtcpVersion:
      return {head + QStringLiteral("VERSION ") + versionReply + QChar(1)};
    case IrcEventKind::CtcpDeveloper:
      return {head + QStringLiteral("DEVELOPER version.dll\x01"), head + QStringLiteral("DEVELOPER VRL Chat\x01"),
              head + QStringLiteral("DEVELOPER ") + QLatin1String(kMakerWebAddress) + QChar(1)};
    case IrcEventKind::CtcpPing:
      // The whole argument comes back, closed with its delimiter.
      if (e.ctcpArgs.isEmpty()) return {head + QStringLiteral("PING\x01")};
      return {head + QStringLiteral("PING ") + e.ctcpArgs + QChar(1)};
    case IrcEventKind::CtcpOther:
      // A TIME request whose closing \x01 was stripped with the end of the line arrives as
      // CtcpOther, and is answered with the time here, whatever ctcpReply holds.
      if (e.ctcpCommand.toLower() == QStringLiteral("time")) return {timeLine(nowText)};
      // The colon and opening \x01 come from the request's own token, so head is not used: a reply
      // "hi" to FOO from Bob gives "NOTICE Bob :\x01FOO hi\x01".
      if (ctcpReply != QStringLiteral("<<none>>"))
        return {QStringLiteral("NOTICE ") + e.shortfrom + QLatin1Char(' ') + TrimRight32(e.Token(3).toString()) +
                QLatin1Char(' ') + ctcpReply + QChar(1)};
      return {head + QStringLiteral("ERRMSG ") + e.ctcpCommand.toLower() + QChar(1)};
    default:
      // ACTION, DCC and ordinary messages have no answer; with an empty list the caller sends
      // nothing.
      return {};
  }
}

}  // namespace vrl::chat
