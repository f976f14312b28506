/*
 * Finds a demo file, checks it whole, and plays its records against the running match. PlayDemo
 * validates the stream before it resets the match, loads the demo's map and places the read
 * position on the first record. The shared Demo() state holds one record at a time, with Pending
 * telling whether one is waiting: ReadNext fetches it, and PlaybackStep applies it once the match
 * clock reaches its stamp. When the records run out the match is marked as over; EndDemo later
 * frees the stream and clears what playback had set.
 */
#include "game/demo/demo_player.h"

#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "common/byte_io.h"
#include "common/file_paths.h"
#include "common/map_file.h"
#include "common/read_status.h"
#include "common/text_words.h"
#include "game/console/console_exec.h"
#include "game/console/console_services.h"
#include "game/console/console_state.h"
#include "game/demo/demo_apply.h"
#include "game/demo/demo_container.h"
#include "game/demo/demo_recorder.h"
#include "game/demo/demo_state.h"
#include "game/demo/record_stream.h"
#include "game/frame/camera.h"
#include "game/frame/effect_engines.h"
#include "game/frame/frame_state.h"
#include "game/frame/hud.h"
#include "game/protocol/wire_values.h"
#include "game/sound/music.h"
#include "game/sound/sound.h"
#include "game/world/map/map_grid.h"
#include "game/world/map/map_loading.h"
#include "game/world/map/map_search.h"
#include "game/world/match/domination.h"
#include "game/world/match/match_start.h"
#include "game/world/objects/game_objects.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/player_io.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"
#include "game/world/steps/area_objects.h"

namespace vrl {

namespace {

// Seconds the players' names show when playback starts.
constexpr uint8_t kPlaybackNickSeconds = 9;

// The order matters: a demo in the base folder wins over one of the same name in the game folder.
std::vector<std::string> DemoRoots() {
  const auto& dirs = MapSearch();
  std::vector<std::string> roots{JoinPath(dirs.BaseDir, "demos")};
  if (!dirs.GameDir.empty()) roots.push_back(JoinPath(dirs.GameDir, "demos"));
  return roots;
}

bool EndsWithVdm(std::string_view path) {
  if (path.size() < 4) return false;
  std::string tail(path.substr(path.size() - 4));
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".vdm";
}

bool IsRegularFile(const std::string& path) {
  std::error_code ec;
  // The error_code form makes a missing or unreachable path answer false instead of throwing.
  return std::filesystem::is_regular_file(path, ec);
}

// A demo of a demos folder named by its absolute path (the demos page
// names them so). The console hands the line over in lower case, so the
// part below the folder is found without regard to case.
std::string InsideRoots(const std::string& name) {
  for (const std::string& root : DemoRoots()) {
    std::error_code ec;
    const std::string base = std::filesystem::weakly_canonical(root, ec).string();
    if (ec || base.empty()) continue;
    // The closing slash keeps a sibling such as "/x/demos2/a" from passing as a file below
    // "/x/demos".
    const std::string head = LowerCase(base) + "/";
    if (LowerCase(name).rfind(head, 0) != 0) continue;
    const std::string rest = name.substr(head.size());
    // The name with the extension added is tried first, so "duel" finds duel.vdm before a file
    // called just duel.
    for (const std::string& candidate : {rest + ".vdm", rest})
      if (auto path = ResolveName(base, candidate); path && IsRegularFile(*path)) return *path;
  }
  return {};
}

// Shown even when the line ran quietly (the demos page, "+demo").
void Refuse(const std::string& name, const std::string& reason) {
  ConsolePrintForced("^1Could not play demo " + name + ": " + reason + ".");
}

// The file read and checked whole: the container, the stream's size and
// its map block. Nothing of the running game is touched.
bool ReadDemo(const std::string& name, const std::string& path, std::vector<uint8_t>& stream) {
  std::string bytes;
  switch (ReadRegularFileStatus(path, bytes, kMaxDemoFileBytes)) {
    case ReadStatus::kOk:
      break;
    case ReadStatus::kTooLarge:
      Refuse(name, "the file is too large");
      return false;
    default:
      Refuse(name, "the file cannot be read");
      return false;
  }
  ConsoleWindowLine("demo playing: " + PathFileName(path) + ", " + std::to_string(bytes.size()) + " bytes.");
  const DemoFileError e =
      UnpackDemoFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), stream, kMaxDemoStreamBytes);
  if (e != DemoFileError::kNone) {
    Refuse(name, DemoFileErrorText(e));
    return false;
  }
  // This parse is only a test: the map goes into a local and is dropped, and PlayDemo has the
  // loader read the block again. A bad file is thus refused while the current state is still
  // whole.
  ByteReader r(stream);
  MapData map;
  const MapReadResult res = ReadMapFile(r, MapReader::kDemo, map);
  // Handled ahead of the general failure so that the player is told which version the demo has.
  if (res.error == MapFileError::kBadVersion) {
    ConsolePrintForced("Demo version is " + std::to_string(res.version) +
                       ". Demo Engine version is 7 (support 3-7). Cant play.");
    return false;
  }
  if (!res.Ok()) {
    Refuse(name, res.detail.empty() ? std::string("the map block cannot be read") : res.detail);
    return false;
  }
  return true;
}

bool ReadNext() {
  auto& d = Demo();
  RawRecord r;
  const RecordStep step = NextRecord(d.DemoStream, d.ReadPos, r);
  if (step == RecordStep::kRecord) {
    d.DemoHeader = r.header;
    // The payload is copied into the shared state because the record may wait many frames before
    // it is due.
    std::memcpy(d.Payload, r.payload, r.size);
    d.PayloadSize = r.size;
    d.Pending = true;
    return true;
  }
  d.Pending = false;
  if (step != RecordStep::kEnd) {
    const auto& flow = MatchFlow();
    ConsolePrint("^1Demo playback stops: " + RecordStepText(step, r.header.kind) + " after " +
                 TrixFinishClock(flow.GameSeconds) + "." + std::to_string(flow.GameFrames) + ".");
    // A broken record gives no sure place for the next one, so the position goes to the end and
    // nothing after it is read.
    d.ReadPos = d.DemoStream.size();
  }
  return false;
}

// The audio comment of a demo: an MP3 of its name beside it, in the demos
// folders or in the music folders, played as the music while sound is on.
void StartAudioComment(const std::string& demo_path) {
  if (!Sound().SoundEnabled) return;
  // Cuts four characters without looking at them, so the path must already be known to end in
  // .vdm; PlayDemo checks this first. A file "duel.vdm" asks for "duel.mp3".
  const std::string stem = demo_path.substr(0, demo_path.size() - 4);
  const std::string file = PathFileName(stem) + ".mp3";
  const auto& dirs = MapSearch();
  std::vector<std::string> candidates;
  // Candidates are gathered in order of preference and only the first is played: beside the demo,
  // then demos and music of the base folder, then those of the game folder.
  if (IsRegularFile(stem + ".mp3")) candidates.push_back(stem + ".mp3");
  for (const std::string& dir : {dirs.BaseDir, dirs.GameDir}) {
    if (dir.empty()) continue;
    for (const char* folder : {"demos/", "music/"})
      if (auto path = ResolveName(dir, folder + file); path && IsRegularFile(*path)) candidates.push_back(*path);
  }
  if (candidates.empty()) return;
  ConsolePrint("audio comment \"" + file + "\"");
  ConsoleExecuteLineQuiet("mp3stop");
  // Remembered so that EndDemo resets the music only when a comment was really started.
  if (StartDemoComment(candidates.front())) Demo().DemoMusicStarted = 1;
}

// The first record: a demo begins with the clock it was recorded at.
void ReadFirstRecord() {
  auto& d = Demo();
  // A different first record is no error: the clock stays as the reset left it and the record
  // waits its turn. A restart record also stays pending after its clock is taken here, so
  // PlaybackStep still applies it in full.
  if (!ReadNext() || d.DemoHeader.kind != DDEMO_MAPRESTART) return;
  MapRestartRecord rec;
  if (!DecodeRecord(d.Payload, d.PayloadSize, rec)) return;
  MatchFlow().GameFrames = rec.frames;
  MatchFlow().GameSeconds = rec.seconds;
  Match().warmupleft = rec.warmup_left;
}

void Finish() {
  ConsolePrint("Finished playing demo.");
  // DemoPlaying stays set here. With nothing pending, PlaybackStep simply has no more work until
  // the demo is ended.
  MatchFlow().MatchOver = 1;
}

bool Due(const DemoRecordHeader& h) {
  const auto& flow = MatchFlow();
  // Late records count as due too. At second 12, frame 7, the stamps 11:49 and 12:07 are due and
  // 12:08 is not.
  return h.second < flow.GameSeconds || (h.second == flow.GameSeconds && h.frame <= flow.GameFrames);
}

// What every playback starts from: a clean match on the demo's map.
void ResetForPlayback() {
  auto& flow = MatchFlow();
  auto& f = Frame();
  PrintState().quiet_output = 0;
  ConsoleToMenu().FadeFromBlack();
  flow.FollowedPlayer = 0;
  flow.StatusBar2Player = 1;
  flow.StatusBar2Shown = 1;
  flow.DemoRecordedRole = RoleByte(NetRole::kLocal);
  Camera().DemoLoaded = 1;
  // Frees every object slot, so nothing left from an earlier match is mixed with the objects the
  // records create.
  for (int i = 0; i < kMaxObjects; ++i) GameObject(i)->dead = kObjFree;
  f.DXTimer.SetFPS(50);
  // The warmup setting is in seconds and the counter in frames, at the 50 a second set above: 10
  // seconds become 500. ReadFirstRecord replaces this when the demo brings its own value.
  Match().warmupleft = Vars().warmup * 50;
  flow.GameFrames = 0;
  flow.GameSeconds = 0;
  MapInfo().CustomPalette = 0;
}

void StartPlaying() {
  auto& v = Vars();
  // DemoFrame starts calling PlaybackStep on this flag, so the stream, the map and the first
  // record must be in place before it is set.
  Match().DemoPlaying = 1;
  if (v.autoshownick) {
    Hud().ShowNickTimer = kPlaybackNickSeconds;
    v.shownick = 1;
  }
  if (v.gametype == GT_DOMINATION) ResetDomPoints();
  FitViewToMap();
  Frame().ConsoleOpen = 0;
}

// Every item cell starts taken; the snapshot's respawn records, due at
// once, bring back the items that were there.
void HideItems() {
  auto& g = Grid();
  for (int x = 0; x < g.bricks_x; ++x)
    for (int y = 0; y < g.bricks_y; ++y)
      if (g.MapCells[x][y].code != 0 && g.MapCells[x][y].itemcell == 1) g.MapCells[x][y].countdown = 2;
}

}  // namespace

// Returns an empty string when nothing fits. An absolute name is accepted only below a demos
// folder, and a relative one must pass the name check. Both spellings are tried in one folder
// before the next, so a plain "duel" in the first folder beats duel.vdm in the second.
std::string FindDemoFile(const std::string& name) {
  if (name.empty()) return {};
  if (name[0] == '/') return InsideRoots(name);
  if (!IsSafeRelativeName(name)) return {};
  for (const std::string& root : DemoRoots())
    for (const std::string& candidate : {name + ".vdm", name})
      if (auto path = ResolveName(root, candidate); path && IsRegularFile(*path)) return *path;
  return {};
}

void PlayDemo(const std::string& line, const std::string& name) {
  const auto& flow = MatchFlow();
  // These tests come before any change, so a refused command leaves a running recording, playback
  // or match as it was.
  if (!InMenu()) return ConsolePrint("Can playdemo only from mainmenu.");
  if (IsDemoRecording()) return ConsolePrint("Cant playdemo, recording now.");
  if (Match().DemoPlaying) return ConsolePrint("Cant playdemo. already playing.");
  if (name.empty()) return ConsolePrint("Usage: demo filename");
  if (flow.MatchOver) return ConsolePrint("Game finished. Please restart.");
  const std::string path = FindDemoFile(name);
  if (path.empty()) return ConsolePrintForced(name + " not found.");
  if (!EndsWithVdm(path)) {
    Refuse(name, "the file name does not end in .vdm");
    ConsoleExecuteLineQuiet("disconnect");
    return;
  }
  std::vector<uint8_t> stream;
  if (!ReadDemo(name, path, stream)) {
    // Back to the menu as a failed load goes (nothing was changed).
    ConsoleExecuteLineQuiet("disconnect");
    return;
  }

  auto& d = Demo();
  Console().DemoStartLine = line;
  StartAudioComment(path);
  ResetForPlayback();
  // The stream moves to its lasting home before the reader below is made, since both the map
  // loader and the later record reads work on this copy.
  d.DemoStream = std::move(stream);
  d.ReadPos = 0;
  d.Pending = false;
  ByteReader r(d.DemoStream);
  if (!LoadDemoMap(r, path)) return;  // reported by the loader, which has disconnected
  // The loader has consumed the map block, so the records start here; this must be set before
  // ReadFirstRecord.
  d.ReadPos = r.Pos();

  auto& v = Vars();
  if (name == "demo1" && v.allowmapschangebg) v.bg = 2;
  MatchFlow().MapInfoTimer = 8;
  MatchViewReset();
  ConsolePrint("Playing demo \"" + PathFileName(name) + "\". Using demo engine version " +
               std::to_string(MapInfo().DemoVersion));
  ReadFirstRecord();
  // Needs the loaded grid, and must run before any record is applied, or it would hide items that
  // the records had just brought back.
  HideItems();
  StartPlaying();
  // A demo without a readable first record ends at once; otherwise PlaybackStep would find nothing
  // pending and never finish it.
  if (!d.Pending) Finish();
}

void PlaybackStep() {
  auto& d = Demo();
  // Works through all records due in this frame, so several with the same stamp take effect
  // together and in stream order. The first one that is not yet due stays pending for a later
  // frame.
  while (Match().DemoPlaying && d.Pending) {
    if (!Due(d.DemoHeader)) return;
    d.Pending = false;
    ApplyDemoRecord(d.DemoHeader.kind, d.Payload, d.PayloadSize);
    // Applying a record can end the playback; reading on would then fetch from a stream that is no
    // longer being played.
    if (!Match().DemoPlaying) return;
    if (!ReadNext()) Finish();
  }
}

void EndDemo() {
  auto& d = Demo();
  // Taken once at the top, so the closing message does not depend on what the calls below do to
  // the flag.
  const bool playing = Match().DemoPlaying != 0;
  if (playing) d.ReadPos = 0;
  StopDemoRecording(kStopReason);
  d.Pending = false;
  // The stream is released only when no recording is marked as active, since a recording keeps its
  // state in the same object.
  if (!d.DemoRecording) {
    d.DemoStream.clear();
    // Clearing alone would keep the capacity, which for a long demo can be many megabytes.
    d.DemoStream.shrink_to_fit();
    d.ReadPos = 0;
  }
  Camera().DemoLoaded = 0;
  ControlFrame().BotNoRespawnTimer = 0;
  PartEngine().Clear();
  if (playing) ConsolePrint("Finished playing demo.");
  if (d.DemoMusicStarted) {
    ConsoleExecuteLineQuiet("mp3reset");
    d.DemoMusicStarted = 0;
  }
}

}  // namespace vrl
