// TTWCatalogManager's ignore list and its file in the program's home folder.
#include "engine/storage/ValueFile.h"
#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TWExceptions.h"
#include "platform/FileSystem.h"
#include "platform/StreamErrors.h"
#include "support/gWorldGlobal.h"

#include <string_view>

namespace {

constexpr char kFileTag[] = "tw_sl";
constexpr std::int32_t kVersion = 1000;
constexpr std::string_view kContentStart("\x06\x05tw_sl", 7);
constexpr char kUnableToOpen[] = "不能打开 Spam 列表。     ";

} // namespace

std::string TTWCatalogManager::SpamListFileName()
{
    if (gWorldGlobal::HomeDir.empty())
        return {};
    return gWorldGlobal::HomeDir + gWorldGlobal::AppName + ".qvs";
}

void TTWCatalogManager::LoadSpamList()
{
    SpamList.clear();
    const std::string fileName = SpamListFileName();
    if (fileName.empty() || !qv::FileExists(fileName))
        return;
    qv::ValueFileReader file(fileName);
    qv::ValueReader& reader = file.Reader();
    if (reader.PeekBytes(kContentStart.size()) != kContentStart)
        throw ETWDBLoadSpamListError(kUnableToOpen);
    std::string tag;
    std::int32_t version = 0;
    try {
        tag = reader.ReadString();
        version = reader.ReadInteger();
    } catch (const qv::EFileReadError&) {
        throw; // the system could not read the file, which says nothing about its header
    } catch (const std::exception&) {
        throw ETWDBLoadSpamListError(kUnableToOpen);
    }
    if (tag != kFileTag || version != kVersion)
        throw ETWDBLoadSpamListError(kUnableToOpen);
    reader.ReadListBegin();
    while (!reader.EndOfList())
        SpamList.push_back(reader.ReadInteger());
    reader.ReadListEnd();
    file.Finish();
}

void TTWCatalogManager::SaveSpamList() const
{
    const std::string fileName = SpamListFileName();
    if (fileName.empty())
        return;
    qv::ValueFileWriter file(fileName);
    qv::ValueWriter& writer = file.Writer();
    writer.WriteString(kFileTag);
    writer.WriteInteger(kVersion);
    writer.WriteListBegin();
    for (const std::int32_t entry : SpamList)
        writer.WriteInteger(entry);
    writer.WriteListEnd();
    file.Commit();
}
