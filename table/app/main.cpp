// brovik-table: the practice table in a real window, playable with the mouse.
//
//   brovik-table [--seed N] [--preset rainy|classic] [--suits 1|2|4] [--popups] [--no-splash]
//                [--grab FILE.png]   (save the first frame shown and quit; for screenshots)
//
// The command line is read before Qt starts, so --help and refused arguments need no display;
// Qt's own options are not taken (its environment variables, such as QT_QPA_PLATFORM, are).

#include <QApplication>
#include <QImageWriter>
#include <QTimer>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "table/app/table_command_line.h"
#include "table/app/table_window.h"

namespace brovik::table {
namespace {

// How long the window shows before --grab saves it.
constexpr int kGrabDelayMs = 500;

struct ProgramOptions {
  TableOptions table;
  std::string grab;  // empty: play
};

// The image kinds Qt can write here, by file extension.
std::vector<std::string> WritableImageKinds() {
  std::vector<std::string> kinds;
  for (const QByteArray& format : QImageWriter::supportedImageFormats())
    kinds.push_back(format.toLower().toStdString());
  return kinds;
}

void AddOptions(CLI::App& app, ProgramOptions& o) {
  tools::StrictParser(app);
  AddTableOptions(app, o.table);
  app.add_flag("--popups", o.table.popups, "bring up pop-ups on their seeded schedule");
  app.add_flag_callback(
      "--no-splash", [&o] { o.table.splash = false; }, "start on the card table");
  app.add_option("--grab", o.grab, "save the first frame shown to FILE and quit")
      ->option_text("FILE.png")
      ->check([](const std::string& path) { return FileKindError(path, WritableImageKinds()); });
}

}  // namespace
}  // namespace brovik::table

int main(int argc, char** argv) {
  using namespace brovik::table;
  CLI::App cli("The practice table: two-deck Spider Solitaire, played with the mouse.",
               "brovik-table");
  ProgramOptions options;
  AddOptions(cli, options);
  if (const std::optional<int> status = brovik::tools::ParseCommandLine(cli, argc, argv))
    return *status;

  QApplication app(argc, argv);
  TableWindow window(options.table);
  window.show();
  if (!options.grab.empty()) {
    const QString grab = QString::fromStdString(options.grab);
    QTimer::singleShot(kGrabDelayMs, &window, [&window, grab] {
      const bool saved = window.grab().save(grab);
      if (!saved) std::cerr << "brovik-table: cannot write " << grab.toStdString() << "\n";
      QApplication::exit(saved ? 0 : 1);
    });
  }
  return app.exec();
}
