// Renders the user guide from Markdown into the HTML page that Help > Instructions opens.
//
//   brovik-render-user-guide user-guide.md user-guide.html

#include <QFile>
#include <QGuiApplication>
#include <QTextDocument>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s GUIDE.md GUIDE.html\n", argv[0]);
    return 2;
  }
  // Text layout needs an application object, not a display.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  QFile in(argv[1]);
  if (!in.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  QTextDocument document;
  document.setMarkdown(QString::fromUtf8(in.readAll()));
  document.setMetaInformation(QTextDocument::DocumentTitle, "Brovik user guide");
  QFile out(argv[2]);
  const QByteArray html = document.toHtml().toUtf8();
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(html) != html.size()) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
