#pragma once

#include "ui/databases/TDatabasesPage.h"

#include <QObject>

#include <cstdint>
#include <functional>

class ConfigurePage;
class LogPage;
class QString;
class TDupePage;
class TTWCatalog;
class TTWCatalogManager;
struct TCommands;
struct TRunProgress;

// The commands that run the engine over the databases: refresh, analyse (all or the focused
// database or folder, forced) and the duplicate search. Each holds the page commands off and
// the wait cursor up while it runs, logs its start and end, and shows its progress.
class TRunCommands : public QObject
{
    Q_OBJECT

  public:
    // What the runs work on and report to.
    struct Parts
    {
        TTWCatalogManager& manager;
        TDatabasesPage& databases;
        TDupePage& dupes;
        ConfigurePage& configure;
        LogPage& logs;
        TRunProgress& progress;
    };
    // What the runs ask of their window.
    struct FrameHooks
    {
        // The four page commands on or off; also looks again at the run commands.
        std::function<void(bool)> EnablePageActions;
        // Sets a panel's text in the status bar.
        std::function<void(int, const QString&)> SetStatusText;
    };

    // Connects the commands to their handlers.
    TRunCommands(QObject* parent, const Parts& parts, const TCommands& commands, FrameHooks hooks);

    void taRefreshDatabasesExecute();
    void taForceRefreshExecute();
    void taAnalyzeAllExecute();
    void taForceAnalyzeExecute();
    void taDoScanExecute();

  private:
    // The focused row for a forced run; without one, after the given message, a row of nothing.
    // Nothing either while a run is active (the commands are disabled then).
    TDatabasesPage::DatabaseRow ForcedRunRow(const char* withoutRow);
    void BeginBusy(); // wait cursor up, page commands off
    void EndBusy();   // page commands on, wait cursor down, beep
    bool IsOpen(const TTWCatalog* catalog) const;
    void SaveForcedDatabase(TTWCatalog* catalog);
    void ClearProgressPanels();
    void CloseAnalysis(const char* endLine);

    Parts m_parts;
    FrameHooks m_hooks;
};
