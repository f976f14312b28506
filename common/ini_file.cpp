/*
 * Keeps an INI file as the list of its raw lines and scans that list again for each lookup, so no
 * index has to be kept right when lines change. Loading decodes the bytes and splits them. A read
 * finds the section's header line, then the key's line up to the next header, and passes the text
 * out through Given; a write passes the caller's text in through Held. parts_read_ runs parallel
 * to lines_, so the two must change size together. Edits stay in memory until Save or SaveAs, and
 * Reload drops them.
 */
#include "common/ini_file.h"

#include "common/file_paths.h"
#include "common/text_lines.h"
#include "common/text_words.h"

namespace vrl {
namespace {

// The result is a view into the caller's characters, so it lives no longer than they do. Text of
// blanks alone gives an empty view.
std::string_view Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

// "[name]" gives name (trimmed); anything else is not a header.
bool HeaderName(std::string_view line, std::string_view& name) {
  std::string_view t = Trim(line);
  if (t.size() < 2 || t.front() != '[') return false;
  // The first "]" ends the name and the rest of the line is ignored: "[a] x]" gives "a". "[]" is a
  // header too, with an empty name, and so ends the section before it.
  size_t close = t.find(']');
  if (close == std::string_view::npos) return false;
  name = Trim(t.substr(1, close - 1));
  return true;
}

// Splits at the first "=", so a value may hold more of them: "a = b=c" gives "a" and "b=c". A line
// starting with "[" is no key even when it lacks the "]" that would make it a header. key and
// value are views into line, and mean something only when the result is true.
bool KeyOf(std::string_view line, std::string_view& key, std::string_view& value) {
  std::string_view t = Trim(line);
  if (t.empty() || t[0] == ';' || t[0] == '[') return false;
  size_t eq = t.find('=');
  if (eq == std::string_view::npos) return false;
  key = Trim(t.substr(0, eq));
  value = Trim(t.substr(eq + 1));
  return !key.empty();
}

}  // namespace

bool ParseInt32(std::string_view text, int32_t& out) {
  std::string_view t = Trim(text);
  bool neg = false;
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
    neg = t[0] == '-';
    t.remove_prefix(1);
  }
  // The sign comes before the base mark, so "-$10" is -16. "0x" needs a digit after it to count as
  // a mark; alone it is read as decimal and fails at the "x".
  int base = 10;
  if (!t.empty() && t[0] == '$') {
    base = 16;
    t.remove_prefix(1);
  } else if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    base = 16;
    t.remove_prefix(2);
  }
  if (t.empty()) return false;
  int64_t v = 0;
  for (char c : t) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    v = v * base + d;
    // Checking after each digit keeps v far below the range of int64_t, however long the text. The
    // decimal limit is one above INT32_MAX so that "-2147483648" gets through; the range test
    // after the sign is applied turns down the positive number.
    if (v > (base == 16 ? 0xFFFFFFFFLL : 2147483648LL)) return false;
  }
  // Hexadecimal gives a 32-bit pattern, not a magnitude: "$FFFFFFFF" is -1, and "-$FFFFFFFF" is 1.
  if (base == 16) {
    v = static_cast<int32_t>(static_cast<uint32_t>(v));
    out = static_cast<int32_t>(neg ? -v : v);
    return true;
  }
  if (neg) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return false;
  out = static_cast<int32_t>(v);
  return true;
}

void IniFile::Reload() {
  std::string text;
  // Clearing after a failure keeps a partly filled text from being parsed as the whole file.
  if (path_.empty() || !ReadWholeFile(path_, text, 16u << 20)) text.clear();
  LoadFromText(text, charset_);
}

void IniFile::LoadFromText(std::string_view text, TextCharset charset) {
  charset_ = charset;
  // UTF-16 is decoded to UTF-8, which holds every character it can.
  const DecodedText d = DecodeTextFile(text, TextCharset::kUtf8);
  encoding_ = d.encoding;
  broken_ = d.broken;
  unrepresentable_read_ = 0;
  lines_ = SplitTextLines(d);
  // One entry for each line, with nothing read yet.
  parts_read_.assign(lines_.size(), 0);
}

std::string IniFile::ToText() const {
  std::string out;
  for (const auto& l : lines_) {
    out += l;
    // The last line gets its line end as well, whether or not the file had one there.
    out += "\r\n";
  }
  return EncodeTextFile(out, encoding_, TextCharset::kUtf8);
}

std::string IniFile::Held(std::string_view text) const {
  return Converts() ? Windows1252ToUtf8(text) : std::string(text);
}

std::string IniFile::Given(std::string_view held, size_t line, ReadPart part) const {
  if (!Converts()) return std::string(held);
  size_t unrepresentable = 0;
  std::string given = Utf8ToWindows1252(held, unrepresentable);
  // A part's lost characters are added at its first read only: a value with two of them adds 2,
  // however often it is read. This changes mutable members from const readers, so threads sharing
  // one object need a lock even for reading.
  if ((parts_read_[line] & part) == 0) {
    parts_read_[line] |= part;
    unrepresentable_read_ += unrepresentable;
  }
  return given;
}

// The new line starts with no part marked as read, and the marks of the lines after it move along
// with them.
void IniFile::InsertLine(size_t at, std::string line) {
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
  parts_read_.insert(parts_read_.begin() + static_cast<std::ptrdiff_t>(at), 0);
}

// Removes lines from up to, but not including, to. Losses already counted for them stay in the
// total.
void IniFile::EraseLines(size_t from, size_t to) {
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(from), lines_.begin() + static_cast<std::ptrdiff_t>(to));
  parts_read_.erase(parts_read_.begin() + static_cast<std::ptrdiff_t>(from),
                    parts_read_.begin() + static_cast<std::ptrdiff_t>(to));
}

bool IniFile::Save(unsigned mode) const { return SaveAs(path_, mode); }

// Writing to another path leaves path_ as it is, so a later Save or Reload still uses the first
// one.
bool IniFile::SaveAs(const std::string& path, unsigned mode) const {
  if (path.empty()) return false;
  return WriteWholeFile(path, ToText(), mode);
}

int IniFile::FindSection(std::string_view section) const {
  // The wanted name is converted once to the form the lines hold, rather than converting each line
  // for the comparison.
  const std::string wanted = Held(Trim(section));
  for (size_t i = 0; i < lines_.size(); ++i) {
    std::string_view name;
    if (HeaderName(lines_[i], name) && SameText(name, wanted)) return static_cast<int>(i);
  }
  return -1;
}

// Gives the index of the next header, or the number of lines for the last section. header must be
// a found index: callers turn away -1 first, which would otherwise select the lines before the
// first header.
int IniFile::SectionEnd(int header) const {
  size_t i = static_cast<size_t>(header) + 1;
  std::string_view name;
  while (i < lines_.size() && !HeaderName(lines_[i], name)) ++i;
  return static_cast<int>(i);
}

int IniFile::FindKey(int header, std::string_view key) const {
  const std::string wanted = Held(Trim(key));
  int end = SectionEnd(header);
  for (int i = header + 1; i < end; ++i) {
    std::string_view k, v;
    if (KeyOf(lines_[i], k, v) && SameText(k, wanted)) return i;
  }
  return -1;
}

bool IniFile::HasSection(std::string_view section) const { return FindSection(section) >= 0; }

bool IniFile::HasKey(std::string_view section, std::string_view key) const {
  int h = FindSection(section);
  return h >= 0 && FindKey(h, key) >= 0;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
  int h = FindSection(section);
  if (h < 0) return std::string(def);
  int k = FindKey(h, key);
  if (k < 0) return std::string(def);
  std::string_view kk, v;
  KeyOf(lines_[k], kk, v);
  return Given(v, static_cast<size_t>(k), kValueRead);
}

int32_t IniFile::ReadInteger(std::string_view section, std::string_view key, int32_t def) const {
  if (!HasKey(section, key)) return def;
  int32_t v;
  // An empty value ("key=") is no number either, so it gives def.
  return ParseInt32(ReadString(section, key, ""), v) ? v : def;
}

// Any number other than 0 is true; a word such as "yes" is no number and gives def.
bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

// A section name that occurs twice is listed twice, though lookups reach only the first.
std::vector<std::string> IniFile::SectionNames() const {
  std::vector<std::string> out;
  for (size_t i = 0; i < lines_.size(); ++i) {
    std::string_view name;
    if (HeaderName(lines_[i], name)) out.push_back(Given(name, i, kNameRead));
  }
  return out;
}

std::vector<std::string> IniFile::SectionKeys(std::string_view section) const {
  std::vector<std::string> out;
  int h = FindSection(section);
  if (h < 0) return out;
  int end = SectionEnd(h);
  for (int i = h + 1; i < end; ++i) {
    std::string_view k, v;
    if (KeyOf(lines_[i], k, v)) out.push_back(Given(k, static_cast<size_t>(i), kNameRead));
  }
  return out;
}

// The value is stored with its outer blanks, but ReadString trims them when reading it back.
void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  std::string line = Held(Trim(key)) + "=" + Held(value);
  int h = FindSection(section);
  if (h < 0) {
    // A blank line sets the new section apart, unless the file is empty or already ends in one.
    if (!lines_.empty() && !Trim(lines_.back()).empty()) InsertLine(lines_.size(), {});
    InsertLine(lines_.size(), "[" + Held(Trim(section)) + "]");
    InsertLine(lines_.size(), std::move(line));
    return;
  }
  int k = FindKey(h, key);
  if (k >= 0) {
    // The whole line is replaced, so the key takes the caller's spelling. Later lines with the
    // same key stay, hidden behind this one.
    lines_[k] = line;
    return;
  }
  // After the section's last non-blank line.
  int end = SectionEnd(h);
  // With the header at 4, keys at 5 and 6, blanks at 7 and 8 and the next header at 9, at goes
  // from 9 to 7: the blanks stay in front of the next section. In a section of blanks alone it
  // stops right after the header.
  int at = end;
  while (at > h + 1 && Trim(lines_[at - 1]).empty()) --at;
  InsertLine(static_cast<size_t>(at), std::move(line));
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

// Removes the first match only, so a second line with the same key becomes the one that is read.
void IniFile::DeleteKey(std::string_view section, std::string_view key) {
  int h = FindSection(section);
  if (h < 0) return;
  int k = FindKey(h, key);
  if (k >= 0) EraseLines(static_cast<size_t>(k), static_cast<size_t>(k) + 1);
}

// Comments and blank lines up to the next header go with the section. A later section of the same
// name is then the one found.
void IniFile::EraseSection(std::string_view section) {
  int h = FindSection(section);
  if (h < 0) return;
  EraseLines(static_cast<size_t>(h), static_cast<size_t>(SectionEnd(h)));
}

}  // namespace vrl
