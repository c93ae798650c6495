#include "core/Setari.hpp"

#include "core/Dosare.hpp"
#include "core/detail/SetariFisier.hpp"

#include <cerrno>
#include <exception>
#include <fstream>
#include <iterator>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

namespace QV::Setari {

namespace fs = std::filesystem;
using nlohmann::json;

namespace detail {

std::optional<json> CitesteJson(const fs::path& fisier) {
    std::string text;
    try {
        // Opening a folder succeeds on Linux and the first read then throws.
        std::ifstream in(fisier, std::ios::binary);
        if (!in) return std::nullopt;
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    json doc = json::parse(text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/false);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    return doc;
}

std::string TextDin(const json& obiect, std::string_view cheie) {
    if (!obiect.is_object()) return {};
    const auto it = obiect.find(cheie);
    if (it == obiect.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

Core::Error EroareDeScriere(std::string mesaj) {
    return Core::Error(Core::ErrorCode::Io, std::move(mesaj), "ScrieModulGhidului");
}

namespace {

bool scrieTot(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t ramas = text.size();
    while (ramas > 0) {
        const ssize_t n = ::write(fd, p, ramas);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        ramas -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

Core::Status ScrieFisierul(const fs::path& fisier, const json& document) {
    std::error_code ec;
    fs::create_directories(fisier.parent_path(), ec);
    if (ec) return Core::fail(EroareDeScriere("cannot create the user data folder: " + ec.message()));

    std::string text;
    try {
        text = document.dump(2, ' ', /*ensure_ascii=*/false);
    } catch (const json::exception&) {
        // A text that is not valid UTF-8 (a folder name in a foreign encoding) cannot be written
        // as JSON; refuse the write rather than store something else.
        return Core::fail(EroareDeScriere("cannot write setari.json.nou"));
    }
    text += '\n';

    fs::path temporar = fisier;
    temporar += ".nou";
    const int fd = ::open(temporar.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Core::fail(EroareDeScriere("cannot write setari.json.nou"));
    // fsync before the rename: otherwise a crash soon after could leave an empty file in place of
    // the old one.
    const bool scris = scrieTot(fd, text) && ::fsync(fd) == 0;
    const bool inchis = ::close(fd) == 0;
    if (!scris || !inchis) {
        ::unlink(temporar.c_str());
        return Core::fail(EroareDeScriere("cannot write setari.json.nou"));
    }

    fs::rename(temporar, fisier, ec);
    if (ec) {
        ::unlink(temporar.c_str());
        return Core::fail(EroareDeScriere("cannot replace setari.json: " + ec.message()));
    }
    return {};
}

}  // namespace detail

namespace {

json documentulCurent() { return detail::CitesteJson(Dosare::Setari()).value_or(json::object()); }

// The parent of a nested key must be an object; a value of another type there is replaced.
json& obiectul(json& document, const char* cheie) {
    json& v = document[cheie];
    if (!v.is_object()) v = json::object();
    return v;
}

const json* obiectulCitit(const std::optional<json>& document, const char* cheie) {
    if (!document) return nullptr;
    const auto it = document->find(cheie);
    if (it == document->end() || !it->is_object()) return nullptr;
    return &*it;
}

}  // namespace

bool LimbaSalvata() {
    const auto doc = detail::CitesteJson(Dosare::Setari());
    return doc && detail::TextDin(*doc, "limba") == "en";
}

bool ModulGhidului() {
    const auto doc = detail::CitesteJson(Dosare::Setari());
    const json* ghid = obiectulCitit(doc, "ghid");
    return ghid != nullptr && detail::TextDin(*ghid, "mod") == "expert";
}

bool GhidTraseu() {
    const auto doc = detail::CitesteJson(Dosare::Setari());
    const json* traseu = obiectulCitit(doc, "traseu");
    if (traseu == nullptr) return false;
    const auto it = traseu->find("ghidProfil");
    return it != traseu->end() && it->is_boolean() && it->get<bool>();
}

RandareSalvata CitesteRandare() {
    const auto doc = detail::CitesteJson(Dosare::Setari());
    const json* randare = obiectulCitit(doc, "randare");
    if (randare == nullptr) return {};
    return {detail::TextDin(*randare, "ultimulDosar"), detail::TextDin(*randare, "dosarMereu")};
}

std::string AdresaWeb(std::string_view cheie, std::string_view implicita) {
    const auto doc = detail::CitesteJson(Dosare::Setari());
    const json* web = obiectulCitit(doc, "web");
    std::string v = web ? detail::TextDin(*web, cheie) : std::string();
    return v.empty() ? std::string(implicita) : v;
}

AdreseWeb CitesteAdreseWeb() {
    AdreseWeb a;
    a.gisApi = AdresaWeb("gisApi", kGisApiImplicit);
    a.planuri = AdresaWeb("planuri", a.gisApi);
    a.paginaConectare = AdresaWeb("paginaConectare", kPaginaConectareImplicita);
    a.fisierCa = AdresaWeb("fisierCa", "");
    return a;
}

std::string FisierCaSuplimentar() { return AdresaWeb("fisierCa", ""); }

Core::Status ScrieLimba(int limba) {
    json doc = documentulCurent();
    doc["limba"] = limba == 1 ? "en" : "ro";
    return detail::ScrieFisierul(Dosare::Setari(), doc);
}

Core::Status ScrieModulGhidului(int mod) {
    json doc = documentulCurent();
    obiectul(doc, "ghid")["mod"] = mod == 1 ? "expert" : "simplu";
    return detail::ScrieFisierul(Dosare::Setari(), doc);
}

Core::Status ScrieGhidTraseu() {
    json doc = documentulCurent();
    obiectul(doc, "traseu")["ghidProfil"] = true;
    return detail::ScrieFisierul(Dosare::Setari(), doc);
}

Core::Status ScrieRandare(const RandareSalvata& randare) {
    json doc = documentulCurent();
    json& r = obiectul(doc, "randare");
    r["ultimulDosar"] = randare.ultimulDosar;
    r["dosarMereu"] = randare.dosarMereu;
    return detail::ScrieFisierul(Dosare::Setari(), doc);
}

}  // namespace QV::Setari
