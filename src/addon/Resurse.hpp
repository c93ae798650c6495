#pragma once
// The add-on's own resources: indexed string lists, as the host reads them from the add-on file.
// List 32000 holds the add-on's name and description; each menu item has a list of two strings
// (the menu name, then the item text with the host's availability codes and its icon).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace QV::Addon {

inline constexpr std::int32_t kResursaDescriere = 32000;

// Item `index` (1-based) of a string list; nothing for an unknown list or index.
std::optional<std::string> TextResursa(std::int32_t lista, std::int32_t index);
// The whole list; empty for an unknown one.
std::vector<std::string> ListaResursa(std::int32_t lista);

// What the host shows of a menu item string: the text before the first "^" code.
std::string TextAfisatMeniu(const std::string& textResursa);

}  // namespace QV::Addon
