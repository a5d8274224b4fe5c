/*
 * Hands the catalog manager's signature comparison and its series-name test straight to the qv
 * functions, adding no checks of its own to the arguments.
 */
#include "engine/search/NumberedSeries.h"
#include "engine/search/SignatureDistance.h"
#include "engine/tree/TTWCatalogManager.h"

std::int32_t TTWCatalogManager::CompareSignatures(const std::uint8_t* a, const std::uint8_t* b,
                                                  std::int32_t limit) noexcept
{
    return qv::CompareSignaturesCutOff(a, b, limit);
}

bool TTWCatalogManager::IsSameSeries(const std::string& nameA, const std::string& nameB)
{
    return qv::IsNumberedSeries(nameA, nameB);
}
