// Recording: the stream starts with the running map and a snapshot of the
// match (clock, players, items, doors, lying objects, team states); from
// then on every game event appends its record, and each frame adds the
// players' changed vitals, pings and movement. Stopping appends the
// statistics and the end, packs the stream and saves the file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/protocol/protocol.h"

namespace vrl {

// Starts recording into `path` under the shown name (the checks of the
// "record" word are made by its caller).
void StartDemoRecording(const std::string& name, const std::string& path);
// One record stamped with the match clock; nothing unless recording.
void WriteRecord(uint8_t kind, const uint8_t* body, size_t len);
// The item cells' records, through the same writer.
void WriteItemRespawnRecord(const ItemRespawnRecord& rec);
void WritePowerupSoonRecord(const PowerupSoonRecord& rec);
bool IsDemoRecording();
// Ends the recording with the END_ reason and saves the file; nothing
// when not recording. A failed save keeps the recording running, so a
// later stop tries again.
void StopDemoRecording(int reason);
// The records written each frame while recording.
void RecordingFrame();
// The movement record of a player whose state changed since it was last
// written (also for remote players when their state arrives).
void DemoWritePlayerState(int slot);

}  // namespace vrl
