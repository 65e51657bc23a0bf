// brovik-table: the practice table in a real window, playable with the mouse.
//
//   brovik-table [--seed N] [--preset rainy|classic] [--suits 1|2|4] [--popups] [--no-splash]
//                [--grab FILE.png]   (save the first frame shown and quit; for screenshots)

#include <QApplication>
#include <QTimer>
#include <cstdio>

#include "table/app/table_window.h"

namespace {

int Usage() {
  std::fprintf(
      stderr,
      "usage: brovik-table [--seed N] [--preset rainy|classic] [--suits 1|2|4] [--popups]\n"
      "                    [--no-splash] [--grab FILE.png]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace brovik::table;
  QApplication app(argc, argv);
  TableOptions options;
  QString grab;
  const QStringList args = app.arguments();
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
    } else {
      return Usage();
    }
  }
  TableWindow window(options);
  window.show();
  if (!grab.isEmpty()) {
    QTimer::singleShot(500, &window, [&window, grab] {
      const bool saved = window.grab().save(grab);
      QApplication::exit(saved ? 0 : 1);
    });
  }
  return app.exec();
}
