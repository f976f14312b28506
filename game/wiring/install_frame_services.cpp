// What the frame asks of the console: start-up and shutdown steps, the
// main window's keys, the console drawing, and the console's input state
// that the hot keys read and change.
#include "game/app/startup.h"
#include "game/console/config_files.h"
#include "game/console/console_draw.h"
#include "game/console/console_paths.h"
#include "game/console/console_state.h"
#include "game/console/console_typing.h"
#include "game/console/key_binds.h"
#include "game/frame/frame_services.h"
#include "game/frame/frame_state.h"
#include "game/wiring/install_game.h"

namespace vrl {

namespace {

void InstallFrameToConsole() {
  auto& t = FrameToConsole();
  t.SetDirectories = [](const std::string& base, const std::string& game_dir, const std::string& name) {
    SetBaseDir(base);
    SetGameDir(game_dir, name);
  };
  t.LoadCommandNames = [](const std::string&) { LoadCommandNames(); };
  t.DefaultControls = [] {
    DefaultControlsP1();
    DefaultControlsP2();
  };
  // The start-up's configuration files run announced ("execing ...").
  t.ExecConfig = [](const std::string& name) { ExecConfig(name, true); };
  t.WriteConfig = [](const std::string& name) {
    Console().DontSaveConfig = Frame().DontSaveConfig;
    Console().ProtectedSwitch = HasSwitch("protected") ? 1 : 0;
    WriteConfig(name);
  };
  t.FormKeyDown = FormKeyDown;
  t.FormKeyPress = FormKeyPress;
  t.CompleteCommand = [] { CompleteCommand(*ConsoleInput().ConsoleLine); };
  t.CheckChatLine = [] { CheckChatLine(Frame().ChatOpen); };
  t.RunKeyBind = RunKeyBind;
  t.DrawConsole = DrawConsole;
}

// The hot keys work on the console's own input state.
void LinkConsoleInput() {
  auto& ci = ConsoleInput();
  ci.ConsoleOpen = &Console().ConsoleOpen;
  ci.CommandHistory = &Console().CommandHistory;
  ci.NoHistory = &Console().NoHistory;
  ci.NoEcho = &Console().NoEcho;
}

}  // namespace

void InstallFrameServices() {
  InstallFrameToConsole();
  LinkConsoleInput();
}

}  // namespace vrl
