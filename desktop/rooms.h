#pragma once
// The Rooms menu: game rooms listed in section "PogoRooms" of the settings file, one line each
// ("name=address", in file order), each opening its address in the default browser.
//
// The list is read once, when the menu is built; the program never writes it. The room at
// position i gets the command identifier 50000 + i; only identifiers up to 52000 reach the room
// handler, so rooms after the 2001st show in the menu but do nothing.

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "desktop/web_address.h"

class QMenu;

namespace brovik {

class CConfig;

inline constexpr int kFirstRoomCommand = 50000;
inline constexpr int kLastRoomCommand = 52000;

struct Room {
  std::string name;     // the menu text, unchanged ("&" marks the mnemonic letter)
  std::string address;  // empty for a line without "="

  friend bool operator==(const Room&, const Room&) = default;
};

// The rooms of the settings file, in file order.
std::vector<Room> ReadRooms(const CConfig& config);

// The command identifier of the room at a position, and whether an identifier is routed to the
// room handler.
constexpr int RoomCommand(std::size_t position) {
  return kFirstRoomCommand + static_cast<int>(position);
}
constexpr bool IsRoomCommand(int command) {
  return command >= kFirstRoomCommand && command <= kLastRoomCommand;
}

// The rooms menu of the main dialog: it fills a menu and opens rooms.
class RoomsMenu {
 public:
  // Texts for the status line (a refused or failed address) go to `showStatus`.
  using StatusSink = std::function<void(const std::string&)>;

  explicit RoomsMenu(UrlOpener opener = DesktopUrlOpener(), StatusSink showStatus = {});

  // Replaces every item of `menu` (its placeholder among them) by one item per room read now
  // from the settings file, and remembers the rooms' addresses. Choosing an item runs
  // OnRoomCommand with its identifier.
  void Build(QMenu* menu, const CConfig& config);
  // The same from a given list of rooms.
  void Build(QMenu* menu, const std::vector<Room>& rooms);

  // Opens the address of the room with this identifier. An identifier outside the routed range
  // or without a room does nothing; an address that is not a web address is refused.
  OpenResult OnRoomCommand(int command);

  // The address remembered for an identifier, if any.
  const std::string* Address(int command) const;

 private:
  UrlOpener opener_;
  StatusSink showStatus_;
  std::map<int, std::string> addresses_;
};

}  // namespace brovik
