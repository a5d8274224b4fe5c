#pragma once

#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWRootNode.h"
#include "platform/DriveTable.h"
#include "ui/databases/DatabasesPage.h"
#include "ui/util/WindowFixture.h"
#include "ui/widgets/TreeListAdapter.h"
#include "util/FakeDrive.h"

#include <QPalette>
#include <QToolButton>

#include <string>
#include <vector>

namespace qvtest {

// A window on the databases page with helpers to read the tree, the panels and the guide colours.
class DatabasesPageFixture : public WindowFixture
{
  protected:
    ~DatabasesPageFixture() override
    {
        // The window writes its files on destruction, through drive C: of the fixture.
        Destroy();
        if (m_extraDrives)
            qv::InstallFakeDriveTable({Drive('C', drive.str(), qv::DRIVE_FIXED)});
    }

    TfMain& OpenOnDatabases()
    {
        TfMain& w = Open();
        Action("taDatabases")->trigger();
        return w;
    }

    const DatabasesPageWidgets& Page() { return Window().Databases().Widgets(); }
    TreeListAdapter& Tree() { return *Window().Databases().Widgets().tlDatabases; }

    // Puts further fake drives beside C: until the fixture ends.
    void AddDrives(std::vector<qv::DriveEntry> drives)
    {
        drives.insert(drives.begin(), Drive('C', drive.str(), qv::DRIVE_FIXED));
        qv::InstallFakeDriveTable(std::move(drives));
        m_extraDrives = true;
    }

    // A database in the manager (not in the tree until a rebuild), with cataloged folders whose
    // fields are set as given, without touching any drive.
    TTWCatalog* AddDatabase(const std::string& name, const std::vector<std::string>& folders = {})
    {
        TTWCatalog* catalog = Window().Manager().AddCatalog();
        catalog->Name = name;
        catalog->FileName = "C:\\prog\\" + name + ".qdb";
        for (const std::string& path : folders) {
            TTWRootNode* root = catalog->AddRoot();
            root->Path = path;
            root->Drive = "C:";
            root->DriveType = qv::DRIVE_FIXED;
            root->VolumeLabel = "*FIXED*";
            root->FolderType = 1;
            root->IncludeSubfolders = true;
        }
        return catalog;
    }

    QTreeWidgetItem* Row(const std::string& pathCell)
    {
        const QList<QTreeWidgetItem*> found =
            Tree().findItems(QString::fromStdString(pathCell), Qt::MatchExactly | Qt::MatchRecursive, tlcFilepath);
        EXPECT_EQ(found.size(), 1) << pathCell;
        return found.value(0);
    }

    std::string FocusedText() { return Tree().Focused() ? Tree().Focused()->text(tlcFilepath).toStdString() : "none"; }

    // The rows as "name count" texts, folders indented, in tree order.
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        for (int i = 0; i < Tree().TopLevelCount(); ++i) {
            QTreeWidgetItem* db = Tree().TopLevel(i);
            rows.push_back((db->text(0) + " " + db->text(1)).toStdString());
            for (int j = 0; j < db->childCount(); ++j)
                rows.push_back(("  " + db->child(j)->text(0) + " " + db->child(j)->text(1)).toStdString());
        }
        return rows;
    }

    // The caption colour of a header button as the user sees it.
    static std::string Colour(const QToolButton* button)
    {
        const QColor c = button->palette().color(QPalette::ButtonText);
        if (c == QColor(Qt::white))
            return "normal";
        if (c == QColor(255, 255, 0))
            return "yellow";
        if (c == QColor(255, 0, 0))
            return "red";
        return c.name().toStdString();
    }

    // tbbAddDatabase, tbbAddFolder, tbbSaveDatabase, tbbSaveFolder.
    std::vector<std::string> Colours()
    {
        return {Colour(Page().tbbAddDatabase), Colour(Page().tbbAddFolder), Colour(Page().tbbSaveDatabase),
                Colour(Page().tbbSaveFolder)};
    }

  private:
    bool m_extraDrives = false;
};

} // namespace qvtest
