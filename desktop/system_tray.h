#pragma once
// CSystemTray: the assistant's icon in the desktop's notification area, with its menu
// "&Restore" (the default item, also run by a double click on the icon) and "&Exit".
//
// The main dialog shows the icon while "Minimize to tray" is on (from start-up, not only while
// minimised) and hides it while the option is off. Minimising with the option on hides the
// window to the tray, but only when a notification area exists: without one the window would
// have no way back, so it minimises normally and the status line says why (MinimizeWindow).

#include <QIcon>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QMenu;
class QWidget;

namespace brovik {

// The tooltip of the assistant's tray icon.
inline constexpr const char* kTrayToolTip = "Rainy Day Spider Solitaire";
// The status text when minimising cannot hide the window to the tray.
inline constexpr const char* kNoNotificationAreaText =
    "No notification area on this desktop: minimized to the taskbar instead of the tray";

class CSystemTray : public QObject {
 public:
  // Whether the desktop has a notification area now; QSystemTrayIcon's answer unless a test
  // gives its own.
  using AvailabilityQuery = std::function<bool()>;

  explicit CSystemTray(QObject* parent = nullptr, AvailabilityQuery available = {});
  ~CSystemTray() override;  // removes the icon

  // What the menu items do: `restore` for "&Restore" and the double click, `exit` for "&Exit".
  void SetCommands(std::function<void()> restore, std::function<void()> exit);

  // Prepares the icon with its tooltip and menu, hidden. Returns whether a notification area
  // exists now (the icon appears by itself if one comes later).
  bool CreateTrayIcon(const QIcon& icon, const QString& toolTip = kTrayToolTip);
  void ShowTrayIcon();
  void HideTrayIcon();
  // Removes the icon for good.
  void DeleteTrayIcon();
  // Shows the icon when the option is on, hides it when it is off.
  void ApplyMinimizeToTray(int minimizeToTray);

  // The icon is wanted on screen (shown and not deleted).
  bool IsShown() const;
  // A window may be hidden to the tray: the icon exists and so does a notification area.
  bool CanHideToTray() const;

  // A mouse action on the icon: a double click runs the default item; a right click opens the
  // menu (the desktop does that itself); anything else does nothing.
  void HandleActivation(QSystemTrayIcon::ActivationReason reason);

  QMenu* Menu() const { return menu_.get(); }
  QAction* RestoreAction() const { return restore_; }
  QAction* ExitAction() const { return exit_; }

 private:
  AvailabilityQuery available_;
  std::unique_ptr<QMenu> menu_;  // a menu has no parent object, so the tray owns it
  QAction* restore_ = nullptr;
  QAction* exit_ = nullptr;
  QSystemTrayIcon* icon_ = nullptr;  // a Qt child while it exists
  std::function<void()> onRestore_;
  std::function<void()> onExit_;
};

// What minimising the window does.
enum class MinimizeAction { kMinimize, kHideToTray };
struct MinimizeDecision {
  MinimizeAction action = MinimizeAction::kMinimize;
  std::string status;  // for the status line; empty when there is nothing to tell
};
MinimizeDecision DecideMinimize(int minimizeToTray, bool canHideToTray);

// Minimises the window as DecideMinimize says: hidden with the tray icon shown, or minimised to
// the taskbar. Returns the status text (empty, or kNoNotificationAreaText).
std::string MinimizeWindow(QWidget& window, CSystemTray& tray, int minimizeToTray);

// Brings the window back from the tray or the taskbar, in front and active.
void RestoreWindow(QWidget& window);

}  // namespace brovik
