#pragma once

#include <QObject>

#include <functional>

class FirstPaneSize;
class QAction;
class QMenu;
class QSplitter;
class QWidget;
class TDupeReview;
class TFormStorage;
class TPicturePanes;
class TTWCatalogManager;
class TreeListAdapter;
struct TCommands;

// The duplicate page: the list of the last search's groups beside its navy side panel, over the
// two picture panes, and the review commands' handlers. The list's height is kept in the
// settings file.
class TDupePage : public QObject
{
    Q_OBJECT

  public:
    // Fills the (empty) page, connects the review and view commands and binds the list's height
    // to the settings file. The page owns this object. DeleteToRecycle tells whether deletions
    // go to the trash.
    TDupePage(QWidget* page, TTWCatalogManager& manager, TFormStorage& storage, const TCommands& commands,
              std::function<bool()> DeleteToRecycle);

    TDupeReview& Review() const { return *DupeReview; }
    TPicturePanes& Panes() const { return *pImages; }

    // Discards the results of the last search: the manager's groups, the list's rows, both
    // pictures and the remembered base file.
    void ClearDupeList();
    // The height of pDupeList, i.e. the splitter's position (pDupeList_Height in the settings).
    int DupeListHeight() const;
    void SetDupeListHeight(int height);
    // Applies the two view commands' check states to the panes (the window's first showing).
    void ApplyViews();

    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildSidePanel(const TCommands& commands);
    // The side panel's parts at their design places, or moved up without the title when the
    // panel is lower.
    void PlaceSidePanel();
    void BuildPanes(const TCommands& commands);
    void ConnectCommands(const TCommands& commands);

    QSplitter* Splitter2 = nullptr; // between the list and the picture area
    QWidget* pDupeList = nullptr;   // the list with the navy side panel Panel9
    QWidget* Panel9 = nullptr;
    TreeListAdapter* tlDupeList = nullptr; // rows point at a TTWDupeParent (level 0) or a TTWDupeChild
    QMenu* pmTwinsiftList = nullptr;
    TPicturePanes* pImages = nullptr; // the two panes and the panning state
    QMenu* pmImageView = nullptr;
    TDupeReview* DupeReview = nullptr; // the list's rows and the review commands
    QAction* m_viewFullSize = nullptr;
    QAction* m_viewSideBySide = nullptr;
    FirstPaneSize* m_listHeight = nullptr; // pDupeList_Height
};
