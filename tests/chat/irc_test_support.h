// Real IRC servers for the chat tests: ngircd and InspIRCd started in the
// foreground from temporary configs on a free loopback port, and a plain
// line client that plays the other user.
#pragma once
#include <QByteArray>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTcpSocket>
#include <functional>
#include <memory>
#include <string>

#include "tests/common/test_dir.h"

namespace vrltest {

// Runs the Qt event loop until cond() holds or timeoutMs passes.
bool WaitFor(const std::function<bool()>& cond, int timeoutMs = 20000);

// A port on 127.0.0.1 that nothing listens on right now (never 6667).
quint16 FreeLoopbackPort();

enum class IrcServerKind { Ngircd, Inspircd };
const char* IrcServerName(IrcServerKind kind);
bool IrcServerAvailable(IrcServerKind kind);

class TestIrcServer {
 public:
  explicit TestIrcServer(IrcServerKind kind) : kind_(kind) {}
  ~TestIrcServer() { Stop(); }
  // Starts the server and waits until it accepts connections.
  bool Start(int pingSeconds = 60);
  void Stop();
  quint16 Port() const { return port_; }
  IrcServerKind Kind() const { return kind_; }

 private:
  IrcServerKind kind_;
  TempDir dir_;
  std::unique_ptr<QProcess> process_;
  quint16 port_ = 0;
};

// A second, independent client speaking raw lines.
class RawIrcClient {
 public:
  bool Connect(quint16 port, const QString& nick);  // registered on return
  void Send(const QString& line);
  // Waits for a received line containing `part` that no earlier call
  // returned; returns it (empty on time-out).
  QString WaitLine(const QString& part, int timeoutMs = 20000);
  // Every line received so far (the ones WaitLine returned included).
  const QStringList& Lines() const { return lines_; }
  void Close();
  QTcpSocket& Socket() { return socket_; }

 private:
  void Pump();
  QTcpSocket socket_;
  QByteArray buffer_;
  QStringList lines_;
  QSet<qsizetype> taken_;  // lines a WaitLine already returned
};

}  // namespace vrltest
