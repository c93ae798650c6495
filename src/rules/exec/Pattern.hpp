#pragma once
// Regular expressions from rule packs (and the few built-in ones), in the ECMAScript grammar the
// packs are written for, run by PCRE2 with bounded cost: a pack's pattern can neither exhaust the
// stack nor run without end, whatever the value it is matched against. A pattern that does not
// compile, is longer than the cap, or hits a match limit counts as an invalid pattern.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "core/Error.hpp"

// PCRE2's own opaque compiled-pattern type (pcre2_code with 8-bit code units); declared here so
// that pcre2.h stays in Pattern.cpp.
struct pcre2_real_code_8;

namespace QV::Rules::Exec {

class Pattern {
public:
    enum class Anchor {
        Whole,   // the entire text must match
        Prefix,  // the match starts at the first character and may end before the last
    };

    // Longest pattern accepted, in bytes.
    static constexpr std::size_t kMaxPatternBytes = 4096;

    // Code 12 (Invalid), context "Pattern::compile", PCRE2's message with its offset.
    static Core::Result<Pattern> compile(std::string_view pattern);

    // Whether the text matches; code 12 "regex match limit exceeded" (or PCRE2's message) when the
    // match cannot be decided within the limits. Text that is not valid UTF-8 is matched as far as
    // it is valid. Safe to call from several threads on one Pattern.
    Core::Result<bool> matches(std::string_view text, Anchor anchor) const;

    const std::string& source() const { return source_; }

private:
    Pattern(std::shared_ptr<const pcre2_real_code_8> code, std::string source)
        : code_(std::move(code)), source_(std::move(source)) {}

    std::shared_ptr<const pcre2_real_code_8> code_;
    std::string source_;
};

}  // namespace QV::Rules::Exec
