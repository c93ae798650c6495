#pragma once
// Cutting texts to the host's fixed limits without breaking a character: a cut never splits a
// UTF-8 sequence nor a UTF-16 surrogate pair, so the host never receives half a character.

#include <cstddef>
#include <string>
#include <string_view>

namespace QV::AcBridge {

// The longest prefix of `text` of at most `maxBytes` bytes that ends on a whole UTF-8 character.
std::string CutUtf8Bytes(std::string_view text, std::size_t maxBytes);

// The longest prefix of `text` whose UTF-16 form has at most `maxUnits` units, without splitting
// a surrogate pair; answered as UTF-8.
std::string CutUtf16Units(std::string_view text, std::size_t maxUnits);

}  // namespace QV::AcBridge
