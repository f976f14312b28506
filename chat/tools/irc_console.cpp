// vrlirc: a console client over the chat program's IRC component. It
// connects, prints every event it receives ("<" lines) and every line it
// sends (">" lines), and sends each line read on standard input as it is.
// Usage: vrlirc HOST PORT NICK
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>
#include <cstdio>
#include <string>

#include "chat/irc_client.h"

using vrl::chat::TircClient;

namespace {

// Writes the text as UTF-8 with an LF and flushes at once, so that a program reading the output
// through a pipe sees an event when it happens and not when the buffer fills.
void Print(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Control bytes are shown as \xNN so that the output stays one line per event.
QString Visible(const QString& text) {
  QString out;
  for (QChar c : text) {
    // The code is written in base 16, two digits wide and padded with 0: code 1 becomes \x01 and
    // code 10 becomes \x0a. Codes of 32 and above pass unchanged.
    if (c.unicode() < 32) out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
    else out += c;
  }
  return out;
}

// Each argument gets its own brackets, so an empty one still shows as [] and blanks inside one do
// not hide where it ends. A join shows the name Join, then [ann!a@host] [ann] [#vrl].
void Event(const QString& name, const QStringList& args) {
  QString line = QStringLiteral("< ") + name;
  for (const QString& a : args) line += QStringLiteral(" [") + Visible(a) + QLatin1Char(']');
  Print(line);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 4) {
    std::fprintf(stderr, "usage: vrlirc HOST PORT NICK\n");
    return 2;
  }
  TircClient irc;
  irc.IrcAddr = QString::fromLocal8Bit(argv[1]);
  irc.IrcPort = QString::fromLocal8Bit(argv[2]);
  irc.NickName = QString::fromLocal8Bit(argv[3]);
  irc.AltNickName = irc.NickName + QLatin1Char('_');
  irc.UserName = QStringLiteral("vrlirc");
  irc.RealName = QStringLiteral("vrlirc");
  irc.ChangeAltNick = vrl::chat::TManualAuto::Auto;

  // The handlers are set before Connect is called, so that no event finds its handler unset. They
  // print, and two of them also end the event loop: exit code 0 after a disconnect, 1 after an
  // error.
  irc.OnLineSent = [](const QString& l) { Print(QStringLiteral("> ") + Visible(l)); };
  irc.OnConnected = [] { Event("Connected", {}); };
  irc.OnRegistered = [] { Event("Registered", {}); };
  irc.OnDisconnect = [&app] {
    Event("Disconnect", {});
    app.exit(0);
  };
  irc.OnErrorMessage = [&app](const QString& m) {
    Event("Error", {m});
    app.exit(1);
  };
  irc.OnPing = [](const QString& a, const QString& r) { Event("Ping", {a, r}); };
  irc.OnRawData = [](const QString& r) { Event("RawData", {r}); };
  irc.OnJoinMsg = [](const QString& f, const QString& s, const QString& c, const QString&) {
    Event("Join", {f, s, c});
  };
  irc.OnPartMsg = [](const QString& f, const QString& s, const QString& c, const QString&) {
    Event("Part", {f, s, c});
  };
  irc.OnQuitMsg = [](const QString& f, const QString& s, const QString& m, const QString&) {
    Event("Quit", {f, s, m});
  };
  irc.OnNickChange = [](const QString& f, const QString& s, const QString& n, const QString&) {
    Event("NickChange", {f, s, n});
  };
  auto message = [](const char* name) {
    // Makes one handler for the events that share this signature. It keeps only the pointer to the
    // name; the names passed below are string literals, which live as long as the program.
    return [name](const QString& f, const QString& s, const QString& t, const QString& m, const QString&) {
      Event(QString::fromLatin1(name), {f, s, t, m});
    };
  };
  irc.OnMAINSEVERChannelMsg = message("ChannelMsg");
  irc.OnLOCALSERVERChannelMsg = message("LocalChannelMsg");
  irc.OnPrivateMsg = message("PrivateMsg");
  irc.OnMAINSEVERNoticeMsg = message("NoticeMsg");
  irc.OnLOCALSERVERNoticeMsg = message("LocalNoticeMsg");
  irc.OnNoticePrivateMsg = message("NoticePrivateMsg");
  irc.OnMAINSERVERTopicMsg = message("TopicMsg");
  irc.OnLOCALSERVERTopicMsg = message("LocalTopicMsg");
  irc.OnMAINSEVERKick = message("Kick");
  irc.OnLOCALSERVERKick = message("LocalKick");
  irc.OnCTCPAction = [](const QString& f, const QString& s, const QString& t, const QString&, const QString& r) {
    Event("CTCPAction", {f, s, t, r});
  };
  irc.OnVersionRequest = [](const QString& f, const QString& s, const QString&) { Event("VersionRequest", {f, s}); };
  irc.OnTimeRequest = [](const QString& f, const QString& s, QString&, const QString&) {
    Event("TimeRequest", {f, s});
  };
  irc.OnUnknownCTCPreply = [](const QString& f, const QString& s, const QString& c, const QString& q, QString&,
                              const QString&) {
    Event("UnknownCTCP", {f, s, c, q});
  };
  // The DCC handlers print the offer and do nothing else with it: they open no connection and
  // write no file.
  irc.OnDccReceive = [](const QString& f, const QString& s, const QString& n, const QString& a, int32_t p, int32_t b) {
    Event("DccReceive (ignored)", {f, s, n, a, QString::number(p), QString::number(b)});
  };
  irc.OnDccResume = [](const QString& f, const QString& s, const QString& n, int32_t p, int32_t b) {
    Event("DccResume (ignored)", {f, s, n, QString::number(p), QString::number(b)});
  };
  irc.OnDccAccept = [](const QString& f, const QString& s, const QString& n, int32_t p, int32_t b) {
    Event("DccAccept (ignored)", {f, s, n, QString::number(p), QString::number(b)});
  };
  irc.OnDccChat = [](const QString& f, const QString& s, const QString& a, int32_t p) {
    Event("DccChat (ignored)", {f, s, a, QString::number(p)});
  };
  irc.On353 = [](const QString& f, const QString& c, const QString& n, const QString&) { Event("353", {f, c, n}); };
  irc.On366 = [](const QString& c, const QString&) { Event("366", {c}); };
  irc.On332 = [](const QString& c, const QString& t, const QString&) { Event("332", {c, t}); };
  irc.On433 = [](const QString& n, const QString&) { Event("433", {n}); };
  irc.OnUnknownNumeric = [](const QString& n, const QString& r) { Event("Numeric", {n, r}); };

  // Standard input: one line to send per line read; end of input sends QUIT.
  std::string pending;
  QSocketNotifier stdinNotifier(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&stdinNotifier, &QSocketNotifier::activated, [&] {
    char buf[4096];
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    // 0 means end of input and a negative value a read error; both stop the reading. The notifier
    // is turned off because a descriptor at its end stays readable and would fire again and again.
    // With a connection up, ending the program is left to OnDisconnect; without one it ends here.
    if (n <= 0) {
      stdinNotifier.setEnabled(false);
      if (irc.IsConnected()) irc.Quit();
      else app.exit(0);
      return;
    }
    pending.append(buf, static_cast<size_t>(n));
    size_t lf;
    // One read can hold several lines or part of one. After "JOIN #a", an LF and "PRI", the first
    // line is sent and "PRI" waits for its own LF. Decoding takes a whole line, so a UTF-8
    // character cut by two reads is joined first.
    while ((lf = pending.find('\n')) != std::string::npos) {
      QString line = QString::fromUtf8(pending.data(), static_cast<qsizetype>(lf));
      pending.erase(0, lf + 1);
      if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
      if (!line.isEmpty()) irc.SendLine(line);
    }
    // After the loop only an unfinished line is left, so this bounds what input without an LF can
    // take up.
    if (pending.size() > 8192) pending.clear();
  });

  irc.Connect();
  return app.exec();
}
