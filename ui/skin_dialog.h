#pragma once
// The assistant's skinned dialog: its area below the menu bar is painted with the skin, with the
// board view at the top, the four picture buttons below it, the games played and won on the
// grass and two status lines at the bottom. Collapsing hides the board view and shows the lower
// part of the skin only.

#include <QDialog>
#include <QImage>
#include <QString>
#include <array>

#include "ui/bitmap_button.h"
#include "ui/board_view.h"

class QMenuBar;

namespace brovik::ui {

inline constexpr int kStatusLineCount = 2;

class SkinDialog : public QDialog {
 public:
  explicit SkinDialog(QWidget* parent = nullptr);

  // Puts a menu bar above the skinned area.
  void SetMenuBar(QMenuBar* menuBar);

  // Stores the text of status line 0 or 1 and, when `invalidate`, repaints that line. Returns
  // false, changing nothing, for any other line.
  bool SetStatusText(unsigned line, const QString& text, bool invalidate);
  QString StatusText(unsigned line) const;

  // The games played and won shown on the grass; the area repaints when they change.
  void SetStatistics(int gamesPlayed, int gamesWon);
  QString StatisticsText() const;

  // Expanded shows the board view; collapsed hides it, moves the buttons and status lines up by
  // the collapse offset, makes the dialog that much shorter and shows the Expand pictures.
  void SetExpanded(bool expanded);
  bool IsExpanded() const { return expanded_; }

  // Makes the expanded dialog (menu bar and skinned area) this size, when it is larger than
  // the skin needs: the skinned area stays 1:1, centred across and at the top, with the
  // dialog's background around it. Collapsing still takes the collapse offset off its height.
  void SetDialogSize(QSize size);

  BoardView& View() { return *view_; }
  BitmapButton& ShowHintButton() { return *showHint_; }
  BitmapButton& PlayHintButton() { return *playHint_; }
  BitmapButton& StartButton() { return *start_; }
  BitmapButton& CollapseButton() { return *collapse_; }
  // The skinned area, parent of the view and the buttons.
  QWidget& SkinnedArea();

 private:
  class Area;

  void PaintSkin(QPainter& painter) const;
  void PlaceButtons();
  void FitMargins();

  QImage skin_;
  Area* area_;
  BoardView* view_;
  BitmapButton* showHint_;
  BitmapButton* playHint_;
  BitmapButton* start_;
  BitmapButton* collapse_;
  std::array<QString, kStatusLineCount> status_;
  int gamesPlayed_ = 0;
  int gamesWon_ = 0;
  bool expanded_ = true;
  QSize dialogSize_;  // invalid: the size the skin needs
};

}  // namespace brovik::ui
