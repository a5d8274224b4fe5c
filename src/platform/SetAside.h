#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// What a deletion sets aside in the user's folder while it looks at it: a private folder,
// ".qv-deleting-<token>-<n>" beside the file, holding the file under its own name. The folder is
// made fresh and locked by the deletion that made it, so that a move into it never replaces
// anything on any file system, and a folder listing can tell a deletion that was stopped (its
// folder unlocked) from one that goes on.
namespace qv {

// True for the names of set-aside folders, and for the private names earlier versions gave
// set-aside files themselves (".qv-deleting-<pid>-<n>").
bool IsSetAsideName(std::string_view name);

// A set-aside folder made in a folder, locked while the object lives, removed with it when it
// is empty.
class SetAsideFolder
{
  public:
    explicit SetAsideFolder(int folder);
    ~SetAsideFolder();
    SetAsideFolder(const SetAsideFolder&) = delete;
    SetAsideFolder& operator=(const SetAsideFolder&) = delete;

    // The folder's descriptor, or -1 when it could not be made (Error() holds the errno).
    int Fd() const { return m_fd; }
    int Error() const { return m_error; }

  private:
    int m_folder;
    int m_fd = -1;
    int m_error = 0;
    std::string m_name;
};

// Moves an entry to a name that nothing has, and never replaces what has it: renameat2 with
// RENAME_NOREPLACE; where the file system lacks the flag, a hard link then the old name dropped;
// where it lacks hard links too (many FUSE and network file systems), a rename into a name just
// looked up as free, the narrowest the file system allows. False with errno EEXIST when the name
// is taken.
bool MoveWithoutReplacing(int fromFolder, const std::string& from, int toFolder, const std::string& to);

// Puts an entry back under name in folder without replacing anything; when that name is taken,
// beside it under a visible name made from it ("IMG_0001 (未删除).JPG", then "(未删除 2)", ...).
// Returns the name it has now, or empty when it could not be moved at all (errno set).
std::string PutBack(int fromFolder, const std::string& from, int folder, const std::string& name);

// Puts back what the set-aside entry of that name in folder holds, each file under its own name
// or beside it (PutBack), and removes the emptied set-aside folder; nothing while the deletion
// that made it still runs. An old-style set-aside file, whose own name is not known, is given a
// visible name made from its private one. Appends to placed the name each file has now in
// folder, and whether that is its own name (false: beside its own name, which was taken).
struct PutBackPlace
{
    std::string name;
    bool own = true;
};
void PutBackSetAside(int folder, const std::string& setAside, std::vector<PutBackPlace>& placed);

// Tells the handler set last (the program's log) of each file put back beside its own name, by
// its host path now; the handler runs on the thread that put it back.
void SetPutBackReport(std::function<void(const std::string& hostPath)> report);
void ReportPutBack(const std::string& folder, const std::vector<PutBackPlace>& placed);

// The name with text put before its extension ("a.jpg", " (x)" -> "a (x).jpg"); the stem is
// shortened at a character boundary so that the whole takes at most maxBytes.
std::string NameWithInsert(const std::string& name, const std::string& insert, std::size_t maxBytes = 255);

// Tests only: the name the next set-aside folder of this process tries first.
std::string UpcomingSetAsideName();

} // namespace qv
