#include "ui/settings/TFormStorage.h"

#include "ui/frame/TfMain.h"

void TFormStorage::Restore()
{
    m_saved = false;
    m_restored = true;
}

void TFormStorage::Save(bool /*destroying*/)
{
    if (!m_restored)
        return;
    m_saved = true;
}
