// Plays an input script into the editor as real key and mouse events, on a
// clock of its own (50 ticks a second), and takes the switches tests run
// the editor with: VRL_INPUT_SCRIPT (the script), VRL_SHOT_TICKS (frames
// saved as shot<tick>.bmp in the base directory) and VRL_QUIT_AFTER (the
// program ends after that many ticks, without the quit question).
#pragma once
#include <QPoint>
#include <QTimer>
#include <set>
#include <string>

#include "editor/input_script.h"

namespace vrl::editor {

class TForm1;

class ScriptPlayer {
 public:
  ScriptPlayer(TForm1& form, std::string shot_dir);
  // Reads the switches; false (with `error`) when a script cannot be read
  // or a switch does not parse. Nothing runs while none is set.
  bool Configure(std::string& error);
  void Start();
  int Tick() const { return tick_; }

 private:
  void Step();
  void Advance(int tick);
  void Play(const ScriptEvent& e);
  void SendKey(int code, bool down);
  void SendMouse(int type, Qt::MouseButton button);
  void Click(const std::string& name);
  void ClickAt(QWidget* target, QPoint at);

  TForm1& form_;
  std::string shot_dir_;
  ParsedScript script_;
  size_t next_ = 0;
  std::set<int> shots_;
  int quit_after_ = -1;
  bool quitting_ = false;
  int tick_ = 0;
  QPoint pointer_;
  Qt::MouseButtons buttons_;
  Qt::KeyboardModifiers modifiers_;
  QTimer timer_;
};

}  // namespace vrl::editor
