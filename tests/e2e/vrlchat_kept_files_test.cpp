// The chat program saves its settings on quit; a settings file or a
// password file that exists but was not read (too large, not a regular
// file) is kept as it was, and a line says so. Temporaries that killed
// saves left beside the settings are cleared; links planted there are not
// followed. Settings that cannot be written are said, with the reason.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/common/utf16_bytes.h"
#include "tests/e2e/as_player.h"
#include "tests/e2e/line_irc_server.h"
#include "tests/e2e/run_vrlchat.h"

namespace {

using vrltest::ChatProgram;
using vrltest::TempDir;

bool IsFifo(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void VrlchatKeptFilesWrite(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string Fifo(const std::string& path) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
  return {};
}

// A settings file of the game's sections and the chat's, padded with
// comment lines to more than the chat reads.
std::string LargeSettings() {
  std::string text = "[video]\nr_mode=3\n[IRC_USER]\nNickName=keeper\n";
  const std::string pad = "; " + std::string(98, 'x') + "\n";
  while (text.size() < 18700000) text += pad;
  return text;
}

// UTF-16 little-endian bytes with their mark, as Notepad saves "Unicode".
std::string Utf16Le(std::u16string_view text) { return vrltest::Utf16Bytes(text, false); }

constexpr bool kNotAsRoot = true;

const char* kPlainSettings = "[video]\nr_mode=3\n[IRC_USER]\nNickName=keeper\n";

struct Files {
  std::string ini, password, log;
};

TEST(VrlchatKeptFiles, FilesNotReadAreKeptAndSaid) {
  struct Case {
    const char* name;
    std::function<void(const Files&)> make;
    std::function<void(const Files&, const std::string& out)> check;
    bool notAsRoot = false;  // root reads every file: the case cannot arise
  } cases[] = {
      {"readable files are saved",
       [](const Files& f) {
         VrlchatKeptFilesWrite(f.ini, kPlainSettings);
         VrlchatKeptFilesWrite(f.password, "secret");
       },
       [](const Files& f, const std::string& out) {
         const std::string ini = Read(f.ini);
         EXPECT_NE(ini.find("r_mode=3"), std::string::npos) << ini;
         EXPECT_NE(ini.find("NickName=keeper"), std::string::npos) << ini;
         EXPECT_NE(ini.find("SERVERID=0"), std::string::npos) << ini;
         EXPECT_EQ(Read(f.password), "secret");
         EXPECT_EQ(out.find("not saved"), std::string::npos) << out;
         EXPECT_EQ(out.find("was not read"), std::string::npos) << out;
       }},
      {"a settings file saved with a UTF-8 byte-order mark: its first section read, one mark kept",
       [](const Files& f) {
         VrlchatKeptFilesWrite(f.ini, "\xEF\xBB\xBF[IRC_USER]\nNickName=keeper\n[video]\nr_mode=3\n");
       },
       [](const Files& f, const std::string& out) {
         const std::string ini = Read(f.ini);
         EXPECT_EQ(ini.rfind("\xEF\xBB\xBF[IRC_USER]\r\n", 0), 0u) << ini;
         EXPECT_EQ(ini.find("\xEF\xBB\xBF", 1), std::string::npos) << ini;
         // Read, the section is written in place: no second one with a nick made up.
         EXPECT_EQ(ini.find("\nNickName="), ini.find("\nNickName=keeper")) << ini;
         EXPECT_EQ(ini.find("\nNickName=", ini.find("\nNickName=") + 1), std::string::npos) << ini;
         EXPECT_EQ(ini.find("[IRC_USER]", ini.find("[IRC_USER]") + 1), std::string::npos) << ini;
         EXPECT_NE(ini.find("SERVERID=0"), std::string::npos) << out;
       }},
      {"a settings file saved as UTF-16: its nick read whole, the file kept UTF-16",
       [](const Files& f) {
         VrlchatKeptFilesWrite(f.ini, Utf16Le(u"[video]\r\nr_mode=3\r\n[IRC_USER]\r\nNickName=\u0416uk\r\n"));
       },
       [](const Files& f, const std::string& out) {
         const std::string ini = Read(f.ini);
         EXPECT_EQ(ini.rfind(Utf16Le(u"[video]\r\nr_mode=3\r\n[IRC_USER]\r\nNickName=\u0416uk\r\n"), 0), 0u) << ini;
         const std::string nick = Utf16Le(u"\r\nNickName=\u0416uk\r\n").substr(2);
         EXPECT_NE(ini.find(nick), std::string::npos) << ini;
         EXPECT_EQ(ini.find(nick, ini.find(nick) + 1), std::string::npos) << ini;
         EXPECT_NE(ini.find(Utf16Le(u"SERVERID=0").substr(2)), std::string::npos) << out;
         EXPECT_EQ(ini.find("[IRC_USER]"), std::string::npos) << ini;  // nothing 8-bit added
       }},
      {"a settings file left UTF-16 with 8-bit sections after it: the nick there read, the whole kept in UTF-16",
       [](const Files& f) {
         VrlchatKeptFilesWrite(f.ini, Utf16Le(u"[video]\r\nr_mode=3\r\n") + "\r\n[IRC_USER]\r\nNickName=keeper\r\n");
       },
       [](const Files& f, const std::string& out) {
         const std::string ini = Read(f.ini);
         EXPECT_EQ(ini.rfind(Utf16Le(u"[video]\r\nr_mode=3\r\n\r\n[IRC_USER]\r\nNickName=keeper\r\n"), 0), 0u) << ini;
         const std::string nick = Utf16Le(u"\r\nNickName=").substr(2);
         EXPECT_EQ(ini.find(nick, ini.find(nick) + 1), std::string::npos) << ini;  // no nick made up
         EXPECT_NE(ini.find(Utf16Le(u"SERVERID=0").substr(2)), std::string::npos) << out;
         EXPECT_EQ(ini.find("[IRC_USER]"), std::string::npos) << ini;  // nothing 8-bit left
       }},
      {"a settings file reached through a link: written through it",
       [](const Files& f) {
         const std::string target = std::filesystem::path(f.ini).parent_path() / "shared" / "vrlsetup.ini";
         VrlchatKeptFilesWrite(target, kPlainSettings);
         std::filesystem::create_symlink("shared/vrlsetup.ini", f.ini);
       },
       [](const Files& f, const std::string& out) {
         EXPECT_TRUE(std::filesystem::is_symlink(f.ini)) << "the link became a file";
         const std::string target = Read(std::filesystem::path(f.ini).parent_path() / "shared" / "vrlsetup.ini");
         EXPECT_NE(target.find("r_mode=3"), std::string::npos) << target;
         EXPECT_NE(target.find("SERVERID=0"), std::string::npos) << target;
         EXPECT_EQ(out.find("not saved"), std::string::npos) << out;
       }},
      {"links planted at the temporary files' names: not followed",
       [](const Files& f) {
         VrlchatKeptFilesWrite(f.ini, kPlainSettings);
         VrlchatKeptFilesWrite(f.password, "secret");
         const std::string victim = std::filesystem::path(f.ini).parent_path() / "victim";
         VrlchatKeptFilesWrite(victim, "precious");
         std::filesystem::create_symlink(victim, f.ini + ".tmp~");
         std::filesystem::create_symlink(victim, f.password + ".tmp~");
       },
       [](const Files& f, const std::string& out) {
         EXPECT_EQ(Read(std::filesystem::path(f.ini).parent_path() / "victim"), "precious");
         for (const std::string& file : {f.ini, f.password}) {
           SCOPED_TRACE(file);
           EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(file)));
           EXPECT_TRUE(std::filesystem::is_symlink(file + ".tmp~"));
         }
         EXPECT_NE(Read(f.ini).find("SERVERID=0"), std::string::npos) << out;
         EXPECT_EQ(Read(f.password), "secret");
       }},
      {"temporaries that killed saves left: cleared",
       [](const Files& f) {
         VrlchatKeptFilesWrite(f.ini, kPlainSettings);
         for (const char* own : {"", "0123456789abcdef"}) VrlchatKeptFilesWrite(f.ini + ".tmp~" + own, "half");
       },
       [](const Files& f, const std::string& out) {
         for (const char* own : {"", "0123456789abcdef"})
           EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(f.ini + ".tmp~" + own))) << own;
         EXPECT_NE(Read(f.ini).find("SERVERID=0"), std::string::npos) << out;
       }},
      {"a settings file over 16 MB",
       [](const Files& f) {
         VrlchatKeptFilesWrite(f.ini, LargeSettings());
         VrlchatKeptFilesWrite(f.password, "secret");
       },
       [](const Files& f, const std::string& out) {
         EXPECT_TRUE(Read(f.ini) == LargeSettings()) << "the settings file changed";
         EXPECT_NE(out.find("* Settings not saved: " + f.ini +
                            " was not read (it is larger than 16 MB): it is kept as it was."),
                   std::string::npos)
             << out;
         EXPECT_EQ(Read(f.password), "secret");
       }},
      {"a settings file that is a FIFO", [](const Files& f) { Fifo(f.ini); },
       [](const Files& f, const std::string& out) {
         EXPECT_TRUE(IsFifo(f.ini));
         EXPECT_NE(
             out.find("* Settings not saved: " + f.ini + " was not read (it cannot be read): it is kept as it was."),
             std::string::npos)
             << out;
       }},
      {"a settings file without read permission (left by a run as another user)",
       [](const Files& f) {
         VrlchatKeptFilesWrite(f.ini, kPlainSettings);
         ::chmod(f.ini.c_str(), 0);
       },
       [](const Files& f, const std::string& out) {
         struct stat st;
         ASSERT_EQ(::stat(f.ini.c_str(), &st), 0);
         EXPECT_EQ(st.st_mode & 0777, 0u);
         EXPECT_EQ(static_cast<size_t>(st.st_size), std::string(kPlainSettings).size());
         EXPECT_NE(out.find("* Settings not saved: " + f.ini + " was not read (it cannot be read)"), std::string::npos)
             << out;
       },
       kNotAsRoot},
      {"a password file over 4 KB",
       [](const Files& f) {
         VrlchatKeptFilesWrite(f.ini, kPlainSettings);
         VrlchatKeptFilesWrite(f.password, std::string(5000, 'p'));
       },
       [](const Files& f, const std::string& out) {
         EXPECT_EQ(Read(f.password), std::string(5000, 'p'));
         EXPECT_NE(out.find("* The password file " + f.password +
                            " was not read (it is larger than 4 KB): it is kept as it was, and the password is not "
                            "stored in it."),
                   std::string::npos)
             << out;
         // The settings themselves are saved.
         EXPECT_NE(Read(f.ini).find("SERVERID=0"), std::string::npos);
       }},
      {"a password file that is a FIFO",
       [](const Files& f) {
         VrlchatKeptFilesWrite(f.ini, kPlainSettings);
         Fifo(f.password);
       },
       [](const Files& f, const std::string& out) {
         EXPECT_TRUE(IsFifo(f.password));
         EXPECT_NE(out.find("* The password file " + f.password + " was not read (it cannot be read)"),
                   std::string::npos)
             << out;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.notAsRoot && ::geteuid() == 0) continue;
    TempDir dir;
    const Files files{dir / "home/vrlsetup.ini", dir / "data/vrlchat/nickserv-password", dir / "chat.log"};
    std::filesystem::create_directories(dir / "home");
    c.make(files);
    ChatProgram chat;
    ASSERT_TRUE(chat.Start(dir / "home", dir / "data", "127.0.0.1:1", files.log));
    if (!chat.WaitReady()) {
      ADD_FAILURE() << "not started: " << chat.Output();
      continue;
    }
    EXPECT_EQ(chat.Stop(), 0) << chat.Output();
    c.check(files, chat.Output());
  }
}

// A settings file as Windows editors leave it: UTF-16 whose last line has
// no break and ends in letters whose bytes look like 8-bit text (上 in big
// endian, Gurmukhi in little endian), or saved with its mark twice. The
// nick is read whole, sent to the server as it is, and kept in the file,
// with one mark and one section of the chat's settings. Each connects at
// start to a server of the test's.
TEST(VrlchatKeptFiles, ANickIsReadWholeSentAndKept) {
  const std::string mark = "\xEF\xBB\xBF";
  const struct {
    const char* what;
    std::string bytes;
    std::string nick;     // UTF-8, as sent
    std::string kept;     // the nick's line as the file holds it after the quit
    std::string section;  // the chat's section as the file holds it
  } cases[] = {
      {"big endian, no final break",
       vrltest::Utf16Bytes(u"[IRC_OPTIONS]\r\nConnectAtStartUp=1\r\n[IRC_USER]\r\nNickName=\u6751\u4E0A", true),
       "\xE6\x9D\x91\xE4\xB8\x8A", vrltest::Utf16Bytes(u"\r\nNickName=\u6751\u4E0A\r\n", true).substr(2),
       vrltest::Utf16Bytes(u"[IRC_USER]", true).substr(2)},
      {"little endian, no final break",
       Utf16Le(u"[IRC_OPTIONS]\r\nConnectAtStartUp=1\r\n[IRC_USER]\r\nNickName=\u0A39\u0A30\u0A2E\u0A28"),
       "\xE0\xA8\xB9\xE0\xA8\xB0\xE0\xA8\xAE\xE0\xA8\xA8",
       Utf16Le(u"\r\nNickName=\u0A39\u0A30\u0A2E\u0A28\r\n").substr(2), Utf16Le(u"[IRC_USER]").substr(2)},
      {"two UTF-8 marks", mark + mark + "[IRC_USER]\r\nNickName=keeper\r\n[IRC_OPTIONS]\r\nConnectAtStartUp=1\r\n",
       "keeper", "\nNickName=keeper\r\n", "[IRC_USER]"},
      {"FF FE and U+FEFF", Utf16Le(u"\uFEFF[IRC_USER]\r\nNickName=keeper\r\n[IRC_OPTIONS]\r\nConnectAtStartUp=1\r\n"),
       "keeper", Utf16Le(u"\nNickName=keeper\r\n").substr(2), Utf16Le(u"[IRC_USER]").substr(2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string ini = dir / "home/vrlsetup.ini";
    VrlchatKeptFilesWrite(ini, c.bytes);
    vrltest::LineIrcServer server;
    ASSERT_TRUE(server.Listen());
    ChatProgram chat;
    ASSERT_TRUE(chat.Start(dir / "home", dir / "data", "127.0.0.1:" + std::to_string(server.Port()), dir / "chat.log"));
    ASSERT_TRUE(server.Accept()) << chat.Output();
    EXPECT_EQ(server.WaitLine("NICK ", 60000), "NICK " + c.nick + "\r") << chat.Output();
    ASSERT_TRUE(server.Welcome(c.nick)) << chat.Output();
    ASSERT_TRUE(chat.WaitReady()) << chat.Output();
    EXPECT_EQ(chat.Stop(), 0) << chat.Output();
    const std::string saved = Read(ini);
    const std::string start = c.bytes.substr(0, c.bytes[0] == '\xEF' ? 3 : 2);
    EXPECT_EQ(saved.rfind(start, 0), 0u) << saved;
    EXPECT_NE(saved.substr(start.size(), start.size()), start) << "a second mark: " << saved;
    EXPECT_NE(saved.find(c.kept), std::string::npos) << saved;
    EXPECT_EQ(saved.find(c.section, saved.find(c.section) + 1), std::string::npos) << "a second section: " << saved;
  }
}

// A nick the server gave at registration is a setting the quit saves; in
// a folder the program cannot write, the file stays as it was and the quit
// says so on standard error, naming the file and the reason (a stop signal
// shows no box: nobody may be there to answer it).
TEST(VrlchatKeptFiles, SettingsThatCannotBeWrittenAreSaidAtQuit) {
  const std::string settings = "[video]\nr_mode=3\n[IRC_USER]\nNickName=me\n[IRC_OPTIONS]\nConnectAtStartUp=1\n";
  for (const bool writable : {true, false}) {
    SCOPED_TRACE(writable ? "a folder it can write" : "a folder it cannot write");
    TempDir dir;
    const std::string home = dir / "home", ini = dir / "home/vrlsetup.ini";
    VrlchatKeptFilesWrite(ini, settings);
    std::vector<std::string> launcher;
    if (!writable) {
      if (!vrltest::PlayerCanRun(std::string(VRL_BINARY_DIR) + "/chat/vrlchat"))
        GTEST_SKIP() << "needs a user other than root who can run the chat program";
      launcher = vrltest::AsPlayer(dir);
      ASSERT_EQ(::chmod(home.c_str(), 0555), 0);
    }
    vrltest::LineIrcServer server;
    ASSERT_TRUE(server.Listen());
    ChatProgram chat;
    ASSERT_TRUE(
        chat.Start(home, dir / "data", "127.0.0.1:" + std::to_string(server.Port()), dir / "chat.log", launcher));
    // Registered under another nick than the one asked for.
    ASSERT_TRUE(server.Welcome("renamed")) << chat.Output();
    ASSERT_TRUE(chat.WaitReady()) << chat.Output();
    EXPECT_EQ(chat.Stop(), 0) << chat.Output();
    ::chmod(home.c_str(), 0755);
    const std::string out = chat.Output();
    const std::string line = "* Settings not saved. Could not write " + ini + ": " + std::strerror(EACCES) + ".";
    if (writable) {
      EXPECT_NE(Read(ini).find("NickName=renamed"), std::string::npos) << Read(ini);
      EXPECT_EQ(out.find("not saved"), std::string::npos) << out;
    } else {
      EXPECT_EQ(Read(ini), settings);
      EXPECT_NE(out.find(line + "\n"), std::string::npos) << out;
    }
  }
}

}  // namespace
