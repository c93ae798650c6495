#pragma once
// Text helpers of the palettes' messages: counts with Romanian nouns, cuts and two-line wraps in
// characters (UTF-8 code points), and the user's texts of the Teamwork refusals.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace QV::AcBridge {

// The singular alone for 1, else the count, a blank and the plural, with " de " in place of the
// blank when the count is not 0 and its remainder modulo 100 is 0 or at least 20:
// "0 rosturi", "un rost", "20 de rosturi", "100 de rosturi", "101 rosturi".
std::string NumarCuSubstantiv(std::uint64_t n, std::string_view singular, std::string_view plural);

// The characters (UTF-8 code points) of a text.
std::size_t NumarCaractere(std::string_view text);

// A text of more than `n` characters becomes its first n-1 characters and "…".
std::string TaieLaCaractere(std::string_view text, std::size_t n);

// Two lines of at most `n` characters: the first broken at the last blank among the first n+1
// characters (a hard cut at n without one); the second from the next non-blank character, cut at a
// blank and ended with "…" when the rest is longer than n.
std::pair<std::string, std::string> RupeInRanduri(std::string_view text, std::size_t n);

// The user's text of the four Teamwork refusals in the interface language, empty for any other
// code. A non-empty `context` (the host operation) is added as " [context]" while the whole stays
// within 80 bytes.
std::string MesajDinEroare(std::string_view code, std::string_view context);

// "E_TEAMWORK_LOCKED" with the holder's name: who to ask for the release, in the interface
// language; empty for anything else.
std::string ExplicaEroareaCodului(std::string_view code, std::string_view text);

}  // namespace QV::AcBridge
