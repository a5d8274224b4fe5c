// TTWCatalog::SaveToFile and LoadFromFile: the database file.
#include "engine/storage/DatabaseRecords.h"
#include "engine/storage/FileHeader.h"
#include "engine/storage/ValueFile.h"
#include "engine/tree/RunGuard.h"
#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWRootNode.h"
#include "engine/tree/TWExceptions.h"

namespace rec = qv::DatabaseRecord;

namespace {

constexpr char kUnableToOpen[] = "Unable to open database.";

} // namespace

// The order of these writes is the file format: LoadFromFile reads the same values in the same
// order, so the two must change together.
void TTWCatalog::SaveToFile(std::string fileName)
{
    qv::RunGuard run(Runs(), qv::RunKind::File);
    qv::StateRun<TTWCatalog> state(*this, stSaving);
    {
        qv::ValueFileWriter file(fileName);
        qv::ValueWriter& writer = file.Writer();
        writer.WriteString(rec::FileTag);
        writer.WriteInteger(rec::Version);
        writer.WriteInteger(rec::CatalogStart);
        writer.WriteString(Name);
        writer.WriteInteger(Roots.Count());
        writer.WriteListBegin();
        for (const TTWRootNode* root : Roots)
            root->WriteData(writer);
        writer.WriteListEnd();
        writer.WriteInteger(rec::CatalogEnd);
        file.Commit();
    }
    state.Finish();
}

void TTWCatalog::LoadFromFile(std::string fileName)
{
    // Loading replaces the whole tree, which a run may be walking.
    Runs().CheckNotRunning("load a database");
    qv::RunGuard run(Runs(), qv::RunKind::File);
    qv::StateRun<TTWCatalog> state(*this, stLoading);
    // This mark stays if anything below throws; the path replaces it only after the end marker and
    // file.Finish have passed. The parameter is a copy, so a caller may pass this very FileName
    // and the path is still intact here.
    FileName = "*ERROR*";
    {
        qv::ValueFileReader file(fileName);
        qv::ValueReader& reader = file.Reader();
        // The header is checked before Clear, so a file with another tag or version is refused
        // while the present tree is still in place.
        if (!qv::ReadFileHeader(reader, rec::FileTag, rec::Version))
            throw ETWDBLoadCatalogError(kUnableToOpen);

        {
            qv::RunFreeScope own(Runs());
            Clear();
        }
        if (reader.ReadInteger() != rec::CatalogStart)
            throw ETWDBLoadCatalogError("Catalog Start Marker missing.");
        Name = reader.ReadString();
        reader.ReadInteger(); // the number of cataloged folders, for information only
        reader.ReadListBegin();
        // The end of the list, not the count read above, decides how many roots are read. Each
        // root is added before its data is read, and nothing here removes it if that reading
        // fails.
        while (!reader.EndOfList())
            AddRoot()->ReadData(reader);
        reader.ReadListEnd();
        if (reader.ReadInteger() != rec::CatalogEnd)
            throw ETWDBLoadCatalogError("Catalog End Marker missing.");
        file.Finish();
    }
    FileName = fileName;
    state.Finish();
}
