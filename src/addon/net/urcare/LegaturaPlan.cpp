#include "addon/net/urcare/LegaturaPlan.hpp"

#include <array>

#include "core/Cbor.hpp"
#include "core/Digest.hpp"
#include "store/ProjectRecords.hpp"

namespace QV::Core::Nimbara {

namespace {

void scrieTexte(Cbor::Writer& w, const std::vector<std::string>& texte) {
    w.beginArray(texte.size());
    for (const auto& t : texte) w.writeText(t);
}

}  // namespace

std::vector<std::uint8_t> LegaturaPlan::inCbor() const {
    Cbor::Writer w;
    w.beginMap(6);
    w.writeText("locuri");
    scrieTexte(w, locuri);
    w.writeText("locuriOprite");
    scrieTexte(w, locuriOprite);
    w.writeText("lucrari");
    w.beginMap(lucrari.size());
    for (const auto& [cont, lucrare] : lucrari) {  // std::map: ascending byte order of the keys
        w.writeText(cont);
        w.writeText(lucrare);
    }
    w.writeText("oprita");
    w.writeBool(oprita);
    w.writeText("planId");
    w.writeText(planId);
    w.writeText("v");
    w.writeUInt(1);
    return w.take();
}

Result<std::vector<std::string>> TexteDinCbor(Cbor::Reader& reader) {
    auto n = reader.expectArray();
    if (!n) return std::unexpected(std::move(n.error()));
    std::vector<std::string> texte;
    for (std::uint64_t i = 0; i < *n; ++i) {
        auto t = reader.readText();
        if (!t) return std::unexpected(std::move(t.error()));
        texte.push_back(std::move(*t));
    }
    return texte;
}

Result<LegaturaPlan> LegaturaPlanDinCbor(std::span<const std::uint8_t> bytes) {
    LegaturaPlan l;
    if (bytes.empty()) return l;
    Cbor::Reader r(bytes);
    const auto perechi = r.expectMap();
    if (!perechi) return std::unexpected(perechi.error());
    for (std::uint64_t i = 0; i < *perechi; ++i) {
        auto cheie = r.readText();
        if (!cheie) return std::unexpected(std::move(cheie.error()));
        if (*cheie == "planId") {
            auto t = r.readText();
            if (!t) return std::unexpected(std::move(t.error()));
            l.planId = std::move(*t);
        } else if (*cheie == "lucrari") {
            auto n = r.expectMap();
            if (!n) return std::unexpected(std::move(n.error()));
            for (std::uint64_t j = 0; j < *n; ++j) {
                auto cont = r.readText();
                if (!cont) return std::unexpected(std::move(cont.error()));
                auto lucrare = r.readText();
                if (!lucrare) return std::unexpected(std::move(lucrare.error()));
                l.lucrari.insert_or_assign(std::move(*cont), std::move(*lucrare));
            }
        } else if (*cheie == "locuri" || *cheie == "locuriOprite") {
            auto texte = TexteDinCbor(r);
            if (!texte) return std::unexpected(std::move(texte.error()));
            (*cheie == "locuri" ? l.locuri : l.locuriOprite) = std::move(*texte);
        } else if (*cheie == "oprita") {
            auto b = r.readBool();
            if (!b) return std::unexpected(std::move(b.error()));
            l.oprita = *b;
        } else if (auto s = r.skip(); !s) {
            return std::unexpected(std::move(s.error()));
        }
    }
    // The plan id becomes the name of this computer's upload cache: only a canonical UUID passes.
    if (!l.planId.empty() && !Uuid::parse(l.planId))
        return fail(ErrorCode::Parse, "planId nu e un UUID canonic", "LegaturaPlanDinCbor");
    return l;
}

std::string IdPlanImplicit(const Uuid& projectGuid) {
    if (projectGuid == Uuid()) return {};
    const Sha256Digest d = sha256("quorvia-nimbara-v1:" + projectGuid.toString());
    std::array<std::uint8_t, 16> b{};
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = d[i];
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x80);
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);
    return Uuid::fromBytes(b).toString();
}

std::string IdPlan(const LegaturaPlan& legatura, const Model::ProjectPins& pins) {
    return legatura.planId.empty() ? IdPlanImplicit(pins.projectGuid) : legatura.planId;
}

}  // namespace QV::Core::Nimbara
