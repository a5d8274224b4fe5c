#pragma once

class TTWCatalogManager;

// The configuration page's nine values, as the search command and the delete commands read them.
struct ConfigureValues
{
    bool DeleteToRecycle = false;
    double FuzzFactor = 20;
    double ImageRatio = 0.05;
    int ListCreationOption = 0; // -1: no item selected
    bool BaseIsParent = true;
    bool CheckRatio = true;
    bool CheckSet = true;
    int ScanFor = 0; // -1: no item selected
    bool MarkIfCRC = true;

    bool operator==(const ConfigureValues&) const = default;
};

// Copies the page into the manager's search properties. With no list-creation item selected
// the manager keeps its list option; with no scan item it looks for pictures and files.
void CopyPageToManager(const ConfigureValues& page, TTWCatalogManager& manager);
