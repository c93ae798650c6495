#pragma once
// The "path" the assistant gives the import: none, or a whole path to a .dxf or a .gpkg. Anything
// else is refused with a text for the user, and never reaches the import.

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace QV::AcBridge {

enum class FelFisierImport { Niciunul, Dxf, GeoPackage };

struct CaleImport {
    FelFisierImport fel = FelFisierImport::Niciunul;
    // Trimmed of blanks, tabs and line ends.
    std::string cale;
    // After the last "\" or "/".
    std::string numeFisier;
    bool valid = false;
};

// Reads "path" of the tool's arguments. A missing, null or blank path is valid with no file; a
// refusal sets `mesaj` (when given) in the interface language.
CaleImport VerificaCaleaImportului(const nlohmann::json& argumente, std::string* mesaj = nullptr);

}  // namespace QV::AcBridge
