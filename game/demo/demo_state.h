// The demo subsystem's state: the stream being recorded or played, the file
// it goes to, and where playback stands in it. One recording or one
// playback at a time; "record" and "demo" refuse each other.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/protocol/protocol.h"

namespace vrl {

// The largest record payload: a chat line's three bytes and 255 characters.
constexpr size_t kMaxRecordPayload = 258;

struct DemoState {
  // Recording.
  uint8_t DemoRecording = 0;
  std::vector<uint8_t> DemoStream;  // recording: the stream built so far; playback: the stream read
  std::string DemoFileName;         // full path of the file being recorded
  std::string DemoRecordName;       // the name given to "record" (at most 70 characters)
  // Playback.
  size_t ReadPos = 0;           // the next unread byte of DemoStream
  bool Pending = false;         // DemoHeader and its payload wait until they are due
  DemoRecordHeader DemoHeader;  // the pending record's header
  uint8_t Payload[kMaxRecordPayload] = {};
  size_t PayloadSize = 0;
  uint8_t DemoMusicStarted = 0;  // an audio comment plays with the demo
};
DemoState& Demo();

// The stream emptied and both flags of the subsystem cleared (tests).
void ResetDemoState();

}  // namespace vrl
