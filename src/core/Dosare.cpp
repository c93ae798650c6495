#include "core/Dosare.hpp"

#include "core/Uuid.hpp"

#include <cstdlib>
#include <string>

#include <dlfcn.h>
#include <pwd.h>
#include <unistd.h>

namespace QV::Dosare {

namespace fs = std::filesystem;

namespace {

// Every function asks for the product's own folder, never the second brand's ("Vinzo").
constexpr const char* kDosarulProdusului = "Quorvia";

const char* valoareNevida(const char* nume) {
    const char* v = std::getenv(nume);
    return (v != nullptr && *v != '\0') ? v : nullptr;
}

fs::path dosarulCasei() {
    if (const char* home = valoareNevida("HOME")) return home;
    // No HOME in the environment (a stripped service environment): ask the user database.
    long marime = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buf(marime > 0 ? static_cast<std::size_t>(marime) : 16384, '\0');
    passwd pw{};
    passwd* rezultat = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &rezultat) == 0 && rezultat != nullptr &&
        pw.pw_dir != nullptr && *pw.pw_dir != '\0')
        return pw.pw_dir;
    return {};
}

fs::path dosarulDeBaza() {
    if (const char* radacina = valoareNevida("QV_DATA_ROOT")) return radacina;  // unchanged, even relative
    // The XDG base-directory rules ignore a relative XDG_DATA_HOME.
    if (const char* xdg = valoareNevida("XDG_DATA_HOME"); xdg != nullptr && fs::path(xdg).is_absolute())
        return xdg;
    const fs::path casa = dosarulCasei();
    if (!casa.empty()) return casa / ".local" / "share";
    return ".";
}

}  // namespace

fs::path Radacina() { return dosarulDeBaza() / kDosarulProdusului; }
fs::path Setari() { return Radacina() / "setari.json"; }
fs::path FisierulDeLog() { return Radacina() / "logs" / "quorvia.log"; }
fs::path Proiect(const Core::Uuid& proiect) { return Radacina() / "projects" / proiect.toString(); }
fs::path Asistent() { return Radacina() / "asistent"; }
fs::path Platforma() { return Radacina() / "nimbara"; }
fs::path Randare() { return Radacina() / "randare"; }
fs::path Reglibs() { return Radacina() / "reglibs"; }
fs::path Rulepacks() { return Radacina() / "rulepacks"; }
fs::path Actualizare() { return Radacina() / "actualizare"; }
fs::path Context() { return Radacina() / "context"; }

fs::path Arhiva(const fs::path& dosar) { return dosar / "Quorvia_Arhiva"; }

fs::path ResurseleModulului(const fs::path& modul) {
    if (modul.empty()) return {};
    if (modul.extension() == ".bundle") return modul / "Contents" / "Resources";
    const fs::path parinte = modul.parent_path();
    const fs::path bunic = parinte.parent_path();
    if (parinte.filename() == "MacOS" && bunic.filename() == "Contents" &&
        bunic.parent_path().extension() == ".bundle")
        return bunic / "Resources";
    return parinte;
}

std::vector<fs::path> Radacini(const fs::path& dosarulUtilizatorului, const fs::path& modul,
                               std::string_view nume) {
    std::vector<fs::path> lista{dosarulUtilizatorului};
    if (!modul.empty()) lista.push_back(ResurseleModulului(modul) / nume);
    return lista;
}

std::vector<fs::path> RadaciniPachete(const fs::path& modul) { return Radacini(Rulepacks(), modul, "rulepacks"); }
std::vector<fs::path> RadaciniReglib(const fs::path& modul) { return Radacini(Reglibs(), modul, "reglibs"); }

fs::path CaleaModulului() {
    Dl_info info{};
    // Any address inside this library names the file it was loaded from.
    if (::dladdr(reinterpret_cast<void*>(&CaleaModulului), &info) != 0 && info.dli_fname != nullptr &&
        *info.dli_fname != '\0')
        return info.dli_fname;
    return {};
}

}  // namespace QV::Dosare
