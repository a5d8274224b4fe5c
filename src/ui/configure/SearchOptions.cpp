/*
 * Translates the values of the options page into the fields that the catalog manager works with.
 */
#include "ui/configure/SearchOptions.h"

#include "engine/tree/TTWCatalogManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

void CopyPageToManager(const ConfigureValues& page, TTWCatalogManager& manager)
{
    // The page keeps the fuzz factor within 0 to 100; the guard only keeps the cast defined.
    const double fuzz = std::isfinite(page.FuzzFactor) ? std::trunc(page.FuzzFactor) : 0.0;
    // The fraction is dropped, not rounded: 12.9 becomes 12. A value that is not finite counts as
    // 0.
    manager.MaxErrors = static_cast<std::int32_t>(std::clamp(fuzz, -2147483648.0, 2147483647.0));
    manager.CheckImgRatio = page.CheckRatio;
    manager.ImgRatioDiff = page.ImageRatio;
    manager.CheckSet = page.CheckSet;
    manager.CompareIsParent = !page.BaseIsParent;
    manager.MarkIfCRC = page.MarkIfCRC;
    // ScanFor 0 sets both flags, 1 only this one and 2 only the next.
    manager.ScanForImages = page.ScanFor != 2;
    manager.ScanForFiles = page.ScanFor != 1;
    switch (page.ListCreationOption) {
    case 0:
        manager.BCListOption = bcNormal;
        break;
    case 1:
        manager.BCListOption = bcIgnoreOld;
        break;
    case 2:
        manager.BCListOption = bcCompareAll;
        break;
    // Any other index, such as -1, leaves the manager's earlier choice in place.
    default:
        break;
    }
}
