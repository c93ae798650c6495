#pragma once
// The single error value of the whole system and the result type every fallible operation returns.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace QV::Core {

// Numbers are fixed: reply builders map them to "E_" codes. 6 and 14 are not used.
enum class ErrorCode : std::uint16_t {
    Io = 1,
    Sqlite = 2,
    Gdal = 3,
    Geos = 4,
    Proj = 5,
    Parse = 7,
    BadArgument = 8,
    NotFound = 9,
    Conflict = 10,
    Cancelled = 11,
    Invalid = 12,
    Verification = 13,
    Integrity = 15,
    HostApi = 16,
    TeamworkForbidden = 17,
    TeamworkLocked = 18,
    TeamworkOffline = 19,
    State = 20,
    LayerHidden = 21,
    LayerLocked = 22,
    DocumentMissing = 23,
    DuplicateValue = 24,
};

struct Error {
    ErrorCode code{ErrorCode::State};
    std::string message;
    std::string where;                     // the failed operation, "Class::method" or a free function
    std::optional<std::int32_t> nativeCode; // SQLite result, host error code, HRESULT …
    std::string subiect;                   // what the failure concerns: a layer, a member, an attachment

    Error() = default;
    Error(ErrorCode c, std::string msg, std::string ctx = {},
          std::optional<std::int32_t> native = std::nullopt, std::string subj = {})
        : code(c), message(std::move(msg)), where(std::move(ctx)), nativeCode(native),
          subiect(std::move(subj)) {}

    // Moving leaves the source's texts empty (std::string's move does not promise that).
    Error(const Error&) = default;
    Error& operator=(const Error&) = default;
    Error(Error&& o) noexcept
        : code(o.code), message(std::exchange(o.message, {})), where(std::exchange(o.where, {})),
          nativeCode(o.nativeCode), subiect(std::exchange(o.subiect, {})) {}
    Error& operator=(Error&& o) noexcept {
        code = o.code;
        message = std::exchange(o.message, {});
        where = std::exchange(o.where, {});
        nativeCode = o.nativeCode;
        subiect = std::exchange(o.subiect, {});
        return *this;
    }

    std::uint16_t codeNumber() const { return static_cast<std::uint16_t>(code); }
    friend bool operator==(const Error&, const Error&) = default;
};

template <class T>
using Result = std::expected<T, Error>;

using Status = std::expected<void, Error>;

// The failed result of an operation, built where the failure is detected.
inline std::unexpected<Error> fail(ErrorCode code, std::string message, std::string where = {},
                                   std::optional<std::int32_t> nativeCode = std::nullopt,
                                   std::string subiect = {}) {
    return std::unexpected<Error>(
        Error(code, std::move(message), std::move(where), nativeCode, std::move(subiect)));
}

inline std::unexpected<Error> fail(Error e) { return std::unexpected<Error>(std::move(e)); }

// One-line text for logs: "where: message (native N) [subiect]".
std::string describe(const Error& e);

// The error object of a JSON reply, as compact JSON: the reply code (an "E_" text chosen by the
// caller) under "code" and the message under "message", plus "where", "nativeCode" and
// "subiect" only when set.
std::string errorReplyJson(const Error& e, std::string_view replyCode);

}  // namespace QV::Core
