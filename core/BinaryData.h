#pragma once

// The embedded resource table (factory presets, the preset manifest, the typefaces).
//
// The generated table, BinaryDataTable, finds a resource by a hash of its name alone, so
// another name with the same hash would reach it too. BinaryData::getNamedResource also
// compares the name; every other name of the table (the named arrays and their sizes) is
// reachable through BinaryData as well.
#include "BinaryDataTable.h"

namespace BinaryData
{
using namespace BinaryDataTable;

// The resource's bytes and size, or nullptr and 0 when no resource has exactly this name.
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
} // namespace BinaryData
