#pragma once
// Files only this user may read (sealed tokens, the machine identifier): written whole under a
// temporary name with mode 0600 and renamed over the old file, so a crash leaves the old file or
// the new one, never half of one, and no other user can ever open either.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/Error.hpp"

namespace QV::AcBridge {

// Creates the parent folder (mode 0700) when it is missing. A failure leaves the old file as it was
// and no temporary file behind.
Core::Status ScrieFisierPrivat(const std::filesystem::path& cale, std::string_view continut);

// nullopt for a missing file; a symbolic link or anything but a regular file is an error.
Core::Result<std::optional<std::string>> CitesteFisierPrivat(const std::filesystem::path& cale);

// Creates the folder with mode 0700 when it is missing; an existing one is left as it is.
Core::Status CreeazaDosarPrivat(const std::filesystem::path& dosar);

}  // namespace QV::AcBridge
