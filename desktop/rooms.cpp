/*
 * Reads the rooms section as name and address pairs and turns each into a menu item whose data is
 * its command identifier. Build stores each address in addresses_ under the same identifier.
 * OnRoomCommand later looks an identifier up there and hands the address to OpenWebAddress, so an
 * item opens only what the last Build remembered.
 */
#include "desktop/rooms.h"

#include <QAction>
#include <QMenu>

#include "settings/config.h"
#include "settings/program_options.h"

namespace brovik {

std::vector<Room> ReadRooms(const CConfig& config) {
  std::vector<std::string> names;
  std::vector<std::string> addresses;
  // Names and addresses come back as parallel lists; the count only sizes the reservation, while
  // the loop follows names.
  const int count = config.ReadSectionPairs(kRoomsSection, names, addresses);
  std::vector<Room> rooms;
  rooms.reserve(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < names.size(); ++i) {
    rooms.push_back({std::move(names[i]), std::move(addresses[i])});
  }
  return rooms;
}

RoomsMenu::RoomsMenu(UrlOpener opener, StatusSink showStatus)
    : opener_(std::move(opener)), showStatus_(std::move(showStatus)) {}

void RoomsMenu::Build(QMenu* menu, const CConfig& config) {
  Build(menu, ReadRooms(config));
}

void RoomsMenu::Build(QMenu* menu, const std::vector<Room>& rooms) {
  // Cleared before the null check, so even a build without a menu drops every address of the
  // previous build.
  addresses_.clear();
  if (menu == nullptr) return;
  // Removes every existing item, the placeholder included, so a rebuild never leaves old rooms
  // behind.
  menu->clear();
  for (std::size_t i = 0; i < rooms.size(); ++i) {
    // Position 0 becomes 50000 and position 3 becomes 50003; the same number is both the map key
    // and the item's data.
    const int command = RoomCommand(i);
    addresses_[command] = rooms[i].address;
    QAction* item = menu->addAction(QString::fromStdString(rooms[i].name));
    item->setData(command);
    // The lambda captures this, so the RoomsMenu must outlive the menu's items; with the menu as
    // context object, the connection ends when the menu is destroyed.
    QObject::connect(item, &QAction::triggered, menu, [this, command] {
      const OpenResult result = OnRoomCommand(command);
      // A result with no status, as for an unknown identifier, leaves the status line alone.
      if (!result.status.empty() && showStatus_) showStatus_(result.status);
    });
  }
}

OpenResult RoomsMenu::OnRoomCommand(int command) {
  // Identifiers outside the routed range and identifiers the last build did not store both give an
  // empty result, not an error text.
  if (!IsRoomCommand(command)) return {};
  const std::string* address = Address(command);
  if (address == nullptr) return {};
  return OpenWebAddress(*address, opener_);
}

const std::string* RoomsMenu::Address(int command) const {
  const auto found = addresses_.find(command);
  // The pointer points into the map and stays valid only until the next Build clears it.
  return found == addresses_.end() ? nullptr : &found->second;
}

}  // namespace brovik
