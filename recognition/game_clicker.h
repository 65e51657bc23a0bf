#pragma once
// The clicks recognition makes on the game: the buttons of the screens that lead back to a
// game, and the fixed points of the pop-ups. The mouse layer carries them out, since it knows
// the pacing of clicks and when the user's hand forbids them.

#include "platform/geometry.h"
#include "platform/windows.h"

namespace brovik {

class GameClicker {
 public:
  // A single click of the primary button at a random point inside `rect` (window
  // coordinates of `window`; right and bottom exclusive, like every Rect).
  virtual void ClickInRect(WindowId window, const Rect& rect) = 0;
  // A click at `point` (window coordinates of `window`), only during automatic play and never
  // while the user holds the primary button.
  virtual void ClickGamePoint(WindowId window, Point point) = 0;

 protected:
  ~GameClicker() = default;
};

}  // namespace brovik
