/*
 * Builds the configuration page and ties nine of its controls to the settings storage. The page is
 * placed first, filling its tab without margins. Each control is then bound under a text key with
 * one function that reads it and one that writes it, the kind of value deciding which helper is
 * used. The run buttons come last, since they need the finished pages.
 */
#include "ui/frame/TfMain.h"

#include "ui/configure/ConfigurePage.h"
#include "ui/settings/TFormStorage.h"
#include "ui/widgets/RadioGroup.h"
#include "ui/widgets/RangeSpinEdit.h"

#include <QCheckBox>
#include <QVBoxLayout>

// The configuration page.

void TfMain::BuildConfigurePage()
{
    pConfigure = new ConfigurePage(pgConfigure);
    pConfigure->setObjectName(QStringLiteral("pConfigure"));
    auto* layout = new QVBoxLayout(pgConfigure);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pConfigure);

    // The settings file keeps the nine values; each setter holds its control's bounds.
    ConfigurePage* page = pConfigure;
    TFormStorage& storage = *FormStorage1;
    // The inner functions copy the widget pointer instead of referring to this method's locals, so
    // they can still be called after it has returned.
    const auto bindRadios = [&](const char* key, RadioGroup* group) {
        storage.BindInteger(
            key, [group] { return group->ItemIndex(); }, [group](int v) { group->SetItemIndex(v); });
    };
    const auto bindBox = [&](const char* key, QCheckBox* box) {
        storage.BindBoolean(
            key, [box] { return box->isChecked(); }, [box](bool v) { box->setChecked(v); });
    };
    const auto bindSpin = [&](const char* key, RangeSpinEdit* edit) {
        storage.BindFloat(
            key, [edit] { return edit->Value(); }, [edit](double v) { edit->setValue(v); });
    };
    // The keys are the names the values are stored under; renaming one would cut it off from a
    // value kept earlier.
    bindRadios("rgListCreationOptions_ItemIndex", page->rgListCreationOptions);
    bindRadios("rgScanFor_ItemIndex", page->rgScanFor);
    bindBox("cbBaseIsParent_Checked", page->cbBaseIsParent);
    bindSpin("seFuzzFactor_Value", page->seFuzzFactor);
    bindBox("cbCheckRatio_Checked", page->cbCheckRatio);
    bindSpin("seImageRatio_Value", page->seImageRatio);
    bindBox("cbCheckSet_Checked", page->cbCheckSet);
    bindBox("cbMarkIfCRC_Checked", page->cbMarkIfCRC);
    bindBox("cbDeleteToRecycle_Checked", page->cbDeleteToRecycle);
    // The configuration page is built last, so the other pages' run buttons exist by now.
    BuildRunButtons();
}
