#include "net_probe_serve.h"

#include <cstdlib>
#include <vector>

namespace netkit {

namespace {

constexpr uint8_t kJoinRequest = 0x21, kJoinAnswer = 0x22, kNewPlayer = 0x01, kPlayerInfo = 0x02;
constexpr size_t kNewPlayerBytes = 69, kNamesAt = 7, kNamesBytes = 62;  // name and model, 31 bytes each

void PutWord(Bytes& m, uint16_t v) {
  m.push_back(static_cast<uint8_t>(v));
  m.push_back(static_cast<uint8_t>(v >> 8));
}

// A short string: its length, then `capacity` bytes.
void PutText(Bytes& m, const std::string& text, size_t capacity) {
  m.push_back(static_cast<uint8_t>(text.size()));
  for (size_t i = 0; i < capacity; ++i) m.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

bool ParseNumber(const std::string& text, int base, uint32_t max, uint32_t& out) {
  if (text.empty() || text.size() > 10) return false;
  char* end = nullptr;
  const unsigned long v = std::strtoul(text.c_str(), &end, base);
  if (*end != '\0' || v > max || text[0] == '-' || text[0] == '+') return false;
  out = static_cast<uint32_t>(v);
  return true;
}

}  // namespace

bool ParseServePlan(const std::string& text, ServePlan& plan) {
  std::vector<std::string> parts;
  for (size_t start = 0;;) {
    const size_t colon = text.find(':', start);
    parts.push_back(text.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  uint32_t crc = 0, id = 0, x = 0, y = 0;
  if (parts.size() != 5 || parts[0].empty() || parts[0].size() > 30 || parts[1].size() != 8 ||
      !ParseNumber(parts[1], 16, 0xFFFFFFFFu, crc) || !ParseNumber(parts[2], 10, 65535, id) || id == 0 ||
      !ParseNumber(parts[3], 10, 65535, x) || !ParseNumber(parts[4], 10, 65535, y))
    return false;
  plan = {true, parts[0], crc, static_cast<uint16_t>(id), static_cast<uint16_t>(x), static_cast<uint16_t>(y)};
  return true;
}

Bytes JoinAnswerMessage(const ServePlan& plan) {
  Bytes m = {kJoinAnswer, 0 /* deathmatch */, 0 /* accepted */};
  for (int shift = 0; shift < 32; shift += 8) m.push_back(static_cast<uint8_t>(plan.map_crc >> shift));
  PutText(m, plan.map, 30);
  PutText(m, "075", 30);
  return m;
}

Bytes OwnPlayerInfoMessage(const ServePlan& plan, uint16_t token, const Bytes& name_and_model, const Endpoint& client) {
  Bytes m = {kPlayerInfo, 2 /* no team */, 0};
  PutWord(m, plan.x);
  PutWord(m, plan.y);
  m.insert(m.end(), 4, 0);
  PutWord(m, plan.player);
  PutWord(m, token);
  m.insert(m.end(), name_and_model.begin(), name_and_model.end());
  PutText(m, client.ip, 15);
  PutWord(m, client.port);
  return m;
}

bool ServeJoin(UdpPort& port, const Endpoint& client, const ServePlan& plan, int64_t deadline,
               const std::function<void(const std::string&)>& out) {
  Bytes d;
  Endpoint from;
  while (NowMs() < deadline) {
    if (!port.Receive(d, from, static_cast<int>(deadline - NowMs())) || !(from == client)) continue;
    if (!d.empty() && d[0] == kReliableBundle) port.SendTo(client, Ack(KeyOf(d)));
    for (const Bytes& m : MessagesOf(d)) {
      if (m.empty()) continue;
      if (m[0] == kJoinRequest) {
        port.SendTo(client, Bundle(true, {JoinAnswerMessage(plan)}));
        out("served join answer " + client.Text());
      } else if (m[0] == kNewPlayer && m.size() == kNewPlayerBytes) {
        const uint16_t token = static_cast<uint16_t>(m[5] | m[6] << 8);
        const Bytes names(m.begin() + kNamesAt, m.begin() + kNamesAt + kNamesBytes);
        port.SendTo(client, Bundle(true, {OwnPlayerInfoMessage(plan, token, names, client)}));
        out("served player " + std::to_string(plan.player) + " " + client.Text());
        return true;
      }
    }
  }
  out("error: no join from " + client.Text());
  return false;
}

}  // namespace netkit
