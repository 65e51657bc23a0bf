// The Rooms menu built from the settings file, and what choosing a room opens.

#include "desktop/rooms.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "desktop/tests/url_recorder.h"
#include "settings/config.h"
#include "settings/tests/temp_folder.h"

namespace brovik {
namespace {

using testing_desktop::UrlRecorder;
using testing_files::TempFolder;
using testing_files::WriteText;

// Members are built in order: the settings path lies in folder_, and the status lambda pushes into
// status_, which exists before rooms_ does.
class RoomsTest : public ::testing::Test {
 protected:
  RoomsTest()
      : config_(folder_ / "Solitaire.ini"),
        rooms_(desktop_.Opener(), [this](const std::string& text) { status_.push_back(text); }) {
    // An item present before Build lets the tests check that Build removes what the menu already
    // held.
    menu_.addAction("ID_ROOMS");  // the placeholder of the menu resource
  }

  void Build(std::string_view settings) {
    // Each call rewrites the settings file and rebuilds, so the menu reflects only the given text.
    WriteText(config_.Path(), settings);
    rooms_.Build(&menu_, config_);
  }

  // The menu's items as text and command identifier.
  std::vector<std::pair<QString, int>> Items() const {
    std::vector<std::pair<QString, int>> items;
    for (const QAction* action : menu_.actions()) {
      items.emplace_back(action->text(), action->data().toInt());
    }
    return items;
  }

  // at throws for a position past the end, so a missing item fails the test instead of reading
  // past the list.
  QAction* Item(int position) const { return menu_.actions().at(position); }

  TempFolder folder_;
  CConfig config_;
  UrlRecorder desktop_;
  std::vector<std::string> status_;
  QMenu menu_;
  RoomsMenu rooms_;
};

TEST_F(RoomsTest, EachLineOfTheSectionIsARoomInFileOrder) {
  Build(
      "[OPTIONS]\nPlayTime=1\n[PogoRooms]\nLobby=http://games.example/lobby\n"
      "Tables = https://games.example/tables?x=1\n");
  const std::vector<std::pair<QString, int>> expected = {{"Lobby", 50000}, {"Tables", 50001}};
  EXPECT_EQ(Items(), expected);
  // Triggered in reverse order, so the recorded order shows that each item opens its own address.
  Item(1)->trigger();
  Item(0)->trigger();
  ASSERT_EQ(desktop_.opened.size(), 2u);
  EXPECT_EQ(desktop_.opened[0].toString(), "https://games.example/tables?x=1");
  EXPECT_EQ(desktop_.opened[1].toString(), "http://games.example/lobby");
  EXPECT_TRUE(status_.empty());
}

TEST_F(RoomsTest, NamesGoToTheMenuUnchangedAndALineWithoutAnAddressOpensNothing) {
  // The & stays in the text, and the line without = becomes a room with an empty address.
  Build("[PogoRooms]\nR&ainy Room=http://games.example/rainy\nJust a name\n");
  const std::vector<std::pair<QString, int>> expected = {{"R&ainy Room", 50000},
                                                         {"Just a name", 50001}};
  EXPECT_EQ(Items(), expected);
  Item(1)->trigger();
  EXPECT_TRUE(desktop_.opened.empty());
  ASSERT_EQ(status_.size(), 1u);
  // An empty address opens nothing but does report on the status line, unlike an unknown
  // identifier.
  EXPECT_EQ(status_[0], "Not opened: there is no address to open");
}

TEST_F(RoomsTest, AddressesThatAreNotWebPagesAreRefused) {
  Build(
      "[PogoRooms]\nShell=/usr/bin/xterm\nFile=file:///etc/passwd\n"
      "Script=javascript:alert(1)\nSpaced=http://games.example/a b\n");
  // Each of the four lines holds an address that is not a web page, so each trigger gives one
  // refusal text and nothing is opened.
  for (int i = 0; i < 4; ++i) Item(i)->trigger();
  EXPECT_TRUE(desktop_.opened.empty());
  ASSERT_EQ(status_.size(), 4u);
  for (const std::string& text : status_) EXPECT_EQ(text.rfind("Not opened: ", 0), 0u) << text;
}

TEST_F(RoomsTest, RoomsBeyondTheRoutedIdentifiersShowButDoNothing) {
  std::string section = "[PogoRooms]\n";
  constexpr int kRooms = 2002;
  // Short lines, so that all of them fit into the section read's buffer.
  for (int i = 0; i < kRooms; ++i) section += "r" + std::to_string(i) + "=http://a\n";
  Build(section);
  ASSERT_EQ(menu_.actions().size(), kRooms);
  // Position 2000 gets 50000 + 2000 = 52000, the last routed identifier; position 2001 gets 52001,
  // one past it.
  EXPECT_EQ(Item(2000)->data().toInt(), 52000);
  EXPECT_EQ(Item(2001)->data().toInt(), 52001);
  Item(2001)->trigger();
  EXPECT_TRUE(desktop_.opened.empty());
  // Calling the handler directly with 52001 is refused in the same way as the menu item.
  EXPECT_FALSE(rooms_.OnRoomCommand(52001).done);
  Item(2000)->trigger();
  EXPECT_EQ(desktop_.opened.size(), 1u);
  // One below the first identifier is also outside the range, and neither case reaches the status
  // line.
  EXPECT_FALSE(rooms_.OnRoomCommand(49999).done);
  EXPECT_TRUE(status_.empty());
}

TEST_F(RoomsTest, AMissingSectionEmptiesTheMenu) {
  Build("[OPTIONS]\nPlayTime=1\n");
  // Without the section, the menu ends up with no items at all.
  EXPECT_TRUE(menu_.actions().isEmpty()) << "the placeholder is removed all the same";
  EXPECT_FALSE(rooms_.OnRoomCommand(kFirstRoomCommand).done);
  // A settings file that does not exist gives the same empty menu.
  std::filesystem::remove(config_.Path());
  rooms_.Build(&menu_, config_);
  EXPECT_TRUE(menu_.actions().isEmpty());
}

TEST_F(RoomsTest, EditingTheFileLaterChangesNothingUntilTheNextBuild) {
  Build("[PogoRooms]\nLobby=http://old.example/\n");
  // The file changes after Build, but the item still opens the remembered old address and no new
  // item appears.
  WriteText(config_.Path(), "[PogoRooms]\nLobby=http://new.example/\nMore=http://more/\n");
  Item(0)->trigger();
  ASSERT_EQ(desktop_.opened.size(), 1u);
  EXPECT_EQ(desktop_.opened[0].host(), "old.example");
  EXPECT_EQ(menu_.actions().size(), 1);
}

}  // namespace
}  // namespace brovik
