#include "acbridge/network/PiesaRetea.hpp"

#include <string>
#include <vector>

#include "acbridge/common/TextCut.hpp"
#include "api/Host.hpp"

namespace QV::AcBridge {

namespace {

constexpr std::string_view kComentariu =
    "Traseu de retea scris de Quorvia: se editeaza ca o polilinie, cu romburile de pe puncte si de pe "
    "mijlocul laturilor.";

// The host's built-in general object, which every placeable part of the add-on derives from.
constexpr std::int32_t kPiesaGeneralaGazda = 120;
constexpr std::string_view kLocatie = "Embedded Library";

std::int16_t tipGazda(std::int32_t tip) {
    switch (tip) {
        case StalpiTraseu::kTitlu: return 15;
        case StalpiTraseu::kIntreg: return 1;
        case StalpiTraseu::kReal: return 4;
        case StalpiTraseu::kLungime: return 2;
        case StalpiTraseu::kBoolean: return 13;
        case StalpiTraseu::kCreion: return 11;
        case StalpiTraseu::kTipLinie: return 8;
        case StalpiTraseu::kUnghi: return 3;
        case StalpiTraseu::kListaLungimi: return 2;
        default: return 4;
    }
}

Host::LibSection sectiune(std::string code, std::string_view text) {
    Host::LibSection s;
    s.code = std::move(code);
    s.bytes.assign(text.begin(), text.end());
    return s;
}

}  // namespace

Host::LibParam CompleteazaParametru(const StalpiTraseu::Parametru& definitie) {
    Host::LibParam p;
    // The host's name field holds 32 bytes with its terminator.
    p.name = CutUtf8Bytes(definitie.nume, 31);
    p.description = CutUtf16Units(definitie.eticheta, 255);
    p.type = tipGazda(definitie.tip);
    p.flags = definitie.intern ? 0x80 : 0;
    p.number = definitie.nume == "scv" ? StalpiTraseu::VersiuneaScriptului() : definitie.implicit;
    if (definitie.tip == StalpiTraseu::kListaLungimi) {
        p.number = 0;
        p.dim1 = definitie.dimensiune;
        p.dim2 = 1;
        p.numbers.assign(static_cast<std::size_t>(definitie.dimensiune > 0 ? definitie.dimensiune : 0), 0.0);
        for (std::size_t i = 0; i < p.numbers.size() && i < definitie.valori.size(); ++i) p.numbers[i] = definitie.valori[i];
    }
    return p;
}

bool EsteNumePiesaRetea(std::string_view numePiesa) {
    return numePiesa == kNumePiesaRetea || numePiesa == kNumeVechiPiesaRetea;
}

std::int32_t AsiguraPiesaRetea(Host::Host& host) {
    auto& biblioteca = host.library();
    Host::LibraryPart piesa;
    piesa.name = CutUtf16Units(kNumePiesaRetea, 255);
    piesa.partType = 4;
    piesa.placeable = true;
    piesa.isTemplate = false;
    const auto parinte = biblioteca.builtInMainGuid(kPiesaGeneralaGazda);
    if (!parinte) return parinte.error();
    piesa.parentUnId = "{" + parinte->text() + "}-{" + Host::Guid{}.text() + "}";

    if (const Host::Code cod = biblioteca.embeddedLibraryAvailable(); cod != Host::kOk) return cod;
    piesa.location = std::string(kLocatie);

    // Overwriting stays on only around the creation: other parts must not be replaced by accident.
    biblioteca.setOverwrite(true);
    const auto creata = biblioteca.create(piesa);
    biblioteca.setOverwrite(false);
    if (!creata) return creata.error();
    piesa.index = *creata;

    piesa.sections.push_back(sectiune("CTXT", kComentariu));
    piesa.sections.push_back(sectiune("1DSC", StalpiTraseu::ScriptPrincipal()));
    piesa.sections.push_back(sectiune("2DSC", StalpiTraseu::ScriptPlan()));
    piesa.sections.push_back(sectiune("3DSC", StalpiTraseu::Script3D()));
    piesa.sections.push_back(sectiune("VLSC", StalpiTraseu::ScriptParametri()));

    const auto& definitii = StalpiTraseu::ListaParametrilor();
    piesa.params.reserve(definitii.size());
    for (const auto& d : definitii) piesa.params.push_back(CompleteazaParametru(d));
    // The host builds the parameter section from the records; its bytes are its own.
    piesa.sections.push_back(Host::LibSection{"PARD", {}});

    return biblioteca.update(piesa);
}

}  // namespace QV::AcBridge
