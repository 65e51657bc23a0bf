// brovik-capture-references: captures the reference images and glyph sets of the recognisers
// from the practice table and writes them as the files of resources/ the program is built with.
//
//   brovik-capture-references RESOURCES_DIR
//
// writes RESOURCES_DIR/references/NUMBER-NAME.bmp for every reference image (removing other
// images there) and RESOURCES_DIR/glyphs.txt. The output depends only on the table's
// rendering, so running it again gives the same bytes.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "tools/recognition/reference_capture.h"

namespace {

namespace fs = std::filesystem;

constexpr int kExitFailed = 1;
constexpr int kExitBadArguments = 2;

bool WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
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
  CLI::App app(
      "Captures the reference images and glyph sets of the recognisers from the practice table "
      "and writes them into the resources folder the program is built with.",
      "brovik-capture-references");
  std::string dir;
  app.add_option("RESOURCES_DIR", dir, "The resources folder of the sources")
      ->required()
      ->check(CLI::ExistingDirectory);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::printf("%s", app.help().c_str());
    return 0;
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "brovik-capture-references: %s\nRun with --help for usage.\n", e.what());
    return kExitBadArguments;
  }

  const fs::path references = fs::path(dir) / brovik::kReferenceFolder;
  std::error_code code;
  fs::create_directories(references, code);
  std::set<std::string> written;
  bool ok = true;
  for (const brovik::CapturedImage& image : brovik::CaptureReferenceImages()) {
    const std::string name = brovik::ReferenceFileName(image.number);
    const std::vector<std::uint8_t> bmp = brovik::EncodeBmp(image.image);
    ok = WriteBytes(references / name, std::string(bmp.begin(), bmp.end())) && ok;
    written.insert(name);
  }
  // Images of an older capture that this one no longer makes.
  for (const auto& entry : fs::directory_iterator(references, code)) {
    const fs::path& path = entry.path();
    if (path.extension() == ".bmp" && !written.contains(path.filename().string())) {
      fs::remove(path, code);
      std::printf("removed %s\n", path.c_str());
    }
  }
  ok = WriteBytes(fs::path(dir) / brovik::kGlyphFile,
                  brovik::GlyphTableText(brovik::CaptureGlyphTable())) &&
       ok;
  return ok ? 0 : kExitFailed;
}
