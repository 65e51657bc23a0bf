// brovik-table: the practice table in a real window, playable with the mouse.
//
//   brovik-table [--seed N] [--preset rainy|classic] [--suits 1|2|4] [--popups] [--no-splash]
//                [--grab FILE.png]   (save the first frame shown and quit; for screenshots)
//                [--serve [--port N]]   (no window: serve the table as a web page on the
//                                        loopback interface, port N or a free one)
//
// The command line is read before Qt starts, so --help and refused arguments need no display;
// Qt's own options are not taken (its environment variables, such as QT_QPA_PLATFORM, are).

#include <QApplication>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QTimer>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "table/app/table_command_line.h"
#include "table/app/table_window.h"
#include "table/web/table_server.h"

namespace brovik::table {
namespace {

// How long the window shows before --grab saves it.
constexpr int kGrabDelayMs = 500;

struct ProgramOptions {
  TableOptions table;
  std::string grab;  // empty: play
  bool serve = false;
  std::uint16_t port = 0;  // 0: a free port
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
  CLI::Option* grab =
      app.add_option("--grab", o.grab, "save the first frame shown to FILE and quit")
          ->option_text("FILE.png")
          ->check(
              [](const std::string& path) { return FileKindError(path, WritableImageKinds()); });
  CLI::Option* serve =
      app.add_flag("--serve", o.serve,
                   "open no window: serve the table as a web page on the loopback interface")
          ->excludes(grab);
  tools::AddNumber(app, "--port", o.port, "the port --serve listens on (default: a free one)")
      ->needs(serve);
}

// Serves the table until the program is ended; prints the address to open.
int Serve(const TableOptions& options, std::uint16_t port) {
  // The server logs each refusal itself; Qt's own warning for a refused WebSocket handshake
  // blames a missing signal connection and would only mislead.
  QLoggingCategory::setFilterRules("qt.httpserver.warning=false");
  web::TableServer server(options, [](const std::string& line) {
    std::fprintf(stderr, "brovik-table: %s\n", line.c_str());
  });
  std::string error;
  if (!server.Listen(port, error)) {
    std::fprintf(stderr, "brovik-table: %s\n", error.c_str());
    return 1;
  }
  std::printf("Serving the practice table at %s\n", server.Url().c_str());
  std::fflush(stdout);
  return QCoreApplication::exec();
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

  // Serving needs no display: the application is a plain core application then.
  if (options.serve) {
    QCoreApplication app(argc, argv);
    return Serve(options.table, options.port);
  }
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
