/*
 * Converts a GameState to and from its line-based text form. FormatGame writes one item per line.
 * ReadItemLines splits a text into lines, cuts '#' comments and hands each line's first word and
 * remainder to a callback. ParseGame passes ParseGameLine as that callback to fill a default
 * GameState, then checks rules that span items. ParseGameLine stands alone, so other readers can
 * try their own items before it.
 */
#include "table/game_text.h"

#include <sstream>
#include <vector>

namespace brovik::table {

namespace {

std::vector<std::string> Words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> words;
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

// std::stoi throws on text that is not a number or is out of int range, and both cases are caught.
// The used-count check refuses trailing characters: "3x" fails, while "07" gives 7.
bool ParseInt(const std::string& s, int lo, int hi, int& out) {
  try {
    std::size_t used = 0;
    const int v = std::stoi(s, &used);
    if (used != s.size() || v < lo || v > hi) return false;
    out = v;
    return true;
  } catch (...) {
    return false;
  }
}

// Each card carries its own leading space, so an empty pile formats as "column 0:" and one card as
// "column 0: 5h".
std::string Cards(const std::vector<TableCard>& cards) {
  std::string s;
  for (const auto& c : cards) s += " " + CardToken(c);
  return s;
}

}  // namespace

std::string FormatGame(const GameState& g) {
  std::ostringstream out;
  out << "preset " << (g.preset == Preset::kRainy ? "rainy" : "classic") << "\n";
  out << "suits " << g.suitCount << "\n";
  out << "bonuses " << g.bonusesGranted << "\n";
  out << "completed " << g.completedSuits << "\n";
  out << "moves " << g.moves << "\n";
  out << "opens " << g.opens << "\n";
  for (int c = 0; c < kPileCount; ++c) out << "column " << c << ":" << Cards(g.columns[c]) << "\n";
  for (int s = 0; s < kSlotCount; ++s) {
    const auto& slot = g.slots[s];
    out << "slot " << s << ": " << (slot.open ? "open" : "closed") << (slot.bonus ? " bonus" : "")
        << Cards(slot.cards) << "\n";
  }
  for (int i = 0; i < kCellCount; ++i) {
    // Cells are lettered from 'A'; the parser reads back only A and B.
    out << "cell " << static_cast<char>('A' + i) << ": "
        << (g.cells[i] ? CardToken(*g.cells[i]) : std::string("empty")) << "\n";
  }
  return out.str();
}

bool ParseGameLine(const std::string& key, const std::string& rest, GameState& g,
                   std::string& error) {
  const std::vector<std::string> words = Words(rest);
  // The item must be exactly one word within [lo, hi]; any other value sets the message and
  // returns false.
  auto single_int = [&](int lo, int hi, int& out) {
    if (words.size() == 1 && ParseInt(words[0], lo, hi, out)) return true;
    error = "bad value for " + key + ": " + rest;
    return false;
  };
  if (key == "preset") {
    if (words.size() == 1 && (words[0] == "rainy" || words[0] == "classic")) {
      g.preset = words[0] == "rainy" ? Preset::kRainy : Preset::kClassic;
      return true;
    }
    error = "preset must be rainy or classic";
    return false;
  }
  if (key == "suits") {
    int n = 0;
    if (!single_int(1, 4, n)) return false;
    // The range 1 to 4 is checked first, then 3 is refused on its own.
    if (n == 3) {
      error = "suits must be 1, 2 or 4";
      return false;
    }
    g.suitCount = n;
    return true;
  }
  if (key == "bonuses") return single_int(0, kBonusCount, g.bonusesGranted);
  if (key == "completed") return single_int(0, kSuitsToWin, g.completedSuits);
  if (key == "moves") return single_int(0, 1 << 30, g.moves);
  if (key == "opens") return single_int(0, 1 << 30, g.opens);

  // "column N:", "slot N:", "cell A:" carry their index before the colon.
  const auto colon = rest.find(':');
  // Every item that is not a plain number or preset carries an index before a colon; without a
  // colon the key cannot be one of them.
  if (colon == std::string::npos) {
    error = "unknown item: " + key;
    return false;
  }
  // The index is the first word before the colon, or "" when there is none, which ParseInt
  // refuses. For "column 3: 5h -Kc" the index is "3" and the items are "5h" and "-Kc".
  const std::string index =
      Words(rest.substr(0, colon)).empty() ? "" : Words(rest.substr(0, colon))[0];
  const std::vector<std::string> items = Words(rest.substr(colon + 1));
  // Appends the cards from items[first] onward; at a bad token it stops, leaving the cards before
  // it appended.
  auto cards_from = [&](std::size_t first, std::vector<TableCard>& out) {
    for (std::size_t i = first; i < items.size(); ++i) {
      const auto card = CardFromToken(items[i]);
      if (!card) {
        error = "bad card: " + items[i];
        return false;
      }
      out.push_back(*card);
    }
    return true;
  };
  if (key == "column") {
    int c = 0;
    if (!ParseInt(index, 0, kPileCount - 1, c)) {
      error = "bad column: " + index;
      return false;
    }
    // Clearing first makes a repeated column line replace the pile instead of adding to it.
    g.columns[c].clear();
    return cards_from(0, g.columns[c]);
  }
  if (key == "slot") {
    int s = 0;
    if (!ParseInt(index, 0, kSlotCount - 1, s)) {
      error = "bad slot: " + index;
      return false;
    }
    // A fresh slot keeps the defaults for whatever the line leaves out. The words must come in the
    // order open|closed, then bonus: "bonus open" reads "open" as a card and fails.
    StockSlot slot;
    std::size_t i = 0;
    if (i < items.size() && (items[i] == "open" || items[i] == "closed"))
      slot.open = items[i++] == "open";
    if (i < items.size() && items[i] == "bonus") {
      slot.bonus = true;
      ++i;
    }
    if (!cards_from(i, slot.cards)) return false;
    if (slot.cards.size() > static_cast<std::size_t>(kCardsPerDeal)) {
      error = "a slot holds at most 10 cards";
      return false;
    }
    // Stock cards are stored face up whether or not the text marked them with '-'.
    for (auto& c : slot.cards) c.faceUp = true;
    g.slots[s] = slot;
    return true;
  }
  if (key == "cell") {
    if (index != "A" && index != "B") {
      error = "cell must be A or B";
      return false;
    }
    const int i = index == "A" ? 0 : 1;
    if (items.size() == 1 && items[0] == "empty") {
      g.cells[i].reset();
      return true;
    }
    std::vector<TableCard> one;
    if (!cards_from(0, one)) return false;
    // Exactly one card, and not a bonus card, is allowed in a cell.
    if (one.size() != 1 || one[0].bonus) {
      error = "a cell holds one card";
      return false;
    }
    one[0].faceUp = true;
    g.cells[i] = one[0];
    return true;
  }
  error = "unknown item: " + key;
  return false;
}

// The counter advances on every line, blank and comment lines included, so the number in an error
// matches the line in the text.
bool ReadItemLines(const std::string& text, std::string& error, const ItemReader& item) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    const auto hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string key;
    if (!(words >> key)) continue;
    std::string rest;
    std::getline(words, rest);
    // rest keeps its leading whitespace; the item readers split it into words themselves.
    if (!item(key, rest, error)) {
      error = "line " + std::to_string(number) + ": " + error;
      return false;
    }
  }
  return true;
}

std::optional<GameState> ParseGame(const std::string& text, std::string& error) {
  GameState g;
  const bool read = ReadItemLines(
      text, error, [&g](const std::string& key, const std::string& rest, std::string& itemError) {
        return ParseGameLine(key, rest, g, itemError);
      });
  if (!read) return std::nullopt;
  // These checks wait until every line is read, because items may come in any order: "cell A: 7c"
  // may come before the "bonuses 1" that opens cell A.
  for (int i = 0; i < kCellCount; ++i) {
    if (g.cells[i] && !g.CellOpen(i)) {
      error = "a card lies in a cell that has not been granted";
      return std::nullopt;
    }
  }
  if (!g.FreeColumnOpen() && !g.columns[kFreeColumn].empty()) {
    error = "column 10 holds cards before it has been granted";
    return std::nullopt;
  }
  return g;
}

}  // namespace brovik::table
