#pragma once

#include "engine/tree/SearchOptionDefaults.h"

class TTWCatalogManager;

// The configuration page's nine values, as the search command and the delete commands read them.
struct ConfigureValues
{
    bool DeleteToRecycle = kDeleteToRecycleDefault.Checked();
    double FuzzFactor = kFuzzFactorDefault.initial;
    double ImageRatio = kImageRatioDefault.initial;
    int ListCreationOption = kListCreationOptionsDefault.ItemIndex(); // -1: no item selected
    bool BaseIsParent = kBaseIsParentDefault.Checked();
    bool CheckRatio = kCheckRatioDefault.Checked();
    bool CheckSet = kCheckSetDefault.Checked();
    int ScanFor = kScanForDefault.ItemIndex(); // -1: no item selected
    bool MarkIfCRC = kMarkIfCRCDefault.Checked();

    bool operator==(const ConfigureValues&) const = default;
};

// Copies the page into the manager's search properties. With no list-creation item selected
// the manager keeps its list option; with no scan item it looks for pictures and files.
void CopyPageToManager(const ConfigureValues& page, TTWCatalogManager& manager);
