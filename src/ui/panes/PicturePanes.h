#pragma once

#include <QPoint>
#include <QWidget>

#include <cstdint>
#include <string>

class QMenu;
class QScrollArea;
class TodaImage;

// The picture area of the duplicate page (pImages): the left pane (sbBase with ImageBase) shows
// a group's base file, the right pane (sbThumbs with ImageThumbs) the selected file. In full-size
// view pictures show at their own size and can be panned with the left mouse button, the other
// pane following proportionally; in fit view each picture is fitted into its pane.
class TPicturePanes : public QWidget
{
    Q_OBJECT

  public:
    explicit TPicturePanes(QWidget* parent = nullptr);

    QScrollArea* sbBase = nullptr;
    QScrollArea* sbThumbs = nullptr;
    TodaImage* ImageBase = nullptr;
    TodaImage* ImageThumbs = nullptr;

    // Shows one file in one pane at the given scroll position. Lets window messages run; a load
    // or clearing of the same pane started meanwhile supersedes this one, which then leaves the
    // pane alone. True when the pane shows this load's outcome.
    bool LoadImageFile(const std::string& FileName, TodaImage* Image, int HorzPos, int VertPos);
    // Makes a load into the pane that is under way leave the pane alone.
    void SupersedeLoad(const TodaImage* Image);
    // Empties the pane when the file it shows, or its load under way reads, is no longer on disk
    // (a deletion took it): the load then leaves the pane alone rather than report the file as
    // unreadable. True when it did.
    bool ClearIfGone(TodaImage* Image);
    // The file whose load the pane shows the outcome of: its picture, the notice of a missing
    // file, or the empty pane of a file that could not be shown. Empty while a load into the
    // pane is under way and after the pane was cleared.
    const std::string& Shows(const TodaImage* Image) const { return Image == ImageBase ? m_baseShows : m_thumbsShows; }
    // Empties the pane (superseding its load); in fit view the control keeps covering the pane,
    // so the next picture is fitted to the pane, not to one pixel.
    void ClearPicture(TodaImage* Image);

    // Apply the two view options (the window keeps them as its actions' check states).
    void ApplyFullSize(bool on);
    void ApplySideBySide(bool on);
    bool FullSize() const { return m_fullSize; }
    bool SideBySide() const { return m_sideBySide; }

    // Lays out the panes for the current size and options.
    void pImagesResize();
    // Both pictures empty, 1 x 1 at the top-left of their panes, no drag.
    void ResetPictureFrames();
    // The popup menu of both panes and both pictures.
    void SetImageViewMenu(QMenu* menu);

    // Panning.
    void ImageMouseDown(TodaImage* Image, Qt::MouseButton Button, int X, int Y);
    void ImageMouseMove(TodaImage* Image, int X, int Y);
    void ImageMouseUp(TodaImage* Image);

    bool FDraggingBase = false;
    QPoint FBaseDragStart;
    bool FDraggingThumbs = false;
    QPoint FThumbsDragStart;
    Qt::CursorShape FSavedCursor = Qt::ArrowCursor;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    std::uint64_t& TicketOf(const TodaImage* Image) { return Image == ImageBase ? m_baseTicket : m_thumbsTicket; }
    std::string& ShowsOf(const TodaImage* Image) { return Image == ImageBase ? m_baseShows : m_thumbsShows; }
    std::string& LoadingOf(const TodaImage* Image) { return Image == ImageBase ? m_baseLoading : m_thumbsLoading; }
    QScrollArea* PaneOf(const TodaImage* Image) const;
    QScrollArea* OtherPane(const TodaImage* Image) const;
    void FitToPane(TodaImage* Image);
    // Leaves the pane without a picture: one pixel in full-size view, the pane's size in fit view.
    void Empty(TodaImage* Image);

    bool m_fullSize = true;
    bool m_sideBySide = true;
    // Counts the loads and clearings of each pane: a load whose number is no longer the pane's
    // was superseded.
    std::uint64_t m_baseTicket = 0;
    std::uint64_t m_thumbsTicket = 0;
    // The file each pane shows the outcome of (see Shows).
    std::string m_baseShows;
    std::string m_thumbsShows;
    // The file each pane's load under way reads; empty when none.
    std::string m_baseLoading;
    std::string m_thumbsLoading;
};
