// The chat program's IRC client component: one non-blocking TCP connection
// on the main thread, registration, automatic PONG and CTCP answers, and one
// typed event per recognised server line.
#pragma once
#include <QAbstractSocket>
#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <memory>

#include "chat/irc_parse.h"

class QTcpSocket;

namespace vrl::chat {

enum class TManualAuto { Manual = 0, Auto = 1 };

// The chat program's version text (window caption, CTCP VERSION answer).
inline constexpr const char* kChatVersion = "VRL Chat v1.0";

class TircClient {
 public:
  TircClient();
  ~TircClient();
  TircClient(const TircClient&) = delete;
  TircClient& operator=(const TircClient&) = delete;

  // Properties.
  QString VersionReply;  // at most 200 characters
  QString UserName;
  QString RealName;
  QString EmailAddr;
  QString NickName;
  QString AltNickName;
  QString IrcAddr;
  QString IrcPort;
  QString IrcPassword;
  TManualAuto PingReply = TManualAuto::Auto;
  TManualAuto ChangeAltNick = TManualAuto::Manual;
  QString QuitMessage;  // at most 200 characters

  // Events (unassigned ones are skipped; the line is consumed all the same).
  std::function<void()> OnConnected;
  std::function<void()> OnRegistered;  // the server's welcome (001, or 376/422) arrived
  std::function<void()> OnDisconnect;
  // Socket errors; leaving code non-zero passes the error on to OnErrorMessage.
  std::function<void(QAbstractSocket::SocketError kind, int& code)> OnError;
  // The error as the program's error handler sees it: "Asynchronous socket
  // error 10061" for a refused connection, "Windows socket error: ... on API
  // 'async lookup'" for a failed host lookup.
  std::function<void(const QString& message)> OnErrorMessage;
  std::function<void(const QString& autoReply, const QString& raw)> OnPing;
  std::function<void(const QString& raw)> OnRawData;
  std::function<void(const QString& from, const QString& shortfrom, const QString& chan, const QString& raw)> OnJoinMsg;
  std::function<void(const QString& from, const QString& shortfrom, const QString& chan, const QString& raw)> OnPartMsg;
  std::function<void(const QString& from, const QString& shortfrom, const QString& quitMsg, const QString& raw)>
      OnQuitMsg;
  std::function<void(const QString& oldNickLong, const QString& oldNickShort, const QString& newNick,
                     const QString& raw)>
      OnNickChange;
  using MessageEvent = std::function<void(const QString& from, const QString& shortfrom, const QString& target,
                                          const QString& messages, const QString& raw)>;
  MessageEvent OnMAINSEVERChannelMsg, OnLOCALSERVERChannelMsg, OnPrivateMsg;
  MessageEvent OnMAINSEVERNoticeMsg, OnLOCALSERVERNoticeMsg, OnNoticePrivateMsg;
  MessageEvent OnMAINSERVERTopicMsg, OnLOCALSERVERTopicMsg;
  MessageEvent OnMAINSEVERKick, OnLOCALSERVERKick;  // target: the channel; messages: the reason
  std::function<void(const QString& from, const QString& shortfrom, const QString& messageSentTo, const QString& action,
                     const QString& raw)>
      OnCTCPAction;
  std::function<void(const QString& from, const QString& shortfrom, const QString& raw)> OnVersionRequest;
  std::function<void(const QString& from, const QString& shortfrom, QString& timeReply, const QString& raw)>
      OnTimeRequest;
  std::function<void(const QString& from, const QString& shortfrom, const QString& ctcpCommand,
                     const QString& ctcpRequest, QString& ctcpReply, const QString& raw)>
      OnUnknownCTCPreply;
  // DCC offers are reported, never acted on.
  std::function<void(const QString& from, const QString& shortfrom, const QString& fileName, const QString& address,
                     int32_t port, int32_t bytes)>
      OnDccReceive;
  std::function<void(const QString&from, const QString&shortfrom, const QString&fileName, int32_t port, int32_t bytes)>
      OnDccResume, OnDccAccept;
  std::function<void(const QString& from, const QString& shortfrom, const QString& address, int32_t port)> OnDccChat;
  std::function<void(const QString& from, const QString& chan, const QString& nicknames, const QString& raw)> On353;
  std::function<void(const QString& chan, const QString& raw)> On366;
  std::function<void(const QString& chan, const QString& topic, const QString& raw)> On332;
  std::function<void(const QString& nickInUse, const QString& raw)> On433;
  std::function<void(const QString& numeric, const QString& raw)> OnUnknownNumeric;
  // Every line that goes out, as sent (without CR LF); for logs and the console tool.
  std::function<void(const QString& line)> OnLineSent;

  // Operations.
  void Connect();
  void Quit();
  void ChangeNick(const QString& nick);
  void SetNick(const QString& nick);
  bool SayToChannel(const QString& target, const QString& text);
  void SayTo(const QString& target, const QString& text);
  void Join(const QString& channel);
  // Sends one line; CR, LF and NUL are removed from it first. Dropped while
  // not connected.
  void SendLine(const QString& line);
  // Closes the socket at once, without QUIT.
  void Abort();

  bool IsOpen() const;       // connecting or connected
  bool IsConnected() const;  // connected
  bool IsRegistered() const { return registered_; }
  QString PeerName() const;  // remote address of the connection
  const TServerSupport& Support() const { return support_; }
  // Handles received bytes exactly as if the socket had delivered them.
  void ProcessReceived(const QByteArray& bytes);

 private:
  void HandleConnected();
  void HandleRead();
  void HandleSocketError(QAbstractSocket::SocketError err);
  void HandleLine(const QString& line);
  void Dispatch(const IrcEvent& e);
  void AnswerCtcp(const IrcEvent& e, const QString& timeReply, const QString& ctcpReply);
  void MarkRegistered();

  static constexpr qint64 kReadBufferBytes = 1 << 20;
  std::unique_ptr<QTcpSocket> socket_;
  TLineAssembler assembler_;
  TCtcpLimiter limiter_;
  TServerSupport support_;
  QElapsedTimer clock_;
  bool destroying_ = false;
  bool registered_ = false;
};

}  // namespace vrl::chat
