#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// What a deletion sets aside in the user's folder while it looks at it: the file under a private
// name beside itself, ".qv-deleting-<token>-<n>-<its name>", whose token is drawn anew in each
// process and never guessed by another; a file whose name is too long for that goes into a
// private folder ".qv-deleting-<token>-<n>" beside it, under its own name. Either way a listing
// of the folder knows the name to put it back under.
namespace qv {

// True for the set-aside names above, and for the private names earlier versions gave set-aside
// files (".qv-deleting-<pid>-<n>").
bool IsSetAsideName(std::string_view name);

// Moves the file of that name in folder aside under a private name of its own, never replacing
// anything; the private name, or empty (errno set) when it could not move. Empty with errno
// ENAMETOOLONG when the name leaves no room for a private one: then a SetAsideFolder holds it.
std::string MoveAsideUnderPrivateName(int folder, const std::string& name);

// A set-aside folder made in a folder, locked while the object lives (a listing leaves it alone
// then), removed with it when it is empty.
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
    const std::string& Name() const { return m_name; }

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
// or beside it (PutBack), and removes an emptied set-aside folder; nothing from a folder whose
// deletion still runs. An old-style set-aside file, whose own name is not known, is given a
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

// Tests only: moves behave as on a file system without no-replace renames or hard links.
void SetPlainRenamesOnly(bool only);

// Tests only: the private name the next file of that name set aside by this process tries first.
std::string UpcomingSetAsideName(const std::string& name);

} // namespace qv
