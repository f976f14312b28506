// A client's side of joining: the server's answer (refusals shown in the
// message box, then a quiet disconnect), the map found by name and
// checksum, the game started, and the players the server tells about.
#pragma once
#include <string>

namespace vrl {

// A refusal the user meets: the box (its lines also on the console
// window as "box: title | line1 | line2"), then a quiet "disconnect".
void RefuseJoin(const char* title, const std::string& line1, const std::string& line2);

void RegisterJoinClientHandlers();

}  // namespace vrl
