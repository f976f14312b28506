// The nick-service password lives in the user's credential store, never in
// the shared settings file: the desktop keyring when one runs, else a file
// of mode 0600 in the user's data folder (what tests use).
#pragma once
#include <QString>

namespace vrl::chat {

class TCredentialStore {
 public:
  explicit TCredentialStore(const QString& dataFolder) : folder_(dataFolder) {}
  // True once the store holds the password (an empty one removes it).
  bool Write(const QString& password);
  // False when nothing is stored.
  bool Read(QString& password) const;
  QString FilePath() const { return folder_ + QStringLiteral("/nickserv-password"); }

 private:
  bool KeyringAvailable() const;
  QString folder_;
};

}  // namespace vrl::chat
