/*
 * Runs the dialog from the stack, so it is destroyed on return.
 */
#include "ui/about/ShowAboutBox.h"

#include "ui/about/TAboutDlg.h"

void ShowAboutBox(QWidget* parent)
{
    TAboutDlg box(parent);
    box.exec();
}
