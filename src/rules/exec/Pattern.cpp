#include "rules/exec/Pattern.hpp"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <array>

namespace QV::Rules::Exec {

namespace {

// Backtracking steps, nesting depth and heap (KiB) one match may use. A legitimate check of a
// 1 MB value stays far below them; a catastrophic pattern stops within milliseconds.
constexpr std::uint32_t kMatchLimit = 10'000'000;
constexpr std::uint32_t kDepthLimit = 100'000;
constexpr std::uint32_t kHeapLimitKiB = 64 * 1024;

// ECMAScript compatibility: \u and \x forms, [] and [^], a back-reference to an unset group
// matching empty, and $ only at the very end. UTF-8 with invalid bytes tolerated in subjects.
constexpr std::uint32_t kCompileOptions = PCRE2_ALT_BSUX | PCRE2_ALLOW_EMPTY_CLASS | PCRE2_MATCH_UNSET_BACKREF |
                                          PCRE2_DOLLAR_ENDONLY | PCRE2_UTF | PCRE2_MATCH_INVALID_UTF |
                                          PCRE2_NEVER_BACKSLASH_C;

std::string pcreMessage(int code) {
    std::array<PCRE2_UCHAR, 256> buffer{};
    const int n = pcre2_get_error_message(code, buffer.data(), buffer.size());
    if (n < 0) return "PCRE2 error " + std::to_string(code);
    return std::string(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(n));
}

// One match context and match data per thread, reused across matches.
struct ThreadMatchState {
    pcre2_match_context* context = nullptr;
    pcre2_match_data* data = nullptr;
    ThreadMatchState() {
        context = pcre2_match_context_create(nullptr);
        if (context) {
            pcre2_set_match_limit(context, kMatchLimit);
            pcre2_set_depth_limit(context, kDepthLimit);
            pcre2_set_heap_limit(context, kHeapLimitKiB);
        }
        data = pcre2_match_data_create(1, nullptr);
    }
    ~ThreadMatchState() {
        pcre2_match_data_free(data);
        pcre2_match_context_free(context);
    }
    ThreadMatchState(const ThreadMatchState&) = delete;
    ThreadMatchState& operator=(const ThreadMatchState&) = delete;
};

}  // namespace

Core::Result<Pattern> Pattern::compile(std::string_view pattern) {
    if (pattern.size() > kMaxPatternBytes)
        return Core::fail(Core::ErrorCode::Invalid,
                          "pattern longer than " + std::to_string(kMaxPatternBytes) + " bytes", "Pattern::compile");
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    static constexpr char kEmpty[] = "";
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.empty() ? kEmpty : pattern.data()),
                                     pattern.size(), kCompileOptions, &errorCode, &errorOffset, nullptr);
    if (!code)
        return Core::fail(Core::ErrorCode::Invalid,
                          pcreMessage(errorCode) + " at offset " + std::to_string(errorOffset), "Pattern::compile");
    std::shared_ptr<const pcre2_real_code_8> owned(code, [](const pcre2_real_code_8* c) {
        pcre2_code_free(const_cast<pcre2_real_code_8*>(c));
    });
    return Pattern(std::move(owned), std::string(pattern));
}

Core::Result<bool> Pattern::matches(std::string_view text, Anchor anchor) const {
    thread_local ThreadMatchState state;
    if (!state.context || !state.data)
        return Core::fail(Core::ErrorCode::Invalid, "cannot allocate a regex match context", "Pattern::matches");
    const std::uint32_t options = anchor == Anchor::Whole ? (PCRE2_ANCHORED | PCRE2_ENDANCHORED) : PCRE2_ANCHORED;
    static constexpr char kEmpty[] = "";
    const int rc = pcre2_match(code_.get(), reinterpret_cast<PCRE2_SPTR>(text.empty() ? kEmpty : text.data()),
                               text.size(), 0, options, state.data, state.context);
    if (rc >= 0) return true;  // 0: matched, the one-pair vector too small for the groups
    if (rc == PCRE2_ERROR_NOMATCH) return false;
    if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT)
        return Core::fail(Core::ErrorCode::Invalid, "regex match limit exceeded", "Pattern::matches");
    return Core::fail(Core::ErrorCode::Invalid, pcreMessage(rc), "Pattern::matches");
}

}  // namespace QV::Rules::Exec
