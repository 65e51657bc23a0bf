#pragma once
// Screenshots as files: BMP and PNG images read into a 24-bit Image.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/image.h"

namespace brovik {

// Screenshots larger than this on either side are refused.
inline constexpr int kMaxScreenshotSide = 8192;

// Decodes a PNG file (any colour type and depth; transparency is dropped). Malformed input
// gives nullopt and a message in `error`.
std::optional<Image> DecodePng(std::span<const std::uint8_t> bytes, std::string& error);

// Reads a BMP or PNG file, told apart by its first bytes. Anything but a readable regular file
// of either kind (a directory, a device, a truncated image) gives nullopt and a message.
std::optional<Image> ReadScreenshot(const std::string& path, std::string& error);

}  // namespace brovik
