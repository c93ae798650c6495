#pragma once
// Every per-user path of the system, spelled in one place. These functions only build paths: none
// creates, checks or lists a folder, and the data root is worked out anew on every call.
//
// Data root: $QV_DATA_ROOT (when set and not empty, taken unchanged), else $XDG_DATA_HOME, else
// ~/.local/share; the product folder "Quorvia" is always appended.

#include <filesystem>
#include <string_view>
#include <vector>

namespace QV::Core {
class Uuid;
}

namespace QV::Dosare {

std::filesystem::path Radacina();
std::filesystem::path Setari();          // setari.json
std::filesystem::path FisierulDeLog();   // logs/quorvia.log
std::filesystem::path Proiect(const Core::Uuid& proiect);  // projects/<lowercase uuid>
std::filesystem::path Asistent();
std::filesystem::path Platforma();
std::filesystem::path Randare();
std::filesystem::path Reglibs();
std::filesystem::path Rulepacks();
std::filesystem::path Actualizare();
std::filesystem::path Context();

// The archive of validation runs beside (inside) the given folder: <dosar>/Quorvia_Arhiva.
std::filesystem::path Arhiva(const std::filesystem::path& dosar);

// Where files shipped with the add-on lie, given the add-on module's own path: empty for an empty
// path; Contents/Resources of a .bundle (given the bundle or its Contents/MacOS executable);
// otherwise the module's own folder (our .so).
std::filesystem::path ResurseleModulului(const std::filesystem::path& modul);

// Search list: the user's folder first, then <resources>/<nume> when the module path is known,
// so that a user's copy wins over a shipped one.
std::vector<std::filesystem::path> Radacini(const std::filesystem::path& dosarulUtilizatorului,
                                            const std::filesystem::path& modul,
                                            std::string_view nume);
std::vector<std::filesystem::path> RadaciniPachete(const std::filesystem::path& modul);
std::vector<std::filesystem::path> RadaciniReglib(const std::filesystem::path& modul);

// The file this code was loaded from (the add-on's .so, or the program it is linked into),
// found with dladdr; empty when the loader cannot tell.
std::filesystem::path CaleaModulului();

}  // namespace QV::Dosare
