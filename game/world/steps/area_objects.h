// The steps of the special objects that move, push, hurt or finish players:
// the teleport, area_push, area_pain, area_trickarena_end, area_teleport and
// the door trigger's lock countdown; and the step of any special object by
// its type. Each machine moves its own players; hurting, activating and
// finishing are decided by the local game or the server alone.
#pragma once
#include <string>

namespace vrl {

struct Tplayer;

// One step of one special object, by its type (the frame runs it for every
// active slot 0..SpecialObjectMax in order).
void SpecialObjectThink(int slot);
void TeleportThink(int slot);
void AreaPushThink(int slot);
void AreaPainThink(int slot);
void TrixArenaEndThink(int slot);
void AreaTeleportThink(int slot);
void DoorTriggerThink(int slot);

// The finish time as minutes ":" seconds, each two digits at least.
std::string TrixFinishClock(int game_seconds);
// Renames the recording of a finished trix arena run (demos/temp.vdm in
// `demo_dir`) to its record name; the new name, or empty when nothing was
// renamed. Every part of the name is made safe, only the file name is
// lower-cased, and an existing file is never replaced.
std::string SaveTrixRecord(const std::string& demo_dir, const std::string& clock, int game_frames,
                           const std::string& player_name);

}  // namespace vrl
