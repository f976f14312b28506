/*
 * Drives one IRC session over a QTcpSocket. Arriving bytes pass from HandleRead to
 * ProcessReceived, are cut into lines, cleaned, decoded and classified, and Dispatch hands each
 * resulting event to the callback for its kind. Outgoing text goes through SendLine, which drops
 * it unless the socket is connected. Callbacks run synchronously inside the socket's signals, so a
 * handler may send, quit or reconnect while a batch of lines is still being worked through.
 * Connect clears the half-received line, the CTCP limiter, the server's declared features and the
 * registered flag before it starts a new session.
 */
#include "chat/irc_client.h"

#include <QDateTime>
#include <QHostInfo>
#include <QLocale>
#include <QTcpSocket>
#include <vector>

namespace vrl::chat {

TircClient::TircClient() : socket_(std::make_unique<QTcpSocket>()) {
  VersionReply = QString::fromLatin1(kChatVersion).left(200);
  // A server that sends faster than the lines are handled is held back by
  // the connection itself instead of filling memory.
  socket_->setReadBufferSize(kReadBufferBytes);
  // Supplies the milliseconds that AnswerCtcp gives the limiter. It runs on across reconnects;
  // restarting it during a session would leave the limiter's stored times in the future.
  clock_.start();
  QObject::connect(socket_.get(), &QTcpSocket::connected, [this] { HandleConnected(); });
  QObject::connect(socket_.get(), &QTcpSocket::readyRead, [this] { HandleRead(); });
  QObject::connect(socket_.get(), &QTcpSocket::disconnected, [this] {
    // Cleared before the callback, so OnDisconnect already sees IsRegistered() as false.
    registered_ = false;
    if (!destroying_ && OnDisconnect) OnDisconnect();
  });
  QObject::connect(socket_.get(), &QTcpSocket::errorOccurred,
                   [this](QAbstractSocket::SocketError err) { HandleSocketError(err); });
}

TircClient::~TircClient() {
  // Set before the abort, because aborting an open connection emits disconnected; without the flag
  // OnDisconnect would be called while the client is being destroyed.
  destroying_ = true;
  socket_->abort();
}

bool TircClient::IsOpen() const { return socket_->state() != QAbstractSocket::UnconnectedState; }

bool TircClient::IsConnected() const { return socket_->state() == QAbstractSocket::ConnectedState; }

QString TircClient::PeerName() const { return socket_->peerAddress().toString(); }

void TircClient::Connect() {
  // Quit may leave the socket closing while data is still waiting to go out. The abort that
  // follows brings it to the unconnected state, which connectToHost needs. OnDisconnect for the
  // old session can therefore run before the new attempt begins.
  Quit();
  if (socket_->state() != QAbstractSocket::UnconnectedState) socket_->abort();
  // A new connection starts with nothing left over from the last one.
  assembler_.Reset();
  limiter_.Reset();
  support_.Reset();
  registered_ = false;
  bool ok = false;
  const uint port = IrcPort.trimmed().toUInt(&ok);
  // Checked before the cast to 16 bits, which would wrap: 65537 would become port 1. Empty or
  // non-numeric text fails through ok. The old session is already closed by now, so a bad port
  // leaves the client unconnected.
  if (!ok || port == 0 || port > 65535) {
    int code = 10049;  // address not available
    if (OnError) OnError(QAbstractSocket::UnsupportedSocketOperationError, code);
    // OnError receives code by reference and may set it to 0 to keep the error from
    // OnErrorMessage.
    if (code != 0 && OnErrorMessage) OnErrorMessage(QStringLiteral("Asynchronous socket error %1").arg(code));
    return;
  }
  socket_->connectToHost(IrcAddr, static_cast<quint16>(port));
}

void TircClient::Quit() {
  // While a connection is still being set up there is nobody to send QUIT to, so the call does
  // nothing; Abort ends such an attempt.
  if (socket_->state() != QAbstractSocket::ConnectedState) return;
  if (!QuitMessage.isEmpty()) SendLine(QStringLiteral("QUIT :") + QuitMessage);
  else if (!VersionReply.isEmpty()) SendLine(QStringLiteral("QUIT :") + VersionReply);
  else SendLine(QStringLiteral("QUIT :Vrl Chat"));
  // Pushes the QUIT line towards the system now, since Connect may abort the socket straight after
  // this call and an abort discards whatever is still buffered.
  socket_->flush();
  socket_->disconnectFromHost();
}

void TircClient::Abort() {
  registered_ = false;
  socket_->abort();
}

void TircClient::ChangeNick(const QString& nick) {
  // The old nick becomes the alternative, so with NickName "Ann" a change to "Ann_" leaves
  // AltNickName "Ann". NickName changes at once, without waiting for the server to accept it.
  AltNickName = NickName;
  NickName = nick;
  SendLine(QStringLiteral("NICK ") + nick);
}

// Keeps the same record as ChangeNick but sends nothing; HandleConnected uses the new NickName at
// the next connection.
void TircClient::SetNick(const QString& nick) {
  AltNickName = NickName;
  NickName = nick;
}

bool TircClient::SayToChannel(const QString& target, const QString& text) {
  // The result tells whether the target looks like a channel, not whether the text went out:
  // SendLine drops it silently when not connected.
  if (!target.startsWith(QLatin1Char('#')) && !target.startsWith(QLatin1Char('&'))) return false;
  SendLine(QStringLiteral("PRIVMSG ") + target + QStringLiteral(" :") + text);
  return true;
}

void TircClient::SayTo(const QString& target, const QString& text) {
  SendLine(QStringLiteral("PRIVMSG ") + target + QStringLiteral(" :") + text);
}

void TircClient::Join(const QString& channel) { SendLine(QStringLiteral("JOIN ") + channel); }

void TircClient::SendLine(const QString& line) {
  if (socket_->state() != QAbstractSocket::ConnectedState) return;
  // Remote or typed text must not end the line early or add a line of its own.
  QString clean = line;
  clean.remove(QLatin1Char('\r'));
  clean.remove(QLatin1Char('\n'));
  clean.remove(QChar(0));
  QByteArray bytes = clean.toUtf8();
  // Added after the cleaning, so this is the one line end in the bytes written.
  bytes.append("\r\n");
  // Reports the cleaned text before it is queued; a line dropped for want of a connection is not
  // reported.
  if (OnLineSent) OnLineSent(clean);
  socket_->write(bytes);
}

void TircClient::HandleConnected() {
  // PASS has to come before NICK and USER, because the server completes registration from those
  // two. OnConnected runs last, so anything it sends follows the registration lines.
  if (!IrcPassword.isEmpty()) SendLine(QStringLiteral("PASS ") + IrcPassword);
  SendLine(QStringLiteral("NICK ") + NickName);
  SendLine(QStringLiteral("USER ") + UserName + QLatin1Char(' ') + socket_->localAddress().toString() +
           QLatin1Char(' ') + QHostInfo::localHostName() + QStringLiteral(" :") + RealName);
  if (OnConnected) OnConnected();
}

void TircClient::HandleSocketError(QAbstractSocket::SocketError err) {
  // A server closing the connection is an ordinary end, reported by
  // OnDisconnect alone.
  if (err == QAbstractSocket::RemoteHostClosedError) return;
  // The named cases use the matching Winsock error numbers. Other errors become 10000 plus Qt's
  // enum value, so SocketResourceError (4) gives 10004.
  int code;
  switch (err) {
    case QAbstractSocket::ConnectionRefusedError:
      code = 10061;
      break;
    case QAbstractSocket::HostNotFoundError:
      code = 11001;
      break;
    case QAbstractSocket::SocketTimeoutError:
      code = 10060;
      break;
    case QAbstractSocket::NetworkError:
      code = 10050;
      break;
    case QAbstractSocket::SocketAccessError:
      code = 10013;
      break;
    default:
      code = 10000 + static_cast<int>(err);
      break;
  }
  if (OnError) OnError(err, code);
  if (code == 0 || !OnErrorMessage) return;
  if (err == QAbstractSocket::HostNotFoundError)
    OnErrorMessage(QStringLiteral("Windows socket error: ") + socket_->errorString() + QStringLiteral(" (") +
                   QString::number(code) + QStringLiteral("), on API 'async lookup'"));
  else OnErrorMessage(QStringLiteral("Asynchronous socket error ") + QString::number(code));
}

void TircClient::ProcessReceived(const QByteArray& bytes) {
  std::vector<QByteArray> lines;
  // An unfinished last line stays in the assembler until a later call completes it. The finished
  // ones are moved to a local list, so a handler that calls Connect, and so resets the assembler,
  // does not disturb this loop.
  assembler_.Feed(bytes.constData(), bytes.size(), lines);
  for (const QByteArray& raw : lines) {
    const QByteArray clean = CleanReceivedLine(raw);
    if (clean.isEmpty()) continue;
    // Each line on its own: a failing handler never holds back the lines
    // after it.
    try {
      HandleLine(DecodeIrcLine(clean));
    } catch (...) {
    }
  }
}

void TircClient::HandleRead() {
  // The connection may be closed by a handler while lines are handled.
  while (socket_->bytesAvailable() > 0) {
    // Read in blocks of at most 64 KiB, with the state checked after each, so bytes of a
    // connection that a handler has closed are not fed on.
    const QByteArray bytes = socket_->read(65536);
    if (bytes.isEmpty()) break;
    ProcessReceived(bytes);
    if (socket_->state() != QAbstractSocket::ConnectedState) break;
  }
}

void TircClient::MarkRegistered() {
  // Several numerics lead here, and the end of the message of the day can come again later; the
  // flag limits OnRegistered to once per connection.
  if (registered_) return;
  registered_ = true;
  if (OnRegistered) OnRegistered();
}

void TircClient::HandleLine(const QString& line) {
  const IrcEvent e = ClassifyLine(line);
  if (e.kind == IrcEventKind::Ping && PingReply == TManualAuto::Auto) {
    const QString& arg = e.text;
    // The colon is needed when the argument is empty, holds a blank or itself starts with a colon;
    // otherwise the server would read it differently. "PING :abc" is answered "PONG abc", and
    // "PING :a b" is answered "PONG :a b".
    if (arg.isEmpty() || arg.contains(QLatin1Char(' ')) || arg.startsWith(QLatin1Char(':')))
      SendLine(QStringLiteral("PONG :") + arg);
    else SendLine(QStringLiteral("PONG ") + arg);
    if (OnPing) OnPing(QStringLiteral("PING? PONG!"), line);
    return;
  }
  Dispatch(e);
}

void TircClient::AnswerCtcp(const IrcEvent& e, const QString& timeReply, const QString& ctcpReply) {
  // The limit covers the answer alone; callbacks that Dispatch ran beforehand have already seen
  // the request. One allowance pays for the whole answer, even when it has several lines.
  if (!limiter_.Allow(e.shortfrom, clock_.elapsed())) return;
  const QString now = QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
  for (const QString& l : CtcpAnswerLines(e, VersionReply, timeReply, ctcpReply, now)) SendLine(l);
}

void TircClient::Dispatch(const IrcEvent& e) {
  const QString& raw = e.raw;
  switch (e.kind) {
    case IrcEventKind::Raw:
    case IrcEventKind::Ping:  // PingReply Manual: the line is left to its reader
      if (OnRawData) OnRawData(raw);
      return;
    case IrcEventKind::Nothing:
      return;
    case IrcEventKind::Numeric353:
      if (On353) On353(e.from, e.target, e.text, raw);
      return;
    case IrcEventKind::Numeric366:
      if (On366) On366(e.target, raw);
      return;
    case IrcEventKind::Numeric332:
      if (On332) On332(e.target, e.text, raw);
      return;
    case IrcEventKind::Numeric433:
      if (ChangeAltNick == TManualAuto::Manual) {
        if (On433) On433(e.target, raw);
      } else if (!registered_ && !AltNickName.isEmpty() && AltNickName != e.target) {
        // Automatic: try the alternative nick once.
        const QString alt = AltNickName;
        // A copy is passed because ChangeNick takes its argument by reference and overwrites
        // AltNickName first; passing the member itself would resend the refused nick.
        ChangeNick(alt);
      }
      return;
    case IrcEventKind::UnknownNumeric: {
      const int n = e.numeric.toInt();
      if (n == 5) support_.ParseIsupport(e.Tokens());
      // The welcome names the nick the server registered us under.
      if (n == 1 && e.TokenCount() >= 3 && e.Token(2) != QStringView(u"*")) NickName = e.Token(2).toString();
      // NickName is already corrected here, so OnRegistered sees the nick the server uses. 376
      // ends the message of the day and 422 says there is none; both come after a completed
      // registration.
      if (n == 1 || n == 376 || n == 422) MarkRegistered();
      if (OnUnknownNumeric) OnUnknownNumeric(e.numeric, raw);
      return;
    }
    case IrcEventKind::Join:
      if (OnJoinMsg) OnJoinMsg(e.from, e.shortfrom, e.target, raw);
      return;
    case IrcEventKind::Part:
      if (OnPartMsg) OnPartMsg(e.from, e.shortfrom, e.target, raw);
      return;
    case IrcEventKind::Quit:
      if (OnQuitMsg) OnQuitMsg(e.from, e.shortfrom, e.text, raw);
      return;
    case IrcEventKind::NickChange:
      if (OnNickChange) OnNickChange(e.from, e.shortfrom, e.text, raw);
      return;
    case IrcEventKind::ChannelMsg: {
      const MessageEvent& ev = e.local ? OnLOCALSERVERChannelMsg : OnMAINSEVERChannelMsg;
      if (ev) ev(e.from, e.shortfrom, e.target, e.text, raw);
      return;
    }
    case IrcEventKind::PrivateMsg:
      if (OnPrivateMsg) OnPrivateMsg(e.from, e.shortfrom, e.target, e.text, raw);
      return;
    case IrcEventKind::NoticePublic: {
      const MessageEvent& ev = e.local ? OnLOCALSERVERNoticeMsg : OnMAINSEVERNoticeMsg;
      if (ev) ev(e.from, e.shortfrom, e.target, e.text, raw);
      return;
    }
    case IrcEventKind::NoticePrivate:
      if (OnNoticePrivateMsg) OnNoticePrivateMsg(e.from, e.shortfrom, e.target, e.text, raw);
      return;
    case IrcEventKind::Topic: {
      const MessageEvent& ev = e.local ? OnLOCALSERVERTopicMsg : OnMAINSERVERTopicMsg;
      if (ev) ev(e.from, e.shortfrom, e.target, e.text, raw);
      return;
    }
    case IrcEventKind::Kick: {
      const MessageEvent& ev = e.local ? OnLOCALSERVERKick : OnMAINSEVERKick;
      if (ev) ev(e.from, e.shortfrom, e.target, e.text, raw);
      return;
    }
    case IrcEventKind::CtcpAction:
      if (OnCTCPAction) OnCTCPAction(e.from, e.shortfrom, e.target, QString(), raw);
      return;
    case IrcEventKind::CtcpVersion:
      if (OnVersionRequest) OnVersionRequest(e.from, e.shortfrom, raw);
      AnswerCtcp(e, QString(), QString());
      return;
    case IrcEventKind::CtcpTime: {
      // The handler may replace this text; left as "default", CtcpAnswerLines puts in the current
      // local time.
      QString reply = QStringLiteral("default");
      if (OnTimeRequest) OnTimeRequest(e.from, e.shortfrom, reply, raw);
      AnswerCtcp(e, reply, QString());
      return;
    }
    case IrcEventKind::CtcpDeveloper:
      AnswerCtcp(e, QString(), QString());
      return;
    case IrcEventKind::CtcpPing:
      AnswerCtcp(e, QString(), QString());
      if (OnRawData) OnRawData(raw);
      return;
    case IrcEventKind::CtcpOther: {
      // A marker for "no handler supplied a reply"; CtcpAnswerLines then answers with ERRMSG.
      QString reply = QStringLiteral("<<none>>");
      if (OnUnknownCTCPreply) OnUnknownCTCPreply(e.from, e.shortfrom, e.ctcpCommand, e.text, reply, raw);
      AnswerCtcp(e, QStringLiteral("default"), reply);
      return;
    }
    // Offers whose numbers could not be read were classed as Nothing, so port and bytes lie
    // between 0 and 2147483647 here and in the cases below.
    case IrcEventKind::DccSend:
      if (OnDccReceive) OnDccReceive(e.from, e.shortfrom, e.fileName, e.address, e.port, e.bytes);
      return;
    case IrcEventKind::DccChat:
      if (OnDccChat) OnDccChat(e.from, e.shortfrom, e.address, e.port);
      return;
    case IrcEventKind::DccResume:
      if (OnDccResume) OnDccResume(e.from, e.shortfrom, e.fileName, e.port, e.bytes);
      return;
    case IrcEventKind::DccAccept:
      if (OnDccAccept) OnDccAccept(e.from, e.shortfrom, e.fileName, e.port, e.bytes);
      return;
  }
}

}  // namespace vrl::chat
