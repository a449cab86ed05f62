/*
 * Puts an exact-name check in front of the generated hash lookup.
 */
#include "BinaryData.h"

#include <cstring>

namespace BinaryData
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes)
{
    dataSizeInBytes = 0;

    if (resourceNameUTF8 == nullptr || *resourceNameUTF8 == 0)
        return nullptr;

    // Only a listed name passes this strcmp scan, so another name with the same hash gets nullptr
    // and size 0.
    for (int i = 0; i < BinaryDataTable::namedResourceListSize; ++i)
        if (std::strcmp (BinaryDataTable::namedResourceList[i], resourceNameUTF8) == 0)
            return BinaryDataTable::getNamedResource (resourceNameUTF8, dataSizeInBytes);

    return nullptr;
}
} // namespace BinaryData
