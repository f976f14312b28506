// The chat program's password file: the bytes are the file as found in the
// user's data folder. A file the store takes (at most its limit) reads as
// the password and is written back the same; a larger one is never read,
// and a save neither replaces nor removes it.
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "chat/window/credential_store.h"
#include "common/file_paths.h"
#include "fuzz/fuzz_seeds.h"

namespace {

// One folder for the run, removed at its end (its name is never freed, so
// that it outlives the removal).
const std::string& Folder() {
  static const std::string* folder = [] {
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");  // the file, never a keyring
    std::string tmpl = (std::filesystem::temp_directory_path() / "chat_password_fuzz-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    auto* made = new std::string(tmpl);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(Folder(), ec);
    });
    return made;
  }();
  return *folder;
}

std::string Contents(const std::string& path) {
  std::string data;
  vrl::ReadWholeFile(path, data, 1u << 20);
  return data;
}

}  // namespace

extern "C" void VrlFuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  auto add = [&](const std::string& text) { seeds.emplace_back(text.begin(), text.end()); };
  add("secret");
  add("p\xc3\xa4ss w\xf6rd\r\nNICK x\r\n");  // UTF-8, Latin-1, line breaks
  add(std::string(4096, 'p'));               // the most the store reads
  add(std::string(5000, 'p'));               // a file it keeps unread
  add(std::string("a\0b", 3));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using vrl::chat::TCredentialStore;
  using vrl::chat::TFileCheck;
  const TCredentialStore store(QString::fromStdString(Folder()));
  const std::string path = store.FilePath().toStdString();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (!vrl::WriteWholeFile(path, bytes, 0600)) std::abort();

  TCredentialStore reader(QString::fromStdString(Folder()));
  QString password;
  const bool read = reader.Read(password);
  const TFileCheck check = reader.CheckFile();
  if (read != (size <= TCredentialStore::kMaxFileSize) || read != (check == TFileCheck::Read)) std::abort();
  if (!read) {
    // Kept: a save of any password, or of none, leaves it as it was.
    if (reader.Write(QStringLiteral("new")) || reader.Write(QString()) || Contents(path) != bytes) std::abort();
    return 0;
  }
  if (password.toStdString().size() > TCredentialStore::kMaxFileSize) {
    // Bytes that are not UTF-8 read as wider characters: a password that
    // would make a file the store does not read is not written.
    if (reader.Write(password) || Contents(path) != bytes) std::abort();
  } else if (!password.isEmpty()) {
    // What was read is written back and read again the same.
    QString again;
    if (!reader.Write(password) || !reader.Read(again) || again != password) std::abort();
  }
  // An empty password removes the file.
  if (!reader.Write(QString()) || reader.CheckFile() != TFileCheck::Missing) std::abort();
  return 0;
}
