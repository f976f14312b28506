/*
 * Saves the presented frames of chosen ticks as BMP files. ReadShotTicks fills one sorted list
 * from the environment. Around a frame the caller first arms the renderer's capture, then, once
 * the frame is presented, has it read back, encoded and written. Both steps look the tick up in
 * the same list, so with an empty list they return without touching the renderer.
 */
#include "game/app/test_shots.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "common/file_paths.h"
#include "game/app/app_state.h"
#include "game/frame/console_window.h"
#include "game/frame/frame_capture.h"
#include "game/frame/frame_state.h"

namespace vrl {

namespace {

std::vector<int64_t>& Ticks() {
  static std::vector<int64_t> ticks;
  return ticks;
}

}  // namespace

bool ParseShotTicks(std::string_view text, std::vector<int64_t>& ticks) {
  ticks.clear();
  int64_t value = -1;
  // Runs one step past the end, where a pretended comma closes the last number: "5,12" gives 5 and
  // 12, while "5," or an empty text meets a comma with no number before it and fails.
  for (size_t i = 0; i <= text.size(); ++i) {
    const char c = i < text.size() ? text[i] : ',';
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value) * 10 + (c - '0');
      if (value > 2147483647) break;
    } else if (c == ',' && value >= 0) {
      ticks.push_back(value);
      value = -1;
    } else {
      ticks.clear();
      return false;
    }
  }
  if (value > 2147483647) {
    ticks.clear();
    return false;
  }
  // ShotWanted searches by halves, which needs ascending order.
  std::sort(ticks.begin(), ticks.end());
  return true;
}

void ReadShotTicks() {
  const char* v = std::getenv("VRL_SHOT_TICKS");
  if (v == nullptr || *v == 0) return;
  if (!ParseShotTicks(v, Ticks())) ConsoleWindowAddLine(std::string("VRL_SHOT_TICKS not understood: ") + v);
}

void ResetShotTicks() { Ticks().clear(); }

bool ShotWanted(int64_t tick) { return std::binary_search(Ticks().begin(), Ticks().end(), tick); }

void ArmShotBeforeTick(int64_t tick) {
  if (ShotWanted(tick)) Frame().PowerGraph.ArmCapture();
}

void SaveShotAfterTick(int64_t tick) {
  if (!ShotWanted(tick)) return;
  std::vector<uint8_t> rgb, data;
  int w = 0, h = 0;
  if (!Frame().PowerGraph.ReadFrame(rgb, w, h) || !EncodeBmp(rgb, w, h, data)) return;
  const std::string path = JoinPath(App().BaseDir, "shot" + std::to_string(tick) + ".bmp");
  if (!WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size())))
    ConsoleWindowAddLine("could not save " + path);
}

}  // namespace vrl
