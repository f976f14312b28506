// The plug-in's part of every game frame: the player records, then its
// main loop (every second frame in the 25 fps mode).
#pragma once

namespace vrl {

// Runs while the plug-in is active, or while it is loaded and authorized
// (then also on a network client and during demo playback).
void BotFrame();
// DLL_SYSTEM_UpdatePlayer once per occupied slot, while a bot exists or
// the plug-in is authorized.
void SendPlayersToBotDll();

}  // namespace vrl
