#pragma once
// Element GUID text crosses the store in one form only: 36-character lowercase text with dashes,
// as the pending-change collector writes it. The stand-in host (and Archicad's own canonical
// form) may hand it in upper case; every query that stores or matches `ac_guid` goes through
// this one helper so that the two spellings of one element can never make two links.

#include <string>
#include <string_view>

namespace QV::Store {

// The text with ASCII A-Z folded to a-z; nothing else is changed or checked.
std::string guidText(std::string_view elementGuid);

}  // namespace QV::Store
