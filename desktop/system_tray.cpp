/*
 * Wraps at most one QSystemTrayIcon at a time, together with a Restore/Exit menu that the object
 * owns for its whole life, and forwards menu choices and double clicks to callbacks set later. The
 * free functions decide how to minimise and then do it. They hide the window to the tray only when
 * an icon exists and the availability query reports a notification area; otherwise they minimise
 * normally and return a status text.
 */
#include "desktop/system_tray.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace brovik {

CSystemTray::CSystemTray(QObject* parent, AvailabilityQuery available)
    : QObject(parent),
      available_(available ? std::move(available)
                           : AvailabilityQuery(&QSystemTrayIcon::isSystemTrayAvailable)),
      menu_(std::make_unique<QMenu>()) {
  restore_ = menu_->addAction("&Restore");
  menu_->addSeparator();
  exit_ = menu_->addAction("&Exit");
  menu_->setDefaultAction(restore_);  // shown in bold
  // The callbacks are read when an item fires, so items chosen before SetCommands do nothing and a
  // later SetCommands takes effect at once.
  connect(restore_, &QAction::triggered, this, [this] {
    if (onRestore_) onRestore_();
  });
  connect(exit_, &QAction::triggered, this, [this] {
    if (onExit_) onExit_();
  });
}

CSystemTray::~CSystemTray() {
  DeleteTrayIcon();
}

void CSystemTray::SetCommands(std::function<void()> restore, std::function<void()> exit) {
  onRestore_ = std::move(restore);
  onExit_ = std::move(exit);
}

bool CSystemTray::CreateTrayIcon(const QIcon& icon, const QString& toolTip) {
  // Any previous icon is removed first, so repeated calls keep a single icon; the new one stays
  // hidden until ShowTrayIcon.
  DeleteTrayIcon();
  icon_ = new QSystemTrayIcon(icon, this);
  icon_->setToolTip(toolTip);
  icon_->setContextMenu(menu_.get());
  connect(icon_, &QSystemTrayIcon::activated, this, &CSystemTray::HandleActivation);
  return available_();
}

void CSystemTray::ShowTrayIcon() {
  if (icon_) icon_->show();
}

void CSystemTray::HideTrayIcon() {
  if (icon_) icon_->hide();
}

void CSystemTray::DeleteTrayIcon() {
  if (icon_ == nullptr) return;
  icon_->hide();
  // Detached before deletion because the menu belongs to menu_ and is reused by the next icon that
  // CreateTrayIcon makes.
  icon_->setContextMenu(nullptr);
  delete icon_;
  // Cleared so that Show, Hide, IsShown and CanHideToTray all treat the tray as having no icon.
  icon_ = nullptr;
}

void CSystemTray::ApplyMinimizeToTray(int minimizeToTray) {
  // Any nonzero option value counts as on.
  if (minimizeToTray != 0) {
    ShowTrayIcon();
  } else {
    HideTrayIcon();
  }
}

bool CSystemTray::IsShown() const {
  return icon_ != nullptr && icon_->isVisible();
}

bool CSystemTray::CanHideToTray() const {
  // Availability is asked anew on each call, not remembered from CreateTrayIcon.
  return icon_ != nullptr && available_();
}

void CSystemTray::HandleActivation(QSystemTrayIcon::ActivationReason reason) {
  // The default action is restore_, so a double click runs the same callback as choosing Restore.
  if (reason == QSystemTrayIcon::DoubleClick) menu_->defaultAction()->trigger();
}

MinimizeDecision DecideMinimize(int minimizeToTray, bool canHideToTray) {
  // Three cases: option off gives a plain minimise with no text; option on with a usable tray
  // hides the window; option on without one minimises and explains why.
  if (minimizeToTray == 0) return {MinimizeAction::kMinimize, {}};
  if (canHideToTray) return {MinimizeAction::kHideToTray, {}};
  return {MinimizeAction::kMinimize, kNoNotificationAreaText};
}

std::string MinimizeWindow(QWidget& window, CSystemTray& tray, int minimizeToTray) {
  const MinimizeDecision decision = DecideMinimize(minimizeToTray, tray.CanHideToTray());
  if (decision.action == MinimizeAction::kHideToTray) {
    // The icon is shown before the window hides, so the hidden window always has a way back.
    tray.ShowTrayIcon();
    window.hide();
  } else if (!window.isMinimized()) {
    window.showMinimized();
  }
  return decision.status;
}

void RestoreWindow(QWidget& window) {
  // showNormal undoes both a hide and a minimise; raise and activateWindow then put the window in
  // front with the focus.
  window.showNormal();
  window.raise();
  window.activateWindow();
}

}  // namespace brovik
