// The Options dialog: server choice, start-up options, the nick-service
// password and the misc options; it reads the settings when created and
// writes them when the window closes (and when it is closed itself).
#pragma once
#include <QDialog>

#include "chat/chat_text.h"
#include "chat/window/credential_store.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace vrl::chat {

class TForm1;

class TForm2 : public QDialog {
 public:
  explicit TForm2(TForm1& form1);
  QComboBox* Servers = nullptr;
  QCheckBox* Maximaze = nullptr;
  QCheckBox* Connect = nullptr;
  QLineEdit* Password = nullptr;
  QCheckBox* TimeStamp = nullptr;
  QCheckBox* Flash = nullptr;
  QLineEdit* QuitMsg = nullptr;
  QPushButton* Button2 = nullptr;

  void ReadSettings();
  // False when the file could not be written (the program closes anyway);
  // a line then names the file and says why (TForm1::SayNotSaved).
  bool SaveSettings();
  void SelectServer(int index);
  QString SettingsPath() const;
  TCredentialStore& Store() { return store_; }

 private:
  void Button2Click();
  TForm1& form1_;
  TCredentialStore store_;
};

}  // namespace vrl::chat
