/*
 * Holds the chat logic that needs no widgets: cleaning and splitting lines, keeping the nick list,
 * masking typed commands, and reading and writing settings. The nick list is the part with state:
 * parallel lists of entries and folded keys, plus a hash from key to slot. Removals leave holes
 * that Compact() closes later, so a slot number is good only until the next compaction. Names
 * replies and mode changes pass through the same look-up, so a nick stays listed once. Settings
 * are made single-line both when read and when written.
 */
#include "chat/chat_text.h"

#include <QStandardPaths>
#include <algorithm>

#include "chat/blank_words.h"
#include "common/file_paths.h"
#include "common/ini_file.h"

namespace vrl::chat {

QString StripIrcColors(const QString& text) {
  // Most lines hold no control character: they are given back as they are.
  const QChar* in = text.constData();
  const qsizetype size = text.size();
  // Finds the first control character; the text before it is copied in one go, and the slower loop
  // starts there.
  qsizetype first = 0;
  while (first < size && in[first].unicode() >= 0x20) ++first;
  if (first == size) return text;
  QString out(size, Qt::Uninitialized);
  QChar* kept = out.data();
  qsizetype n = first;
  std::copy(in, in + first, kept);
  bool colour = false;
  for (qsizetype i = first; i < size; ++i) {
    const char16_t u = in[i].unicode();
    if (u == '\n') continue;
    if (u == '\r') {
      // A carriage return starts the output again from nothing, including the prefix copied above.
      n = 0;
      continue;
    }
    if (u == 3) {
      colour = true;
      continue;
    }
    // After a Ctrl-C, digits and commas are dropped until another printable character comes:
    // Ctrl-C, "4,1hi" leaves "hi".
    if (colour && ((u >= '0' && u <= '9') || u == ',')) continue;
    if (u < 0x20) continue;
    colour = false;
    // n never passes i, so writing into a buffer of the input's size cannot overrun it.
    kept[n++] = in[i];
  }
  out.truncate(n);
  return out;
}

// Both walk the words in place: a line the window takes asks for a word or
// two, and splitting it whole each time cost more than the rest of taking it.
QString WordAt(const QString& text, int n) {
  BlankWords words(text);
  if (n < 0 || !words.Skip(n)) return QString();
  return words.Next().toString();
}

// Runs of blanks shrink to one and the result ends with a blank: "a  b c" from word 1 gives "b c
// ". It is empty when the line has n words or fewer.
QString WordsFrom(const QString& text, int n) {
  BlankWords words(text);
  if (!words.Skip(n)) return QString();
  QString out;
  for (QStringView word = words.Next(); !word.isEmpty(); word = words.Next()) {
    out += word;
    out += QLatin1Char(' ');
  }
  return out;
}

// Both numbers are padded to two digits, so five past nine gives "09:05 " with the blank that
// parts it from the text.
QString TimeStampText(bool show, const QTime& now) {
  if (!show) return QString();
  return QStringLiteral("%1:%2 ").arg(now.hour(), 2, 10, QLatin1Char('0')).arg(now.minute(), 2, 10, QLatin1Char('0'));
}

bool IsValidNick(const QString& nick) {
  if (nick.size() < 2) return false;
  for (QChar c : nick) {
    const char16_t u = c.unicode();
    // The range 0x21 to 0x2B runs from "!" to "+"; with 0x40, "@", it keeps out both marks that
    // the nick list puts before a nick.
    if ((u >= 0x21 && u <= 0x2B) || u == 0x3A || u == 0x40 || u == 0x2F || u == 0x5C || u == 0x60 || u == 0x7E)
      return false;
  }
  return true;
}

QString GeneratedNick(const QString& base, int number, int nickLen) {
  const QString digits = QString::number(number);
  const int keep = nickLen - static_cast<int>(digits.size());
  // With base "vrl_user", number 123 and a limit of 9, six characters stay: "vrl_us123". One
  // character of the base is kept even when the digits alone fill the limit.
  return base.left(keep > 1 ? keep : 1) + digits;
}

// "@" and "+" are taken off even when the server's own prefix characters lack them, and several
// marks in a row all go: "@+bob" gives "bob".
QString TNickList::StripNickPrefix(const QString& nick) const {
  qsizetype i = 0;
  while (i < nick.size() &&
         (nick[i] == QLatin1Char('@') || nick[i] == QLatin1Char('+') || support_.prefixChars.contains(nick[i])))
    ++i;
  return nick.mid(i);
}

// Looks only at the leading marks, so the same character further on does not count. "@" wins over
// "+", and other server marks give an empty result.
QString TNickList::NickPrefix(const QString& nick) const {
  const qsizetype marks = nick.size() - StripNickPrefix(nick).size();
  const QString lead = nick.left(marks);
  if (lead.contains(QLatin1Char('@'))) return QStringLiteral("@");
  if (lead.contains(QLatin1Char('+'))) return QStringLiteral("+");
  return QString();
}

void TNickList::SetSupport(const TServerSupport& support) {
  support_ = support;
  // The folding may have changed: every key is made again, and a nick that
  // now folds like one before it is listed once.
  Compact();
  // Slots are filled afresh under the new keys, and the first entry with a key keeps it. Later
  // duplicates become holes, which the last Compact() closes while it rebuilds the table.
  index_.clear();
  for (int i = 0; i < entries_.size(); ++i) {
    keys_[i] = Key(entries_[i]);
    if (keys_[i].isEmpty() || index_.contains(keys_[i])) {
      entries_[i].clear();
      keys_[i].clear();
      ++holes_;
    } else {
      index_.insert(keys_[i], i);
    }
  }
  Compact();
}

// Callers see the list without holes, so an index into it matches what Find() returns.
const QStringList& TNickList::Entries() const {
  Compact();
  return entries_;
}

void TNickList::Clear() {
  entries_.clear();
  keys_.clear();
  index_.clear();
  holes_ = 0;
}

// Keeps the order of the entries but renumbers the slots after the first hole, so a slot held
// across this call must be looked up again. It is const because it changes only the layout, not
// which nicks are listed.
void TNickList::Compact() const {
  if (holes_ == 0) return;
  QStringList entries, keys;
  entries.reserve(entries_.size() - holes_);
  keys.reserve(entries_.size() - holes_);
  index_.clear();
  for (int i = 0; i < keys_.size(); ++i) {
    if (keys_[i].isEmpty()) continue;
    index_.insert(keys_[i], static_cast<int>(keys.size()));
    entries.append(entries_[i]);
    keys.append(keys_[i]);
  }
  entries_.swap(entries);
  keys_.swap(keys);
  holes_ = 0;
}

// The caller must have checked that the key is not listed yet; otherwise the table would point to
// the new slot while the old entry stayed. The limit counts live entries, not holes.
bool TNickList::Append(const QString& entry, const QString& key) {
  if (key.isEmpty() || Count() >= kMaxNicks) return false;
  index_.insert(key, static_cast<int>(entries_.size()));
  entries_.append(entry);
  keys_.append(key);
  return true;
}

// Leaves the table alone: the caller must remove the key or point it to another slot.
void TNickList::LeaveHole(int slot) {
  entries_[slot].clear();
  keys_[slot].clear();
  ++holes_;
}

void TNickList::CompactWhenHolesAbound() {
  // Closing the holes costs a walk of the list, so it waits until they are
  // at least as many as the entries: each removal pays a bounded share.
  if (holes_ >= 64 && holes_ * 2 >= entries_.size()) Compact();
}

void TNickList::RemoveAt(int slot) {
  // The key must leave the table first, because LeaveHole() empties it.
  index_.remove(keys_[slot]);
  LeaveHole(slot);
  CompactWhenHolesAbound();
}

// Closes the holes first so that the slot is also an index into Entries(); the methods that only
// edit the list use Slot() and skip that cost.
int TNickList::Find(const QString& nick) const {
  Compact();
  return Slot(nick);
}

bool TNickList::Add(const QString& nick) {
  const QString bare = StripNickPrefix(nick);
  if (bare.isEmpty() || Slot(bare) >= 0) return false;
  // Stores at most one mark, whatever run of marks came with the nick.
  return Append(NickPrefix(nick) + bare, support_.Fold(bare));
}

bool TNickList::Remove(const QString& nick) {
  const int i = Slot(nick);
  if (i < 0) return false;
  RemoveAt(i);
  return true;
}

bool TNickList::Rename(const QString& oldNick, const QString& newNick) {
  int i = Slot(oldNick);
  if (i < 0) return false;
  const QString bare = StripNickPrefix(newNick);
  const QString key = support_.Fold(bare);
  // A new nick with nothing left after its marks cannot be listed, since an empty key means a
  // hole; the entry is removed instead.
  if (key.isEmpty()) {
    RemoveAt(i);
    return true;
  }
  const int other = index_.value(key, -1);
  // When the new nick differs only in case, other equals i and the entry must not be removed.
  if (other >= 0 && other != i) {
    RemoveAt(other);
    i = Slot(oldNick);  // the holes may have been closed
  }
  // The old key goes before the new one is inserted; in the other order, a change of case alone
  // would delete the key just added. The entry keeps its own mark, so "@bob" renamed to "Bobby"
  // becomes "@Bobby".
  index_.remove(keys_[i]);
  entries_[i] = NickPrefix(entries_[i]) + bare;
  keys_[i] = key;
  index_.insert(key, i);
  return true;
}

void TNickList::Fill(const QString& names) {
  // The names reply is the server's own view: it also sets the mark of a
  // nick already listed by its join.
  for (const QString& w : names.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const int i = Slot(w);
    // A listed nick keeps its place and key and takes the mark and spelling of the reply.
    if (i >= 0 && !StripNickPrefix(w).isEmpty()) entries_[i] = NickPrefix(w) + StripNickPrefix(w);
    else Add(w);
  }
}

void TNickList::SetNickMode(const QString& mode, const QString& nick) {
  const QString bare = StripNickPrefix(nick);
  if (bare.isEmpty()) return;
  // One look-up serves both finding the entry and moving it.
  const auto found = index_.find(support_.Fold(bare));
  if (found == index_.end()) {
    Add(bare);
    return;
  }
  const int i = found.value();
  const QString present = NickPrefix(entries_[i]);
  const QString listed = StripNickPrefix(entries_[i]);
  QString mark;
  // Only one mark is stored, so voice changes leave an operator's "@" as it is. A mode other than
  // these four returns before anything is changed.
  if (mode == QStringLiteral("+o")) mark = QStringLiteral("@");
  else if (mode == QStringLiteral("-o")) mark.clear();
  else if (mode == QStringLiteral("+v")) mark = present == QStringLiteral("@") ? present : QStringLiteral("+");
  else if (mode == QStringLiteral("-v")) mark = present == QStringLiteral("@") ? present : QString();
  else return;
  // The entry is taken out and added again at the end with its new mark:
  // its slot becomes a hole, and its key in the table names the new slot.
  const QString key = keys_[i];
  LeaveHole(i);
  // The iterator is still valid here because nothing has been added to or removed from the table
  // since the look-up. The compaction below rebuilds the table, so it has to come last.
  found.value() = static_cast<int>(entries_.size());
  entries_.append(mark + listed);
  keys_.append(key);
  CompactWhenHolesAbound();
}

void TNickList::ApplyModes(const QString& modes, const QString& arguments) {
  const QStringList args = arguments.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  QChar sign = QLatin1Char('+');
  // Index of the next argument, shared by all letters. Letters that change no mark still use up
  // theirs, so later ones stay matched: "+o-v" with "ann bob" makes ann an operator and takes
  // voice from bob.
  int k = 0;
  for (QChar c : modes) {
    if (c == QLatin1Char('+') || c == QLatin1Char('-')) {
      sign = c;
    } else if (c == QLatin1Char('o') || c == QLatin1Char('v')) {
      if (k < args.size()) SetNickMode(QString(sign) + c, args[k]);
      // Moves on even when the arguments have run out; the check above then skips the letter.
      ++k;
    } else if (support_.ModeTakesArgument(sign, c)) {
      ++k;
    }
  }
}

bool IsServiceName(const QString& nick) {
  const QString n = nick.toLower();
  return n == QStringLiteral("nickserv") || n == QStringLiteral("chanserv") || n == QStringLiteral("memoserv");
}

bool IsServicePrefix(const QString& from, const QString& serverName) {
  const qsizetype bang = from.indexOf(QLatin1Char('!'));
  const qsizetype at = from.lastIndexOf(QLatin1Char('@'));
  // Expects nick!user@host; a missing or empty nick, or no "@" after the "!", is refused.
  if (bang <= 0 || at < bang) return false;
  if (!IsServiceName(from.left(bang))) return false;
  const QString host = from.mid(at + 1).toLower();
  if (!serverName.isEmpty() && host == serverName.toLower()) return true;
  // One whole label of the host must be "services": "services.example.org" matches,
  // "myservices.example.org" does not.
  return host.split(QLatin1Char('.')).contains(QStringLiteral("services"));
}

QString CommandEcho(const QString& line) {
  const QString cmd = WordAt(line, 0).toLower();
  if (cmd == QStringLiteral("/identify") || cmd == QStringLiteral("/ident")) return cmd;
  // Shows the command and its first words, then a single "***" for however many follow: "/ns
  // identify pw" gives "/ns identify ***". Nothing is appended when no word is left to hide.
  auto hidden = [&](int shown) {
    QString out = cmd;
    for (int i = 1; i <= shown && !WordAt(line, i).isEmpty(); ++i) out += QLatin1Char(' ') + WordAt(line, i).toLower();
    if (!WordAt(line, shown + 1).isEmpty()) out += QStringLiteral(" ***");
    return out;
  };
  if (cmd == QStringLiteral("/ns") || cmd == QStringLiteral("/nickserv") || cmd == QStringLiteral("/cs") ||
      cmd == QStringLiteral("/chanserv") || cmd == QStringLiteral("/ms") || cmd == QStringLiteral("/memoserv"))
    return hidden(1);
  // One more word is shown here, as the service's name comes before its command.
  if (cmd == QStringLiteral("/msg") && IsServiceName(WordAt(line, 1))) return hidden(2);
  return line.toLower();
}

QList<TChatServer> ParseServerList(const QString& text) {
  QList<TChatServer> out;
  for (const QString& item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const QString entry = item.trimmed();
    // Splits at the last colon, so a host may contain colons itself.
    const qsizetype colon = entry.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0) continue;
    bool ok = false;
    const uint port = entry.mid(colon + 1).toUInt(&ok);
    // Entries with a bad port are skipped and the rest still count: "a:6667,b:70000" yields only
    // a. The port is written back from the number, so "06667" becomes "6667".
    if (!ok || port == 0 || port > 65535) continue;
    out.append({entry.left(colon), QString::number(port)});
  }
  return out;
}

QList<TChatServer> ChatServerList() {
  const QString env = qEnvironmentVariable("VRLCHAT_SERVERS");
  if (!env.isEmpty()) {
    const QList<TChatServer> list = ParseServerList(env);
    // A variable with no usable entry falls through to the built-in list, so the result is never
    // empty.
    if (!list.isEmpty()) return list;
  }
  return {{QStringLiteral("irc1.vorlane.example.org"), QStringLiteral("6667")},
          {QStringLiteral("irc2.vorlane.example.org"), QStringLiteral("6667")},
          {QStringLiteral("irc3.vorlane.example.org"), QStringLiteral("6667")},
          {QStringLiteral("irc4.vorlane.example.org"), QStringLiteral("6667")}};
}

QString ChatBaseFolder(const QString& programFolder) {
  const QString home = qEnvironmentVariable("VRL_HOME");
  if (!home.isEmpty()) return home;
  return programFolder + QStringLiteral("/basevrl");
}

QString SettingsFilePath(const QString& programFolder) {
  const std::string base = ChatBaseFolder(programFolder).toStdString();
  const auto resolved = vrl::ResolveName(base, "vrlsetup.ini", false);
  // Without a resolved name, the plain path under the base folder is returned, so callers get a
  // path either way.
  return QString::fromStdString(resolved ? *resolved : vrl::JoinPath(base, "vrlsetup.ini"));
}

QString ChatDataFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/vrlchat");
}

namespace {
// Values are single lines: nothing may add a line of its own to the file,
// nor reach an IRC command as a line break. A line of the file can still
// hold a bare CR; it is dropped on reading exactly as on writing, so the
// settings read are the settings a write keeps.
std::string WithoutBreaks(std::string s) {
  std::erase(s, '\r');
  std::erase(s, '\n');
  return s;
}
QString Q(const std::string& s) { return QString::fromStdString(WithoutBreaks(s)); }
std::string OneLine(const QString& s) { return WithoutBreaks(s.toStdString()); }
}  // namespace

TChatSettings ReadChatSettings(const IniFile& ini, int serverCount, int (*random)()) {
  TChatSettings s;
  // The default stands in only for a missing key; a key that is present but empty stays empty.
  auto user = [&](const char* key, const QString& def) {
    return ini.HasKey("IRC_USER", key) ? Q(ini.ReadString("IRC_USER", key, "")) : def;
  };
  // The default is built before the key is checked, so random() is called for both nicks even when
  // the file names them.
  s.NickName = user("NickName", QStringLiteral("vrl_user") + QString::number(random()));
  s.AltNickName = user("AltNickName", QStringLiteral("vrl_user_") + QString::number(random()));
  s.EmailAddr = user("EmailAddr", QLatin1String(kPlaceholderEmail));
  s.UserName = user("UserName", QStringLiteral("vrl_user"));
  s.RealName = user("RealName", QStringLiteral("vrl_user"));
  auto opt = [&](const char* key) { return WithoutBreaks(ini.ReadString("IRC_OPTIONS", key, "")); };
  s.Maximized = opt("Maximized") == "1";
  s.ShowTimeStamp = opt("ShowTimeStamp") == "1";
  // On unless the file says "0", so a missing key leaves it on; the other flags need an explicit
  // "1".
  s.FlashOnMessage = opt("FlashOnMessage") != "0";
  s.ConnectAtStartUp = opt("ConnectAtStartUp") == "1";
  s.Password = Q(opt("Password"));
  const QString quit = Q(opt("QuitMessage"));
  // An empty or missing message keeps the default from TChatSettings.
  if (!quit.isEmpty()) s.QuitMessage = quit;
  if (ini.HasKey("IRC_OPTIONS", "FontName")) s.FontName = Q(opt("FontName"));
  // Out-of-range numbers are clamped, never wrapped into a byte.
  const int32_t size = ini.ReadInteger("IRC_OPTIONS", "FontSize", 8);
  s.FontSize = size < 1 ? 1 : size > 255 ? 255 : size;
  int32_t id = 0;
  // Text that is no number, or an index outside the list, selects the first server: with four
  // servers, 4 becomes 0.
  if (!vrl::ParseInt32(opt("SERVERID"), id) || id < 0 || id >= serverCount) id = 0;
  s.ServerId = id;
  return s;
}

// Flags are written as the "1" and "0" that ReadChatSettings() compares with, and free text goes
// through OneLine() so that it cannot add lines to the file.
void WriteChatSettings(IniFile& ini, const TChatSettings& s) {
  ini.WriteString("IRC_OPTIONS", "Maximized", s.Maximized ? "1" : "0");
  ini.WriteString("IRC_OPTIONS", "ConnectAtStartUp", s.ConnectAtStartUp ? "1" : "0");
  ini.WriteString("IRC_OPTIONS", "ShowTimeStamp", s.ShowTimeStamp ? "1" : "0");
  ini.WriteString("IRC_OPTIONS", "FlashOnMessage", s.FlashOnMessage ? "1" : "0");
  ini.WriteString("IRC_OPTIONS", "Password", OneLine(s.Password));
  ini.WriteString("IRC_OPTIONS", "QuitMessage", OneLine(s.QuitMessage));
  ini.WriteString("IRC_USER", "NickName", OneLine(s.NickName));
  ini.WriteString("IRC_USER", "AltNickName", OneLine(s.AltNickName));
  ini.WriteString("IRC_USER", "EmailAddr", OneLine(s.EmailAddr));
  ini.WriteString("IRC_USER", "UserName", OneLine(s.UserName));
  ini.WriteString("IRC_USER", "RealName", OneLine(s.RealName));
  ini.WriteString("IRC_OPTIONS", "SERVERID", std::to_string(s.ServerId));
  ini.WriteString("IRC_OPTIONS", "FontName", OneLine(s.FontName));
  ini.WriteString("IRC_OPTIONS", "FontSize", std::to_string(s.FontSize));
}

int RoundPauseMs(int rounds) {
  constexpr int kFirst = 1000, kMost = 60000;
  int pause = kFirst;
  // Stops doubling once the limit is reached, so a large count cannot overflow. Round 6 gives
  // 32000; round 7 reaches 64000 and is cut to 60000. Zero rounds give the first pause.
  for (int r = 1; r < rounds && pause < kMost; ++r) pause *= 2;
  return pause < kMost ? pause : kMost;
}

}  // namespace vrl::chat
