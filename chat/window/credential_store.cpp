/*
 * Keeps one password, in the desktop keyring if the build supports it and a session bus is
 * announced, otherwise in a file. Saving and loading both try the keyring first and fall through
 * to the file when the job fails, so a password kept in the file is still found when the keyring
 * has no entry. Keyring jobs are asynchronous; a local event loop makes each call wait for its
 * result.
 */
#include "chat/window/credential_store.h"

#include <sys/stat.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>

#include "common/file_paths.h"

#ifdef VRL_HAVE_KEYCHAIN
#include <qt6keychain/keychain.h>
#endif

namespace vrl::chat {

namespace {
constexpr const char* kService = "vrlchat";
constexpr const char* kKey = "nickserv-password";
}  // namespace

bool TCredentialStore::KeyringAvailable() const {
#ifdef VRL_HAVE_KEYCHAIN
  // A variable that is set but empty counts as no bus.
  return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
#else
  return false;
#endif
}

// An empty password means delete: the entry or file is removed instead of being written blank.
bool TCredentialStore::Write(const QString& password) {
#ifdef VRL_HAVE_KEYCHAIN
  if (KeyringAvailable()) {
    QEventLoop loop;
    bool ok = false;
    QKeychain::Job* job;
    if (password.isEmpty()) {
      auto* del = new QKeychain::DeletePasswordJob(QLatin1String(kService));
      del->setKey(QLatin1String(kKey));
      job = del;
    } else {
      auto* write = new QKeychain::WritePasswordJob(QLatin1String(kService));
      write->setKey(QLatin1String(kKey));
      write->setTextData(password);
      job = write;
    }
    job->setAutoDelete(true);
    // Capturing locals by reference works because loop.exec() keeps this frame alive until the job
    // finishes. Deleting an entry that does not exist counts as success.
    QObject::connect(job, &QKeychain::Job::finished, [&](QKeychain::Job* j) {
      ok = j->error() == QKeychain::NoError || (password.isEmpty() && j->error() == QKeychain::EntryNotFound);
      loop.quit();
    });
    job->start();
    loop.exec();
    if (ok) {
      // The file the keyring replaces goes, unless it is one the store
      // could not read.
      if (CheckFile() == TFileCheck::Read) QFile::remove(FilePath());
      return true;
    }
  }
#endif
  const TFileCheck present = CheckFile();
  if (MustKeep(present)) return false;
  // Never a file the store would not read back.
  if (password.toStdString().size() > kMaxFileSize) return false;
  // With no file there is nothing to clear, which is success; otherwise the removal decides.
  if (password.isEmpty()) return present == TFileCheck::Missing || QFile::remove(FilePath());
  if (!QDir().mkpath(folder_)) return false;
  ::chmod(folder_.toLocal8Bit().constData(), 0700);
  return vrl::WriteWholeFile(FilePath().toStdString(), password.toStdString(), 0600);
}

TFileCheck TCredentialStore::CheckFile() const {
  std::string data;
  return ReadKeptFile(FilePath().toStdString(), data, kMaxFileSize);
}

bool TCredentialStore::Read(QString& password) const {
#ifdef VRL_HAVE_KEYCHAIN
  if (KeyringAvailable()) {
    QEventLoop loop;
    bool ok = false;
    auto* job = new QKeychain::ReadPasswordJob(QLatin1String(kService));
    job->setKey(QLatin1String(kKey));
    job->setAutoDelete(true);
    QObject::connect(job, &QKeychain::Job::finished, [&](QKeychain::Job* j) {
      ok = j->error() == QKeychain::NoError;
      // Assigned on success alone, so the caller's value survives a failed lookup.
      if (ok) password = static_cast<QKeychain::ReadPasswordJob*>(j)->textData();
      loop.quit();
    });
    job->start();
    loop.exec();
    if (ok) return true;
  }
#endif
  std::string data;
  if (ReadKeptFile(FilePath().toStdString(), data, kMaxFileSize) != TFileCheck::Read) return false;
  password = QString::fromStdString(data);
  return true;
}

}  // namespace vrl::chat
