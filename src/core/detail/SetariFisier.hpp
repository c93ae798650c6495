#pragma once
// The pieces the settings getters and setters share; only Setari.cpp and its tests include this.

#include "core/Error.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace QV::Setari::detail {

// The file's root object, or nothing when the file is missing, unreadable, not JSON (comments are
// not accepted) or not an object at its root.
std::optional<nlohmann::json> CitesteJson(const std::filesystem::path& fisier);

// The key's value when it is a text, else empty.
std::string TextDin(const nlohmann::json& obiect, std::string_view cheie);

// Sorted keys, two-blank indent, UTF-8 unescaped, one line feed at the end; written to "<path>.nou"
// and renamed over the path.
Core::Status ScrieFisierul(const std::filesystem::path& fisier, const nlohmann::json& document);

// Every write error carries the same context, whichever setter failed.
Core::Error EroareDeScriere(std::string mesaj);

}  // namespace QV::Setari::detail
