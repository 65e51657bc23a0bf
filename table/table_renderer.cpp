/*
 * Draws a TableState into a window-sized Image. RenderTable paints either the splash alone or the
 * card table (piles, stock slots, cells, toolbar, footer), then the overlay of the current screen,
 * and last the home icon. Everything is computed from the state passed in, and nothing is kept
 * between frames. Positions come from layout and colours from palette; text, rank, suit and star
 * glyphs come from pixel_font. Hover lighting tests a rectangle against state.pointer, and on the
 * card table most of it applies only on the playing screen with no pop-up showing.
 */
#include "table/table_renderer.h"

#include <algorithm>
#include <string>

#include "table/pixel_font.h"

namespace brovik::table {

namespace {

using layout::CardRect;

// ---- Primitives (rectangles are inclusive) ------------------------------------------------------

void Fill(Image& img, Rect r, Rgb c) {
  // FillRect is given one past the right and bottom edges, which turns the inclusive Rect into an
  // exclusive span; Rect{5, 5, 5, 9} fills a column one pixel wide and five pixels tall.
  img.FillRect(r.left, r.top, r.right + 1, r.bottom + 1, c);
}

void Outline(Image& img, Rect r, Rgb c) {
  // The frame is four strips one pixel thick: top, bottom, left and right.
  Fill(img, Rect{r.left, r.top, r.right, r.top}, c);
  Fill(img, Rect{r.left, r.bottom, r.right, r.bottom}, c);
  Fill(img, Rect{r.left, r.top, r.left, r.bottom}, c);
  Fill(img, Rect{r.right, r.top, r.right, r.bottom}, c);
}

Rect Inset(Rect r, int d) {
  return Rect{r.left + d, r.top + d, r.right - d, r.bottom - d};
}

// A card-shaped plate: a filled rectangle with a one-pixel border and cut corners.
void Plate(Image& img, Rect r, Rgb fill, Rgb border) {
  // Each of the two border fills misses the four corner pixels, so the corners keep what was under
  // them. The inside, inset by one, then gets the fill colour.
  Fill(img, Rect{r.left + 1, r.top, r.right - 1, r.bottom}, border);
  Fill(img, Rect{r.left, r.top + 1, r.right, r.bottom - 1}, border);
  Fill(img, Inset(r, 1), fill);
}

// A button with a lighter strip along its top.
void Button(Image& img, Rect r, Rgb fill, Rgb strip, int stripRows, Rgb border) {
  Plate(img, r, fill, border);
  // The strip covers rows top+1 to top+stripRows inside the border, e.g. 6 rows on the
  // result-panel buttons.
  Fill(img, Rect{r.left + 1, r.top + 1, r.right - 1, r.top + stripRows}, strip);
}

void Darken(Image& img, Rect r) {
  // The rectangle is clamped to the image. Each of the three bytes of a pixel is then halved, so
  // (200, 100, 51) becomes (100, 50, 25).
  for (int y = std::max(r.top, 0); y <= std::min(r.bottom, img.Height() - 1); ++y) {
    std::uint8_t* row = img.Row(y);
    for (int x = std::max(r.left, 0); x <= std::min(r.right, img.Width() - 1); ++x) {
      for (int k = 0; k < 3; ++k) row[3 * x + k] = static_cast<std::uint8_t>(row[3 * x + k] / 2);
    }
  }
}

void FilledCircle(Image& img, Point centre, int radius, Rgb c) {
  for (int dy = -radius; dy <= radius; ++dy) {
    for (int dx = -radius; dx <= radius; ++dx) {
      // The radius/2 slack rounds the edge. For radius 4 the limit is 18, so the offset (3, 3) is
      // drawn although 9 + 9 exceeds 16. Pixels off the image are skipped.
      if (dx * dx + dy * dy <= radius * radius + radius / 2 &&
          img.Contains(centre.x + dx, centre.y + dy))
        img.Set(centre.x + dx, centre.y + dy, c);
    }
  }
}

// ---- Cards
// ---------------------------------------------------------------------------------------

Rgb Ink(const TableCard& card) {
  return card.IsRed() ? palette::kRedInk : palette::kDarkInk;
}

// The tinted panel under a face's top band, with a large suit (or court letter, or star).
void FacePanel(Image& img, Rect panel, const TableCard& card) {
  // Panels shorter than 8 rows get no picture at all.
  if (panel.Height() < 8) return;
  if (card.bonus) {
    Fill(img, panel, palette::kBonusPanel);
    // Three times the scale is used only when the star plus 4 pixels of margin fits the panel
    // height; otherwise it is two. The star is then centred both ways.
    const int scale = panel.Height() >= 3 * kStarSize + 4 ? 3 : 2;
    const int size = kStarSize * scale;
    DrawStar(
        img,
        Point{panel.left + (panel.Width() - size) / 2, panel.top + (panel.Height() - size) / 2},
        palette::kBonusSymbol, scale);
    return;
  }
  const Rgb tint = card.IsRed() ? palette::kRedPanel : palette::kBlackPanel;
  const Rgb symbol = card.IsRed() ? palette::kRedSymbol : palette::kBlackSymbol;
  Fill(img, panel, tint);
  // Jack, queen and king show their rank letter; ace to ten show a large suit glyph, sized by the
  // same 3-or-2 rule as the star.
  if (card.rank > 10) {
    const std::string letter(1, RankChar(card.rank));
    DrawTextCentred(img, panel, letter, symbol, 3);
    return;
  }
  const int scale = panel.Height() >= 3 * kSuitGlyphSize + 4 ? 3 : 2;
  const int size = kSuitGlyphSize * scale;
  DrawSuit(img,
           Point{panel.left + (panel.Width() - size) / 2, panel.top + (panel.Height() - size) / 2},
           card.suit, symbol, scale);
}

// All offsets are relative to the card's top-left corner, so one Face routine serves column, slot
// and cell cards of different layouts.
struct FaceGeometry {
  Point rank;  // top-left of the rank glyph, relative to the card's top-left
  Point suit;
  int panelTop;  // first row of the picture panel, relative to the card's top-left
};

void Face(Image& img, Rect r, const TableCard& card, const FaceGeometry& g, Rgb bonusMark) {
  // The plate comes first, then the corner glyphs, then the panel. The panel is filled last and
  // covers anything already inside its rectangle.
  Plate(img, r, palette::kWhite, palette::kCardBorder);
  const Point corner{r.left, r.top};
  // A bonus card shows a star in the rank corner, in the colour the caller passes, and has no suit
  // glyph.
  if (card.bonus) {
    DrawStar(img, Point{corner.x + g.rank.x, corner.y + g.rank.y}, bonusMark);
  } else {
    DrawRank(img, Point{corner.x + g.rank.x, corner.y + g.rank.y}, card.rank, Ink(card));
    DrawSuit(img, Point{corner.x + g.suit.x, corner.y + g.suit.y}, card.suit, Ink(card));
  }
  const int inset = layout::kPanelInset;
  FacePanel(img,
            Rect{r.left + inset, r.top + g.panelTop, r.right - inset,
                 r.bottom - layout::kPanelBottomInset},
            card);
}

void Back(Image& img, Rect r, Rgb fill, Rgb line) {
  Plate(img, r, fill, palette::kCardBorder);
  // Two nested frames, 4 and 8 pixels inside the edge.
  Outline(img, Inset(r, 4), line);
  Outline(img, Inset(r, 8), line);
}

// A closed card: the magenta (pink under the pointer) band where the reader samples it, over a
// darker body.
void ClosedBack(Image& img, Rect r, bool hover) {
  Back(img, r, hover ? palette::kPink : palette::kMagenta,
       hover ? palette::kPinkLine : palette::kMagentaLine);
  // The body starts at the panel's offset within a column card and stops 9 pixels from the other
  // edges, so the band above it keeps the back colour.
  Fill(img,
       Rect{r.left + 9, r.top + layout::kPanelTop - layout::kCardTop, r.right - 9, r.bottom - 9},
       hover ? palette::kPinkBody : palette::kPlum);
}

// Column offsets in layout are window positions of the first card, and subtracting kCardLeft and
// kCardTop makes them card-relative. Slot and cell offsets are used as they stand, with the panel
// 26 rows down.
constexpr FaceGeometry kColumnFace{Point{layout::kColumnRankOffset.x - layout::kCardLeft,
                                         layout::kColumnRankOffset.y - layout::kCardTop},
                                   Point{layout::kColumnSuitOffset.x - layout::kCardLeft,
                                         layout::kColumnSuitOffset.y - layout::kCardTop},
                                   layout::kPanelTop - layout::kCardTop};
constexpr FaceGeometry kSlotFace{layout::kSlotRankOffset, layout::kSlotSuitOffset, 26};
constexpr FaceGeometry kCellFace{layout::kCellRankOffset, layout::kCellSuitOffset, 26};

// ---- The card table
// ------------------------------------------------------------------------------

void HelpButton(Image& img, Point anchor, bool lit) {
  Fill(img, layout::HelpPlate(anchor), palette::kToolbar);
  // The ring is the part of the outer disc left showing around the inner disc, whose radius is one
  // smaller.
  FilledCircle(img, anchor, layout::kHelpButtonRadius, palette::kHelpRing);
  FilledCircle(img, anchor, layout::kHelpButtonRadius - 1,
               lit ? palette::kHelpBlueLit : palette::kHelpBlue);
  // A bold question mark.
  const Point q{anchor.x - 3, anchor.y - 3};
  // The mark is drawn twice, one pixel apart, to thicken its strokes.
  DrawText(img, q, "?", palette::kWhite);
  DrawText(img, Point{q.x + 1, q.y}, "?", palette::kWhite);
}

void HomeIcon(Image& img) {
  const Point o = layout::kHomeIconTopLeft;
  const int n = layout::kHomeIconSize;
  // The icon square is cleared to the page colour first, so the house sits on a plain ground on
  // every screen.
  Fill(img, Rect{o.x, o.y, o.x + n - 1, o.y + n - 1}, palette::kPage);
  // Roof: rows 3..11, widening by one pixel each side per row.
  for (int r = 0; r < 9; ++r)
    Fill(img, Rect{o.x + 11 - r - 1, o.y + 3 + r, o.x + 11 + r + 1, o.y + 3 + r}, palette::kWhite);
  // Roof row r reaches from o.x+10-r to o.x+12+r: 3 pixels wide at the peak and 19 at row 11. The
  // 13-pixel walls start on the row below.
  Fill(img, Rect{o.x + 5, o.y + 12, o.x + 17, o.y + 19}, palette::kWhite);
  Fill(img, Rect{o.x + 10, o.y + 14, o.x + 12, o.y + 19}, palette::kPage);  // the door
}

bool PointerOver(const TableState& s, Rect r) {
  // When the pointer is outside the window it is kNoPointer (-1, -1), which a rectangle lying
  // wholly within the image does not contain.
  return r.Contains(s.pointer);
}

void Column(Image& img, const TableState& s, int c) {
  const GameState& g = s.game;
  const auto& cards = g.columns[static_cast<std::size_t>(c)];
  const Point firstRef{layout::ColumnX(c), layout::kBoardOrigin.y};
  // Column 10 is not drawn at all until the free column is granted.
  if (c == kFreeColumn && !g.FreeColumnOpen()) return;
  if (cards.empty()) {
    // An empty column leaves an outline where its first card would sit; an empty free column also
    // gets a white square marker.
    Outline(img, CardRect(firstRef), palette::kFeltLine);
    if (c == kFreeColumn) {
      const Point m = layout::kFreeColumnMarkerTopLeft;
      Fill(img,
           Rect{m.x, m.y, m.x + layout::kFreeColumnMarkerSize - 1,
                m.y + layout::kFreeColumnMarkerSize - 1},
           palette::kWhite);
    }
    return;
  }
  const int count = static_cast<int>(cards.size());
  // While a run of this column is dragged, cards from the drag index up are left out here and
  // drawn under the pointer by DraggedCards. The clamp keeps the index within 0 to count.
  const int dragged = s.drag && s.drag->pile == c ? std::clamp(s.drag->index, 0, count) : count;
  for (int i = 0; i < dragged; ++i) {
    const TableCard& card = cards[static_cast<std::size_t>(i)];
    const Rect r = CardRect(ColumnCardRef(g, c, i));
    const bool top = i + 1 == static_cast<int>(cards.size());
    // Only the closed card on top is drawn with ClosedBack and can light up; closed cards below it
    // get the plain blue back.
    if (!card.faceUp && top) {
      // Hover shows only on the playing screen with no pop-up, so a dialog or pop-up leaves the
      // card unlit.
      const bool hover =
          s.screen == Screen::kPlaying && s.popup == Popup::kNone && PointerOver(s, r);
      ClosedBack(img, r, hover);
    } else if (!card.faceUp) {
      Back(img, r, palette::kBlueBack, palette::kBackLine);
    } else {
      Face(img, r, card, kColumnFace, palette::kColumnFaceMark);
    }
  }
}

void Slot(Image& img, int i, const StockSlot& slot) {
  const Rect r = layout::SlotRect(i);
  // Empty means no cards and no bonus, so a slot with a bonus but no cards still shows the bonus
  // card.
  if (slot.Empty()) {
    Outline(img, r, palette::kFeltLine);
    return;
  }
  if (slot.bonus) {
    // A bonus on top hides the slot whether or not the slot is open.
    Face(img, r, TableCard{0, Suit::kSpades, true, true}, kSlotFace, palette::kSlotFaceMark);
  } else if (!slot.open) {
    Back(img, r, palette::kPurple, palette::kPurpleLine);
  } else {
    // An open slot shows cards.front(), the card that goes to column 0.
    Face(img, r, slot.cards.front(), kSlotFace, palette::kSlotFaceMark);
  }
}

void Cell(Image& img, const TableState& s, int i) {
  const GameState& g = s.game;
  const Rect r = layout::CellRect(i);
  // A cell not yet granted shows an outlined CELL placeholder. This function is called only in the
  // rainy preset.
  if (!g.CellOpen(i)) {
    Outline(img, r, palette::kFeltLine);
    DrawTextCentred(img, Rect{r.left, r.bottom - 20, r.right, r.bottom - 8}, "CELL",
                    palette::kFeltLine);
    return;
  }
  // -i - 1 turns cell i into its pile number (cell 0 is pile -1), the inverse of CellIndex. A cell
  // whose card is being dragged is drawn as an empty FREE plate.
  const bool dragged = s.drag && s.drag->pile == -i - 1;
  if (g.cells[i] && !dragged) {
    Face(img, r, *g.cells[i], kCellFace, palette::kColumnFaceMark);
    return;
  }
  Plate(img, r, palette::kPaleCell, palette::kCardBorder);
  DrawTextCentred(img, Rect{r.left, r.bottom - 24, r.right, r.bottom - 12}, "FREE",
                  palette::kCardBorder);
}

void ToolbarButton(Image& img, const TableState& s, Rect r, const char* caption) {
  // Lit only on the playing screen with no pop-up, so buttons behind a dialog do not light up.
  const bool lit = s.screen == Screen::kPlaying && s.popup == Popup::kNone && PointerOver(s, r);
  // Under the pointer only the body lights up; the top strip keeps its colour.
  Button(img, r, lit ? palette::kButtonYellowLit : palette::kButtonYellow,
         palette::kButtonYellowStrip, layout::kButtonStripRows, palette::kButtonBrown);
  DrawTextCentred(img, Rect{r.left, r.top + 3, r.right, r.bottom}, caption, palette::kButtonBrown);
}

std::string Footer(const TableState& s) {
  // The preset comes from the options but the suit count from the game, e.g. "RAINY  4 SUITS
  // SEED 1   GAME 1 ...".
  std::string f = s.options.preset == Preset::kRainy ? "RAINY" : "CLASSIC";
  f += "  " + std::to_string(s.game.suitCount) + (s.game.suitCount == 1 ? " SUIT" : " SUITS");
  f += "   SEED " + std::to_string(s.options.seed);
  f += "   GAME " + std::to_string(s.gameNumber);
  f += "   LEVEL " + std::to_string(s.level);
  f += "   PLAYED " + std::to_string(s.gamesPlayed) + "  WON " + std::to_string(s.gamesWon);
  f += "   SUITS DONE " + std::to_string(s.game.completedSuits) + "/8";
  f += "   MOVES " + std::to_string(s.game.moves);
  return f;
}

void DraggedCards(Image& img, const TableState& s) {
  // Called only when s.drag holds a value. The cards are read again from the game at the drag
  // source; an index out of range or an empty cell gives nothing to draw.
  const Drag& d = *s.drag;
  std::vector<TableCard> cards;
  if (d.pile < 0) {
    if (const auto& c = s.game.cells[static_cast<std::size_t>(CellIndex(d.pile))])
      cards.push_back(*c);
  } else {
    const auto& col = s.game.columns[static_cast<std::size_t>(d.pile)];
    if (d.index >= 0 && d.index < static_cast<int>(col.size()))
      cards.assign(col.begin() + d.index, col.end());
  }
  // Subtracting the grab offset keeps the grabbed spot under the pointer. A card grabbed 20 right
  // and 10 down of its corner, with the pointer at (300, 200), has its corner drawn at (280, 190).
  const Point topLeft{s.pointer.x - d.grabOffset.x, s.pointer.y - d.grabOffset.y};
  for (std::size_t i = 0; i < cards.size(); ++i) {
    // Cards stack kFaceUpStep apart. All are drawn with Face, whatever their stored face-up flag.
    const int y = topLeft.y + static_cast<int>(i) * layout::kFaceUpStep;
    Face(img, Rect{topLeft.x, y, topLeft.x + layout::kCardWidth - 1, y + layout::kCardHeight - 1},
         cards[i], kColumnFace, palette::kColumnFaceMark);
  }
}

void NewDealBar(Image& img, const TableState& s) {
  const Rect r = layout::kNewDealBar;
  // Unlike the toolbar buttons, this bar lights without the screen and pop-up test; RenderTable
  // draws it only on the playing screen.
  const bool lit = PointerOver(s, r);
  Button(img, r, lit ? palette::kPaleYellowLit : palette::kButtonYellow,
         palette::kButtonYellowStrip, 7, palette::kButtonBrown);
  DrawTextCentred(img, Rect{r.left, r.top + 12, r.right, r.top + 24}, "NEW DEAL",
                  palette::kButtonBrown, 1);
  DrawTextCentred(img, Rect{r.left, r.top + 26, r.right, r.bottom - 2}, "SCRATCH AND DEAL AGAIN",
                  palette::kButtonBrown, 1);
}

void PopupA(Image& img) {
  const Rect p = layout::kPopupAPanel;
  Plate(img, p, Rgb{250, 244, 220}, palette::kButtonBrown);
  Fill(img, Rect{p.left + 1, p.top + 1, p.right - 1, p.top + 22}, Rgb{200, 150, 60});
  DrawText(img, Point{p.left + 10, p.top + 8}, "TIP OF THE HOUR", palette::kWhite);
  DrawText(img, Point{p.left + 12, p.top + 40}, "BUILD RUNS OF ONE SUIT:", palette::kPanelText);
  DrawText(img, Point{p.left + 12, p.top + 54}, "ONLY THEY MOVE TOGETHER.", palette::kPanelText);
  DrawText(img, layout::kPopupACloseCaptionTopLeft, "CLOSE", palette::kPanelText);
  // The striped close tab.
  const Rect tab = layout::kPopupAClose;
  for (int x = tab.left; x <= tab.right; ++x) {
    // Stripes are two pixels wide: x offsets 0 and 1 are yellow, 2 and 3 brown, 4 and 5 yellow
    // again.
    const Rgb c = ((x - tab.left) / 2) % 2 == 0 ? palette::kButtonYellow : palette::kButtonBrown;
    Fill(img, Rect{x, tab.top, x, tab.bottom}, c);
  }
}

void PopupB(Image& img) {
  const Rect p = layout::kPopupBPanel;
  Fill(img, p, Rgb{236, 240, 246});
  Outline(img, p, Rgb{40, 60, 100});
  // Title bar shaded from deep blue at the corner to lighter blue.
  for (int y = p.top; y < p.top + 25; ++y) {
    for (int x = p.left; x <= p.right; ++x) {
      // t rises by one every four columns over the first 120 columns and by one per row, so it
      // reaches at most 30 + 24 = 54. The blue channel therefore tops out at 214 and never wraps.
      const int t = std::min(x - p.left, 120) / 4 + (y - p.top);
      img.Set(x, y,
              Rgb{static_cast<std::uint8_t>(30 + t), static_cast<std::uint8_t>(70 + t),
                  static_cast<std::uint8_t>(160 + t)});
    }
  }
  DrawText(img, Point{p.left + 60, p.top + 9}, "MESSAGE", palette::kWhite);
  DrawText(img, Point{p.left + 14, p.top + 50}, "THANK YOU FOR PLAYING", Rgb{40, 50, 70});
  DrawText(img, Point{p.left + 14, p.top + 64}, "AT THE PRACTICE TABLE.", Rgb{40, 50, 70});
  Plate(img, layout::kPopupBOk, Rgb{220, 224, 230}, Rgb{90, 100, 120});
  DrawText(img, Point{layout::kPopupBCaptionTopLeft.x + 4, layout::kPopupBCaptionTopLeft.y + 2},
           "OK", Rgb{20, 30, 50});
}

void TableScene(Image& img, const TableState& s) {
  Fill(img, layout::kGameArea, palette::kFelt);
  // All eleven piles are passed; Column itself skips the free column until it is granted.
  for (int c = 0; c < kPileCount; ++c) Column(img, s, c);
  for (int i = 0; i < kSlotCount; ++i) Slot(img, i, s.game.slots[static_cast<std::size_t>(i)]);
  // Only the rainy preset has cells, so the classic table draws no cell outlines at all.
  if (s.game.preset == Preset::kRainy) {
    for (int i = 0; i < kCellCount; ++i) Cell(img, s, i);
  }
  // The toolbar is filled after the piles, so any part of a long column reaching into its
  // rectangle is painted over.
  Fill(img, layout::kToolbar, palette::kToolbar);
  ToolbarButton(img, s, layout::kNewGameButton, "NEW GAME");
  ToolbarButton(img, s, layout::kUndoButton, "UNDO");
  ToolbarButton(img, s, layout::kPauseButton, "PAUSE");
  HelpButton(img, layout::kAnchor,
             s.screen == Screen::kPlaying && s.popup == Popup::kNone &&
                 PointerOver(s, layout::HelpPlate(layout::kAnchor)));
  DrawText(img, layout::kFooterTopLeft, Footer(s), palette::kFooterText);
}

Rect TitleRow(Rect panel, int top, int height) {
  // A full-width band of the panel, starting `top` rows below the panel's top edge and `height`
  // rows tall.
  return Rect{panel.left, panel.top + top, panel.right, panel.top + top + height};
}

void ResultPanel(Image& img, const TableState& s, bool levelUp) {
  const Rect p = layout::kResultPanel;
  Plate(img, p, palette::kPanel, palette::kPanelEdge);
  // The level-up variant shows the level and games played with a NEXT button, and returns before
  // any score lines.
  if (levelUp) {
    DrawTextCentred(img, TitleRow(p, 70, 21), "LEVEL UP!", palette::kPanelEdge, 3);
    DrawTextCentred(img, TitleRow(p, 140, 14), "YOU REACHED LEVEL " + std::to_string(s.level),
                    palette::kPanelText, 2);
    DrawTextCentred(img, TitleRow(p, 190, 7), "GAMES PLAYED " + std::to_string(s.gamesPlayed),
                    palette::kPanelText);
    const Rect b = layout::kLevelUpButton;
    Button(img, b, PointerOver(s, b) ? palette::kOrangeLit : palette::kOrange,
           palette::kOrangeStrip, 6, palette::kButtonBrown);
    DrawTextCentred(img, Rect{b.left, b.top + 4, b.right, b.bottom}, "NEXT", palette::kWhite, 2);
    return;
  }
  // The win or loss mark, where the assistant looks for the loss colour.
  const Rect m = layout::LossMarkerRegion(layout::kAnchor);
  // A win draws a gold cup, stem and base, which keeps the loss colour out of the marker region.
  if (s.lastGameWon) {
    Fill(img, Rect{m.left + 3, m.top + 4, m.right - 3, m.top + 14}, palette::kGold);   // cup
    Fill(img, Rect{m.left + 8, m.top + 15, m.right - 8, m.top + 22}, palette::kGold);  // stem
    Fill(img, Rect{m.left + 4, m.top + 23, m.right - 4, m.top + 26}, palette::kGold);  // base
  } else {
    // Each of the 18 steps draws a 3×2 block on both diagonals, moving one pixel across and one
    // down.
    for (int k = 0; k < 18; ++k) {  // a heavy X
      Fill(img, Rect{m.left + 1 + k, m.top + 6 + k, m.left + 3 + k, m.top + 7 + k},
           palette::kLossMarker);
      Fill(img, Rect{m.right - 3 - k, m.top + 6 + k, m.right - 1 - k, m.top + 7 + k},
           palette::kLossMarker);
    }
  }
  DrawText(img, Point{m.right + 14, m.top + 8}, s.lastGameWon ? "YOU WON!" : "GAME OVER",
           palette::kPanelEdge, 3);
  const int suitsDone = s.game.completedSuits;
  // The score is 500 plus 100 per suit removed minus the moves, never below zero: 8 suits in 400
  // moves give 900, and 0 suits in 600 moves give 0.
  const std::string lines[] = {
      "SUITS REMOVED  " + std::to_string(suitsDone) + " OF 8",
      "MOVES  " + std::to_string(s.game.moves),
      "SCORE  " + std::to_string(std::max(0, 500 + 100 * suitsDone - s.game.moves)),
      "GAMES PLAYED  " + std::to_string(s.gamesPlayed),
      "GAMES WON  " + std::to_string(s.gamesWon),
  };
  // Five lines, 30 pixels apart, starting 100 below the panel top.
  int y = p.top + 100;
  for (const auto& line : lines) {
    DrawText(img, Point{p.left + 70, y}, line, palette::kPanelText, 2);
    y += 30;
  }
  const Rect b = layout::kScoreButton;
  Button(img, b, PointerOver(s, b) ? palette::kOrangeLit : palette::kOrange, palette::kOrangeStrip,
         6, palette::kButtonBrown);
  DrawTextCentred(img, Rect{b.left, b.top + 4, b.right, b.bottom}, "OK", palette::kWhite, 2);
}

void Prompt(Image& img, const TableState& s) {
  const Rect p = layout::kPromptPanel;
  Plate(img, p, palette::kPanel, palette::kPanelEdge);
  DrawTextCentred(img, TitleRow(p, 24, 14), "START A NEW GAME?", palette::kPanelText, 2);
  DrawTextCentred(img, TitleRow(p, 56, 7), "THIS GAME WILL COUNT AS LOST.", palette::kPanelText);
  const Rect yes = layout::kPromptYes;
  // Only YES lights under the pointer; the NO plate keeps one colour.
  Button(img, yes, PointerOver(s, yes) ? palette::kPaleYellowLit : palette::kPaleYellow,
         palette::kPaleYellowStrip, 8, palette::kButtonBrown);
  DrawTextCentred(img, Rect{yes.left, yes.top + 8, yes.right, yes.bottom}, "YES",
                  palette::kButtonBrown, 2);
  const Rect no = layout::kPromptNo;
  Plate(img, no, Rgb{210, 220, 232}, Rgb{90, 100, 120});
  DrawTextCentred(img, no, "NO", Rgb{40, 50, 70}, 2);
}

// The message has no hover lighting and reads no state, so it looks the same each time it is
// shown.
void OkMessage(Image& img) {
  const Rect p = layout::kOkPanel;
  Plate(img, p, Rgb{246, 246, 250}, Rgb{90, 100, 120});
  DrawText(img, Point{p.left + 14, p.top + 20}, "FILL EVERY COLUMN", Rgb{40, 50, 70});
  DrawText(img, Point{p.left + 14, p.top + 34}, "BEFORE DEALING.", Rgb{40, 50, 70});
  Plate(img, layout::kOkButton, Rgb{226, 232, 240}, Rgb{90, 100, 120});
  DrawTextCentred(img, layout::kOkButton, "OK", Rgb{20, 30, 50}, 2);
}

// Help and pause share this page. Help adds the rules text and pause a single line, and the button
// caption changes with them.
void Page(Image& img, const TableState& s, bool help) {
  const Rect p = layout::kPagePanel;
  Plate(img, p, palette::kPanel, palette::kPanelEdge);
  DrawTextCentred(img, TitleRow(p, 30, 21), help ? "HOW TO PLAY" : "GAME PAUSED",
                  palette::kPanelEdge, 3);
  if (help) {
    const char* lines[] = {
        "BUILD EACH SUIT FROM KING DOWN TO ACE. EIGHT SUITS WIN THE GAME.",
        "ANY CARD GOES ON A CARD ONE RANK HIGHER; SEVERAL CARDS MOVE",
        "TOGETHER ONLY WHEN THEY ARE ONE SUIT IN ORDER. ANYTHING GOES",
        "ON AN EMPTY COLUMN.",
        "PRESS A CLOSED CARD TO OPEN IT.",
        "PRESS A STOCK SLOT TO DEAL TEN CARDS, ONE ON EACH COLUMN.",
        "EVERY COLUMN MUST HOLD A CARD BEFORE YOU DEAL.",
        "PRESS A STAR CARD FOR A BONUS: TWO FREE CELLS, THEN A FREE COLUMN.",
        "",
        "UNDO TAKES BACK MOVES AND OPENED CARDS, BACK TO THE LAST DEAL.",
        "NEW GAME GIVES THIS GAME UP; IT COUNTS AS LOST.",
        "KEYS: ENTER, ESCAPE, CTRL+Z OR BACKSPACE, F2 NEW GAME, P PAUSE, F1 HELP.",
    };
    int y = p.top + 90;
    for (const char* line : lines) {
      DrawText(img, Point{p.left + 40, y}, line, palette::kPanelText);
      y += 20;
    }
  } else {
    DrawTextCentred(img, TitleRow(p, 120, 7), "THE TABLE WAITS FOR YOU.", palette::kPanelText);
  }
  const Rect b = layout::kPageButton;
  const bool lit = PointerOver(s, b);
  Plate(img, b, lit ? palette::kCaptionBlueLit : palette::kCaptionBlue, palette::kCaptionBlueEdge);
  DrawTextCentred(img, b, help ? "BACK TO GAME" : "CONTINUE GAME", palette::kWhite, 2);
}

void Splash(Image& img, const TableState& s) {
  for (int y = 0; y < img.Height(); ++y) {
    // t runs from 0 at the top to 39 on the last row, so red falls from 20 to 1, green from 44 to
    // 25 and blue from 96 to 57.
    const auto t = static_cast<std::uint8_t>(y * 40 / img.Height());
    img.FillRect(0, y, img.Width(), y + 1,
                 Rgb{static_cast<std::uint8_t>(20 - t / 2), static_cast<std::uint8_t>(44 - t / 2),
                     static_cast<std::uint8_t>(96 - t)});
  }
  const Rect title{0, 120, layout::kGameArea.right, 170};
  DrawTextCentred(img, title, "BROVIK", palette::kWhite, 7);
  DrawTextCentred(img, Rect{0, 200, layout::kGameArea.right, 214},
                  "SPIDER SOLITAIRE PRACTICE TABLE", Rgb{200, 220, 250}, 2);
  // A fan of one suit's court cards.
  const int ranks[] = {1, 11, 12, 13, 10};
  // Cards sit 68 pixels apart starting 170 left of the game area's middle; odd positions are
  // hearts and even ones spades.
  for (int i = 0; i < 5; ++i) {
    const int left = layout::kGameArea.right / 2 - 170 + 68 * i;
    const Rect r{left, 260, left + layout::kCardWidth - 1, 260 + layout::kCardHeight - 1};
    Face(img, r, TableCard{ranks[i], i % 2 ? Suit::kHearts : Suit::kSpades, true, false},
         kColumnFace, palette::kColumnFaceMark);
  }
  // Built from the options as given, whereas the card table's footer reads the dealt suit count
  // from the game.
  const std::string mode = std::string(s.options.preset == Preset::kRainy ? "RAINY" : "CLASSIC") +
                           " - " + std::to_string(s.options.suits) +
                           (s.options.suits == 1 ? " SUIT" : " SUITS") + " - SEED " +
                           std::to_string(s.options.seed);
  DrawTextCentred(img, Rect{0, 400, layout::kGameArea.right, 414}, mode, Rgb{200, 220, 250}, 2);
  // The splash uses its own anchor for the help button, and it lights without any screen test.
  HelpButton(img, layout::kSplashAnchor, PointerOver(s, layout::HelpPlate(layout::kSplashAnchor)));
  const Rect b = layout::kSplashButton;
  Plate(img, b, PointerOver(s, b) ? palette::kCaptionBlueLit : palette::kCaptionBlue,
        palette::kCaptionBlueEdge);
  DrawTextCentred(img, b, "CONTINUE", palette::kWhite, 2);
}

}  // namespace

Image RenderTable(const TableState& s) {
  // The image starts in the page colour, which stays wherever no scene paints.
  Image img(layout::kWindowWidth, layout::kWindowHeight, palette::kPage);
  // The splash replaces the table entirely; only the home icon is added over it.
  if (s.screen == Screen::kSplash) {
    Splash(img, s);
    HomeIcon(img);
    return img;
  }
  // Every other screen draws the full table first and then its overlay on top.
  TableScene(img, s);
  switch (s.screen) {
    case Screen::kPlaying:
      // On the playing screen the new-deal bar comes first, then the dragged cards over it, then
      // any pop-up over both.
      if (s.NewDealBarShown()) NewDealBar(img, s);
      if (s.drag) DraggedCards(img, s);
      if (s.popup == Popup::kA) PopupA(img);
      if (s.popup == Popup::kB) PopupB(img);
      break;
    // Help and pause cover the table with their page without darkening it.
    case Screen::kHelp:
    case Screen::kPause:
      Page(img, s, s.screen == Screen::kHelp);
      break;
    case Screen::kNewGamePrompt:
      // Dialogs halve the brightness of the game area first, so their panel stands out from the
      // table behind.
      Darken(img, layout::kGameArea);
      Prompt(img, s);
      break;
    case Screen::kOkMessage:
      Darken(img, layout::kGameArea);
      OkMessage(img);
      break;
    case Screen::kScore:
    case Screen::kLevelUp:
      Darken(img, layout::kGameArea);
      ResultPanel(img, s, s.screen == Screen::kLevelUp);
      break;
    // The splash returned earlier; this case lets the switch name every Screen value.
    case Screen::kSplash:
      break;
  }
  // The home icon is drawn last, so it sits above every screen's overlay.
  HomeIcon(img);
  return img;
}

}  // namespace brovik::table
