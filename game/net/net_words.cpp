/*
 * Connects console words to the network state: RegisterNetWords binds each word to a handler, and
 * the handlers print or change what Net() and the endpoint hold. A port change passes four gates
 * in turn, namely a number, the allowed range, the local role and a successful bind, and a failure
 * at one of them leaves the old port in use.
 */
#include "game/net/net_words.h"

#include "game/console/console_exec.h"
#include "game/console/console_vars.h"
#include "game/frame/frame_state.h"
#include "game/net/net_services.h"
#include "game/net/net_state.h"
#include "game/net/udp_endpoint.h"
#include "game/world/ports/console_print.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

void CmdIpAddress(const ConsoleLine&) {
  ConsolePrint("^5IPAddress:  ^7 Local: ^5" + Net().LocalAddressText + "  ^7External: ^5" + Net().HostAddressText);
}

void Toggle(uint8_t& flag, const char* name) {
  // Any nonzero value counts as on and becomes 0.
  flag = flag ? 0 : 1;
  ConsolePrint(std::string("^5") + name + (flag ? " ENABLED" : " DISABLED"));
}

void CmdPr(const ConsoleLine&) { Toggle(Net().pr, "PR"); }
void CmdPs(const ConsoleLine&) { Toggle(Net().ps, "PS"); }

void CmdTraffic(const ConsoleLine&) {
  const auto& e = UdpEndpoint();
  ConsolePrint("Out: " + std::to_string(e.BytesOutTotal));
  ConsolePrint("In:  " + std::to_string(e.BytesInTotal));
}

void CmdSvPort(const ConsoleLine& line) { SvPortCommand(line.word0, line.word1); }

}  // namespace

void SvPortCommand(const std::string& word0, const std::string& word1) {
  if (word1.empty()) {
    ConsolePrint(word0 + " is \"" + std::to_string(UdpEndpoint().LocalPort) + "\"");
    return;
  }
  int32_t port = 0;
  if (!ParseConsoleInt(word1, &port)) return;
  // Checked at full width before the narrowing cast below: 95527 would otherwise wrap to port
  // 29991.
  if (!IsAllowedGamePort(port)) {
    ConsolePrint("Invalid value (1024-65535, not 29990)");
    return;
  }
  if (NetworkRole() != NetRole::kLocal) {
    ConsolePrint("You able to change port only with inactive network (at mainmenu).");
    return;
  }
  // No line is printed here on failure, since SetLocalPort has left the error with the endpoint.
  if (!SetLocalPort(static_cast<uint16_t>(port))) return;
  ConsolePrint(word0 + " is set to \"" + std::to_string(port) + "\"");
}

void RegisterNetWords() {
  RegisterConsoleCommand("ipaddress", CmdIpAddress);
  RegisterConsoleCommand("pr", CmdPr);
  RegisterConsoleCommand("ps", CmdPs);
  RegisterConsoleCommand("traffic", CmdTraffic);
  RegisterConsoleCommand("sv_port", CmdSvPort);
}

}  // namespace vrl
