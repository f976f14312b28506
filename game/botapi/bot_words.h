// The console words of the plug-in host: d_add (the test player) and
// bot25mode.
#pragma once

namespace vrl {

void RegisterBotWords();

}  // namespace vrl
