// The chat program's settings: the bytes are read as vrlsetup.ini the way
// the chat program reads it, and as the server list variable
// (VRLCHAT_SERVERS). Every value read stays in range, and the settings
// written back into the file read back the same.
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "chat/chat_text.h"
#include "common/ini_file.h"
#include "fuzz/fuzz_seeds.h"

namespace {
int FixedRandom() { return 7; }

bool Same(const vrl::chat::TChatSettings& a, const vrl::chat::TChatSettings& b) {
  return a.NickName == b.NickName && a.AltNickName == b.AltNickName && a.EmailAddr == b.EmailAddr &&
         a.UserName == b.UserName && a.RealName == b.RealName && a.Maximized == b.Maximized &&
         a.ShowTimeStamp == b.ShowTimeStamp && a.FlashOnMessage == b.FlashOnMessage &&
         a.ConnectAtStartUp == b.ConnectAtStartUp && a.Password == b.Password && a.QuitMessage == b.QuitMessage &&
         a.FontName == b.FontName && a.FontSize == b.FontSize && a.ServerId == b.ServerId;
}
}  // namespace

extern "C" void VrlFuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  auto add = [&](const std::string& text) { seeds.emplace_back(text.begin(), text.end()); };
  vrl::IniFile ini;
  vrl::chat::TChatSettings s;
  s.NickName = "Player";
  s.ServerId = 2;
  s.FontSize = 12;
  vrl::chat::WriteChatSettings(ini, s);
  ini.WriteString("video", "r_mode", "800x600");
  add(ini.ToText());
  add("[irc_options]\nFontSize=99999\nSERVERID=-1\nQuitMessage=\n[IRC_USER]\nNickName= a b \n");
  add("irc.example.org:6667,127.0.0.1:6697, host:0,:1,x:65536,[::1]:7000");
  add("a:1");
  // The game's sections around the chat's, with Windows line ends, and a
  // file that is mostly comment lines (as a padded, oversized one is).
  add("[video]\r\nr_mode=3\r\n[IRC_USER]\r\nNickName=keeper\r\n[sound]\r\nvolume=70\r\n[IRC_OPTIONS]\r\n"
      "Password=old\r\nSERVERID=3\r\n");
  std::string padded = "[IRC_USER]\nNickName=big\n";
  while (padded.size() < 16000) padded += "; " + std::string(60, 'x') + "\n";
  add(padded + "[IRC_OPTIONS]\nFontSize=12\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const int servers = size > 0 ? 1 + data[0] % 8 : 4;

  vrl::IniFile ini;
  ini.LoadFromText(text);
  const vrl::chat::TChatSettings s = vrl::chat::ReadChatSettings(ini, servers, FixedRandom);
  if (s.FontSize < 1 || s.FontSize > 255 || s.ServerId < 0 || s.ServerId >= servers) std::abort();
  vrl::chat::WriteChatSettings(ini, s);
  vrl::IniFile back;
  back.LoadFromText(ini.ToText());
  if (!Same(vrl::chat::ReadChatSettings(back, servers, FixedRandom), s)) std::abort();

  for (const auto& server : vrl::chat::ParseServerList(QString::fromUtf8(text.data(), static_cast<qsizetype>(size)))) {
    if (server.host.isEmpty() || server.host.contains(QLatin1Char(','))) std::abort();
    bool ok = false;
    const uint port = server.port.toUInt(&ok);
    if (!ok || port == 0 || port > 65535) std::abort();
  }
  return 0;
}
