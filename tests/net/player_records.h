// Player records for the network tests, fuzz targets and benchmarks: one
// steered here and one reached over the network, alive, with their ids.
#pragma once
#include <cstdint>
#include <string>

#include "game/world/players/players.h"

namespace vrltest {

inline vrl::Tplayer LocalPlayerRecord(uint16_t dxid) {
  vrl::Tplayer p;
  p.objname = "player";
  p.dxid = dxid;
  p.health = 100;
  return p;
}

inline vrl::Tplayer RemotePlayerRecord(uint16_t dxid, const std::string& address, uint16_t port) {
  vrl::Tplayer p = LocalPlayerRecord(dxid);
  p.remote = 1;
  p.control = 255;
  p.ip = address;
  p.port = port;
  return p;
}

}  // namespace vrltest
