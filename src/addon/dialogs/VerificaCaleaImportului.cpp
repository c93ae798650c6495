#include "addon/dialogs/VerificaCaleaImportului.hpp"

#include <nlohmann/json.hpp>

#include "addon/dialogs/TexteComune.hpp"

namespace QV::AcBridge {

namespace {

bool esteLiteraDisc(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "\\server…", "/…" or a drive: "C:\" or "C:/".
bool esteCaleIntreaga(const std::string& cale) {
    if (cale.starts_with("\\\\") || cale.starts_with("/")) return true;
    return cale.size() >= 3 && esteLiteraDisc(cale[0]) && cale[1] == ':' && (cale[2] == '\\' || cale[2] == '/');
}

CaleImport refuzaCalea(std::string* mesaj, const Bilingv& text) {
    if (mesaj) *mesaj = TextBilingv("", text);
    return {};
}

}  // namespace

CaleImport VerificaCaleaImportului(const nlohmann::json& argumente, std::string* mesaj) {
    CaleImport out;
    const nlohmann::json* membru = nullptr;
    if (argumente.is_object())
        if (const auto it = argumente.find("path"); it != argumente.end()) membru = &*it;
    if (!membru || membru->is_null()) {
        out.valid = true;
        return out;
    }
    if (!membru->is_string())
        return refuzaCalea(mesaj, {"path e calea întreagă a fișierului, ca text (de pildă C:\\Proiecte\\plan.dxf).",
                                   "path is the full path of the file, as text (for example C:\\Projects\\plan.dxf)."});
    const std::string cale = TaieSpatiile(membru->get_ref<const std::string&>());
    if (cale.empty()) {
        out.valid = true;
        return out;
    }
    if (!esteCaleIntreaga(cale))
        return refuzaCalea(mesaj, {"Calea trebuie să fie întreagă, de la disc (C:\\... pe Windows, /Users/... pe Mac), nu doar "
                                   "numele fișierului. Fără cale, fereastra se deschide goală și omul îl alege.",
                                   "The path must be complete, from the disk (C:\\... on Windows, /Users/... on a Mac), not just the "
                                   "file name. Without a path the window opens empty and the user picks the file."});
    const auto separator = cale.find_last_of("\\/");
    const std::string nume = separator == std::string::npos ? cale : cale.substr(separator + 1);
    const auto punct = nume.rfind('.');
    std::string extensie = punct == std::string::npos ? std::string() : nume.substr(punct + 1);
    for (char& c : extensie)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (extensie == "dxf") {
        out.fel = FelFisierImport::Dxf;
    } else if (extensie == "gpkg") {
        out.fel = FelFisierImport::GeoPackage;
    } else if (extensie == "dwg") {
        return refuzaCalea(mesaj, {"Un .dwg nu trece prin importul Quorvia. Îl aduce Archicad singur, cu comenzile lui pentru DWG "
                                   "(Merge sau Attach Xref), sau îl salvezi ca .dxf și îl imporți de aici.",
                                   "A .dwg does not go through the Quorvia import. Archicad brings it in itself, with its DWG "
                                   "commands (Merge or Attach Xref), or you save it as .dxf and import it from here."});
    } else {
        return refuzaCalea(mesaj, {"Importul Quorvia citește un .dxf (intră ca context, citit în Stereo 70) sau un .gpkg (planul "
                                   "autorat). Alt fel de fișier nu se aduce de aici.",
                                   "The Quorvia import reads a .dxf (it comes in as context, read in Stereo 70) or a .gpkg (the "
                                   "authored plan). No other kind of file can be brought in from here."});
    }
    out.cale = cale;
    out.numeFisier = nume;
    out.valid = true;
    return out;
}

}  // namespace QV::AcBridge
