// The chat program's main window: the "#vrl" channel tab and one tab per
// private talk, the nick list, the input line with its commands, server
// rotation on refusal, and flashing while in the background.
#pragma once
#include <QColor>
#include <QIcon>
#include <QMainWindow>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

#include "chat/chat_text.h"
#include "chat/irc_client.h"
#include "chat/window/paced_update.h"

class QDialog;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTextBrowser;

namespace vrl::chat {

class TForm2;

// A tab: the channel tab shows coloured lines, a private tab plain ones.
// Lines are gathered and put into the view a few times a second at most
// (the newest kMaxTabLines of them), so a busy channel neither redraws nor
// lays out the view once per line.
class TUser : public QWidget {
 public:
  TUser(const QString& name, bool channel, const QFont& font, QWidget* parent);
  QString Name;
  void AddLine(const QString& line, const QColor& colour);
  QString PlainText();  // every line added so far
  void Clear();
  void SetViewFont(const QFont& font);

 private:
  void ShowPendingLines();
  struct Line {
    QString text;
    QColor colour;
  };
  bool channel_;
  QPlainTextEdit* memo_ = nullptr;
  QList<Line> pending_;
  TPacedUpdate show_;
};

namespace colours {
inline const QColor kNavy{0, 0, 128}, kGreen{0, 128, 0}, kMaroon{128, 0, 0}, kRed{255, 0, 0}, kBlue{0, 0, 255},
    kPurple{128, 0, 128}, kGrey{128, 128, 128}, kBlack{0, 0, 0};
}

inline constexpr const char* kChannel = "#vrl";

class TForm1 : public QMainWindow {
 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // Program-wide state.
  bool ShowTimeStamps = false;
  bool FlashOnMessage = true;
  bool AppActive = false;
  int FlashPhase = 0;
  int ServerIndex = 0;
  QString NickServPassword;
  QString ChatFontName = QStringLiteral("fixedsys");
  int ChatFontSize = 8;
  QString LogFileName = QStringLiteral("chatlog.txt");
  QStringList InputHistory;
  int HistoryIndex = 0;

  TircClient& IrcClient() { return *irc_; }
  TForm2& Options() { return *form2_; }
  const QList<TChatServer>& Servers() const { return servers_; }
  QString ProgramFolder() const;
  QString LogFilePath() const;

  // Tabs and lines.
  TUser* FindTab(const QString& caption) const;
  TUser* AddChatLine(const QString& caption, const QString& line, const QColor& colour);
  void AddLineToTab(TUser* tab, const QString& line, const QColor& colour);
  void SetTabIcon(const QString& caption, int icon);
  int TabIcon(const QString& caption) const;
  QString ActiveTabName() const;
  void ShowTab(const QString& caption);  // brings it to front, creating it when missing
  void CloseTab(int index);              // never the channel tab
  QStringList TabCaptions() const;
  QStringList NickEntries();

  // A line saying that something was not saved: in the channel tab, and on
  // standard error for when the window is closing. Said while the window
  // closes, the lines are also shown in a box (ShowMessage) once the save
  // is done, unless the window closes unattended.
  void SayNotSaved(const QString& line);
  // The box for those lines: a warning over the window (tests put their own).
  std::function<void(const QString&)> ShowMessage;
  // Closes the window as its Quit does, for a stop signal: nobody may be
  // there to answer a box, so what was not saved goes to standard error
  // (and the channel tab) only.
  void CloseUnattended();

  // Connecting.
  void Connect();  // the menu's Connect: a new round over the server list
  // The input line.
  QLineEdit* InputLine() const { return edit1_; }
  void SubmitInput(const QString& text);
  void SendInputLine();  // Enter or "Send"
  void HistoryOlder();
  void HistoryNewer();
  void ApplyStartupSettings();
  void ApplyFonts();
  void StartFlash();
  bool FlashRunning() const { return flashTimer_.isActive(); }
  // The help menu's "View help file": help/vrlchat.hlp below the program's
  // folder in a window, or a line saying it is missing.
  void ViewHelpFile();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildWindow();
  void WireEvents();
  void WireConnectionEvents();
  void WireChannelEvents();
  void WirePrivateEvents();
  void WireServerReplies();
  void ConnectToServer();
  void ConnectFailure(const QString& message);
  void MarkUnread(const QString& caption);
  void RefreshNickList();  // soon: a few times a second at most
  void ShowNickList();
  int PrivateTabCount() const;
  TUser* AddTab(const QString& caption);  // a new tab after the others
  void RenameTab(const QString& oldCaption, const QString& newCaption);
  void RenameAfterRefusal();
  void FlashTick();
  void SetActive(bool active);
  void ChangeNickDialog();
  void SaveLog();
  QString TS() const;
  QString StrippedTopicCaption(const QString& topic) const;
  void ShowNickMenu(const QPoint& pos);

  std::unique_ptr<TircClient> irc_;
  TForm2* form2_ = nullptr;
  QDialog* helpWindow_ = nullptr;
  QTextBrowser* helpText_ = nullptr;
  QList<TChatServer> servers_;
  TNickList nicks_;
  QTabWidget* pager_ = nullptr;
  QList<TUser*> tabs_;  // the pager's tabs in its order, for finding one by name
  QListWidget* nickList_ = nullptr;
  QLineEdit* edit1_ = nullptr;
  QPushButton* sayButton_ = nullptr;
  QPushButton* clearButton_ = nullptr;
  QMenu* tabMenu_ = nullptr;
  QIcon icons_[2];
  QTimer flashTimer_;
  QTimer retryTimer_;
  int tabMenuIndex_ = -1;
  int refusedInRound_ = 0;  // refusals in the current round over the server list
  int failedRounds_ = 0;    // rounds in which every server refused
  int nickRetries_ = 0;     // renames after a refused nick, this connection
  QString serverName_;      // from the welcome
  bool closing_ = false;
  bool unattended_ = false;     // closing for a stop signal: no box
  QStringList notSavedAtQuit_;  // the lines SayNotSaved gave while closing
  bool tabsFullSaid_ = false;   // the line about the private tab limit was shown
  TPacedUpdate nickListUpdate_;
};

}  // namespace vrl::chat
