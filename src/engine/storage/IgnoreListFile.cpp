// TTWCatalogManager's ignore list and its file in the program's home folder.
#include "engine/storage/FileHeader.h"
#include "engine/storage/ValueFile.h"
#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TWExceptions.h"
#include "platform/FileSystem.h"
#include "support/gWorldGlobal.h"

namespace {

constexpr char kFileTag[] = "tw_sl";
constexpr std::int32_t kVersion = 1000;
constexpr char kUnableToOpen[] = "不能打开 Spam 列表。     ";

} // namespace

std::string TTWCatalogManager::SpamListFileName()
{
    // No home folder means no file name: loading then leaves the list empty and saving does
    // nothing.
    if (gWorldGlobal::HomeDir.empty())
        return {};
    return gWorldGlobal::HomeDir + gWorldGlobal::AppName + ".qvs";
}

void TTWCatalogManager::LoadSpamList()
{
    // Cleared before any check, so a missing file gives an empty list rather than the old entries.
    // A read that fails midway leaves the entries read so far.
    SpamList.clear();
    const std::string fileName = SpamListFileName();
    if (fileName.empty() || !qv::FileExists(fileName))
        return;
    qv::ValueFileReader file(fileName);
    qv::ValueReader& reader = file.Reader();
    if (!qv::ReadFileHeader(reader, kFileTag, kVersion))
        throw ETWDBLoadSpamListError(kUnableToOpen);
    reader.ReadListBegin();
    while (!reader.EndOfList())
        SpamList.push_back(reader.ReadInteger());
    reader.ReadListEnd();
    // Runs after the list is filled, so a bad checksum raises with the entries already in
    // SpamList.
    file.Finish();
}

void TTWCatalogManager::SaveSpamList() const
{
    const std::string fileName = SpamListFileName();
    if (fileName.empty())
        return;
    qv::ValueFileWriter file(fileName);
    qv::ValueWriter& writer = file.Writer();
    // The five-byte tag fits the short string form that ReadFileHeader demands; tag and version
    // must stay in this order.
    writer.WriteString(kFileTag);
    writer.WriteInteger(kVersion);
    writer.WriteListBegin();
    for (const std::int32_t entry : SpamList)
        writer.WriteInteger(entry);
    writer.WriteListEnd();
    file.Commit();
}
