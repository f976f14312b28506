/*
 * Runs an IRC server as a child process and talks to it over Qt sockets, all from the calling
 * thread. Start writes a config into the server's own folder, launches the program and polls the
 * port until it answers; a RawIrcClient can then connect there. The waits go through WaitFor,
 * which processes Qt events, and that is what lets received bytes reach Pump. Pump turns them into
 * the stored lines that WaitLine searches.
 */
#include "tests/chat/irc_test_support.h"

#include <sys/prctl.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>
#include <csignal>

namespace vrltest {

// The condition is tested before the deadline, so it runs at least once even with a time-out of 0.
// It can run many times, so any side effect in it must suit repeated calls.
bool WaitFor(const std::function<bool()>& cond, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (!cond()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // processEvents returns once nothing is pending, so without this sleep the loop would spin at
    // full load.
    QThread::msleep(5);
  }
  return true;
}

// Port 0 asks the system to pick an unused port. The probe closes when it leaves scope, which
// frees the number for the server. A result of 0 means that listening failed, and Start checks for
// it.
quint16 FreeLoopbackPort() {
  for (;;) {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
    const quint16 port = probe.serverPort();
    if (port != 6667 && port > 1024) return port;
  }
}

const char* IrcServerName(IrcServerKind kind) { return kind == IrcServerKind::Ngircd ? "ngircd" : "inspircd"; }

// Looks in PATH first, then in the system folders that an ordinary user's PATH often lacks. An
// empty result means not installed.
static QString ServerProgram(IrcServerKind kind) {
  const QString name = QString::fromLatin1(IrcServerName(kind));
  QString path = QStandardPaths::findExecutable(name);
  if (path.isEmpty())
    path = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
  return path;
}

bool IrcServerAvailable(IrcServerKind kind) { return !ServerProgram(kind).isEmpty(); }

bool TestIrcServer::Start(int pingSeconds) {
  // Ends an earlier server, so one object can be started again. The port is picked anew each time,
  // so read Port() after Start.
  Stop();
  port_ = FreeLoopbackPort();
  if (port_ == 0 || dir_.Path().empty()) return false;
  // ngircd leaves root for "nobody": its folder must stay readable.
  ::chmod(dir_.Path().c_str(), 0755);
  const QString dir = QString::fromStdString(dir_.Path());
  const QString conf = dir + (kind_ == IrcServerKind::Ngircd ? "/ngircd.conf" : "/inspircd.conf");
  QString text;
  QStringList args;
  if (kind_ == IrcServerKind::Ngircd) {
    // The ping time has a floor of 5 here: Start(2) writes PingTimeout = 5, while the InspIRCd
    // config below takes the 2 as it is.
    text = QStringLiteral(
               "[Global]\nName = irc.ngircd.test\nInfo = test server\nListen = 127.0.0.1\nPorts = %1\n"
               "MotdPhrase = test server\nAdminInfo1 = test\nAdminInfo2 = test\nAdminEMail = test@test.invalid\n"
               "[Limits]\nPingTimeout = %2\nPongTimeout = 20\nMaxConnectionsIP = 0\n"
               "[Options]\nPAM = no\nIdent = no\nDNS = no\n")
               .arg(port_)
               .arg(pingSeconds < 5 ? 5 : pingSeconds);
    // With -n the server does not detach, so process_ stays the server itself and Stop can end it.
    args = {QStringLiteral("-n"), QStringLiteral("-f"), conf};
  } else {
    text = QStringLiteral(
               "<server name=\"irc.inspircd.test\" description=\"test\" network=\"TestNet\">\n"
               "<admin name=\"t\" nick=\"t\" email=\"t@test.invalid\">\n"
               "<bind address=\"127.0.0.1\" port=\"%1\" type=\"clients\">\n"
               "<connect name=\"main\" allow=\"*\" timeout=\"20\" pingfreq=\"%2\" sendq=\"262144\" recvq=\"8192\" "
               "localmax=\"100\" globalmax=\"100\" maxconnwarn=\"no\" resolvehostnames=\"no\" useident=\"no\" "
               "fakelag=\"no\" threshold=\"1000\" commandrate=\"100000\">\n"
               "<pid file=\"%3/inspircd.pid\">\n"
               "<options defaultmodes=\"not\">\n"
               "<performance nouserdns=\"yes\" clonesonconnect=\"no\">\n")
               .arg(port_)
               .arg(pingSeconds)
               .arg(dir);
    args = {QStringLiteral("--nofork"), QStringLiteral("--runasroot"), QStringLiteral("--config=") + conf};
  }
  QFile f(conf);
  if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0) return false;
  // Closing flushes the text, so the server finds the whole config when it opens it.
  f.close();
  process_ = std::make_unique<QProcess>();
  process_->setProgram(ServerProgram(kind_));
  process_->setArguments(args);
  process_->setStandardOutputFile(QProcess::nullDevice());
  process_->setStandardErrorFile(QProcess::nullDevice());
  // A test that dies does not leave its server running (ngircd drops this
  // when it changes to its own user).
  process_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
  process_->start();
  if (!process_->waitForStarted(10000)) return false;
  // Ready when it accepts a connection.
  return WaitFor(
      [&] {
        // Without this test, another program answering on the port could pass for a server that
        // has already exited.
        if (process_->state() != QProcess::Running) return false;
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port_);
        const bool ok = probe.waitForConnected(200);
        probe.abort();
        return ok;
      },
      20000);
}

// Asks politely first and kills only after 5 seconds without an exit. With no process it does
// nothing, so Start and the destructor can both call it.
void TestIrcServer::Stop() {
  if (!process_) return;
  if (process_->state() != QProcess::NotRunning) {
    process_->terminate();
    if (!process_->waitForFinished(5000)) {
      process_->kill();
      process_->waitForFinished(5000);
    }
  }
  process_.reset();
}

bool RawIrcClient::Connect(quint16 port, const QString& nick) {
  // Hooked up before connecting, so the server's first bytes already find a reader.
  QObject::connect(&socket_, &QTcpSocket::readyRead, [this] { Pump(); });
  socket_.connectToHost(QHostAddress::LocalHost, port);
  if (!WaitFor([&] { return socket_.state() == QAbstractSocket::ConnectedState; }, 10000)) return false;
  Send(QStringLiteral("NICK ") + nick);
  Send(QStringLiteral("USER raw 0 * :raw client"));
  // 001 is the welcome reply that ends registration; a time-out gives an empty line and so false.
  return !WaitLine(QStringLiteral(" 001 ")).isEmpty();
}

void RawIrcClient::Send(const QString& line) {
  socket_.write(line.toUtf8() + "\r\n");
  socket_.flush();
}

// TCP may deliver part of a line or several at once, so bytes after the last line feed wait in
// buffer_ for the next call. From "PING :x\r\nab" it sends "PONG :x" and keeps "ab".
void RawIrcClient::Pump() {
  buffer_.append(socket_.readAll());
  qsizetype lf;
  while ((lf = buffer_.indexOf('\n')) >= 0) {
    QByteArray line = buffer_.left(lf);
    buffer_.remove(0, lf + 1);
    if (line.endsWith('\r')) line.chop(1);
    // Answered here so that the server does not drop a quiet client. These lines are not stored,
    // so neither WaitLine nor Lines() shows them.
    if (line.startsWith("PING ")) {
      Send(QStringLiteral("PONG ") + QString::fromUtf8(line.mid(5)));
      continue;
    }
    lines_.append(QString::fromUtf8(line));
  }
}

// Takes the oldest unreturned match; lines passed over stay available to later calls. With "A x"
// and "B x" stored, waiting for "B" and then "x" returns "B x", then "A x". taken_ holds indexes
// into lines_, so lines_ may only grow at its end.
QString RawIrcClient::WaitLine(const QString& part, int timeoutMs) {
  QString found;
  WaitFor(
      [&] {
        for (qsizetype i = 0; i < lines_.size(); ++i) {
          if (!taken_.contains(i) && lines_[i].contains(part)) {
            taken_.insert(i);
            found = lines_[i];
            return true;
          }
        }
        return false;
      },
      timeoutMs);
  return found;
}

void RawIrcClient::Close() { socket_.abort(); }

}  // namespace vrltest
