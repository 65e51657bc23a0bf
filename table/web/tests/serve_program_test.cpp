// brovik-table --serve: the program serves the table with no display, prints its address,
// and refuses what it cannot do with a message.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

#include "table/table.h"
#include "table/table_renderer.h"
#include "table/web/tests/page_client.h"

namespace brovik::table::web {
namespace {

// Copies this process's environment and drops both display variables, so a served table that
// reached for a display would fail here rather than quietly use the desktop the tests run on.
QProcessEnvironment WithoutDisplay() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  env.insert("QT_QPA_PLATFORM", "offscreen");  // for the window, should an option fail to serve
  return env;
}

// Port 0 lets the system choose a free port, and the test learns it only from the first line the
// program prints. The first frame must then equal a table built in this process from the same
// seed, preset and no splash, so the deal follows from those options alone.
TEST(ServeProgram, ServesTheTableWithoutADisplay) {
  QProcess program;
  program.setProcessEnvironment(WithoutDisplay());
  program.start(BROVIK_TABLE_PROGRAM,
                {"--serve", "--port", "0", "--seed", "3", "--preset", "classic", "--no-splash"});
  ASSERT_TRUE(program.waitForStarted(kWaitMs));
  // The error output goes into the failure message, so a program that dies before printing its
  // address shows why.
  ASSERT_TRUE(QTest::qWaitFor([&] { return program.canReadLine(); }, kWaitMs))
      << program.readAllStandardError().toStdString();
  const QString line = QString::fromUtf8(program.readLine()).trimmed();
  const QRegularExpressionMatch url =
      QRegularExpression("^Serving the practice table at http://127\\.0\\.0\\.1:(\\d+)/$")
          .match(line);
  ASSERT_TRUE(url.hasMatch()) << line.toStdString();
  const auto port = static_cast<std::uint16_t>(url.captured(1).toUInt());

  PageClient page;
  ASSERT_TRUE(page.Open(port));
  ASSERT_TRUE(page.WaitForFrames(1));
  TableOptions options;
  options.seed = 3;
  options.preset = Preset::kClassic;
  options.splash = false;
  EXPECT_TRUE(page.canvas == RenderTable(Table(options).State()));
  page.Socket().close();
  ASSERT_TRUE(page.WaitForClose());

  // The program logs the page coming and, once it has seen it go, its figures.
  std::string log;
  // Standard error arrives in pieces, so each poll appends what has come and searches the whole
  // text. The leave line comes only after the program has seen the close, so the connect line must
  // already be in the log once it is found.
  const bool logged = QTest::qWaitFor(
      [&] {
        log += program.readAllStandardError().toStdString();
        return log.find("brovik-table: the page left: ") != std::string::npos;
      },
      kWaitMs);
  EXPECT_TRUE(logged) << log;
  EXPECT_NE(log.find("brovik-table: a page connected"), std::string::npos) << log;
  // The program serves until stopped, so the test sends it SIGTERM and waits, leaving no server
  // running after the test.
  program.terminate();
  ASSERT_TRUE(program.waitForFinished(kWaitMs));
}

// A listener of the test's own holds a loopback port, so the program's listen on that port must
// fail. That failure ends with exit code 1 and a message naming the address, apart from the code 2
// of refused options.
TEST(ServeProgram, RefusesAPortInUse) {
  QTcpServer holder;
  ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
  QProcess program;
  program.setProcessEnvironment(WithoutDisplay());
  program.start(BROVIK_TABLE_PROGRAM, {"--serve", "--port", QString::number(holder.serverPort())});
  ASSERT_TRUE(program.waitForFinished(kWaitMs));
  EXPECT_EQ(program.exitCode(), 1);
  EXPECT_TRUE(
      program.readAllStandardError().startsWith("brovik-table: cannot listen on 127.0.0.1"));
}

// Each case must end with exit code 2 and an error line that starts with the program's prefix and
// names the refused option.
TEST(ServeProgram, RefusesOptionsThatDoNotGoTogether) {
  struct Refusal {
    QStringList arguments;
    const char* named;  // the refusal names this option
  };
  // 65536 is one past the largest TCP port and -1 is below the smallest, so both port cases lie
  // just outside 0 to 65535.
  const Refusal cases[] = {
      {{"--port", "8000"}, "--port"},              // a port without serving
      {{"--serve", "--port", "65536"}, "--port"},  // no such port
      {{"--serve", "--port", "-1"}, "--port"},
      {{"--serve", "--grab", "table.png"}, "--grab"},  // serving has no window to grab
  };
  for (const Refusal& c : cases) {
    QProcess program;
    program.setProcessEnvironment(WithoutDisplay());
    program.start(BROVIK_TABLE_PROGRAM, c.arguments);
    const std::string context = c.arguments.join(' ').toStdString();
    ASSERT_TRUE(program.waitForFinished(kWaitMs)) << context;
    EXPECT_EQ(program.exitCode(), 2) << context;
    const QByteArray error = program.readAllStandardError();
    EXPECT_TRUE(error.startsWith("brovik-table: ") && error.contains(c.named))
        << context << ": " << error.toStdString();
  }
}

}  // namespace
}  // namespace brovik::table::web

// QProcess signals and the waits in QTest::qWaitFor run on this application's event loop, so it is
// created before any test runs.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
