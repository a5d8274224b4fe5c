#include "ui/frame/TfMain.h"

// The duplicate search command.

void TfMain::taDoScanExecute(QObject* /*Sender*/)
{
}
