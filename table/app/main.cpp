// brovik-table: the practice table in a real window, playable with the mouse.
//
//   brovik-table [--seed N] [--preset rainy|classic] [--suits 1|2|4] [--popups] [--no-splash]
//                [--grab FILE.png]   (save the first frame shown and quit; for screenshots)
//                [--serve [--port N]]   (no window: serve the table as a web page on the
//                                        loopback interface, port N or a free one)

#include <QApplication>
#include <QLoggingCategory>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "table/app/table_window.h"
#include "table/web/table_server.h"

namespace {

int Usage() {
  std::fprintf(
      stderr,
      "usage: brovik-table [--seed N] [--preset rainy|classic] [--suits 1|2|4] [--popups]\n"
      "                    [--no-splash] [--grab FILE.png] [--serve [--port N]]\n");
  return 2;
}

// Serves the table until the program is ended; prints the address to open.
int Serve(const brovik::table::TableOptions& options, std::uint16_t port) {
  // The server logs each refusal itself; Qt's own warning for a refused WebSocket handshake
  // blames a missing signal connection and would only mislead.
  QLoggingCategory::setFilterRules("qt.httpserver.warning=false");
  brovik::table::web::TableServer server(options, [](const std::string& line) {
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

int main(int argc, char** argv) {
  using namespace brovik::table;
  // Serving needs no display: the application is a plain core application then.
  const bool serve = std::any_of(argv + 1, argv + argc,
                                 [](const char* a) { return std::strcmp(a, "--serve") == 0; });
  const std::unique_ptr<QCoreApplication> app = serve
                                                    ? std::make_unique<QCoreApplication>(argc, argv)
                                                    : std::make_unique<QApplication>(argc, argv);
  TableOptions options;
  QString grab;
  std::optional<std::uint16_t> port;
  const QStringList args = QCoreApplication::arguments();
  for (qsizetype i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--seed" && hasValue) {
      bool ok = false;
      options.seed = args[++i].toULongLong(&ok);
      if (!ok) return Usage();
    } else if (a == "--preset" && hasValue) {
      const QString p = args[++i];
      if (p != "rainy" && p != "classic") return Usage();
      options.preset = p == "rainy" ? Preset::kRainy : Preset::kClassic;
    } else if (a == "--suits" && hasValue) {
      options.suits = args[++i].toInt();
      if (options.suits != 1 && options.suits != 2 && options.suits != 4) return Usage();
    } else if (a == "--popups") {
      options.popups = true;
    } else if (a == "--no-splash") {
      options.splash = false;
    } else if (a == "--grab" && hasValue) {
      grab = args[++i];
    } else if (a == "--serve") {
      // Taken above.
    } else if (a == "--port" && hasValue) {
      bool ok = false;
      port = args[++i].toUShort(&ok);
      if (!ok) return Usage();
    } else {
      return Usage();
    }
  }
  if (serve) return grab.isEmpty() ? Serve(options, port.value_or(0)) : Usage();
  if (port) return Usage();
  TableWindow window(options);
  window.show();
  if (!grab.isEmpty()) {
    QTimer::singleShot(500, &window, [&window, grab] {
      const bool saved = window.grab().save(grab);
      QApplication::exit(saved ? 0 : 1);
    });
  }
  return QCoreApplication::exec();
}
