/*
 * Makes a uniquely named folder when the object is built, lets callers fill it through paths
 * relative to it, and deletes the whole tree on destruction. Setup failures throw, while cleanup
 * failures are swallowed.
 */
#include "util/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace qvtest {

TempDir::TempDir()
{
    // mkdtemp writes the chosen name over the six X's in place, so it needs a writable string.
    std::string templ = (std::filesystem::temp_directory_path() / "qvtest-XXXXXX").string();
    if (!mkdtemp(templ.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = templ;
}

TempDir::~TempDir()
{
    // The error_code overloads keep a failed cleanup from throwing out of the destructor.
    std::error_code ec;
    // Tests may leave read-only folders behind; make them writable so they can go.
    for (auto it = std::filesystem::recursive_directory_iterator(m_path, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ec);
    }
    std::filesystem::remove_all(m_path, ec);
}

std::filesystem::path TempDir::write(std::string_view relative, std::string_view content) const
{
    // The argument must not be absolute, because operator/ would then drop m_path.
    const auto p = m_path / std::filesystem::path(std::string(relative));
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out)
        throw std::runtime_error("cannot write " + p.string());
    return p;
}

std::filesystem::path TempDir::mkdir(std::string_view relative) const
{
    const auto p = m_path / std::filesystem::path(std::string(relative));
    std::filesystem::create_directories(p);
    return p;
}

} // namespace qvtest
