// The records of the database file written and read by the tree's nodes.
#include "engine/storage/DatabaseRecords.h"
#include "engine/storage/ValueReader.h"
#include "engine/storage/ValueWriter.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderNode.h"
#include "engine/tree/TTWRootNode.h"
#include "engine/tree/TWExceptions.h"
#include "platform/FileName.h"
#include "platform/StreamErrors.h"

namespace rec = qv::DatabaseRecord;

namespace {

// Names no scan produces ("..", "a\\b", "") would let a path built from them leave its folder:
// such a file is refused, so it is never loaded, shown or deleted.
std::string ReadName(qv::ValueReader& reader, bool (*plain)(std::string_view) noexcept)
{
    std::string name = reader.ReadString(rec::MaxName);
    // IsPlainName is passed for files and subfolders, IsPlainPath for the root folder and the
    // cataloged path.
    if (!plain(name))
        throw qv::EReadError(qv::kInvalidValueMessage);
    return name;
}

} // namespace

// The fields carry no names in the file, so ReadData must take them in exactly this order and with
// matching kinds.
void TTWFileNode::WriteData(qv::ValueWriter& writer) const
{
    // Writes not even a marker, so the folder's list simply has no entry for this file.
    if (Missing)
        return;
    writer.WriteInteger(rec::FileStart);
    writer.WriteString(Name);
    writer.WriteInteger(Size);
    writer.WriteInteger(CRC);
    writer.WriteDate(Date);
    writer.WriteInteger(Width);
    writer.WriteInteger(Height);
    writer.WriteFloat(Ratio);
    writer.WriteBoolean(Marked);
    writer.WriteBoolean(Compared);
    // This flag tells the reader whether the signature bytes follow; they carry no tag or length
    // of their own.
    writer.WriteBoolean(Signature.Assigned());
    if (Signature.Assigned())
        writer.WriteRaw(Signature.Get(), qv::SignatureBlock::Size);
    writer.WriteInteger(rec::FileEnd);
}

void TTWFileNode::ReadData(qv::ValueReader& reader)
{
    // A value that is no integer already fails inside ReadInteger with EReadError; this error is
    // for an integer other than the marker.
    if (reader.ReadInteger() != rec::FileStart)
        throw ETWDBLoadFileError("File Start Marker missing.");
    Name = ReadName(reader, qv::IsPlainName);
    Size = reader.ReadInteger();
    CRC = reader.ReadInteger();
    Date = reader.ReadDate();
    Width = reader.ReadInteger();
    Height = reader.ReadInteger();
    Ratio = reader.ReadFloat();
    // Not stored in the record: WriteData skips missing files, so one that is read was present.
    Missing = false;
    Marked = reader.ReadBoolean();
    Compared = reader.ReadBoolean();
    if (reader.ReadBoolean()) {
        // Create provides the block before its bytes arrive. If the content ends inside it, Reset
        // keeps a half-filled signature from counting as assigned.
        try {
            reader.ReadRaw(Signature.Create(), qv::SignatureBlock::Size);
        } catch (...) {
            Signature.Reset();
            throw;
        }
    }
    if (reader.ReadInteger() != rec::FileEnd)
        throw ETWDBLoadFileError("File End Marker missing.");
}

void TTWFolderNode::WriteData(qv::ValueWriter& writer) const
{
    // The root folder is written even when missing, because TTWRootNode::ReadData expects a folder
    // record there. Another missing folder is left out with everything below it.
    const bool rootFolder = !Parent && Root && Root->RootFolder == this;
    if (Missing && !rootFolder)
        return;
    writer.WriteInteger(rec::FolderStart);
    writer.WriteString(Name);
    // Files come first, then subfolders, both in chain order; an empty list still writes its begin
    // and end.
    writer.WriteListBegin();
    for (const TTWFileNode* file = FirstFile; file; file = file->Next)
        file->WriteData(writer);
    writer.WriteListEnd();
    writer.WriteListBegin();
    for (const TTWFolderNode* child = FirstChild; child; child = child->Next)
        child->WriteData(writer);
    writer.WriteListEnd();
    writer.WriteInteger(rec::FolderEnd);
}

void TTWFolderNode::ReadData(qv::ValueReader& reader)
{
    if (reader.ReadInteger() != rec::FolderStart)
        throw ETWDBLoadFolderError("Folder Start Marker missing.");
    Missing = false; // read folders are present, and a missing one would refuse its entries
    // The root folder's name is the cataloged folder's path (empty when it was never set).
    Name = ReadName(reader, Parent ? qv::IsPlainName : qv::IsPlainPath);
    reader.ReadListBegin();
    // The empty name is a placeholder that the entry's own ReadData replaces.
    while (!reader.EndOfList())
        AddFile("")->ReadData(reader);
    reader.ReadListEnd();
    reader.ReadListBegin();
    // Recurses once per folder level while this list is still open, so the reader's depth limit
    // also bounds the stack: at 4096, the root folder and 4095 levels below it can be read.
    while (!reader.EndOfList())
        AddFolder("")->ReadData(reader);
    reader.ReadListEnd();
    if (reader.ReadInteger() != rec::FolderEnd)
        throw ETWDBLoadFolderError("Folder End Marker missing.");
}

void TTWRootNode::WriteData(qv::ValueWriter& writer) const
{
    writer.WriteInteger(rec::RootStart);
    writer.WriteBoolean(IncludeSubfolders);
    writer.WriteInteger(FolderType);
    writer.WriteInteger(DriveType);
    writer.WriteString(VolumeLabel);
    writer.WriteString(Drive);
    writer.WriteString(Path);
    RootFolder->WriteData(writer);
    writer.WriteInteger(rec::RootEnd);
}

void TTWRootNode::ReadData(qv::ValueReader& reader)
{
    if (reader.ReadInteger() != rec::RootStart)
        throw ETWDBLoadRootError("Root Folder Start Marker missing.");
    IncludeSubfolders = reader.ReadBoolean();
    FolderType = reader.ReadInteger();
    DriveType = reader.ReadInteger();
    VolumeLabel = reader.ReadString();
    Drive = reader.ReadString();
    Path = ReadName(reader, qv::IsPlainPath);
    // Fills the existing RootFolder in place; nothing here removes entries it held before.
    RootFolder->ReadData(reader);
    if (reader.ReadInteger() != rec::RootEnd)
        throw ETWDBLoadRootError("Root Node End Marker missing.");
}
