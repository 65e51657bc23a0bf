// brovik-capture-references: captures the reference images and glyph sets of the recognisers
// from the practice table and writes them as the sources of the resources library.
//
//   brovik-capture-references RESOURCES_DIR
//
// writes RESOURCES_DIR/reference_bitmaps.cpp and RESOURCES_DIR/glyph_table.cpp. The output
// depends only on the table's rendering, so running it again gives the same bytes.

#include <cstdio>
#include <fstream>
#include <string>

#include "tools/recognition/reference_capture.h"

namespace {

bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  if (!out) {
    std::fprintf(stderr, "brovik-capture-references: cannot write %s\n", path.c_str());
    return false;
  }
  std::printf("wrote %s\n", path.c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: brovik-capture-references RESOURCES_DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  const bool ok =
      WriteText(dir + "/reference_bitmaps.cpp",
                brovik::ReferenceBitmapsSource(brovik::CaptureReferenceImages())) &&
      WriteText(dir + "/glyph_table.cpp", brovik::GlyphTableSource(brovik::CaptureGlyphTable()));
  return ok ? 0 : 1;
}
