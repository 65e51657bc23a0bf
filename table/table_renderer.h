#pragma once
// Draws the practice table into an Image, pixel for pixel and byte for byte the same on every
// machine. Where the assistant samples colours, the colours below are exact.

#include "platform/image.h"
#include "table/table.h"

namespace brovik::table {

namespace palette {
// Sampled by the assistant.
inline constexpr Rgb kBlueBack{85, 184, 218};         // face-down cards
inline constexpr Rgb kMagenta{183, 16, 126};          // a closed card on top of its column
inline constexpr Rgb kPink{231, 197, 223};            // the same under the pointer
inline constexpr Rgb kWhite{255, 255, 255};           // card faces
inline constexpr Rgb kPurple{117, 16, 174};           // a closed stock slot
inline constexpr Rgb kPaleCell{213, 255, 255};        // an open, empty free cell
inline constexpr Rgb kRedInk{180, 0, 0};              // red ranks and suits
inline constexpr Rgb kDarkInk{51, 51, 51};            // black ranks and suits
inline constexpr Rgb kColumnFaceMark{199, 208, 215};  // bonus emblem on a column card or cell
inline constexpr Rgb kSlotFaceMark{146, 163, 176};    // bonus emblem on a stock slot
inline constexpr Rgb kLossMarker{82, 43, 4};          // the lost game's mark on the score screen

// The rest of the look.
inline constexpr Rgb kPage{34, 40, 52};
inline constexpr Rgb kFelt{30, 96, 84};
inline constexpr Rgb kFeltLine{60, 128, 112};
inline constexpr Rgb kCardBorder{96, 104, 116};
inline constexpr Rgb kBackLine{150, 214, 236};
inline constexpr Rgb kMagentaLine{214, 90, 170};
inline constexpr Rgb kPinkLine{244, 224, 238};
// The lower body of a closed card: darker than its magenta (or pink) band, so that the sample
// a full step below a closed top card finds no second closed card.
inline constexpr Rgb kPlum{130, 20, 95};
inline constexpr Rgb kPinkBody{200, 150, 185};
inline constexpr Rgb kPurpleLine{160, 90, 210};
inline constexpr Rgb kRedPanel{247, 221, 221};
inline constexpr Rgb kRedSymbol{214, 96, 96};
inline constexpr Rgb kBlackPanel{221, 229, 240};
inline constexpr Rgb kBlackSymbol{70, 84, 110};
inline constexpr Rgb kBonusPanel{250, 234, 190};
inline constexpr Rgb kBonusSymbol{226, 170, 50};
inline constexpr Rgb kToolbar{44, 58, 74};
inline constexpr Rgb kButtonYellow{240, 196, 64};
inline constexpr Rgb kButtonYellowStrip{255, 232, 140};
inline constexpr Rgb kButtonYellowLit{255, 214, 96};
inline constexpr Rgb kButtonBrown{110, 70, 30};
inline constexpr Rgb kHelpBlue{52, 120, 200};
inline constexpr Rgb kHelpBlueLit{100, 170, 240};
inline constexpr Rgb kHelpRing{24, 64, 120};
inline constexpr Rgb kCaptionBlue{40, 110, 210};
inline constexpr Rgb kCaptionBlueLit{70, 140, 235};
inline constexpr Rgb kCaptionBlueEdge{20, 60, 140};
inline constexpr Rgb kPanel{248, 244, 230};
inline constexpr Rgb kPanelEdge{150, 100, 40};
inline constexpr Rgb kPanelText{60, 50, 40};
inline constexpr Rgb kOrange{240, 130, 30};
inline constexpr Rgb kOrangeLit{255, 160, 60};
inline constexpr Rgb kOrangeStrip{255, 190, 110};
inline constexpr Rgb kPaleYellow{255, 236, 150};
inline constexpr Rgb kPaleYellowLit{255, 244, 190};
inline constexpr Rgb kPaleYellowStrip{255, 250, 214};
inline constexpr Rgb kGold{232, 184, 48};
inline constexpr Rgb kFooterText{150, 160, 175};
}  // namespace palette

Image RenderTable(const TableState& state);

}  // namespace brovik::table
