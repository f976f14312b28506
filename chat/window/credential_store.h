// The nick-service password lives in the user's credential store, never in
// the shared settings file: the desktop keyring when one runs, else a file
// of mode 0600 in the user's data folder (what tests use).
#pragma once
#include <QString>
#include <cstddef>

#include "chat/kept_file.h"

namespace vrl::chat {

class TCredentialStore {
 public:
  // A password file longer than this is not the store's: it is kept unread.
  static constexpr size_t kMaxFileSize = 4096;
  explicit TCredentialStore(const QString& dataFolder) : folder_(dataFolder) {}
  // True once the store holds the password (an empty one removes it). A
  // password file that exists but cannot be read (CheckFile) is never
  // replaced or removed: the write then fails.
  bool Write(const QString& password);
  // The password file as it is now.
  TFileCheck CheckFile() const;
  // False when nothing is stored.
  bool Read(QString& password) const;
  QString FilePath() const { return folder_ + QStringLiteral("/nickserv-password"); }

 private:
  bool KeyringAvailable() const;
  QString folder_;
};

}  // namespace vrl::chat
