#pragma once
// Imported attribute tables often spell a missing value as the text "None" (what Python writes
// for its null); before such values reach the store they become real nulls.

#include "core/AttributeMap.hpp"

namespace QV::Core::Model {

// A copy in which every text value of exactly "None" (case as written) is a null. Other texts
// ("none", "NULL", "") and values of every other kind are copied as they are.
AttributeMap noneToNull(const AttributeMap& attributes);

}  // namespace QV::Core::Model
