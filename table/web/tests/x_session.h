#pragma once
// A test's connection to a private X server: the screen's pixels, the top-level windows the
// window manager lists, and pointer and key input through XTest. Xlib stays inside the source
// file (its macros clash with ordinary names such as KeyPress).

#include <memory>
#include <string>
#include <vector>

#include "platform/image.h"

namespace brovik::table::web {

struct XWindowInfo {
  unsigned long id = 0;
  std::string instance;   // WM_CLASS, first part
  std::string className;  // WM_CLASS, second part
  std::string title;      // _NET_WM_NAME, or WM_NAME
  // The outer rectangle with the window manager's frame, in screen pixels.
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

class XSession {
 public:
  // None when the display cannot be opened.
  static std::unique_ptr<XSession> Open(const std::string& display);
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  // The whole screen as 24-bit pixels.
  Image Capture() const;
  // A window manager has announced itself (_NET_SUPPORTING_WM_CHECK).
  bool WindowManagerRunning() const;
  // The windows of the window manager's client list (_NET_CLIENT_LIST).
  std::vector<XWindowInfo> Windows() const;

  void MovePointer(int x, int y);
  void Click(int x, int y);
  // A key by its keysym name ("F1", "Escape", "0", "KP_Add"), with Control held when asked.
  void PressKey(const std::string& keysym, bool control = false);

 private:
  struct Connection;
  explicit XSession(std::unique_ptr<Connection> connection);
  std::unique_ptr<Connection> x_;
};

}  // namespace brovik::table::web
