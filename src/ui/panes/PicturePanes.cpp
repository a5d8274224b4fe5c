/*
 * Loads pictures into two scroll panes, lays the panes out and pans them together. Each pane has a
 * ticket number, the name of the file being loaded and the name of the file shown. A load takes a
 * new ticket, lets window messages run and compares its ticket again before it goes on, so the
 * newest load or clearing wins. In fit view the image control is sized to its pane; in full-size
 * view it takes the picture's size and the scroll bars move it, driven by the mouse signals of the
 * images.
 */
#include "ui/panes/PicturePanes.h"

#include "engine/picture/ImageMask.h"
#include "platform/FileSystem.h"
#include "ui/panes/PanePicture.h"
#include "ui/panes/TodaImage.h"
#include "ui/services/AppMessageDlg.h"
#include "ui/services/WaitCursor.h"

#include <QApplication>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>
#include <optional>

namespace {

const char* const kLoadErrorText = "读取图片时出现错误。        ";

QScrollArea* MakePane(QWidget* parent, const char* name, TodaImage* image)
{
    auto* pane = new QScrollArea(parent);
    pane->setObjectName(name);
    // The scroll area must not resize the image control, because its size is set here and by the
    // control's own auto-size.
    pane->setWidgetResizable(false);
    pane->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pane->viewport()->setBackgroundRole(QPalette::Base);
    pane->viewport()->setAutoFillBackground(true);
    pane->horizontalScrollBar()->setSingleStep(1);
    pane->verticalScrollBar()->setSingleStep(1);
    pane->setWidget(image);
    return pane;
}

// A pane's scrollable extent in one axis: its content less its client size, below zero when the
// picture is smaller than the pane.
int HorzExtent(const QScrollArea* pane)
{
    return pane->widget()->width() - pane->viewport()->width();
}

int VertExtent(const QScrollArea* pane)
{
    return pane->widget()->height() - pane->viewport()->height();
}

// The other pane's position for the own one, or nothing when the own extent is 0.
bool Follow(int ownPos, int ownExtent, int otherExtent, int& otherPos)
{
    // This test also keeps the division below from dividing by zero.
    if (ownExtent == 0)
        return false;
    if (ownExtent < 0) {
        otherPos = 0;
        return true;
    }
    // The position is carried over as a fraction: 50 of 200 against an extent of 301 gives 75.25,
    // cut to 75. A negative other extent gives a value below zero or zero, which the scroll bar
    // clamps to its minimum.
    otherPos = static_cast<int>(std::trunc(static_cast<double>(ownPos) / ownExtent * otherExtent));
    return true;
}

} // namespace

TPicturePanes::TPicturePanes(QWidget* parent) : QWidget(parent)
{
    setObjectName("pImages");
    ImageBase = new TodaImage;
    ImageBase->setObjectName("ImageBase");
    ImageThumbs = new TodaImage;
    ImageThumbs->setObjectName("ImageThumbs");
    sbBase = MakePane(this, "sbBase", ImageBase);
    sbThumbs = MakePane(this, "sbThumbs", ImageThumbs);
    for (TodaImage* image : {ImageBase, ImageThumbs}) {
        // Matches the initial full-size view, so the panes work before ApplyFullSize is first
        // called.
        image->WriteAutoSize(true);
        connect(
            image, &TodaImage::MouseDown, this,
            [this, image](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) { ImageMouseDown(image, b, x, y); });
        connect(image, &TodaImage::MouseMove, this,
                [this, image](Qt::KeyboardModifiers, int x, int y) { ImageMouseMove(image, x, y); });
        connect(image, &TodaImage::MouseUp, this,
                [this, image](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { ImageMouseUp(image); });
    }
    ResetPictureFrames();
}

void TPicturePanes::ResetPictureFrames()
{
    for (TodaImage* image : {ImageBase, ImageThumbs}) {
        SupersedeLoad(image);
        image->ClearPicture();
        ShowsOf(image).clear();
        // Clearing a picture does not change the control's size, so the 1 x 1 frame has to be set
        // separately.
        image->setGeometry(0, 0, 1, 1);
    }
    FDraggingBase = false;
    FDraggingThumbs = false;
}

void TPicturePanes::SetImageViewMenu(QMenu* menu)
{
    for (QWidget* w : {static_cast<QWidget*>(ImageBase), static_cast<QWidget*>(ImageThumbs), sbBase->viewport(),
                       sbThumbs->viewport(), static_cast<QWidget*>(sbBase), static_cast<QWidget*>(sbThumbs)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, menu,
                [w, menu](const QPoint& pos) { menu->popup(w->mapToGlobal(pos)); });
    }
}

QScrollArea* TPicturePanes::PaneOf(const TodaImage* Image) const
{
    return Image == ImageBase ? sbBase : sbThumbs;
}

QScrollArea* TPicturePanes::OtherPane(const TodaImage* Image) const
{
    return Image == ImageBase ? sbThumbs : sbBase;
}

bool TPicturePanes::LoadImageFile(const std::string& FileName, TodaImage* Image, int HorzPos, int VertPos)
{
    SupersedeLoad(Image);
    // Read after SupersedeLoad has raised the number. If an older load holds 4, this one gets 5,
    // and the older one finds the mismatch at its next check and returns false.
    const std::uint64_t ticket = TicketOf(Image);
    ShowsOf(Image).clear();
    QScrollArea* pane = PaneOf(Image);
    pane->verticalScrollBar()->setValue(VertPos);
    pane->horizontalScrollBar()->setValue(HorzPos);

    // A missing file is a valid outcome, not a failure: the notice becomes the picture and the
    // load ends without running window messages, so no ticket check is needed.
    if (!qv::FileExists(FileName)) {
        Image->SetPicture(MissingFileNotice(FileName, font()));
        ShowsOf(Image) = FileName;
        return true;
    }

    // Held in an optional so that the wait cursor can be ended early, before a message is shown.
    std::optional<qv::WaitCursor> wait(std::in_place);
    const auto superseded = [&] { return ticket != TicketOf(Image); };
    // Clears the loading name on every way out, exceptions included, but only while this load is
    // current; otherwise the name may already belong to a newer load.
    struct Loading
    {
        TPicturePanes& panes;
        const TodaImage* image;
        std::uint64_t ticket;
        ~Loading()
        {
            if (ticket == panes.TicketOf(image))
                panes.LoadingOf(image).clear();
        }
    } loading{*this, Image, ticket};
    LoadingOf(Image) = FileName;
    // Lets the window repaint and take a newer choice before the decoding, which blocks it.
    QCoreApplication::processEvents();
    if (superseded())
        return false; // nothing decoded for a picture no longer wanted
    if (!qv::HasPictureExtension(FileName)) {
        Empty(Image);
    } else {
        QImage picture;
        bool failed = false;
        try {
            picture = LoadPanePicture(FileName);
        } catch (const std::exception&) {
            // The failure is only noted here, so that the ticket is checked before the pane is
            // emptied or a message appears.
            failed = true;
        }
        if (superseded())
            return false;
        if (failed) {
            Empty(Image);
            wait.reset();
            AppMessageDlg(kLoadErrorText, qv::MsgDlgType::Error, qv::mbOK);
        } else {
            Image->SetPicture(picture);
            // In fit view a picture smaller than the control in both directions keeps its own
            // size; others are fitted. In a 400 x 300 control, 200 x 100 is not stretched, while
            // 200 x 500 is drawn as 120 x 300. With auto-size on, the control already equals the
            // picture, so stretching leaves the scale at 1.
            Image->WriteStretch(!(picture.width() < Image->width() && picture.height() < Image->height()));
        }
    }
    QCoreApplication::processEvents();
    // Messages have run again since the last check, so the outcome is recorded only if this load
    // is still the pane's latest.
    if (superseded())
        return false;
    ShowsOf(Image) = FileName;
    return true;
}

void TPicturePanes::SupersedeLoad(const TodaImage* Image)
{
    ++TicketOf(Image);
    // The superseded load no longer clears this name itself, because its ticket does not match any
    // more.
    LoadingOf(Image).clear();
}

bool TPicturePanes::ClearIfGone(TodaImage* Image)
{
    // While a load is under way the pane holds its earlier picture, which the load replaces.
    const std::string& file = LoadingOf(Image).empty() ? ShowsOf(Image) : LoadingOf(Image);
    // The name is a reference to the pane's own string, which ClearPicture empties, so it must not
    // be read after that call.
    if (file.empty() || qv::FileExists(file))
        return false;
    ClearPicture(Image);
    return true;
}

void TPicturePanes::ClearPicture(TodaImage* Image)
{
    SupersedeLoad(Image);
    Image->ClearPicture();
    ShowsOf(Image).clear();
    if (!m_fullSize)
        FitToPane(Image);
}

// Unlike ClearPicture, this leaves the ticket and the names alone, so a running load can call it
// and still complete.
void TPicturePanes::Empty(TodaImage* Image)
{
    Image->ClearPicture();
    if (m_fullSize)
        Image->resize(1, 1);
    else
        FitToPane(Image);
}

void TPicturePanes::FitToPane(TodaImage* Image)
{
    Image->resize(PaneOf(Image)->maximumViewportSize());
}

void TPicturePanes::ApplyFullSize(bool on)
{
    m_fullSize = on;
    for (TodaImage* image : {ImageBase, ImageThumbs}) {
        QScrollArea* pane = PaneOf(image);
        const Qt::ScrollBarPolicy policy = on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
        pane->setHorizontalScrollBarPolicy(policy);
        pane->setVerticalScrollBarPolicy(policy);
        if (on) {
            // Auto-size comes last because writing it gives the control the picture's size at
            // once.
            image->WriteStretch(false);
            image->WriteAutoSize(true);
        } else {
            // Auto-size must go off first; otherwise the next picture change, such as the one
            // WriteStretch causes, would set the control back to the picture's size.
            image->WriteAutoSize(false);
            FitToPane(image);
            image->WriteStretch(true);
        }
    }
}

void TPicturePanes::ApplySideBySide(bool on)
{
    m_sideBySide = on;
    pImagesResize();
}

void TPicturePanes::pImagesResize()
{
    const int w = width();
    const int h = height();
    if (m_sideBySide) {
        sbBase->setGeometry(0, 0, w / 2, h);
        // The right pane takes the odd pixel: a width of 801 is split into 400 and 401.
        sbThumbs->setGeometry(w / 2, 0, w - w / 2, h);
        sbBase->setVisible(true);
        if (!m_fullSize) {
            FitToPane(ImageBase);
            FitToPane(ImageThumbs);
        }
    } else {
        sbBase->setVisible(false);
        sbThumbs->setGeometry(0, 0, w, h);
        if (!m_fullSize)
            FitToPane(ImageThumbs);
    }
}

void TPicturePanes::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    pImagesResize();
}

void TPicturePanes::ImageMouseDown(TodaImage* Image, Qt::MouseButton Button, int X, int Y)
{
    // The right button opens the popup menu; only the left one pans.
    if (!m_fullSize || Button != Qt::LeftButton)
        return;
    (Image == ImageBase ? FDraggingBase : FDraggingThumbs) = true;
    (Image == ImageBase ? FBaseDragStart : FThumbsDragStart) = QPoint(X, Y);
    FSavedCursor = Image->cursor().shape();
    Image->setCursor(Qt::PointingHandCursor);
}

void TPicturePanes::ImageMouseMove(TodaImage* Image, int X, int Y)
{
    if (!(Image == ImageBase ? FDraggingBase : FDraggingThumbs))
        return;
    const QPoint start = Image == ImageBase ? FBaseDragStart : FThumbsDragStart;
    QScrollArea* own = PaneOf(Image);
    QScrollBar* ownH = own->horizontalScrollBar();
    QScrollBar* ownV = own->verticalScrollBar();
    // X and Y are relative to the image, which moves with the scrolling, so the start point stays
    // valid for the whole drag. Pressed at 100 and now at 90, the bar advances by 10 and the
    // pointer is over image point 100 again.
    ownH->setValue(ownH->value() + start.x() - X);
    ownV->setValue(ownV->value() + start.y() - Y);

    QScrollArea* other = OtherPane(Image);
    const int ownHorz = HorzExtent(own);
    const int ownVert = VertExtent(own);
    const int otherHorz = HorzExtent(other);
    const int otherVert = VertExtent(other);
    int pos = 0;
    // The bar's value is read back after clamping, so the other pane follows the position reached,
    // not the raw mouse distance.
    if (!Follow(ownH->value(), ownHorz, otherHorz, pos))
        return;
    other->horizontalScrollBar()->setValue(pos);
    if (!Follow(ownV->value(), ownVert, otherVert, pos))
        return;
    other->verticalScrollBar()->setValue(pos);
}

void TPicturePanes::ImageMouseUp(TodaImage* Image)
{
    (Image == ImageBase ? FDraggingBase : FDraggingThumbs) = false;
    Image->setCursor(FSavedCursor);
}
