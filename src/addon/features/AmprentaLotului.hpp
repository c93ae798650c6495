#pragma once
// The fingerprint of a batch of named commands: what an approval ties a later run to.

#include <string>
#include <utility>
#include <vector>

// The library's own forward declarations; the arguments are JSON values.
#include <nlohmann/json_fwd.hpp>

namespace QV::Core::Asistent {

// SHA-256, as 64 lowercase hexadecimal digits, of the compact JSON array [[name, arguments], ...]
// (object members in byte order, UTF-8 unescaped, invalid UTF-8 replaced by U+FFFD).
std::string AmprentaLotului(const std::vector<std::pair<std::string, nlohmann::json>>& batch);

}  // namespace QV::Core::Asistent
