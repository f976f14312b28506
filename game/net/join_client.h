// A client's side of joining: the server's answer (refusals shown in the
// message box, then a quiet disconnect), the map found by name and
// checksum, the game started, and the players the server tells about.
#pragma once
#include <cstdint>
#include <string>

namespace vrl {

// A refusal the user meets: the box (its lines also on the console
// window as "box: title | line1 | line2"), then a quiet "disconnect".
void RefuseJoin(const char* title, const std::string& line1, const std::string& line2);
// The title of a refused join and of a lost server.
inline constexpr const char* kDisconnected = "Disconnected from server";

// Looks for the server's map by file name and checksum (the path found is
// in MapSearch().FoundMapPath); a client without that map, or with another
// version of it, is refused, `shown` naming the map in the box.
bool FindServerMapOrLeave(const std::string& file, uint32_t crc, const std::string& shown);

void RegisterJoinClientHandlers();

}  // namespace vrl
