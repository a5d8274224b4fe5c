#include "ui/frame/TfMain.h"

// Picture panes and their views.

void TfMain::ResetPictureFrames()
{
}

void TfMain::taTWViewFullSizeExecute(QObject* /*Sender*/)
{
}

void TfMain::taTWViewSideBySideExecute(QObject* /*Sender*/)
{
}
