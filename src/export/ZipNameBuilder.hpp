#pragma once
// The base name of the hand-in deliverable: county indicative, administrative unit (UAT) name,
// SIRUTA code, document type and date, joined by "_" (CJ_CLUJ_NAPOCA_54975_PUZ_20250307). The
// inputs are normalised to upper-case ASCII; diacritics of Romanian fold to their base letters.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/Error.hpp"

namespace QV::Core::Export::ZipNameBuilder {

// Failures: code 7 (Parse), context "ZipNameBuilder::build", the input quoted as received.
// The document types are PUG, PUZ, PUD and PATJ (a county plan names its deliverable "…_PATJ_…").
Result<std::string> build(std::string_view county, std::string_view uatName, std::string_view siruta,
                          std::string_view planType, std::int32_t year, std::int32_t month, std::int32_t day);

// Upper-case ASCII letters and digits (and '.' when `keepDots`); ă â î ș ş ț ţ in either case fold to
// their letters; anything else separates, as one "_" between kept characters.
std::string normalize(std::string_view text, bool keepDots);
// The indicative of a normalised county name, or the text itself when it is an indicative; empty
// when unknown.
std::string countyIndicative(std::string_view normalisedCounty);
// A naming failure: code 7 (Parse) with the message and the context "ZipNameBuilder::build".
Error error(std::string message);
// Decimal, '-' first when negative, left-padded with '0' to at least `width` characters.
std::string zeroPad(std::int32_t value, int width);

}  // namespace QV::Core::Export::ZipNameBuilder
