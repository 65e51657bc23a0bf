#pragma once
// The numbers of the assistant's pictures: the skin, the button pictures, the board view's
// bitmaps and the application icon. The art generator draws each picture under its number and
// the widgets load them by these names.

namespace brovik::ui {

enum class BitmapId : int {
  // Button pictures, 76 x 24, the caption drawn in.
  kShowHintDisabled = 168,
  kShowHintPressed = 169,
  kShowHintNormal = 170,
  kPlayHintNormal = 171,
  kAutoPlayDisabled = 172,
  kAutoPlayPressed = 173,
  kAutoPlayNormal = 174,
  kCollapseDisabled = 175,
  kCollapsePressed = 176,
  kCollapseNormal = 177,
  kExpandDisabled = 178,
  kExpandPressed = 179,
  kExpandNormal = 180,
  kPlayHintDisabled = 181,
  kPlayHintPressed = 182,
  kStopNormal = 183,
  kStopDisabled = 184,
  kStopPressed = 185,
  // Board view: suit symbols (11 x 9, drawn transparent), markers (23 x 23, drawn transparent)
  // and the rank strips (143 x 14: A, 2 to 10, J, Q, K).
  kSuitClub = 565,
  kSuitDiamond = 566,
  kSuitHeart = 567,
  kSuitSpade = 568,
  kSourceMarker = 573,
  kDestinationMarker = 574,
  kRanksBlack = 575,
  kRanksRed = 576,
  // The dialog's skin, 262 x 388.
  kSkin = 577,
};

enum class IconId : int {
  kApplication = 128,
};

// The pictures of one button state: the normal picture also serves as the hover picture.
struct ButtonPictures {
  BitmapId normal;
  BitmapId pressed;
  BitmapId disabled;
};

inline constexpr ButtonPictures kShowHintPictures{
    BitmapId::kShowHintNormal, BitmapId::kShowHintPressed, BitmapId::kShowHintDisabled};
inline constexpr ButtonPictures kPlayHintPictures{
    BitmapId::kPlayHintNormal, BitmapId::kPlayHintPressed, BitmapId::kPlayHintDisabled};
inline constexpr ButtonPictures kAutoPlayPictures{
    BitmapId::kAutoPlayNormal, BitmapId::kAutoPlayPressed, BitmapId::kAutoPlayDisabled};
inline constexpr ButtonPictures kStopPictures{BitmapId::kStopNormal, BitmapId::kStopPressed,
                                              BitmapId::kStopDisabled};
inline constexpr ButtonPictures kCollapsePictures{
    BitmapId::kCollapseNormal, BitmapId::kCollapsePressed, BitmapId::kCollapseDisabled};
inline constexpr ButtonPictures kExpandPictures{BitmapId::kExpandNormal, BitmapId::kExpandPressed,
                                                BitmapId::kExpandDisabled};

}  // namespace brovik::ui
