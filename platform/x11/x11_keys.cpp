/*
 * Translates between the engine's virtual keys and X keysyms in both directions. Digits and
 * letters map by their offset within contiguous ranges, and six named keys go through one shared
 * table. The reverse direction also maps upper-case letters and right-hand modifiers to the same
 * virtual keys, though only the lower-case or left-hand keysym is ever produced.
 */
#include "platform/x11/x11_keys.h"

#include <X11/keysym.h>

#include <array>
#include <utility>

namespace brovik::x11 {
namespace {

constexpr VirtualKey kKeyReturn = 0x0D;
constexpr VirtualKey kKeyShift = 0x10;
constexpr VirtualKey kKeyAlt = 0x12;
constexpr VirtualKey kKeyEscape = 0x1B;
constexpr VirtualKey kKeySpace = 0x20;
constexpr VirtualKey kKeyNine = 0x39;
constexpr VirtualKey kKeyA = 0x41;
constexpr VirtualKey kKeyZ = 0x5A;

constexpr std::array<std::pair<VirtualKey, KeySym>, 6> kNamedKeys{{
    {kKeyControl, XK_Control_L},
    {kKeyShift, XK_Shift_L},
    {kKeyAlt, XK_Alt_L},
    {kKeyReturn, XK_Return},
    {kKeyEscape, XK_Escape},
    {kKeySpace, XK_space},
}};

}  // namespace

KeySym KeysymForVirtualKey(VirtualKey key) {
  if (key >= kKeyZero && key <= kKeyNine) return XK_0 + static_cast<KeySym>(key - kKeyZero);
  // The lower-case keysym is the one on the key's first level.
  if (key >= kKeyA && key <= kKeyZ) return XK_a + static_cast<KeySym>(key - kKeyA);
  // Only reached for keys outside both ranges; a key absent from the table falls through to
  // NoSymbol.
  for (const auto& [virtualKey, keysym] : kNamedKeys)
    if (virtualKey == key) return keysym;
  return NoSymbol;
}

VirtualKey VirtualKeyForKeysym(KeySym keysym) {
  if (keysym >= XK_0 && keysym <= XK_9) return kKeyZero + static_cast<VirtualKey>(keysym - XK_0);
  if (keysym >= XK_a && keysym <= XK_z) return kKeyA + static_cast<VirtualKey>(keysym - XK_a);
  if (keysym >= XK_A && keysym <= XK_Z) return kKeyA + static_cast<VirtualKey>(keysym - XK_A);
  // The table lists only the left modifiers, so the right-hand ones are matched here first.
  if (keysym == XK_Control_R) return kKeyControl;
  if (keysym == XK_Shift_R) return kKeyShift;
  if (keysym == XK_Alt_R) return kKeyAlt;
  for (const auto& [virtualKey, sym] : kNamedKeys)
    if (sym == keysym) return virtualKey;
  // 0 is the answer for any keysym without a virtual key, NoSymbol included.
  return 0;
}

}  // namespace brovik::x11
