// brovik: the assistant that plays Rainy Day Spider Solitaire, in its small window.
//
//   brovik [--play]
//
//   --play   starts automatic play as soon as the window is up (as pressing AutoPlay does)
//
// Brovik reads and plays the game on an X11 display: the one DISPLAY names (under Wayland, the
// XWayland display). Its own window lives on the same display, so it is never taken for the
// game. Without a display it says so in one line and ends.

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "desktop/project_info.h"
#include "platform/desktop.h"
#include "platform/x11/x11_desktop.h"
#include "play/engine.h"
#include "recognition/reference_images.h"
#include "resources/embedded_resources.h"
#include "ui/art_library.h"
#include "ui/main_dialog.h"

namespace {

using namespace brovik;

// Opens the X11 display the engine plays on, or says in one line why there is none.
std::unique_ptr<Desktop> OpenPlayDesktop() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    std::fprintf(stderr,
                 "brovik: no X11 display (DISPLAY is not set); Brovik needs one, under Wayland "
                 "through XWayland\n");
    return nullptr;
  }
  std::string error;
  std::unique_ptr<Desktop> desktop = OpenDesktop(error);
  if (!desktop) std::fprintf(stderr, "brovik: cannot use the X11 display: %s\n", error.c_str());
  return desktop;
}

}  // namespace

int main(int argc, char** argv) {
  const std::unique_ptr<Desktop> desktop = OpenPlayDesktop();
  if (!desktop) return EXIT_FAILURE;
  // The window must be an X11 window on the display the engine sees (not a Wayland surface).
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("brovik"));
  const std::string_view version = BrovikVersion();
  QApplication::setApplicationVersion(
      QString::fromUtf8(version.data(), static_cast<qsizetype>(version.size())));
  QApplication::setWindowIcon(ui::LoadIcon(ui::IconId::kApplication));
  // Closing the window ends the program (the dialog quits explicitly, also from the tray).
  QApplication::setQuitOnLastWindowClosed(false);

  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Brovik plays Rainy Day Spider Solitaire, or shows the move it would make."));
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption play(
      QStringLiteral("play"), QStringLiteral("Start automatic play as soon as the window is up."));
  parser.addOption(play);
  parser.process(app);

  const ReferenceImages images = ReferenceImages::BuiltIn();
  Engine engine(desktop->GetPlatform(), images, EmbeddedGlyphTable());

  ui::MainDialogSetup setup;
  if (auto* x11 = dynamic_cast<X11Desktop*>(desktop.get())) {
    setup.ownWindow = [x11](unsigned long long nativeId) {
      return x11->HandleOf(static_cast<unsigned long>(nativeId));
    };
  }
  ui::MainDialog dialog(engine, std::move(setup));
  dialog.show();
  if (parser.isSet(play)) {
    QTimer::singleShot(0, &dialog, [&dialog] {
      if (!dialog.IsRunning()) dialog.OnStart();
    });
  }
  return app.exec();
}
