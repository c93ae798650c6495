#pragma once
// The names of the add-on's layers and the checks made on a layer before an element goes on it.
// Planning features live on "QV · <id>" layers, imported context on "QV context · <source>".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/Error.hpp"

namespace QV::AcBridge {

// The middle dot is U+00B7, two bytes in UTF-8.
inline constexpr std::string_view kPrefixStratPropriu = "QV \xC2\xB7 ";
inline constexpr std::string_view kPrefixStratContext = "QV context \xC2\xB7 ";

std::string NumeStratPropriu(std::string_view suffix);
std::string NumeStratContext(std::string_view schemaLayer);
// The name without its context or own prefix (tested in that order); other names unchanged.
std::string NumeStratFaraPrefix(std::string_view layerName);
bool EsteStratDeContext(std::string_view layerName);

// Code 21 for a hidden layer, else 22 for a locked one, with the layer name as the subject.
std::optional<Core::Error> VerificaStratul(std::uint16_t flags, std::string_view layerName, std::string_view context);

// Channels as fractions 0..1: grey when they lie within 12/255 of each other.
bool EsteGri(double a, double b, double c);

}  // namespace QV::AcBridge
