// orvisto: the dispatching program.
#include <QApplication>

#include "program/shell/app/ExitSignals.h"
#include "program/shell/app/TelvaneApp.h"

int main(int argc, char** argv) {
  // First of all, so that a termination signal during start-up waits for the exit.
  shell::InstallExitSignalHandlers();
  QApplication app(argc, argv);
  // The main window hides to the notification area; closing the last window never ends the program.
  QApplication::setQuitOnLastWindowClosed(false);
  QStringList arguments = QApplication::arguments();
  arguments.removeFirst();
  shell::CTelvaneApp telvane;
  if (!telvane.InitInstance(arguments)) return 1;
  return QApplication::exec();
}
