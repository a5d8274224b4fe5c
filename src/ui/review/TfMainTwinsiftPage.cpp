#include "ui/frame/TfMain.h"

// The duplicate page: the list of duplicate groups beside the picture panes.

void TfMain::BuildTwinsiftPage()
{
}
