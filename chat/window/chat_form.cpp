/*
 * Runs the chat window over the IRC component: events from irc_ become lines in tabs, and typed
 * text or menu choices become IRC commands. A line goes to its tab's waiting list and reaches the
 * view in batches; the nick list is redrawn from nicks_ in the same way. tabs_ and the pages of
 * pager_ keep one index order, which the icon, close and rename code relies on. The constructor
 * builds the widgets, then wires the events, then applies the settings, because the handlers and
 * the settings both write into those widgets.
 */
#include "chat/window/chat_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHostInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

#include "chat/window/options_form.h"
#include "common/file_paths.h"

namespace vrl::chat {

namespace {

const QColor kLightGrey(229, 229, 229);
// The one network service whose private messages are dropped.
constexpr const char* kDroppedService = "global";
constexpr int kMaxNickRetries = 3;

// bounded leaves its limit out, so the result runs from 0 to 998 and has at most three digits.
int RandomNickNumber() { return static_cast<int>(QRandomGenerator::global()->bounded(999)); }

QFont ChatFont(const QString& name, int size) {
  // With the TypeWriter hint Qt looks for a fixed-width font when the named family is not
  // installed. The point size must be above zero for Qt, so 0 and negative sizes become 1.
  QFont f(name.isEmpty() ? QStringLiteral("fixedsys") : name);
  f.setStyleHint(QFont::TypeWriter);
  f.setPointSize(size < 1 ? 1 : size);
  return f;
}

void SetLightGrey(QWidget* w) {
  // The widget's palette is copied, changed in one role and set again, so its other colours stay
  // as they were.
  QPalette p = w->palette();
  p.setColor(QPalette::Base, kLightGrey);
  w->setPalette(p);
}

QIcon TabIconImage(const QColor& colour) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter painter(&pm);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(colour);
  painter.setPen(colour.darker(150));
  // The half-pixel coordinates put the centre of a one-pixel line on the centre of a pixel; on
  // whole coordinates antialiasing would spread it over two.
  painter.drawRoundedRect(QRectF(2.5, 3.5, 11, 9), 2, 2);
  painter.setPen(Qt::white);
  painter.drawLine(QPointF(5, 6.5), QPointF(11, 6.5));
  painter.drawLine(QPointF(5, 9.5), QPointF(9, 9.5));
  return QIcon(pm);
}

// How often a view takes new lines or a new nick list during a burst.
constexpr int kRedrawIntervalMs = 250;

}  // namespace

// One tab page: a read-only view and the lines waiting for it. channel_ is fixed here and decides
// in ShowPendingLines whether lines are coloured and whether the view follows its newest line even
// after scrolling back. The layout and the view are children of the page, so Qt deletes them with
// it.
TUser::TUser(const QString& name, bool channel, const QFont& font, QWidget* parent)
    : QWidget(parent), Name(name), channel_(channel), show_(kRedrawIntervalMs, [this] { ShowPendingLines(); }) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // A plain text view lays out only the lines it takes, and drops the
  // oldest beyond its limit without laying out the others again.
  memo_ = new QPlainTextEdit(this);
  memo_->setReadOnly(true);
  // The same limit bounds pending_ in AddLine, so a tab holds at most kMaxTabLines lines in the
  // view and as many waiting.
  memo_->setMaximumBlockCount(kMaxTabLines);
  SetLightGrey(memo_);
  memo_->setFont(font);
  memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  layout->addWidget(memo_);
}

void TUser::SetViewFont(const QFont& font) { memo_->setFont(font); }

// Only queues the line and asks show_ for a redraw, so a burst is put into the view by one edit
// instead of one per line. Until then the line is in pending_ and not in memo_, which code reading
// the view has to allow for.
void TUser::AddLine(const QString& line, const QColor& colour) {
  // Only the newest lines would stay in the view.
  if (pending_.size() >= kMaxTabLines) pending_.removeFirst();
  pending_.append({line, colour});
  show_.Request();
}

void TUser::ShowPendingLines() {
  if (pending_.isEmpty()) return;
  QScrollBar* bar = memo_->verticalScrollBar();
  // This must be read before the insertion, which raises the maximum: afterwards a reader who was
  // at the end would look like one who had scrolled back.
  const bool atEnd = bar->value() == bar->maximum();
  // A full view's worth of new lines pushes out every line held, and the
  // view then shows its newest: it starts empty. Left to the view's line
  // limit, each line pushed out would first be laid out, one by one.
  if (pending_.size() >= kMaxTabLines && (channel_ || atEnd)) memo_->clear();
  QTextDocument* document = memo_->document();
  QTextCursor cursor(document);
  // The edit block joins the insertions into one change, so the view updates once for the batch.
  cursor.beginEditBlock();
  cursor.movePosition(QTextCursor::End);
  for (const Line& line : pending_) {
    // An empty document already has one empty block, and the first line goes into it. Without the
    // test the view would begin with a blank line.
    if (!document->isEmpty()) cursor.insertBlock();
    QTextCharFormat format;
    // A private tab keeps the view's own text colour, whatever colour the caller passed.
    if (channel_) format.setForeground(line.colour);
    cursor.insertText(line.text, format);
  }
  cursor.endEditBlock();
  pending_.clear();
  // The channel follows its newest line; a private tab does unless its
  // reader scrolled back.
  if (channel_ || atEnd) bar->setValue(bar->maximum());
}

// The waiting redraw is run first; otherwise the newest lines, still in pending_, would be missing
// from a saved log.
QString TUser::PlainText() {
  show_.RunPending();
  return memo_->toPlainText();
}

// The waiting lines go too, or they would turn up in the view just cleared. A redraw already asked
// for then finds pending_ empty and returns.
void TUser::Clear() {
  pending_.clear();
  memo_->clear();
}

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent),
      irc_(std::make_unique<TircClient>()),
      nickListUpdate_(kRedrawIntervalMs, [this] { ShowNickList(); }) {
  // servers_ and icons_ are filled before any tab or connection exists: ConnectToServer indexes
  // servers_, and the currentChanged handler uses icons_ as soon as the first tab is added.
  servers_ = ChatServerList();
  icons_[0] = TabIconImage(QColor(230, 120, 20));   // unread
  icons_[1] = TabIconImage(QColor(120, 130, 150));  // normal
  // The settings file lives in basevrl beside the program (or under VRL_HOME).
  QDir().mkpath(ChatBaseFolder(ProgramFolder()));
  ShowMessage = [this](const QString& text) { QMessageBox::warning(this, windowTitle(), text); };
  BuildWindow();
  WireEvents();
  setWindowTitle(QString::fromLatin1(kChatVersion));
  flashTimer_.setInterval(1000);
  QObject::connect(&flashTimer_, &QTimer::timeout, [this] { FlashTick(); });
  // Each refusal schedules one further try. The timer calls ConnectToServer and not Connect,
  // because Connect would set the round counters back to 0 and the pause between rounds would
  // never grow.
  retryTimer_.setSingleShot(true);
  QObject::connect(&retryTimer_, &QTimer::timeout, [this] { ConnectToServer(); });
  // Tied to the window, so that the application never calls a window gone.
  QObject::connect(qApp, &QGuiApplication::applicationStateChanged, this,
                   [this](Qt::ApplicationState state) { SetActive(state == Qt::ApplicationActive); });
  // The options dialog reads the settings, then they are applied here.
  form2_ = new TForm2(*this);
  // Reads the check boxes and fields of form2_, so the dialog has to exist by now.
  ApplyStartupSettings();
}

TForm1::~TForm1() = default;

QString TForm1::ProgramFolder() const { return QCoreApplication::applicationDirPath(); }

// The help file is a page of the chat's own; a desktop would not know what
// to open it with by its name, so the chat shows it in a window of its own.
void TForm1::ViewHelpFile() {
  QFile file(ProgramFolder() + QStringLiteral("/help/vrlchat.hlp"));
  if (!file.open(QIODevice::ReadOnly)) {
    AddChatLine(kChannel, QStringLiteral("* Help file not found..."), colours::kMaroon);
    return;
  }
  // The window is made on the first call and used again later; being a child of this form, it is
  // deleted with it. The page itself is read anew each time, so a changed help file shows without
  // a restart.
  if (!helpWindow_) {
    helpWindow_ = new QDialog(this);
    helpWindow_->setObjectName(QStringLiteral("helpWindow"));
    helpWindow_->setWindowTitle(QStringLiteral("VRL Chat help"));
    helpWindow_->resize(640, 560);
    auto* layout = new QVBoxLayout(helpWindow_);
    helpText_ = new QTextBrowser(helpWindow_);
    helpText_->setOpenExternalLinks(true);
    layout->addWidget(helpText_);
  }
  // A help page is a few kilobytes; a larger file is not one.
  helpText_->setHtml(QString::fromUtf8(file.read(256 * 1024)));
  helpWindow_->show();
  helpWindow_->raise();
}

QString TForm1::LogFilePath() const { return ChatDataFolder() + QLatin1Char('/') + LogFileName; }

void TForm1::BuildWindow() {
  resize(700, 500);
  // There may be no primary screen, and the window then stays where the system puts it. 350 and
  // 250 are half of the 700 by 500 size set above: a screen centre of (960, 520) puts the corner
  // at (610, 270).
  if (const QScreen* desktop = QGuiApplication::primaryScreen())
    move(desktop->availableGeometry().center() - QPoint(350, 250));
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(2, 2, 2, 2);
  auto* splitter = new QSplitter(Qt::Horizontal, central);
  pager_ = new QTabWidget(splitter);
  pager_->setTabPosition(QTabWidget::South);
  // Clicks on the tab bar reach eventFilter this way, which closes a tab or opens its menu. The
  // input line is watched by the same filter for its keys.
  pager_->tabBar()->installEventFilter(this);
  pager_->tabBar()->setMouseTracking(true);
  nickList_ = new QListWidget(splitter);
  // Sorted here as the list widget would sort it (by text, case
  // sensitive), but once per update rather than once per inserted nick.
  nickList_->setSortingEnabled(false);
  nickList_->setContextMenuPolicy(Qt::CustomContextMenu);
  SetLightGrey(nickList_);
  splitter->addWidget(pager_);
  splitter->addWidget(nickList_);
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 0);
  splitter->setSizes({560, 136});
  layout->addWidget(splitter, 1);

  auto* inputPanel = new QWidget(central);
  auto* inputLayout = new QHBoxLayout(inputPanel);
  inputLayout->setContentsMargins(0, 0, 0, 0);
  edit1_ = new QLineEdit(inputPanel);
  // The limit also holds for text put in by setText, such as an entry from the history.
  edit1_->setMaxLength(250);
  SetLightGrey(edit1_);
  edit1_->installEventFilter(this);
  sayButton_ = new QPushButton(QStringLiteral("Send"), inputPanel);
  clearButton_ = new QPushButton(QStringLiteral("Clear"), inputPanel);
  sayButton_->setFlat(true);
  clearButton_->setFlat(true);
  inputLayout->addWidget(edit1_, 1);
  inputLayout->addWidget(sayButton_);
  inputLayout->addWidget(clearButton_);
  layout->addWidget(inputPanel);
  setCentralWidget(central);

  QMenu* chat = menuBar()->addMenu(QStringLiteral("Chat"));
  QAction* connect = chat->addAction(QStringLiteral("Connect"));
  connect->setShortcut(Qt::Key_F12);
  QObject::connect(connect, &QAction::triggered, [this] { Connect(); });
  QObject::connect(chat->addAction(QStringLiteral("Change Nick Name")), &QAction::triggered,
                   [this] { ChangeNickDialog(); });
  chat->addSeparator();
  QObject::connect(chat->addAction(QStringLiteral("Options")), &QAction::triggered, [this] { form2_->exec(); });
  chat->addSeparator();
  QObject::connect(chat->addAction(QStringLiteral("Quit")), &QAction::triggered, [this] { close(); });
  QMenu* help = menuBar()->addMenu(QStringLiteral("Help"));
  QObject::connect(help->addAction(QStringLiteral("About")), &QAction::triggered, [this] {
    QMessageBox::about(this, QStringLiteral("About"),
                       QString::fromLatin1(kChatVersion) +
                           QStringLiteral("\n\nThe Vorlane community chat.\nMeet other players in #vrl."));
  });
  QObject::connect(help->addAction(QStringLiteral("View help file")), &QAction::triggered, [this] { ViewHelpFile(); });
  QObject::connect(help->addAction(QString::fromLatin1(kMakerWebAddress)), &QAction::triggered,
                   [] { QDesktopServices::openUrl(QUrl(QString::fromLatin1(kMakerWebAddress))); });

  tabMenu_ = new QMenu(this);
  QObject::connect(tabMenu_->addAction(QStringLiteral("Close")), &QAction::triggered, [this] {
    // tabMenuIndex_ was set by the right click that opened the menu. It goes back to -1
    // afterwards, which CloseTab refuses, so an old index cannot close another tab.
    CloseTab(tabMenuIndex_);
    tabMenuIndex_ = -1;
  });

  QObject::connect(pager_, &QTabWidget::currentChanged, [this](int i) {
    // The index is -1 when no tab is left. Looking at a tab marks it read, and icon and tab data
    // change together because SetTabIcon trusts the data. This can run from inside addTab or
    // removeTab, before tabs_ has been brought in line, so it works on pager_ alone.
    if (i < 0) return;
    pager_->setTabIcon(i, icons_[1]);
    pager_->tabBar()->setTabData(i, 1);
  });
  QObject::connect(edit1_, &QLineEdit::returnPressed, [this] { SendInputLine(); });
  QObject::connect(sayButton_, &QPushButton::clicked, [this] { SendInputLine(); });
  QObject::connect(clearButton_, &QPushButton::clicked, [this] {
    edit1_->clear();
    edit1_->setFocus();
  });
  QObject::connect(nickList_, &QListWidget::itemClicked, [this] { edit1_->setFocus(); });
  QObject::connect(nickList_, &QListWidget::itemDoubleClicked, [this](QListWidgetItem* item) {
    // The nick goes in without its mode prefix and with the cursor behind it, ready for an
    // addressed message: a double click on "@ann" gives "ann, ".
    edit1_->setText(nicks_.StripNickPrefix(item->text()) + QStringLiteral(", "));
    edit1_->setFocus();
    edit1_->end(false);
  });
  QObject::connect(nickList_, &QWidget::customContextMenuRequested, [this](const QPoint& p) { ShowNickMenu(p); });
}

void TForm1::ShowNickMenu(const QPoint& pos) {
  QListWidgetItem* item = nickList_->currentItem();
  // The nick is copied before the menu opens. While the menu waits, ShowNickList may run, and its
  // clear deletes the list's items, so item must not be used after exec.
  const QString nick = item ? nicks_.StripNickPrefix(item->text()) : QString();
  QMenu menu(this);
  QAction* privateTalk =
      menu.addAction(item ? QStringLiteral("Private with ") + nick : QStringLiteral("not available"));
  privateTalk->setEnabled(item != nullptr);
  // exec returns null when the menu is dismissed, which never equals privateTalk.
  if (menu.exec(nickList_->viewport()->mapToGlobal(pos)) == privateTalk && !nick.isEmpty()) {
    ShowTab(nick);
    edit1_->setFocus();
  }
}

// ---- tabs and lines ----

TUser* TForm1::FindTab(const QString& caption) const {
  // The last tab of that name: a rename can give two tabs one name.
  for (qsizetype i = tabs_.size() - 1; i >= 0; --i)
    if (tabs_[i]->Name == caption) return tabs_[i];
  return nullptr;
}

// Adds the page to pager_ and tabs_ at the same place, both at the end, which keeps their indexes
// equal. There is no limit here: AddChatLine applies it to tabs opened by incoming lines, while
// ShowTab may go past it at the user's wish.
TUser* TForm1::AddTab(const QString& caption) {
  auto* tab = new TUser(caption, caption == QLatin1String(kChannel), ChatFont(ChatFontName, ChatFontSize), pager_);
  pager_->addTab(tab, caption);
  tabs_.append(tab);
  return tab;
}

int TForm1::PrivateTabCount() const {
  int count = 0;
  for (const TUser* tab : tabs_)
    if (tab->Name != QLatin1String(kChannel)) ++count;
  return count;
}

// Puts a line into the tab of that caption, opening the tab when there is none. Returns null when
// the limit on private tabs refused a new one; the line is then dropped.
TUser* TForm1::AddChatLine(const QString& caption, const QString& line, const QColor& colour) {
  TUser* tab = FindTab(caption);
  if (!tab) {
    const bool channel = caption == QLatin1String(kChannel);
    // Anyone may talk privately, so the tabs others open are limited.
    if (!channel && PrivateTabCount() >= kMaxPrivateTabs) {
      if (!tabsFullSaid_) {
        // Set before the nested call, so the notice is given once and not for every refused
        // message; CloseTab clears it. The nested call cannot come back here, because the limit
        // does not apply to kChannel.
        tabsFullSaid_ = true;
        AddChatLine(kChannel,
                    QStringLiteral("* %1 private tabs are open, the most kept: private messages from others are not "
                                   "shown until one is closed.")
                        .arg(kMaxPrivateTabs),
                    colours::kRed);
      }
      return nullptr;
    }
    tab = AddTab(caption);
    pager_->setTabIcon(pager_->indexOf(tab), icons_[1]);
  }
  AddLineToTab(tab, line, colour);
  return tab;
}

// Colour codes are taken out here for both ways in, AddChatLine and the echo of typed text. A null
// tab, which FindTab gives for an unknown caption, is passed over.
void TForm1::AddLineToTab(TUser* tab, const QString& line, const QColor& colour) {
  if (tab) tab->AddLine(StripIrcColors(line), colour);
}

// Icon 0 means unread and 1 normal. A caption without a tab is ignored, so callers need not check
// whether the tab was opened.
void TForm1::SetTabIcon(const QString& caption, int icon) {
  for (int i = 0; i < tabs_.size(); ++i) {
    if (tabs_[i]->Name == caption) {
      // A QIcon cannot tell which picture it holds, so its number is kept beside it as tab data. A
      // tab that has no data yet does not count as unchanged.
      const QVariant present = pager_->tabBar()->tabData(i);
      if (present.isValid() && present.toInt() == icon) return;  // unchanged: no redraw of the tab bar
      pager_->setTabIcon(i, icons_[icon == 0 ? 0 : 1]);
      pager_->tabBar()->setTabData(i, icon);
      return;
    }
  }
}

// Gives -1 when no tab has that caption, and 1, the normal icon, for a tab whose data was never
// set.
int TForm1::TabIcon(const QString& caption) const {
  for (int i = 0; i < tabs_.size(); ++i)
    if (tabs_[i]->Name == caption) {
      const QVariant v = pager_->tabBar()->tabData(i);
      return v.isValid() ? v.toInt() : 1;
    }
  return -1;
}

QString TForm1::ActiveTabName() const {
  // The cast holds because AddTab is what fills pager_, with TUser pages. Before the first tab
  // there is no current widget and the name is empty.
  auto* tab = static_cast<TUser*>(pager_->currentWidget());
  return tab ? tab->Name : QString();
}

void TForm1::MarkUnread(const QString& caption) {
  if (ActiveTabName() != caption) SetTabIcon(caption, 0);
}

// Opens the tab if needed and marks it read. The icon is set here as well because currentChanged
// is not emitted when the tab was already in front.
void TForm1::ShowTab(const QString& caption) {
  TUser* tab = FindTab(caption);
  if (!tab) tab = AddTab(caption);
  pager_->setCurrentWidget(tab);
  SetTabIcon(caption, 1);
}

void TForm1::CloseTab(int index) {
  // Tab 0 is never closed, and -1, which tabAt gives for a click beside the tabs, is refused with
  // it.
  if (index <= 0 || index >= pager_->count()) return;
  QWidget* w = pager_->widget(index);
  // removeTab takes the page out without deleting it. The same index then leaves tabs_, which
  // would otherwise keep a pointer to a deleted page. The deletion itself waits for the event
  // loop, since this can be called from within a mouse event of the tab bar.
  pager_->removeTab(index);
  tabs_.removeAt(index);
  w->deleteLater();
  // A place is free again, so the next time the limit is reached it is announced anew.
  tabsFullSaid_ = false;
}

void TForm1::RenameTab(const QString& oldCaption, const QString& newCaption) {
  // Tab 0 is left out, so a user's change of nick cannot rename it. The loop goes on after a
  // match, because two tabs can have the same name.
  for (int i = 1; i < tabs_.size(); ++i) {
    TUser* tab = tabs_[i];
    if (tab->Name == oldCaption) {
      tab->Name = newCaption;
      pager_->setTabText(i, newCaption);
    }
  }
}

QStringList TForm1::TabCaptions() const {
  QStringList out;
  for (const TUser* tab : tabs_) out << tab->Name;
  return out;
}

QStringList TForm1::NickEntries() {
  // Brings the widget up to date first, so the entries match nicks_ even when a redraw was still
  // waiting.
  nickListUpdate_.RunPending();
  QStringList out;
  for (int i = 0; i < nickList_->count(); ++i) out << nickList_->item(i)->text();
  return out;
}

void TForm1::RefreshNickList() { nickListUpdate_.Request(); }

void TForm1::ShowNickList() {
  QStringList sorted = nicks_.Entries();
  // Strings compare by character code, with the mode prefix included: "al", "Bob", "@zed" and
  // "+amy" come out as "+amy", "@zed", "Bob", "al".
  std::sort(sorted.begin(), sorted.end());
  nickList_->clear();
  nickList_->addItems(sorted);
}

QString TForm1::TS() const {
  // The clock is read only when it is shown: reading the local time looks
  // at the time zone file each time.
  return ShowTimeStamps ? TimeStampText(true, QTime::currentTime()) : QString();
}

QString TForm1::StrippedTopicCaption(const QString& topic) const {
  return QString::fromLatin1(kChatVersion) + QStringLiteral(" - ") + StripIrcColors(topic);
}

// ---- connecting ----

void TForm1::Connect() {
  // A connection asked for by the user or by the settings starts counting afresh. The waiting
  // retry has to be stopped, since ConnectToServer aborts an open connection and a late timer
  // would cut off the new one.
  refusedInRound_ = 0;
  failedRounds_ = 0;
  retryTimer_.stop();
  ConnectToServer();
}

void TForm1::ConnectToServer() {
  // What belonged to the former connection goes first: its socket, its nicks, the count of refused
  // nicks and the server name. IsServicePrefix is given that name, so an old one must not stay
  // until numeric 001 brings the new one.
  if (irc_->IsOpen()) irc_->Abort();
  nicks_.Clear();
  RefreshNickList();
  nickRetries_ = 0;
  serverName_.clear();
  // An index outside the list, for instance one kept from a longer list, falls back to the first
  // server.
  if (ServerIndex < 0 || ServerIndex >= servers_.size()) ServerIndex = 0;
  const TChatServer& server = servers_[ServerIndex];
  irc_->IrcAddr = server.host;
  irc_->IrcPort = server.port;
  AddChatLine(kChannel, QStringLiteral("* Connecting to ") + server.host + QLatin1Char(':') + server.port,
              colours::kNavy);
  irc_->Connect();
}

// The component reports a failure as text, so the cases are told apart by its wording. Only the
// first case schedules a new try; the other two just show a line and wait for the user.
void TForm1::ConnectFailure(const QString& message) {
  if (message == QStringLiteral("Asynchronous socket error 10061")) {
    // One round over the list, waiting a little longer before each try,
    // without ever blocking the window.
    // The list is tried round after round until a server accepts: 200 ms
    // between servers, a growing pause between rounds, never blocking the
    // window.
    AddChatLine(kChannel, QStringLiteral("* Can't connect to server. No route to host. Trying another server..."),
                colours::kRed);
    // The index moves on before the pause, so the dialog shows the server that will be tried next.
    // After the last entry it wraps to 0.
    ServerIndex = ServerIndex + 1 >= servers_.size() ? 0 : ServerIndex + 1;
    form2_->SelectServer(ServerIndex);
    // With three servers the first two refusals give 1 and 2, both below 3, and wait 200 ms each.
    // The third ends the round: the count returns to 0, failedRounds_ becomes 1 and
    // RoundPauseMs(1) sets the wait. The next full round uses RoundPauseMs(2).
    if (++refusedInRound_ < servers_.size()) {
      retryTimer_.start(200);
      return;
    }
    refusedInRound_ = 0;
    const int pause = RoundPauseMs(++failedRounds_);
    AddChatLine(kChannel,
                QStringLiteral("* No server accepted the connection. Trying again in %1 s...").arg(pause / 1000),
                colours::kRed);
    retryTimer_.start(pause);
  } else if (message.toLower().contains(QStringLiteral("async lookup"))) {
    AddChatLine(kChannel, QStringLiteral("* Can't connect to server. No internet connection available."),
                colours::kRed);
  } else {
    AddChatLine(kChannel, QStringLiteral("ERROR: ") + message, colours::kRed);
  }
}

void TForm1::RenameAfterRefusal() {
  // A refused or unregistered nick gets a generated one that fits the
  // server's NICKLEN, a few times per connection at most.
  if (nickRetries_ >= kMaxNickRetries) return;
  // The replies 433, 432 and 451 share this count. After three generated nicks nothing more is
  // sent from here until ConnectToServer sets the count back to 0.
  ++nickRetries_;
  irc_->ChangeNick(GeneratedNick(QStringLiteral("vrl_user"), RandomNickNumber(), irc_->Support().nickLen));
}

// The IRC component's events, in four groups: the connection, the channel,
// private talk and the server's numeric replies.
void TForm1::WireEvents() {
  WireConnectionEvents();
  WireChannelEvents();
  WirePrivateEvents();
  WireServerReplies();
}

void TForm1::WireConnectionEvents() {
  // The reference serves the assignments in this method only. The handlers run long after it has
  // returned, so they capture this and reach the client through irc_.
  TircClient& irc = *irc_;
  irc.OnErrorMessage = [this](const QString& m) { ConnectFailure(m); };
  irc.OnConnected = [this] {
    const QString peer = irc_->PeerName();
    // The lookup runs in the background, and with this window as its context its result is not
    // delivered once the window is gone. When it fails, the name stays empty and both lines are
    // shown all the same. The text about joining is only a notice; the join itself is sent in
    // OnRegistered.
    QHostInfo::lookupHost(peer, this, [this](const QHostInfo& info) {
      const QString name = info.error() == QHostInfo::NoError ? info.hostName() : QString();
      AddChatLine(kChannel, QStringLiteral("* Connected to ") + name, colours::kNavy);
      AddChatLine(kChannel, QStringLiteral("* Joining channel #vrl... Please wait..."), colours::kGreen);
    });
  };
  // Identification and the join wait for the server's welcome.
  irc.OnRegistered = [this] {
    // The counters are cleared at the welcome and not when the socket opens, so a server that
    // accepts the connection but never registers the client does not count as a success.
    refusedInRound_ = 0;
    failedRounds_ = 0;
    nicks_.SetSupport(irc_->Support());
    // Identification goes out ahead of the join, and only when a password is set.
    if (!NickServPassword.isEmpty()) irc_->SendLine(QStringLiteral("NICKSERV IDENTIFY ") + NickServPassword);
    irc_->Join(QString::fromLatin1(kChannel));
  };
  // The nick list is emptied, since it described a channel the client is no longer in. No new
  // connection is started from here.
  irc.OnDisconnect = [this] {
    AddChatLine(kChannel, TS() + QStringLiteral("* Disconnected..."), colours::kNavy);
    nicks_.Clear();
    RefreshNickList();
    MarkUnread(kChannel);
  };
}

void TForm1::WireChannelEvents() {
  TircClient& irc = *irc_;
  irc.On332 = [this](const QString&, const QString& topic, const QString&) {
    AddChatLine(kChannel, QStringLiteral("* Topic is: ") + StripIrcColors(topic), colours::kGreen);
    setWindowTitle(StrippedTopicCaption(topic));
  };
  irc.On353 = [this](const QString&, const QString& chan, const QString& names, const QString&) {
    // The folded name is compared with kChannel as it stands, so kChannel itself has to be in
    // folded form. Names of other channels, such as one joined with /xjoin, must not get into the
    // list.
    if (nicks_.Support().Fold(chan) != QLatin1String(kChannel)) return;
    nicks_.Fill(names);
    RefreshNickList();
  };
  auto channelMsg = [this](const QString&, const QString& who, const QString&, const QString& m, const QString&) {
    AddChatLine(kChannel, TS() + QLatin1Char('<') + who + QStringLiteral("> ") + m, colours::kBlack);
    StartFlash();
    MarkUnread(kChannel);
  };
  irc.OnMAINSEVERChannelMsg = channelMsg;
  irc.OnLOCALSERVERChannelMsg = channelMsg;
  irc.OnJoinMsg = [this](const QString&, const QString& who, const QString& chan, const QString&) {
    AddChatLine(kChannel, TS() + QStringLiteral("* ") + who + QStringLiteral(" has joined ") + chan, colours::kGreen);
    if (nicks_.Support().Fold(chan) == QLatin1String(kChannel)) {
      nicks_.Add(who);
      RefreshNickList();
    }
    MarkUnread(kChannel);
  };
  irc.OnPartMsg = [this](const QString&, const QString& who, const QString& chan, const QString&) {
    AddChatLine(kChannel, TS() + QStringLiteral("* ") + who + QStringLiteral(" has left ") + chan, colours::kGreen);
    // Only the first word of chan is compared, so text following the channel name does not spoil
    // the match.
    if (nicks_.Support().Fold(WordAt(chan, 0)) == QLatin1String(kChannel)) {
      nicks_.Remove(who);
      RefreshNickList();
    }
    MarkUnread(kChannel);
  };
  irc.OnQuitMsg = [this](const QString&, const QString& who, const QString& m, const QString&) {
    AddChatLine(kChannel, TS() + QStringLiteral("* Quit: ") + who + QStringLiteral(" (") + m + QLatin1Char(')'),
                colours::kNavy);
    nicks_.Remove(who);
    RefreshNickList();
    MarkUnread(kChannel);
  };
  auto kick = [this](const QString&, const QString& who, const QString& chan, const QString& reason,
                     const QString& raw) {
    // The kicked nick is taken from the raw line: in ":op!u@h KICK #vrl ann :spam", counted from
    // 0, word 3 is "ann", while who is the one who kicked.
    const QString victim = WordAt(raw, 3);
    AddChatLine(kChannel,
                TS() + QStringLiteral("* ") + victim + QStringLiteral(" was kicked by ") + who + QStringLiteral(" (") +
                    reason + QLatin1Char(')'),
                colours::kNavy);
    if (nicks_.Support().Fold(chan) == QLatin1String(kChannel)) {
      nicks_.Remove(victim);
      RefreshNickList();
      // Both nicks are folded because IRC treats different spellings of case as one nick. When the
      // client itself was kicked, it leaves the server and not just the channel.
      if (nicks_.Support().Fold(victim) == nicks_.Support().Fold(irc_->NickName)) irc_->Quit();
    }
    MarkUnread(kChannel);
  };
  irc.OnMAINSEVERKick = kick;
  irc.OnLOCALSERVERKick = kick;
  auto topic = [this](const QString&, const QString& who, const QString&, const QString& t, const QString&) {
    AddChatLine(kChannel,
                TS() + QStringLiteral("* ") + who + QStringLiteral(" changed topic to \"") + t + QLatin1Char('"'),
                colours::kGreen);
    setWindowTitle(StrippedTopicCaption(t));
    MarkUnread(kChannel);
  };
  irc.OnMAINSERVERTopicMsg = topic;
  irc.OnLOCALSERVERTopicMsg = topic;
  auto notice = [this](const QString&, const QString& who, const QString&, const QString& m, const QString&) {
    AddChatLine(kChannel, TS() + QStringLiteral("* Notice from <") + who + QStringLiteral("> ") + m, colours::kMaroon);
    MarkUnread(kChannel);
  };
  irc.OnMAINSEVERNoticeMsg = notice;
  irc.OnLOCALSERVERNoticeMsg = notice;
  irc.OnRawData = [this](const QString& raw) {
    // Of the raw lines only MODE is used. For ":op!u@h MODE #vrl +o ann", word 3 is "+o" and the
    // words from 4 on are "ann"; ApplyModes gets the two apart.
    if (WordAt(raw, 1) != QStringLiteral("MODE")) return;
    nicks_.ApplyModes(WordAt(raw, 3), WordsFrom(raw, 4));
    RefreshNickList();
    const QString first = WordAt(raw, 0);
    // The leading ":" is cut off and the text up to the first "!" kept: ":op!u@h" gives "op". A
    // prefix without "!", as a server sends it, is used whole.
    const QString nick = first.mid(1).section(QLatin1Char('!'), 0, 0);
    AddChatLine(kChannel, TS() + QStringLiteral("* ") + nick + QStringLiteral(" sets mode ") + WordsFrom(raw, 3),
                colours::kGreen);
    StartFlash();
    MarkUnread(kChannel);
  };
  irc.OnCTCPAction = [this](const QString&, const QString& who, const QString&, const QString&, const QString& raw) {
    // Word 3 of the raw line holds the CTCP word ACTION, so the text of the action begins at word
    // 4.
    const QString line = TS() + QStringLiteral("* ") + who + QLatin1Char(' ') + WordsFrom(raw, 4);
    const bool channel = WordAt(raw, 2) == QLatin1String(kChannel);
    // An action sent to any target but kChannel is shown in a tab named after its sender.
    const QString caption = channel ? QString::fromLatin1(kChannel) : who;
    AddChatLine(caption, line, colours::kPurple);
    StartFlash();
    MarkUnread(caption);
  };
}

void TForm1::WirePrivateEvents() {
  TircClient& irc = *irc_;
  // Serves private messages and private notices alike. The dropped service is sorted out first,
  // then the services, whose lines go to the channel tab. What is left goes into the sender's tab,
  // which AddChatLine opens if the limit allows.
  auto privateMsg = [this](const QString& from, const QString& who, const QString&, const QString& m, const QString&) {
    if (who.toLower() == QLatin1String(kDroppedService)) return;
    // Only the real services speak as services; a user who merely took
    // such a nick talks in a tab of their own.
    if (IsServicePrefix(from, serverName_)) {
      if (who == QStringLiteral("NickServ")) {
        AddChatLine(kChannel, QStringLiteral("* NICKSERV: ") + m, colours::kMaroon);
        return;
      }
      if (who == QStringLiteral("ChanServ")) {
        AddChatLine(kChannel, QStringLiteral("* CHANSERV: ") + m, colours::kMaroon);
        return;
      }
      if (who == QStringLiteral("MemoServ")) {
        AddChatLine(kChannel, QStringLiteral("* MEMOSERV: ") + m, colours::kMaroon);
        return;
      }
    }
    AddChatLine(who, TS() + QLatin1Char('<') + who + QStringLiteral("> ") + m, colours::kBlack);
    // AddChatLine may have refused the tab; SetTabIcon then finds none and does nothing.
    if (ActiveTabName() != who) SetTabIcon(who, 0);
  };
  irc.OnPrivateMsg = privateMsg;
  irc.OnNoticePrivateMsg = privateMsg;
  irc.OnNickChange = [this](const QString&, const QString& oldNick, const QString& newNick, const QString&) {
    AddChatLine(kChannel, TS() + QStringLiteral("* ") + oldNick + QStringLiteral(" is now known as ") + newNick,
                colours::kGreen);
    nicks_.Rename(oldNick, newNick);
    RefreshNickList();
    // The open conversation follows the new nick, so the next line typed there is addressed to it.
    RenameTab(oldNick, newNick);
    // The own nick changes only when the server confirms it.
    if (nicks_.Support().Fold(oldNick) == nicks_.Support().Fold(irc_->NickName)) {
      irc_->SetNick(newNick);
      QApplication::beep();
    }
  };
}

void TForm1::WireServerReplies() {
  TircClient& irc = *irc_;
  // A nick refused before registration: a generated one is tried.
  irc.On433 = [this](const QString&, const QString&) {
    // Once registered, a 433 answers a change the user asked for. The present nick still holds
    // then, so none is generated.
    if (!irc_->IsRegistered()) RenameAfterRefusal();
  };
  irc.OnUnknownNumeric = [this](const QString& numeric, const QString& raw) {
    static const QStringList ignored = {"001", "002", "003", "004", "005", "251", "252", "254", "255",
                                        "265", "266", "333", "372", "375", "376", "422", "700"};
    // 001 and 005 are used before the ignored list is looked at: both are on it, so an earlier
    // test would lose the server name and the server's limits. mid(1) drops the ":" in front of
    // the name.
    if (numeric == QStringLiteral("001")) {
      serverName_ = WordAt(raw, 0).mid(1);
      nicks_.SetSupport(irc_->Support());
    }
    if (numeric == QStringLiteral("005")) nicks_.SetSupport(irc_->Support());
    if (ignored.contains(numeric)) return;
    if (numeric == QStringLiteral("401")) {
      // The answer appears in the tab in front, where the message to the missing nick was most
      // likely typed.
      AddChatLine(ActiveTabName(), QStringLiteral("No such nick"), colours::kBlue);
      return;
    }
    if (numeric == QStringLiteral("474")) {
      AddChatLine(kChannel, QStringLiteral("* Cannot join channel... Your address was banned... Try again later"),
                  colours::kMaroon);
      irc_->Abort();
      return;
    }
    // 451 (not registered) and 432 (a nick the server will not take, such as
    // one longer than its NICKLEN) before the welcome: a generated nick.
    if ((numeric == QStringLiteral("451") || numeric == QStringLiteral("432")) && !irc_->IsRegistered())
      RenameAfterRefusal();
    AddChatLine(kChannel, numeric + raw, colours::kMaroon);
    MarkUnread(kChannel);
  };
}

// ---- flashing and activation ----

void TForm1::StartFlash() {
  // Starts only when the option is on, the window is not active and no flashing is under way; a
  // second message therefore does not restart the rhythm.
  if (!FlashOnMessage || flashTimer_.isActive() || AppActive) return;
  FlashPhase = 1;
  flashTimer_.start();
}

void TForm1::FlashTick() {
  if (AppActive) {
    flashTimer_.stop();
    FlashPhase = 0;
    return;
  }
  // The timer ticks once a second and the phase turns over each time. Started at 1, it alerts
  // after 1 s, rests at 2 s and alerts again at 3 s, for 900 ms each time, until the window
  // becomes active.
  if (FlashPhase) QApplication::alert(this, 900);
  FlashPhase = FlashPhase ? 0 : 1;
}

// FlashPhase may be left at either value here; StartFlash sets it to 1 again.
void TForm1::SetActive(bool active) {
  AppActive = active;
  if (active) {
    flashTimer_.stop();
    edit1_->setFocus();
  }
}

// ---- settings ----

void TForm1::ApplyStartupSettings() {
  TircClient& irc = *irc_;
  // Missing or invalid nicks are replaced by a made-up one, such as "vrl_user42". The second nick
  // draws a number of its own and has an extra underscore, so the two differ.
  if (irc.NickName.isEmpty() || !IsValidNick(irc.NickName))
    irc.NickName = QStringLiteral("vrl_user") + QString::number(RandomNickNumber());
  if (irc.AltNickName.isEmpty() || !IsValidNick(irc.AltNickName))
    irc.AltNickName = QStringLiteral("vrl_user_") + QString::number(RandomNickNumber());
  if (irc.EmailAddr.isEmpty()) irc.EmailAddr = QString::fromLatin1(kPlaceholderEmail);
  if (irc.UserName.isEmpty()) irc.UserName = QStringLiteral("vrl_user");
  if (irc.RealName.isEmpty()) irc.RealName = QStringLiteral("vrl_user");
  // The flag is added to the present state, so other window states are kept.
  if (form2_->Maximaze->isChecked()) setWindowState(windowState() | Qt::WindowMaximized);
  NickServPassword = form2_->Password->text();
  if (form2_->Connect->isChecked()) Connect();
  ShowTimeStamps = form2_->TimeStamp->isChecked();
  FlashOnMessage = form2_->Flash->isChecked();
  // The quit message is cut to its first 200 characters.
  irc.QuitMessage = form2_->QuitMsg->text().left(200);
  ApplyFonts();
  AddChatLine(kChannel, QStringLiteral("Welcome to VRL Chat"), colours::kBlue);
  SetTabIcon(kChannel, 1);
}

void TForm1::ApplyFonts() {
  const QFont font = ChatFont(ChatFontName, ChatFontSize);
  edit1_->setFont(font);
  nickList_->setFont(font);
  // This reaches the tabs already open; those opened later get the font in AddTab. The cast relies
  // on each page being a TUser.
  for (int i = 0; i < pager_->count(); ++i) static_cast<TUser*>(pager_->widget(i))->SetViewFont(font);
}

void TForm1::ChangeNickDialog() {
  bool ok = false;
  QString answer = QInputDialog::getText(this, QStringLiteral("Change nickname"), QStringLiteral("Enter new nickname"),
                                         QLineEdit::Normal, irc_->NickName, &ok);
  // Cancelling, an empty answer and an unchanged nick all leave things as they are.
  if (!ok || answer.isEmpty() || answer == irc_->NickName) return;
  if (!IsValidNick(answer)) {
    AddChatLine(kChannel, QStringLiteral("* Invalid nickname..."), colours::kRed);
    // An invalid answer is not asked for again: a generated nick of the length the server allows
    // takes its place.
    answer = GeneratedNick(QStringLiteral("vrl_user"), RandomNickNumber(), irc_->Support().nickLen);
  }
  if (!irc_->IsConnected()) {
    AddChatLine(kChannel, QStringLiteral("* ") + irc_->NickName + QStringLiteral(" is now known as ") + answer,
                colours::kGreen);
    // Without a server there is nobody to confirm the change, so it is made at once.
    irc_->SetNick(answer);
  } else {
    // Connected: the nick changes when the server confirms it.
    irc_->SendLine(QStringLiteral("NICK ") + answer);
  }
}

// Reports something that could not be saved, in the channel tab and on stderr. During closing the
// line is also collected for the box that closeEvent shows, because the tab is about to disappear.
void TForm1::SayNotSaved(const QString& line) {
  AddChatLine(kChannel, line, colours::kRed);
  std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
  std::fflush(stderr);
  if (closing_) notSavedAtQuit_.append(line);
}

void TForm1::CloseUnattended() {
  // Set before close, so that closeEvent opens no message box, which would wait for someone to
  // press a button. The lines still go to stderr.
  unattended_ = true;
  close();
}

void TForm1::closeEvent(QCloseEvent* event) {
  // The work is done on the first close event only; a further one is just accepted. closing_ is
  // set before the settings are saved, because SayNotSaved collects its lines only while it is
  // set.
  if (!closing_) {
    closing_ = true;
    // The message box below runs an event loop, in which a waiting retry could otherwise connect
    // again.
    retryTimer_.stop();
    if (irc_->IsOpen()) irc_->Quit();
    form2_->SaveSettings();
    // The channel tab goes with the window: the box keeps what was lost in
    // sight until it is read.
    if (!notSavedAtQuit_.isEmpty() && !unattended_) ShowMessage(notSavedAtQuit_.join(QLatin1Char('\n')));
  }
  event->accept();
}

// ---- the input line ----

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  // The keys act when released, and returning true keeps the event from the input line. Other keys
  // fall through to the default handling at the end.
  if (watched == edit1_ && event->type() == QEvent::KeyRelease) {
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
      case Qt::Key_Up:
        HistoryOlder();
        return true;
      case Qt::Key_Down:
        HistoryNewer();
        return true;
      case Qt::Key_Escape:
        edit1_->clear();
        return true;
      case Qt::Key_F7:
        // Sends the typed text as an action: "waves" becomes "/me waves". Text that already starts
        // with /me is not given a second one, and F7 then does nothing.
        if (!edit1_->text().isEmpty() && WordAt(edit1_->text(), 0).toLower() != QStringLiteral("/me")) {
          edit1_->setText(QStringLiteral("/me ") + edit1_->text());
          SendInputLine();
        }
        return true;
      default:
        break;
    }
  }
  if (watched == pager_->tabBar() && event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const int index = pager_->tabBar()->tabAt(mouse->position().toPoint());
    // The test for an index above 0 leaves out tab 0 and clicks beside the tabs. A control click
    // closes at once, while a right click keeps the index for the menu.
    if (index > 0 && mouse->button() == Qt::LeftButton && (mouse->modifiers() & Qt::ControlModifier)) {
      CloseTab(index);
      return true;
    }
    if (index > 0 && mouse->button() == Qt::RightButton) {
      tabMenuIndex_ = index;
      tabMenu_->popup(mouse->globalPosition().toPoint());
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void TForm1::HistoryOlder() {
  if (InputHistory.isEmpty()) return;
  // Entry 0 is the newest. With three entries and the index at 0, the key shows entries 0, 1 and 2
  // in turn and then stays at 2. The entry is shown before the index moves, so the first press
  // after sending brings back the line just sent.
  if (HistoryIndex >= InputHistory.size()) HistoryIndex = static_cast<int>(InputHistory.size()) - 1;
  edit1_->setText(InputHistory[HistoryIndex]);
  if (HistoryIndex < InputHistory.size() - 1) ++HistoryIndex;
  edit1_->setFocus();
}

void TForm1::HistoryNewer() {
  if (InputHistory.isEmpty()) return;
  if (HistoryIndex >= InputHistory.size()) HistoryIndex = static_cast<int>(InputHistory.size()) - 1;
  edit1_->setText(InputHistory[HistoryIndex]);
  // The index is lowered after its entry was shown and stops at 0.
  if (HistoryIndex > 0) --HistoryIndex;
  edit1_->end(false);
}

void TForm1::SubmitInput(const QString& text) {
  edit1_->setText(text);
  SendInputLine();
}

void TForm1::SaveLog() {
  // The line is added before the text is taken, so it stands in the log itself. A failure to write
  // is reported after it.
  AddChatLine(kChannel, QStringLiteral("* Log saved as ") + LogFileName, colours::kNavy);
  TUser* channel = FindTab(kChannel);
  QString text = channel ? channel->PlainText() : QString();
  if (!text.isEmpty()) text += QLatin1Char('\n');
  // The log goes into the user's data folder under its fixed name.
  const QString folder = ChatDataFolder();
  // The steps run in this order and stop at the first that fails: with a refused name no folder is
  // made, and without the folder nothing is written. Mode 0600 lets only the owner read the log.
  if (!vrl::IsSafeRelativeName(LogFileName.toStdString()) || !QDir().mkpath(folder) ||
      !vrl::WriteWholeFile(LogFilePath().toStdString(), text.toStdString(), 0600))
    AddChatLine(kChannel, QStringLiteral("ERROR: cannot write ") + LogFilePath(), colours::kRed);
}

void TForm1::SendInputLine() {
  const QString typed = edit1_->text();
  if (typed.isEmpty()) return;
  TircClient& irc = *irc_;
  const QString active = ActiveTabName();
  const bool inChannel = active == QLatin1String(kChannel);
  QString line = typed;
  // Plain text in a private tab is turned into a command: "hello" in the tab of ann becomes "/msg
  // ann hello" and takes the /msg branch below. typed stays as it was, so the echo and the history
  // show what the user wrote.
  if (!inChannel && !typed.startsWith(QLatin1Char('/')))
    line = QStringLiteral("/msg ") + active + QLatin1Char(' ') + typed;
  const QString cmd = WordAt(line, 0).toLower();
  auto done = [this] {
    edit1_->clear();
    edit1_->setFocus();
  };

  // Echo.
  if (cmd == QStringLiteral("/me")) {
    const QString text = WordsFrom(line, 1);
    const QString ctcp = QStringLiteral(
                             "\x01"
                             "ACTION ") +
                         text + QStringLiteral(" \x01");
    const QString echo = QStringLiteral("* ") + irc.NickName + QLatin1Char(' ') + text;
    if (!inChannel) {
      irc.SayTo(active, ctcp);
      AddLineToTab(FindTab(active), echo, colours::kPurple);
    } else {
      irc.SayToChannel(QString::fromLatin1(kChannel), ctcp);
      AddChatLine(kChannel, echo, colours::kPurple);
    }
  } else if (typed.startsWith(QLatin1Char('/'))) {
    AddChatLine(kChannel, CommandEcho(line), colours::kGrey);
  } else {
    // Only plain text enters the history; commands do not. The new entry goes to the front and the
    // index back to it, so the next Up shows it.
    HistoryIndex = 0;
    InputHistory.prepend(typed);
    while (InputHistory.size() > kMaxInputHistory) InputHistory.removeLast();
    const QString own = TS() + QLatin1Char('<') + irc.NickName + QStringLiteral("> ") + typed;
    if (inChannel) {
      AddChatLine(kChannel, own, colours::kBlack);
    } else {
      // The line goes into the tab in front, found by name, so unlike AddChatLine this cannot open
      // a new tab.
      AddLineToTab(FindTab(active), own, colours::kBlack);
      SetTabIcon(active, 1);
    }
  }

  // Commands that need no connection.
  if (cmd == QStringLiteral("/savelog")) {
    SaveLog();
    done();
    return;
  }
  if (cmd == QStringLiteral("/clear")) {
    if (TUser* channel = FindTab(kChannel)) channel->Clear();
    done();
    return;
  }
  if (cmd == QStringLiteral("/quit") || cmd == QStringLiteral("/exit")) {
    // The input line is cleared before close, which saves the settings and ends the session in
    // closeEvent.
    done();
    close();
    return;
  }
  if (cmd == QStringLiteral("/connect")) {
    // With a connection open the command does nothing. It stands ahead of the test below, which
    // turns away what needs a connection.
    if (!irc.IsOpen()) Connect();
    done();
    return;
  }
  if (!irc.IsOpen()) {
    AddChatLine(kChannel, QStringLiteral("* Not connected..."), colours::kNavy);
    done();
    return;
  }

  // Words are counted from 0, the command itself, so w1 is the first argument and w2 the second.
  // Branches that need an argument test for it, and a command without it sends nothing.
  const QString w1 = WordAt(line, 1);
  const QString w2 = WordAt(line, 2);
  // Services are reached through the server's aliases, so a password never
  // goes to whoever holds a service's nick.
  if ((cmd == QStringLiteral("/identify") || cmd == QStringLiteral("/ident")) && !w1.isEmpty()) {
    irc.SendLine(QStringLiteral("NICKSERV IDENTIFY ") + w1);
  } else if (cmd == QStringLiteral("/cs") || cmd == QStringLiteral("/chanserv")) {
    irc.SendLine(QStringLiteral("CHANSERV ") + WordsFrom(line, 1));
  } else if (cmd == QStringLiteral("/ms") || cmd == QStringLiteral("/memoserv")) {
    irc.SendLine(QStringLiteral("MEMOSERV ") + WordsFrom(line, 1));
  } else if (cmd == QStringLiteral("/query") && !w1.isEmpty()) {
    ShowTab(w1);
  } else if (cmd == QStringLiteral("/ns") || cmd == QStringLiteral("/nickserv")) {
    irc.SendLine(QStringLiteral("NICKSERV ") + WordsFrom(line, 1));
  } else if (cmd == QStringLiteral("/nick") || cmd == QStringLiteral("/name")) {
    if (IsValidNick(w1)) irc.SendLine(QStringLiteral("NICK ") + w1);  // the nick changes when the server confirms it
    else AddChatLine(kChannel, QStringLiteral("* Invalid nickname..."), colours::kRed);
  } else if (cmd == QStringLiteral("/msg") && !w1.isEmpty() && !w2.isEmpty()) {
    // A service name becomes the server's command of that name: "/msg NickServ help" sends
    // "NICKSERV help" and no private message.
    if (IsServiceName(w1)) irc.SendLine(w1.toUpper() + QLatin1Char(' ') + WordsFrom(line, 2));
    else irc.SayTo(w1, WordsFrom(line, 2));
  } else if (cmd == QStringLiteral("/xjoin")) {
    irc.Join(w1);
  } else if (!typed.startsWith(QLatin1Char('/'))) {
    irc.SayToChannel(QString::fromLatin1(kChannel), line);
  }
  done();
}

}  // namespace vrl::chat
