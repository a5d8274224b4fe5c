#include "ui/frame/TfMain.h"

// The configuration page.

void TfMain::BuildConfigurePage()
{
}
