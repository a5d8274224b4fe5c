// TTWCatalogManager::LoadFromFile and SaveToFile: the catalog list "default.twc".
#include "engine/tree/RunGuard.h"
#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWCatalogManager.h"
#include "platform/AsciiText.h"
#include "platform/FileSystem.h"
#include "platform/IniFile.h"
#include "platform/StreamErrors.h"

#include <algorithm>
#include <exception>
#include <string_view>
#include <vector>

namespace {

constexpr char kSection[] = "CurrentDatabases";
constexpr char kCount[] = "dbcount";
constexpr std::string_view kKeyPrefix = "db_";

std::string DatabaseKey(int index)
{
    return std::string(kKeyPrefix) + std::to_string(index);
}

// The indices of the db_N keys present below count, ascending: N written as the loader asks for
// it (decimal without leading zeros). Walking only these makes a huge "dbcount", or one huge
// key, cost nothing.
std::vector<int> KeysPresent(const qv::IniFile& ini, int count)
{
    std::vector<int> indices;
    for (const std::string& key : ini.ReadSection(kSection)) {
        if (key.size() <= kKeyPrefix.size() || !qv::SameTextAscii(key.substr(0, kKeyPrefix.size()), kKeyPrefix))
            continue;
        const std::string digits = key.substr(kKeyPrefix.size());
        int index = 0;
        if (digits.find_first_not_of("0123456789") != std::string::npos || !qv::IniFile::ParseInteger(digits, index) ||
            DatabaseKey(index) != std::string(kKeyPrefix) + digits)
            continue;
        if (index < count)
            indices.push_back(index);
    }
    std::sort(indices.begin(), indices.end());
    return indices;
}

std::string MessageOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown error";
    }
}

} // namespace

void TTWCatalogManager::LoadFromFile(std::string fileName)
{
    m_runs.CheckNotRunning("load the catalog list");
    qv::StateRun<TTWCatalogManager> state(*this, stLoading);
    FileFailures.clear();
    std::exception_ptr firstError;
    {
        const qv::IniFile ini(fileName);
        for (const int i : KeysPresent(ini, ini.ReadInteger(kSection, kCount, 0))) {
            const std::string path = ini.ReadString(kSection, DatabaseKey(i), "");
            if (!qv::FileExists(path))
                continue;
            TTWCatalog* catalog = AddCatalog();
            try {
                catalog->LoadFromFile(path);
                catalog->FileName = path;
            } catch (...) {
                // The failed database is not kept; the others are still opened.
                if (!firstError)
                    firstError = std::current_exception();
                FileFailures.push_back({path, MessageOf(std::current_exception())});
                DeleteCatalog(Catalogs.IndexOf(catalog));
            }
        }
    }
    // The databases that did load show their counts also when another one failed.
    UpdateCounts();
    if (firstError)
        std::rethrow_exception(firstError);
    state.Finish();
}

void TTWCatalogManager::SaveToFile(std::string fileName)
{
    qv::StateRun<TTWCatalogManager> state(*this, stSaving);
    FileFailures.clear();
    std::exception_ptr firstError;
    {
        qv::IniFile ini(fileName);
        ini.EraseSection(kSection);
        ini.WriteInteger(kSection, kCount, Catalogs.Count());
        for (int i = 0; i < Catalogs.Count(); ++i)
            ini.WriteString(kSection, DatabaseKey(i), Catalogs.Get(i)->FileName);
        try {
            ini.UpdateFile();
        } catch (...) {
            firstError = std::current_exception();
            FileFailures.push_back({fileName, MessageOf(firstError)});
        }
        for (TTWCatalog* catalog : Catalogs) {
            try {
                catalog->SaveToFile(catalog->FileName);
            } catch (const qv::EFCreateError&) {
                // A read-only or locked database file is skipped; its entry stays in the list.
                FileFailures.push_back({catalog->FileName, MessageOf(std::current_exception())});
            } catch (...) {
                if (!firstError)
                    firstError = std::current_exception();
                FileFailures.push_back({catalog->FileName, MessageOf(std::current_exception())});
            }
        }
    }
    if (firstError)
        std::rethrow_exception(firstError);
    state.Finish();
}
