// The chat window's logic without widgets: colour stripping, word helpers,
// nick checks, the nick list with its marks, what the input line echoes,
// the server list and the settings in vrlsetup.ini.
#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTime>
#include <cstddef>
#include <cstdint>

#include "chat/irc_parse.h"

namespace vrl {
class IniFile;
}

namespace vrl::chat {

// Drops IRC colour codes (Ctrl-C with its digits and comma) and every other
// control character; a CR discards what came before it.
QString StripIrcColors(const QString& text);

QString WordAt(const QString& text, int n);     // n-th non-empty blank-separated word
QString WordsFrom(const QString& text, int n);  // words from n on, each followed by one blank
QString TimeStampText(bool show, const QTime& now);
bool IsValidNick(const QString& nick);

// Bounds of what the window keeps: lines of a tab's text and entries of
// the input history (the oldest go first).
constexpr int kMaxTabLines = 5000;
constexpr int kMaxInputHistory = 100;
// Private tabs that others' messages may open. Anyone on the network can
// talk privately, so without a limit a flood of nicks makes a tab each; 32
// fill the tab strip several times over, more than anyone follows, and at
// kMaxTabLines each they bound what the tabs hold.
constexpr int kMaxPrivateTabs = 32;

// The pause before the next round over the server list after `rounds`
// rounds in which every server refused: 1 s, doubling, at most 60 s.
int RoundPauseMs(int rounds);

// "vrl_user" + number, cut so that it fits the server's NICKLEN (the digits
// are kept).
QString GeneratedNick(const QString& base, int number, int nickLen = 64);

// The nick list: entries are a nick with an optional mark "@" (operator) or
// "+" (voice). Nicks compare case-insensitively as the server folds them,
// and each is listed once. A table from folded nick to entry finds a nick
// without walking the list, and a removed entry leaves a hole that is
// closed only when the holes outnumber the entries (or the list is looked
// at), so a names reply of thousands of nicks and their quits take time
// linear in their length.
class TNickList {
 public:
  // The most nicks listed; a server naming more gets no more entries.
  static constexpr int kMaxNicks = 200000;

  void SetSupport(const TServerSupport& support);
  const TServerSupport& Support() const { return support_; }
  const QStringList& Entries() const;
  int Count() const { return static_cast<int>(entries_.size()) - holes_; }
  void Clear();
  // Without the leading status marks the server uses (@, +, %, ~, & ...).
  QString StripNickPrefix(const QString& nick) const;
  // "@" or "+" of an entry as the server sent it, or empty.
  QString NickPrefix(const QString& nick) const;
  int Find(const QString& nick) const;  // index of the entry of that nick in Entries(), or -1
  bool Add(const QString& nick);        // false when it was already listed (or the list is full)
  bool Remove(const QString& nick);
  // False when old is not listed. An entry the new nick already had goes.
  bool Rename(const QString& oldNick, const QString& newNick);
  void Fill(const QString& names);
  void SetNickMode(const QString& mode, const QString& nick);
  // Walks a mode change: o and v change marks, every letter that takes an
  // argument (CHANMODES, PREFIX) consumes one.
  void ApplyModes(const QString& modes, const QString& arguments);

 private:
  QString Key(const QString& nick) const { return support_.Fold(StripNickPrefix(nick)); }
  int Slot(const QString& nick) const { return index_.value(Key(nick), -1); }
  bool Append(const QString& entry, const QString& key);
  void RemoveAt(int slot);
  // Empties a slot: a hole, until the holes are closed.
  void LeaveHole(int slot);
  void CompactWhenHolesAbound();
  void Compact() const;  // closes the holes: slots become indexes of Entries()

  // A hole has an empty key (no listed nick folds to nothing).
  mutable QStringList entries_;
  mutable QStringList keys_;           // the folded nick of each entry
  mutable QHash<QString, int> index_;  // folded nick -> its slot
  mutable int holes_ = 0;
  TServerSupport support_;
};

// Services reached through the server's command aliases (NICKSERV, CHANSERV,
// MEMOSERV), never through a private message that any user taking the nick
// could read.
bool IsServiceName(const QString& nick);
// True when a message prefix belongs to a real network service: a service
// nick on a host that is the server itself or a services host.
bool IsServicePrefix(const QString& from, const QString& serverName);
// What the input line shows of a typed command: lines aimed at a service
// ("/ns identify pw", "/msg nickserv identify pw", "/identify pw") never show
// their secret part.
QString CommandEcho(const QString& line);

// The server list: VRLCHAT_SERVERS ("host:port,...") when set, else the
// built-in hosts on port 6667.
struct TChatServer {
  QString host;
  QString port;
};
QList<TChatServer> ChatServerList();
QList<TChatServer> ParseServerList(const QString& text);

// vrlsetup.ini: under VRL_HOME when set, else basevrl/ beside the program.
QString ChatBaseFolder(const QString& programFolder);
QString SettingsFilePath(const QString& programFolder);
// The user's data folder for the chat log and the password store.
QString ChatDataFolder();

// The largest settings file read (as the game reads it); a larger one is
// neither read nor written.
inline constexpr size_t kMaxChatSettingsFile = 16u << 20;

struct TChatSettings {
  QString NickName, AltNickName, EmailAddr, UserName, RealName;
  bool Maximized = false;
  bool ShowTimeStamp = false;
  bool FlashOnMessage = true;
  bool ConnectAtStartUp = false;
  QString Password;  // a password still found in the file (older versions)
  QString QuitMessage = QStringLiteral("bye...");
  QString FontName = QStringLiteral("fixedsys");
  int FontSize = 8;
  int ServerId = 0;
};
inline constexpr const char* kPlaceholderEmail = "vrl_user@example.invalid";

// Reads IRC_USER and IRC_OPTIONS; random numbers for missing nicks come
// from `random` (0..998).
TChatSettings ReadChatSettings(const IniFile& ini, int serverCount, int (*random)());
// Writes the keys in their order; every other key and section stays.
void WriteChatSettings(IniFile& ini, const TChatSettings& s);

}  // namespace vrl::chat
