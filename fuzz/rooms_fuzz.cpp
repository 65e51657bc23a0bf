// Fuzz target: the Rooms menu read from the settings file (desktop/rooms.h), whose addresses
// go to the desktop to be opened; anyone who can write the settings file chooses them. The
// input is the file's contents.
//
// Properties: every room of the section becomes one menu item in file order, with its name
// unchanged; choosing a room hands the desktop only a valid http or https URL with a host, and
// only for an address CheckWebAddress accepts; rooms beyond the routed command range open
// nothing; every status text is free of control characters.

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QUrl>
#include <cstdlib>
#include <string>
#include <vector>

#include "desktop/rooms.h"
#include "desktop/web_address.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/scratch_file.h"
#include "settings/config.h"
#include "settings/paths.h"

namespace {

using brovik::fuzz::Check;

const brovik::fuzz::ScratchFile& SettingsFile() {
  static const brovik::fuzz::ScratchFile file{brovik::kSettingsFileName};
  return file;
}

bool HasControlCharacter(std::string_view text) {
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return true;
  }
  return false;
}

}  // namespace

// Menus need an application object; it lives until the process ends (Qt must not be torn down
// by static destructors, so it is never deleted).
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "brovik_fuzz_rooms";
  static char* argv[] = {name, nullptr};
  static const QApplication* const application = new QApplication(argc, argv);
  (void)application;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const brovik::fuzz::ScratchFile& file = SettingsFile();
  file.Write(brovik::fuzz::AsText(data, size));
  const brovik::CConfig config(file.Path());
  const std::vector<brovik::Room> rooms = brovik::ReadRooms(config);

  std::vector<QUrl> opened;
  std::vector<std::string> statuses;
  brovik::RoomsMenu roomsMenu(
      [&opened](const QUrl& url) {
        opened.push_back(url);
        return true;
      },
      [&statuses](const std::string& text) { statuses.push_back(text); });
  QMenu menu;
  roomsMenu.Build(&menu, config);

  const QList<QAction*> items = menu.actions();
  Check(items.size() == static_cast<qsizetype>(rooms.size()), "one item per room");
  for (std::size_t i = 0; i < rooms.size(); ++i) {
    const QAction* item = items.at(static_cast<qsizetype>(i));
    Check(item->text() == QString::fromStdString(rooms[i].name), "an item shows its room's name");
    Check(item->data().toInt() == brovik::RoomCommand(i), "an item carries its room's command");

    const std::size_t openedBefore = opened.size();
    const brovik::OpenResult result = roomsMenu.OnRoomCommand(brovik::RoomCommand(i));
    Check(!HasControlCharacter(result.status), "a status text shows no control characters");
    if (!brovik::IsRoomCommand(brovik::RoomCommand(i))) {
      Check(opened.size() == openedBefore && !result.done, "a room beyond the range opens nothing");
      continue;
    }
    const bool web =
        brovik::CheckWebAddress(rooms[i].address) == brovik::AddressVerdict::kWebAddress;
    Check(result.done == web && opened.size() == openedBefore + (web ? 1 : 0),
          "a room opens exactly when its address is a web address");
    if (!web) continue;
    const QUrl& url = opened.back();
    const QString scheme = url.scheme().toLower();
    Check(url.isValid() && !url.host().isEmpty() && (scheme == "http" || scheme == "https"),
          "only http and https URLs with a host reach the desktop");
  }
  return 0;
}
