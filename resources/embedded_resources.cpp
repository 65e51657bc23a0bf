#include "resources/embedded_resources.h"

#include <string>
#include <string_view>
#include <vector>

#include "resources/glyph_text.h"

namespace brovik {

std::span<const std::int32_t> EmbeddedGlyphTable() {
  // Read once, the first time it is asked for, and never changed.
  static const std::vector<std::int32_t> kTable = [] {
    const std::span<const std::uint8_t> text = EmbeddedGlyphText();
    std::string error;
    auto table = ParseGlyphText(
        std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), error);
    return table ? std::move(*table) : std::vector<std::int32_t>();
  }();
  return kTable;
}

}  // namespace brovik
