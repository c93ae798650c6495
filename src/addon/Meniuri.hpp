#pragma once
// The add-on's menu: the texts of its items in both languages, the handler of a menu choice and
// the interface-language switch.

#include <cstdint>
#include <string>

namespace QV::Addon {

// The text of a menu item in a language (0 Romanian, 1 English); empty for a menu without a row.
// The language item 32520 names the other language.
std::string TextMeniu(std::int32_t meniu, int limba);

// Sets the current language's text of item 1 of every menu of the build; host refusals are ignored.
void LocalizeMenuTexts();

// Switches Romanian and English, saves the choice, relabels the menus and tells the user.
void SchimbaLimba();

// The host's menu choice; answers 0 whatever the action does.
std::int32_t MenuCommandHandler(std::int32_t meniu);

}  // namespace QV::Addon
