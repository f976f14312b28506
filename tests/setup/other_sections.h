// The sections that the game and the chat program keep in vrlsetup.ini, as
// our INI writer writes them: saving the settings must leave them as they are.
#pragma once
#include <string>

#include "common/ini_file.h"

namespace vrltest {
inline std::string OtherSettingsSections() {
  vrl::IniFile ini;
  ini.WriteString("IRC_USER", "NickName", "vrl_user17");
  ini.WriteString("IRC_USER", "RealName", "Some One");
  ini.WriteString("IRC_USER", "EmailAddr", "someone@example.org");
  ini.WriteString("IRC_OPTIONS", "Maximized", "1");
  ini.WriteString("IRC_OPTIONS", "QuitMessage", "bye...");
  ini.WriteString("IRC_OPTIONS", "FontName", "fixedsys");
  ini.WriteString("orbana", "address", "lobby.example.org");
  ini.WriteString("orbana", "port", "10003");
  ini.WriteString("DirectConnectHistory", "IP0", "10.0.0.5");
  ini.WriteString("DirectConnectHistory", "IP1", "192.168.1.20");
  return ini.ToText();
}
}  // namespace vrltest
