/*
 * Passes messages already encoded by the templates of event_out.h to the net port, bytes and flag
 * unchanged. An empty message is not caught here, so the templates test the size first.
 */
#include "game/world/ports/event_out.h"

#include "game/world/state/match_state.h"

namespace vrl::send_detail {

void ToAll(const Encoded& m, bool acknowledged) { NetPort().SendToAll(m.bytes, m.size, acknowledged); }

void ToHost(const Encoded& m, bool acknowledged) { NetPort().SendToHost(m.bytes, m.size, acknowledged); }

void ToAddress(const std::string& ip, uint16_t port, const Encoded& m, bool acknowledged) {
  NetPort().SendToAddress(ip, port, m.bytes, m.size, acknowledged);
}

void ToPlayer(const Tplayer& player, const Encoded& m, bool acknowledged) {
  NetPort().SendToPlayer(player, m.bytes, m.size, acknowledged);
}

void ToAllExcept(const std::string& ip, uint16_t port, const Encoded& m, bool acknowledged) {
  NetPort().SendToAllExcept(ip, port, m.bytes, m.size, acknowledged);
}

// Takes no acknowledged flag; SendToAll calls it after the first broadcast.
void Again(const Encoded& m) { NetPort().ScheduleRebroadcast(m.bytes, m.size); }

// When both role tests are false, SendFromThisMachine sends nothing.
bool ServerRole() { return NetworkRole() == NetRole::kServer; }
bool ClientRole() { return NetworkRole() == NetRole::kClient; }

}  // namespace vrl::send_detail
