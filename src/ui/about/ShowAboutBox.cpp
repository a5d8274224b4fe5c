#include "ui/about/ShowAboutBox.h"

#include "support/gWorldGlobal.h"
#include "ui/frame/AppMessageDlg.h"

// A plain box until the about box of its own exists.
void ShowAboutBox(QWidget* /*parent*/)
{
    AppMessageDlg(gWorldGlobal::ProductName + " " + gWorldGlobal::ProductVersion, qv::MsgDlgType::Information, qv::mbOK,
                  0);
}
