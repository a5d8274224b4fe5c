#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace qvtest {

// Counts the opens of the files in one folder (not below it) from its creation on, as the
// kernel reports them, so a test can prove that a run read a file or left it alone.
class FileOpenCounter
{
  public:
    explicit FileOpenCounter(const std::filesystem::path& folder);
    ~FileOpenCounter();
    FileOpenCounter(const FileOpenCounter&) = delete;
    FileOpenCounter& operator=(const FileOpenCounter&) = delete;

    // Opens per file name since the counter was made or last cleared.
    std::map<std::string, int> Opens();
    void Clear();

  private:
    void Drain();

    int m_fd = -1;
    std::map<std::string, int> m_opens;
};

} // namespace qvtest
