#pragma once

#include "ui/widgets/PathLabel.h"

class DirectoryEdit;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSplitter;
class QToolButton;
class QWidget;
class TreeListAdapter;

// The widgets of the databases page: the tree of databases and cataloged folders on the left,
// the database panel and the folder panel on the right. Each carries its own name as objectName.
struct DatabasesPageWidgets
{
    QSplitter* Splitter1 = nullptr;
    QWidget* pDatabases = nullptr; // the tree's side; its width is kept in the settings file
    QWidget* Panel3 = nullptr;
    QLabel* Label11 = nullptr;
    QWidget* Shape3 = nullptr;
    QToolButton* tbbRefreshDatabases = nullptr;
    TreeListAdapter* tlDatabases = nullptr;

    QWidget* pBackGrd = nullptr;
    QWidget* pDatabase = nullptr;
    QWidget* Panel2 = nullptr;
    QLabel* Label2 = nullptr;
    QWidget* Shape1 = nullptr;
    QToolButton* tbbAddDatabase = nullptr;
    QToolButton* tbbRemDatabase = nullptr;
    QToolButton* tbbSaveDatabase = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* eDBName = nullptr;
    QLabel* Label4 = nullptr;
    PathLabel* lDBPath = nullptr; // shortened to fit, whole in its tooltip

    QWidget* pRootFolder = nullptr;
    QWidget* Panel5 = nullptr;
    QLabel* Label3 = nullptr;
    QWidget* Shape2 = nullptr;
    QToolButton* tbbAddFolder = nullptr;
    QToolButton* tbbRemFolder = nullptr;
    QToolButton* tbbSaveFolder = nullptr;
    QLabel* Label5 = nullptr;
    DirectoryEdit* deRFPath = nullptr;
    QLabel* Label6 = nullptr;
    QComboBox* cbRFFolderType = nullptr;
    QLabel* Label7 = nullptr;
    QCheckBox* cbrfRecurse = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* lRFDriveLetter = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* lRFDriveType = nullptr;
    QLabel* Label9 = nullptr;
    PathLabel* lRFDiskVolume = nullptr;
};

// Fills the (empty) page with the widgets, laid out, and returns them. Commands, handlers and
// the tree's pictures and draw handlers are attached by TDatabasesPage.
DatabasesPageWidgets BuildDatabasesPageWidgets(QWidget* page);

// Columns of the tree.
enum DatabaseTreeColumn : int { tlcFilepath = 0, tlcCount = 1 };
