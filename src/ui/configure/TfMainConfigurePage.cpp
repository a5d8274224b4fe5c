#include "ui/frame/TfMain.h"

#include "ui/configure/ConfigurePage.h"

#include <QVBoxLayout>

// The configuration page.

void TfMain::BuildConfigurePage()
{
    pConfigure = new ConfigurePage(pgConfigure);
    pConfigure->setObjectName(QStringLiteral("pConfigure"));
    auto* layout = new QVBoxLayout(pgConfigure);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pConfigure);
    // The configuration page is built last, so the other pages' run buttons exist by now.
    BuildRunButtons();
}
