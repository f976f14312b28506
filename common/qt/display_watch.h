// A Qt program's start on a display that is named but cannot be opened (a
// stale DISPLAY inside a terminal multiplexer after ssh, a WAYLAND_DISPLAY
// naming no socket): Qt would warn, then abort with its advice to reinstall.
// While a QtDisplayWatch lives, Qt's messages are held back; should Qt give
// up on a platform that needs a display, the program ends with one line on
// standard error (QtDisplayFailedLine, with Qt's first word as the reason)
// and exit status 1. So it does, whatever the platform, when Qt gives up
// because no platform asked for has its plug-in installed
// (QtPlugInMissingLine). Once the application object stands, the held messages
// go on to the handler that was there before, as if never held.
//
//   QtDisplayWatch watch("setup", argc, argv);
//   QApplication app(argc, argv);
//   watch.Release();
#pragma once
#include <string>
#include <string_view>

namespace vrl {

class QtDisplayWatch {
 public:
  QtDisplayWatch(std::string_view program, int argc, char** argv);
  ~QtDisplayWatch();
  QtDisplayWatch(const QtDisplayWatch&) = delete;
  QtDisplayWatch& operator=(const QtDisplayWatch&) = delete;

  // Ends the watch: the held messages go on, in order.
  void Release();

 private:
  bool watching_ = false;
};

}  // namespace vrl
