#include "ui/frame/TfMain.h"

#include "ui/panes/PicturePanes.h"

#include <QAction>

// Picture panes and their views (see TPicturePanes).

void TfMain::ResetPictureFrames()
{
    pImages->ResetPictureFrames();
}

void TfMain::LoadImageFile(const std::string& FileName, TodaImage* Image, int HorzPos, int VertPos)
{
    pImages->LoadImageFile(FileName, Image, HorzPos, VertPos);
}

// Qt has already flipped the check state when the user triggered the command; called with
// another Sender (the restored settings) the state is only applied.
void TfMain::taTWViewFullSizeExecute(QObject* /*Sender*/)
{
    pImages->ApplyFullSize(taTWViewFullSize->isChecked());
}

void TfMain::taTWViewSideBySideExecute(QObject* /*Sender*/)
{
    pImages->ApplySideBySide(taTWViewSideBySide->isChecked());
}

void TfMain::pImagesResize(QObject* /*Sender*/)
{
    pImages->pImagesResize();
}
