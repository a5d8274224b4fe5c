#pragma once

#include <string>

namespace qv {

// The folder where the program keeps its own files (settings, catalog list, ignore list, drive
// letters), as an absolute host path ending in '/': $QUORVANE_HOME when set (relative to the
// working folder, so QUORVANE_HOME=. keeps a portable copy's files where it is started), else
// $XDG_DATA_HOME/quorvane when that is absolute, else $HOME/.local/share/quorvane (the home of
// the user's account entry when $HOME is unset). Empty when no home folder can be found.
std::string ProgramHomeHostPath();

// Makes the folder and any missing parents; false when it is not a folder afterwards.
bool MakeProgramHome(const std::string& hostPath);

// Why the program cannot keep its files in the folder, in the system's words (its error text):
// the folder is made when missing, then a file of its own is written and removed in it, as large
// as the smallest file the program keeps there, so that a full disk tells too. Empty when all
// of it works.
std::string ProgramHomeProblem(const std::string& hostPath);

} // namespace qv
