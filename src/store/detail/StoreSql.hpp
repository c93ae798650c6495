#pragma once
// Small helpers shared by the store's own translation units.

#include <string>
#include <utility>

#include "core/Error.hpp"

// Returns the error of a failed result from the enclosing function. The local's name is unique
// per use so that a use inside a lambda passed to another use shadows nothing.
#define QV_STORE_CONCAT_(a, b) a##b
#define QV_STORE_CONCAT(a, b) QV_STORE_CONCAT_(a, b)
#define QV_STORE_TRY_IMPL_(expr, var)                                          \
    do {                                                                       \
        auto var = (expr);                                                     \
        if (!var) return std::unexpected(std::move(var.error()));              \
    } while (0)
#define QV_STORE_TRY(expr) QV_STORE_TRY_IMPL_(expr, QV_STORE_CONCAT(qvStoreTry_, __COUNTER__))

namespace QV::Store::detail {

// The UTC time with milliseconds that every store row carries.
inline constexpr const char* kNowSql = "strftime('%Y-%m-%dT%H:%M:%fZ','now')";

inline std::unexpected<Core::Error> storeNotOpen(std::string where) {
    return Core::fail(Core::ErrorCode::State, "store not open", std::move(where));
}

}  // namespace QV::Store::detail
