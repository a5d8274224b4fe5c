#pragma once

#include <memory>
#include <string>

class QApplication;
class TfMain;

// The program's entry and the steps it takes, each on its own so that tests take the same ones.
namespace qv {

// The program's units start up: the home folder is made, the application values are set for the
// running program file and its home folder.
void StartUnits();

// Application title, the fonts the window names and Qt's Chinese translations.
void PrepareApplication();

// Qt's translations of its own texts into Chinese, once, where the system has them.
void InstallQtTranslations();

// The start-up notice's text.
std::string StartupNoticeText();

// Shows the notice; false when the user answers Cancel (or closes it).
bool ShowStartupNotice();

// The message that the home folder cannot hold the program's files, naming it and the reason.
std::string UnusableHomeText(const std::string& folder, const std::string& reason);

// Once the notice is accepted: tells the user when the home folder cannot be made or written, so
// that the session's settings and list of databases would be lost at the close.
void ReportUnusableHome();

// Creates the main window (running its creation steps).
std::unique_ptr<TfMain> CreateMainWindow();

// Shows the notice, then (unless it is cancelled) reports an unusable home folder, lets the drive
// letters file be written and shows the main window until it closes; returns the program's exit
// code. The application object must exist.
int RunProgram();

} // namespace qv

// Notice, window, message loop; returns the program's exit code.
int QuorvaneMain(int argc, char** argv);
