// The match settings a server keeps its clients' rules equal to: sent to
// all when a setting changes, and with the clock and the server's options
// to a joining client; a client takes them from its server only.
#pragma once
#include <cstdint>
#include <string>

namespace vrl {

// Server: MMP_MATCHSETTINGS from the current settings to all.
void SendMatchSettings();
// Server: MMP_SERVEROPTIONS to all, acknowledged.
void SendServerOptions();
// Server, to a joining client: the match settings, the server's options,
// the match clock, the team scores (team games outside the warm-up), the
// pressed buttons and door states, and the match's end when it is over.
void SendJoinerState(const std::string& address, uint16_t port);

void RegisterMatchSettingsHandlers();

}  // namespace vrl
