// The console words of joining and of running a server: connect,
// reconnect, svinfo, sv?, kickplayer and banplayer.
#pragma once

namespace vrl {

void RegisterJoinWords();

}  // namespace vrl
