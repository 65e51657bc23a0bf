#pragma once
// The reference images of the game, by resource number, decoded once from the BMP bytes
// built into the program.

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "platform/image.h"
#include "resources/embedded_resources.h"

namespace brovik {

// Reference image numbers.
inline constexpr int kImageLogo16Bit = 132;      // logo lettering, 16-bit displays
inline constexpr int kImageBlueCorner = 133;     // shaded corner, other displays
inline constexpr int kImageNewGameButton = 134;  // pale yellow button top, two looks
inline constexpr int kImageNewGameButtonLit = 135;
inline constexpr int kImageOkCaption16Bit = 136;  // caption OK, 16-bit displays
inline constexpr int kImageOkCaption = 137;       // caption OK, other displays
inline constexpr int kImageHelpButton = 187;      // the anchor: help button, three looks
inline constexpr int kImagePopupPattern = 190;    // yellow and brown pattern
inline constexpr int kImageOkButton = 194;        // caption OK of the message
inline constexpr int kImagePlayingBar = 195;      // yellow bar strip, two looks
inline constexpr int kImagePlayingBarLit = 196;
inline constexpr int kImageHelpButtonLit = 197;
inline constexpr int kImageBonusColumnMarker = 198;  // 11 x 11 white square
inline constexpr int kImageHelpButtonDark = 199;
inline constexpr int kImageScoreButton = 200;  // orange button, plain and lit
inline constexpr int kImageScoreButtonLit = 201;
inline constexpr int kImageLevelUpButton = 202;  // wide orange button, plain and lit
inline constexpr int kImageLevelUpButtonLit = 203;
inline constexpr int kImageNewDealBar = 204;  // yellow bar strip, two looks
inline constexpr int kImageNewDealBarLit = 205;
inline constexpr int kImageContinueCaption = 986;  // CONTINUE, white on blue, two looks
inline constexpr int kImageContinueCaptionLit = 987;
inline constexpr int kImageBackToGame = 989;  // parts of BACK TO GAME
inline constexpr int kImageBackToGameLit = 990;
inline constexpr int kImageContinueGame = 991;  // parts of CONTINUE GAME
inline constexpr int kImageContinueGameLit = 992;

// Every reference image the recognisers use.
inline constexpr std::array<int, 26> kReferenceImageNumbers = {
    kImageLogo16Bit,         kImageBlueCorner,         kImageNewGameButton, kImageNewGameButtonLit,
    kImageOkCaption16Bit,    kImageOkCaption,          kImageHelpButton,    kImagePopupPattern,
    kImageOkButton,          kImagePlayingBar,         kImagePlayingBarLit, kImageHelpButtonLit,
    kImageBonusColumnMarker, kImageHelpButtonDark,     kImageScoreButton,   kImageScoreButtonLit,
    kImageLevelUpButton,     kImageLevelUpButtonLit,   kImageNewDealBar,    kImageNewDealBarLit,
    kImageContinueCaption,   kImageContinueCaptionLit, kImageBackToGame,    kImageBackToGameLit,
    kImageContinueGame,      kImageContinueGameLit};

class ReferenceImages {
 public:
  ReferenceImages() = default;
  // Decodes every entry; an entry that does not decode is left out and noted in `Errors`.
  explicit ReferenceImages(std::span<const EmbeddedBitmap> bitmaps);

  void Add(int number, Image image) { images_[number] = std::move(image); }

  // The image with that number; null when there is none (searches for it then fail).
  const Image* LoadReferenceBitmap(int number) const;

  const std::vector<std::string>& Errors() const { return errors_; }

  // The images built into the program.
  static ReferenceImages BuiltIn() { return ReferenceImages(EmbeddedReferenceBitmaps()); }

 private:
  std::map<int, Image> images_;
  std::vector<std::string> errors_;
};

}  // namespace brovik
