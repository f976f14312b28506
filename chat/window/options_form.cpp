/*
 * Builds the Options dialog and carries settings between the settings file, the widgets, and the
 * live fields of the main form and its IRC client. The constructor makes the widgets, has
 * ReadSettings fill them, and only then connects the signals that pass each later edit on to the
 * main form. Closing the dialog runs SaveSettings, which gathers values from the widgets and the
 * main form and lays them over the file's current contents. The password goes through store_
 * instead, with the settings file as the fallback when the store does not take it.
 */
#include "chat/window/options_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QVBoxLayout>
#include <cerrno>
#include <cstdio>

#include "chat/kept_file.h"
#include "chat/window/chat_form.h"
#include "common/file_paths.h"
#include "common/ini_file.h"

namespace vrl::chat {

namespace {
// The bound is exclusive: the result is 0 to 998.
int RandomNickNumber() { return static_cast<int>(QRandomGenerator::global()->bounded(999)); }
}  // namespace

// The dialog is a Qt child of form1 and keeps a reference to it, so form1 must outlive every use
// of the dialog.
TForm2::TForm2(TForm1& form1) : QDialog(&form1), form1_(form1), store_(ChatDataFolder()) {
  setWindowTitle(QStringLiteral("Options"));
  auto* layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  auto* server = new QGroupBox(QStringLiteral(" Server "), this);
  auto* serverLayout = new QVBoxLayout(server);
  Servers = new QComboBox(server);
  Servers->setEditable(false);
  // Items go in the order of form1_.Servers(), so a combo box index can serve directly as
  // ServerIndex.
  for (const TChatServer& s : form1_.Servers()) Servers->addItem(s.host);
  auto* serverLabel = new QLabel(QStringLiteral("Select server you are able to connect"), server);
  serverLabel->setAlignment(Qt::AlignRight);
  serverLayout->addWidget(Servers);
  serverLayout->addWidget(serverLabel);
  layout->addWidget(server);

  auto* startup = new QGroupBox(QStringLiteral(" On startup "), this);
  auto* startupLayout = new QVBoxLayout(startup);
  Maximaze = new QCheckBox(QStringLiteral("Maximize window"), startup);
  Connect = new QCheckBox(QStringLiteral("Connect"), startup);
  startupLayout->addWidget(Maximaze);
  startupLayout->addWidget(Connect);
  layout->addWidget(startup);

  auto* ident = new QGroupBox(QStringLiteral(" /nickserv identify "), this);
  auto* identLayout = new QHBoxLayout(ident);
  identLayout->addWidget(new QLabel(QStringLiteral("password"), ident));
  Password = new QLineEdit(ident);
  Password->setEchoMode(QLineEdit::Password);
  identLayout->addWidget(Password);
  layout->addWidget(ident);

  auto* misc = new QGroupBox(QStringLiteral(" Misc "), this);
  auto* miscLayout = new QVBoxLayout(misc);
  TimeStamp = new QCheckBox(QStringLiteral("Show time stamp"), misc);
  Flash = new QCheckBox(QStringLiteral("Flash window on message"), misc);
  Flash->setChecked(true);
  QuitMsg = new QLineEdit(QStringLiteral("bye..."), misc);
  miscLayout->addWidget(TimeStamp);
  miscLayout->addWidget(Flash);
  miscLayout->addWidget(new QLabel(QStringLiteral("Quit message"), misc));
  miscLayout->addWidget(QuitMsg);
  layout->addWidget(misc);

  Button2 = new QPushButton(QStringLiteral("Close"), this);
  layout->addWidget(Button2, 0, Qt::AlignRight);

  // Must stay ahead of the connections below: the widgets are then filled without firing the
  // handlers, and ReadSettings sets the main form's fields itself.
  ReadSettings();

  // Changes take effect at once.
  QObject::connect(Button2, &QPushButton::clicked, [this] { Button2Click(); });
  QObject::connect(TimeStamp, &QCheckBox::toggled, [this](bool on) { form1_.ShowTimeStamps = on; });
  QObject::connect(Flash, &QCheckBox::toggled, [this](bool on) { form1_.FlashOnMessage = on; });
  // The client gets at most the first 200 characters while the field keeps the whole text;
  // ReadSettings makes the same cut.
  QObject::connect(QuitMsg, &QLineEdit::textChanged,
                   [this](const QString& t) { form1_.IrcClient().QuitMessage = t.left(200); });
  // Qt reports -1 when no item is selected; the last valid ServerIndex then stays.
  QObject::connect(Servers, &QComboBox::currentIndexChanged, [this](int i) {
    if (i >= 0) form1_.ServerIndex = i;
  });
  QObject::connect(Password, &QLineEdit::textChanged, [this](const QString& t) { form1_.NickServPassword = t; });
  // Leaving the dialog (Close or Esc) writes the settings.
  QObject::connect(this, &QDialog::finished, [this](int) { SaveSettings(); });
}

QString TForm2::SettingsPath() const { return SettingsFilePath(form1_.ProgramFolder()); }

// An index outside the list leaves the selection alone. Once the constructor has connected the
// signals, a change made here also updates form1_.ServerIndex.
void TForm2::SelectServer(int index) {
  if (index >= 0 && index < Servers->count()) Servers->setCurrentIndex(index);
}

// Fills both the widgets and the live fields, because during construction no handler is connected
// to copy one to the other.
void TForm2::ReadSettings() {
  // A file that cannot be read leaves every default standing (and is kept
  // when the settings are saved).
  std::string text;
  ReadKeptFile(SettingsPath().toStdString(), text, kMaxChatSettingsFile);
  // The chat program's settings are UTF-8 text.
  IniFile ini;
  ini.LoadFromText(text, TextCharset::kUtf8);
  // RandomNickNumber is passed as a function, so a number is drawn only if ReadChatSettings calls
  // it.
  const TChatSettings s = ReadChatSettings(ini, static_cast<int>(form1_.Servers().size()), RandomNickNumber);
  if (const std::string loss = ini.LossLine(SettingsPath().toStdString()); !loss.empty())
    std::fprintf(stderr, "%s\n", loss.c_str());
  TircClient& irc = form1_.IrcClient();
  // These five values have no widget in this dialog: they go straight to the client, and
  // SaveSettings takes them back from there.
  irc.NickName = s.NickName;
  irc.AltNickName = s.AltNickName;
  irc.EmailAddr = s.EmailAddr;
  irc.UserName = s.UserName;
  irc.RealName = s.RealName;
  Maximaze->setChecked(s.Maximized);
  form1_.ShowTimeStamps = s.ShowTimeStamp;
  TimeStamp->setChecked(s.ShowTimeStamp);
  form1_.FlashOnMessage = s.FlashOnMessage;
  Connect->setChecked(s.ConnectAtStartUp);
  // A password left in the file by an older version still counts; the next
  // save moves it into the credential store.
  QString password = s.Password;
  // A password in the settings file wins; the store is asked only when the file has none.
  if (password.isEmpty()) store_.Read(password);
  form1_.NickServPassword = password;
  QuitMsg->setText(s.QuitMessage);
  Flash->setChecked(form1_.FlashOnMessage);
  Password->setText(form1_.NickServPassword);
  form1_.ChatFontName = s.FontName;
  form1_.ChatFontSize = s.FontSize;
  irc.QuitMessage = QuitMsg->text().left(200);
  // Set directly, since SelectServer ignores an index outside the list and its signal may not be
  // connected yet.
  form1_.ServerIndex = s.ServerId;
  SelectServer(s.ServerId);
}

// The password is dealt with first, on its own: even when the settings file has to be kept and the
// result is false, the store has already been given the new password.
bool TForm2::SaveSettings() {
  const QString path = SettingsPath();
  QDir().mkpath(QFileInfo(path).absolutePath());
  // The file is read again, so that what the game and the settings program
  // wrote meanwhile stays; one that exists but cannot be read is kept.
  std::string text;
  const TFileCheck settingsFile = ReadKeptFile(path.toStdString(), text, kMaxChatSettingsFile);
  TircClient& irc = form1_.IrcClient();
  TChatSettings s;
  s.Maximized = Maximaze->isChecked();
  s.ConnectAtStartUp = Connect->isChecked();
  s.ShowTimeStamp = TimeStamp->isChecked();
  s.FlashOnMessage = Flash->isChecked();
  // The key is blanked only once the store holds the password; otherwise it
  // stays in the file rather than being lost.
  s.Password = store_.Write(form1_.NickServPassword) ? QString() : form1_.NickServPassword;
  // Asked whatever Write returned, so that the user learns why an unreadable password file was
  // left alone.
  const TFileCheck passwordFile = store_.CheckFile();
  if (MustKeep(passwordFile))
    form1_.SayNotSaved(QStringLiteral("* The password file ") + store_.FilePath() + QStringLiteral(" was not read (") +
                       KeptFileReason(passwordFile, TCredentialStore::kMaxFileSize) +
                       QStringLiteral("): it is kept as it was, and the password is not stored in it."));
  // Stops before anything is written: the text of an unread file is not at hand, so a save would
  // replace it with little more than the values set here.
  if (MustKeep(settingsFile)) {
    form1_.SayNotSaved(QStringLiteral("* Settings not saved: ") + path + QStringLiteral(" was not read (") +
                       KeptFileReason(settingsFile, kMaxChatSettingsFile) + QStringLiteral("): it is kept as it was."));
    return false;
  }
  IniFile ini;
  ini.LoadFromText(text, TextCharset::kUtf8);
  s.QuitMessage = QuitMsg->text();
  s.NickName = irc.NickName;
  s.AltNickName = irc.AltNickName;
  s.EmailAddr = irc.EmailAddr;
  s.UserName = irc.UserName;
  s.RealName = irc.RealName;
  s.ServerId = form1_.ServerIndex;
  s.FontName = form1_.ChatFontName;
  s.FontSize = form1_.ChatFontSize;
  WriteChatSettings(ini, s);
  // The mode follows the password: if the store took it, s.Password is empty and the file gets
  // 0644; if it had to stay in the file, 0600 lets only the owner read it.
  if (ini.SaveAs(path.toStdString(), s.Password.isEmpty() ? 0644 : 0600)) return true;
  // Copied at once, because building the message may change errno.
  const int error = errno;
  form1_.SayNotSaved(QStringLiteral("* Settings not saved. ") +
                     QString::fromStdString(CouldNotWriteText(path.toStdString(), error)));
  return false;
}

// accept() makes QDialog emit finished, which runs SaveSettings through the constructor's
// connection; a direct call here would save twice.
void TForm2::Button2Click() {
  form1_.ShowTimeStamps = TimeStamp->isChecked();
  form1_.FlashOnMessage = Flash->isChecked();
  accept();
}

}  // namespace vrl::chat
