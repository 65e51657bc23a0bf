#pragma once
// The fonts of the assistant's window, in one place.
//
// The classic dialog asked for Arial and MS Sans Serif, which a Linux desktop does not have.
// Brovik asks for faces Debian ships (scripts/install-packages installs them): Nimbus Sans
// (fonts-urw-base35), a Helvetica design with the metrics Arial shares, for the statistics, with
// Liberation Sans (fonts-liberation2, drawn to Arial's metrics) as the second choice; and DejaVu
// Sans (fonts-dejavu-core), which stays legible at very small sizes, for the tiny texts and the
// button captions. Sizes given as a classic font height are cell heights (ascent plus descent),
// so the text takes the room the dialog's layout gives it.

#include <QFont>

namespace brovik::ui {

// "Games: ... Won: ...": bold, 18 pixels high.
QFont StatisticsFont();
// The two status lines: the desktop's default face at 11 pixels.
QFont StatusFont();
// The board view's "Undo" caption.
QFont UndoFont();
// The about dialog's notices: light, 11 pixels high.
QFont SmallPrintFont();

// The largest font of `base`'s faces and weight whose cell height is at most `cellHeight`.
QFont WithCellHeight(QFont base, int cellHeight);

}  // namespace brovik::ui
