#include "acbridge/common/AcHostRoute.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "acbridge/common/AcHostImpl.hpp"
#include "acbridge/common/ElementStoreImpl.hpp"
#include "acbridge/common/HostErrors.hpp"
#include "acbridge/common/Teamwork.hpp"
#include "acbridge/common/TextCut.hpp"
#include "api/Host.hpp"
#include "route/ScripturiObiect.hpp"

namespace QV::AcBridge {

namespace {

// Parameter type codes of the host's library-part parameters.
constexpr std::int16_t kTipIntreg = 1;
constexpr std::int16_t kTipLungime = 2;
constexpr std::int16_t kTipReal = 4;
constexpr std::int16_t kTipLinie = 8;
constexpr std::int16_t kTipUmplere = 9;
constexpr std::int16_t kTipCreion = 10;
constexpr std::int16_t kTipText = 12;
constexpr std::int16_t kTipBoolean = 13;

// The unique id of the host's built-in library part 120 (the general object every add-on part
// derives from), with the null revision. The stand-in host keeps it as an opaque text.
constexpr const char* kParinte120 = "{F938E33A-329D-4A36-BE3E-85E126820996}-{00000000-0000-0000-0000-000000000000}";

using TraseuObiect = IAcHost::TraseuObiect;

Host::Guid laGazda(const AcGuid& g) {
    Host::Guid h;
    h.bytes = g.bytes;
    return h;
}

bool esteTablou(const Host::LibParam& p) { return p.dim1 > 0 || p.dim2 > 0; }

// Writes into a host parameter list by exact name; every write that finds its name counts.
class Scriitor {
public:
    explicit Scriitor(std::vector<Host::LibParam>& params) : params_(params) {}

    std::int32_t scrise() const { return scrise_; }

    void tablou(std::string_view nume, std::int32_t coloane, const std::vector<double>& valori) {
        Host::LibParam* p = gaseste(nume);
        if (!p) return;
        const std::int32_t cols = std::max(1, coloane);
        const auto randuri = std::max<std::int32_t>(1, static_cast<std::int32_t>(valori.size() / cols));
        p->type = kTipReal;
        p->dim1 = randuri;
        p->dim2 = cols;
        p->texts.clear();
        p->numbers.assign(static_cast<std::size_t>(randuri) * cols, 0.0);
        for (std::size_t i = 0; i < valori.size() && i < p->numbers.size(); ++i) p->numbers[i] = valori[i];
        ++scrise_;
    }
    void puncte(std::string_view nume, const TraseuObiect::Poligoane& pl) {
        std::vector<double> v;
        for (const auto& q : pl.puncte) v.insert(v.end(), q.begin(), q.end());
        tablou(nume, 3, v);
    }
    template <class T>
    void coloana(std::string_view nume, const std::vector<T>& lista) {
        tablou(nume, 1, std::vector<double>(lista.begin(), lista.end()));
    }
    void poligoane(std::string_view nume, std::string_view numeRanduri, const TraseuObiect::Poligoane& pl) {
        puncte(nume, pl);
        coloana(numeRanduri, pl.randuri);
    }
    void tabel(std::string_view nume, const TraseuObiect::Tabel& t) { tablou(nume, t.coloane, t.valori); }
    void simplu(std::string_view nume, std::int16_t tip, double valoare) {
        Host::LibParam* p = gaseste(nume);
        if (!p) return;
        p->type = tip;
        p->dim1 = p->dim2 = 0;
        p->numbers.clear();
        p->texts.clear();
        p->number = valoare;
        ++scrise_;
    }
    void text(std::string_view nume, std::string_view valoare) {
        Host::LibParam* p = gaseste(nume);
        if (!p) return;
        p->type = kTipText;
        p->dim1 = p->dim2 = 0;
        p->numbers.clear();
        p->texts.clear();
        p->text = CutUtf16Units(valoare, 255);
        ++scrise_;
    }

private:
    Host::LibParam* gaseste(std::string_view nume) {
        for (auto& p : params_)
            if (p.name == nume) return &p;
        return nullptr;
    }
    std::vector<Host::LibParam>& params_;
    std::int32_t scrise_ = 0;
};

}  // namespace

std::string_view NumePiesaTraseu(int kind) { return kind == 1 ? kNumePiesaTraseu1 : kNumePiesaTraseu0; }

std::vector<std::pair<std::int32_t, int>> PieseleTraseului(Host::Host& host) {
    std::vector<std::pair<std::int32_t, int>> piese;
    for (int kind : {0, 1}) {
        auto index = host.library().find(CutUtf16Units(NumePiesaTraseu(kind), 255));
        if (index) piese.emplace_back(*index, kind);
    }
    return piese;
}

std::int32_t RanduriTablou(const TraseuObiect::Tabel& tabel) {
    if (tabel.coloane <= 0) return 0;
    return static_cast<std::int32_t>(tabel.valori.size() / static_cast<std::size_t>(tabel.coloane));
}

Host::LibParam ParametruDinDefinitie(const Traseu::DefinitieParametru& d, int kind) {
    Host::LibParam p;
    p.name = CutUtf8Bytes(d.nume, 31);
    p.description = CutUtf16Units(d.descriere, 255);
    auto tablou = [&](std::int32_t coloane) {
        p.type = kTipReal;
        p.dim1 = 1;
        p.dim2 = coloane;
        p.numbers.assign(static_cast<std::size_t>(coloane), 0.0);
    };
    switch (d.tip) {
        case 0: tablou(3); break;
        case 1: tablou(1); break;
        case 2: tablou(2); break;
        case 3: tablou(4); break;
        case 4: tablou(8); break;
        case 5: p.type = kTipText; break;
        case 6:
            p.type = kTipIntreg;
            p.number = d.nume == "scv" ? static_cast<double>(Traseu::AmprentaScripturi(kind)) : d.implicit;
            break;
        case 7: p.type = kTipLungime, p.number = d.implicit; break;
        case 8: p.type = kTipBoolean, p.number = d.implicit; break;
        case 9: p.type = kTipUmplere, p.number = 1; break;
        case 10: p.type = kTipLinie, p.number = 1; break;
        case 11: p.type = kTipCreion, p.number = 1; break;
        default: p.type = 0; break;
    }
    return p;
}

std::int32_t AsiguraPiesaTraseu(Host::Host& host, int kind, std::string_view script2D, std::string_view script3D) {
    if (const Host::Code c = host.library().embeddedLibraryAvailable(); c != Host::kOk) return c;
    Host::LibraryPart part;
    part.partType = 4;
    part.placeable = true;
    part.isTemplate = false;
    part.parentUnId = kParinte120;
    part.name = CutUtf16Units(NumePiesaTraseu(kind), 255);
    auto sectiune = [&](const char* cod, std::string_view text) {
        part.sections.push_back({cod, std::vector<std::uint8_t>(text.begin(), text.end())});
    };
    sectiune("CTXT", Traseu::DescriereObiect(kind));
    sectiune("1DSC", "");
    const std::string s2 = script2D.empty() ? Traseu::Script2D() : std::string(script2D);
    const std::string s3 = script3D.empty() ? Traseu::Script3D() : std::string(script3D);
    sectiune("2DSC", s2);
    sectiune("3DSC", s3);
    sectiune("VLSC", Traseu::ScriptParametri(kind));
    for (const auto& d : Traseu::ParametriObiect(kind)) part.params.push_back(ParametruDinDefinitie(d, kind));
    host.library().setOverwrite(true);
    auto index = host.library().create(std::move(part));
    host.library().setOverwrite(false);
    return index ? Host::kOk : index.error();
}

std::int32_t PrimaHasuraPlina(Host::Host& host) {
    auto n = host.attributes().count(Host::AttributeType::Fill);
    if (!n) return 1;
    for (std::int32_t i = 1; i <= *n + 32; ++i) {
        auto a = host.attributes().get(Host::AttributeType::Fill, i);
        if (!a) continue;
        const auto* f = std::get_if<Host::FillData>(&a->body);
        if (f && f->kind == 2) return i;
    }
    return 1;
}

std::int32_t PrimulTipDeLinie(Host::Host& host, bool maiMulteElemente) {
    auto n = host.attributes().count(Host::AttributeType::Line);
    if (!n) return 1;
    for (std::int32_t i = 1; i <= *n + 32; ++i) {
        auto a = host.attributes().get(Host::AttributeType::Line, i);
        if (!a) continue;
        const auto* l = std::get_if<Host::LineTypeData>(&a->body);
        if (l && l->kind == 1 && (!maiMulteElemente || l->items.size() > 1)) return i;
    }
    return maiMulteElemente ? PrimulTipDeLinie(host, false) : 1;
}

std::int32_t CreionulApropiat(Host::Host& host, double rosu, double verde, double albastru, double grosime) {
    const std::int32_t tabel = host.project().settings().currentPenTable;
    auto a = host.attributes().get(Host::AttributeType::PenTable, tabel);
    if (!a) return 1;
    const auto* t = std::get_if<Host::PenTableData>(&a->body);
    if (!t) return 1;
    std::vector<Traseu::CreionGazda> creioane;
    for (std::size_t i = 0; i < t->pens.size(); ++i) {
        const auto& p = t->pens[i];
        creioane.push_back({static_cast<std::int32_t>(i + 1), p.colour.r, p.colour.g, p.colour.b, p.width});
    }
    return Traseu::CreionulCelMaiApropiat(creioane, {"", rosu, verde, albastru, grosime});
}

std::int32_t ScrieParametriiTraseului(Host::Host& host, std::vector<Host::LibParam>& params, const TraseuObiect& d,
                                      int kind) {
    Scriitor s(params);
    s.poligoane("caro", "caroP", d.caro);
    s.poligoane("marj", "marjP", d.marj);
    s.poligoane("urme", "urmeP", d.urme);
    s.coloana("urmeC", d.urmeC);
    s.puncte("ctur", d.ctur);
    s.poligoane("confl", "conflP", d.confl);
    {
        std::vector<double> v;
        for (const auto& q : d.neat) v.insert(v.end(), q.begin(), q.end());
        s.tablou("neat", 2, v);
    }
    s.poligoane("vp", "vpP", d.vp);
    s.coloana("vpC", d.vpC);
    s.poligoane("vl", "vlP", d.vl);
    s.coloana("vlC", d.vlC);
    s.poligoane("axb", "axbP", d.axb);
    s.puncte("sg", d.sg);

    s.tabel("pct", d.pct);
    s.simplu("nPct", kTipIntreg, RanduriTablou(d.pct));
    s.tabel("rz", d.rz);
    s.simplu("nRz", kTipIntreg, RanduriTablou(d.rz));
    s.coloana("rzV", d.rzV);
    s.tabel("vzC", d.vzC);
    s.simplu("nVzC", kTipIntreg, RanduriTablou(d.vzC));
    s.tabel("pz", d.pz);
    s.simplu("nPz", kTipIntreg, RanduriTablou(d.pz));
    s.poligoane("l3", "l3P", d.l3);
    s.coloana("l3M", d.l3M);
    s.coloana("l3W", d.l3W);
    s.tabel("rt3", d.rt3);
    s.simplu("nRt", kTipIntreg, RanduriTablou(d.rt3));
    s.coloana("l3D", d.l3D);
    s.coloana("l3B", d.l3B);
    s.tabel("cy3", d.cy3);
    s.coloana("cy3W", d.cy3W);
    s.coloana("cy3M", d.cy3M);
    s.coloana("cy3B", d.cy3B);
    s.simplu("nCy", kTipIntreg, RanduriTablou(d.cy3));
    s.tabel("ln3", d.ln3);
    s.coloana("ln3Y", d.ln3Y);
    s.coloana("ln3B", d.ln3B);
    s.simplu("nLn", kTipIntreg, RanduriTablou(d.ln3));
    s.coloana("rt3B", d.rt3B);
    s.tabel("pz2", d.pz2);
    s.tabel("pzZ", d.pzZ);
    s.simplu("nPzZ", kTipIntreg, RanduriTablou(d.pzZ));
    s.tabel("pz2Z", d.pz2Z);
    s.tabel("pzA", d.pzA);
    s.simplu("nPzA", kTipIntreg, RanduriTablou(d.pzA));
    s.tabel("pzA2", d.pzA2);
    s.tabel("fsV", d.fsV);
    s.tabel("fsT", d.fsT);
    s.simplu("nFsT", kTipIntreg, RanduriTablou(d.fsT));

    s.simplu("nCorp", kTipIntreg, d.nCorp);
    s.simplu("etX", kTipLungime, d.etX);
    s.simplu("etY", kTipLungime, d.etY);
    s.simplu("etK", kTipIntreg, d.etK);
    s.text("et1", d.et[0]);
    s.text("et2", d.et[1]);
    s.text("et3", d.et[2]);
    for (int i = 0; i < 5; ++i) s.text("lg" + std::to_string(i + 1), d.lg[static_cast<std::size_t>(i)]);
    s.simplu("nb", kTipIntreg, static_cast<double>(d.date.size()));
    s.simplu("scv", kTipIntreg, static_cast<double>(Traseu::AmprentaScripturi(kind)));
    for (unsigned j = 1; j <= 64; ++j)
        s.text(Traseu::NumeDateEditare(j), j <= d.date.size() ? std::string_view(d.date[j - 1]) : std::string_view());
    for (const auto& def : Traseu::ParametriObiect(kind)) {
        if (!def.vizibil) continue;
        if (def.tip == 8) s.simplu(def.nume, kTipBoolean, def.implicit);
        if (def.tip == 6) s.simplu(def.nume, kTipIntreg, def.implicit);
    }
    const std::int32_t umplere = PrimaHasuraPlina(host);
    s.simplu("umpl", kTipUmplere, umplere);
    s.simplu("umplC", kTipUmplere, umplere);
    s.simplu("ltM", kTipLinie, PrimulTipDeLinie(host));
    s.simplu("ltX", kTipLinie, PrimulTipDeLinie(host, true));
    for (const auto& c : Traseu::ValoriImpliciteParametri())
        s.simplu(c.nume, kTipCreion,
                 static_cast<std::int16_t>(CreionulApropiat(host, c.rosu, c.verde, c.albastru, c.grosime)));
    return s.scrise();
}

}  // namespace QV::AcBridge

namespace QV::AcBridge::detail {

namespace {

constexpr const char* kLocPune = "AcHostImpl::puneTraseu";

bool esteCurenta(const std::vector<Host::LibParam>& params, int kind) {
    for (const auto& p : params)
        if (p.name == "scv" && !esteTablou(p))
            return static_cast<std::int64_t>(std::trunc(p.number)) == static_cast<std::int64_t>(Traseu::AmprentaScripturi(kind));
    return false;
}

// Reserves a route object for this user in a shared project (all or nothing) and answers whether
// it had to be reserved, so that only what was taken here is given back afterwards.
Core::Result<bool> rezervaTraseul(Host::Host& host, const Host::Guid& g) {
    auto& tw = host.teamwork();
    if (!tw.isShared()) return false;
    if (!host.elements().exists(g)) return false;
    if (tw.ownerOf(g) == tw.currentUser()) return false;
    if (!tw.isServerReachable())
        return Core::fail(Core::ErrorCode::TeamworkOffline, "reserving elements needs the Teamwork server", kLocPune);
    std::map<Host::Guid, std::int16_t> conflicte;
    const Host::Guid lista[1] = {g};
    if (const Host::Code c = tw.reserveElements(lista, &conflicte); c != Host::kOk)
        return Core::fail(ErrorFromAcapi(c, kLocPune));
    if (!conflicte.empty()) {
        Core::Error e{Core::ErrorCode::TeamworkLocked, "element reserved by someone else (Teamwork)", kLocPune, {}, {}};
        const std::int16_t detinator = conflicte.begin()->second;
        if (detinator != 0)
            if (auto nume = tw.userName(detinator)) e.subiect = *nume;
        return Core::fail(std::move(e));
    }
    return true;
}

void elibereaza(Host::Host& host, const Host::Guid& g) {
    (void)TeamworkSend(host);
    const Host::Guid lista[1] = {g};
    (void)host.teamwork().releaseElements(lista);
}

}  // namespace

bool AcHostImpl::existaStratulTraseelor() {
    return host_.attributes().byName(Host::AttributeType::Layer, kStratulTraseelor).has_value();
}

Core::Result<std::string> AcHostImpl::puneTraseu(const TraseuObiect& data) {
    // An update changes an existing element: in a shared project it must be ours first.
    bool rezervat = false;
    Host::Guid deEliberat;
    if (!data.guid.empty()) {
        if (auto g = GuidDinText(data.guid)) {
            deEliberat = laGazda(*g);
            auto r = rezervaTraseul(host_, deEliberat);
            if (!r) return std::unexpected(r.error());
            rezervat = *r;
        }
    }
    std::string guid;
    auto pas = runUndoable(Traseu::NumeObiect(0), [&]() { return puneTraseuBody(data, guid); });
    if (rezervat) elibereaza(host_, deEliberat);
    if (!pas) return std::unexpected(pas.error());
    return guid;
}

Core::Status AcHostImpl::puneTraseuBody(const TraseuObiect& data, std::string& guidOut) {
    int kind = 0;
    const auto piese = PieseleTraseului(host_);
    std::optional<AcGuid> tinta = data.guid.empty() ? std::nullopt : GuidDinText(data.guid);
    if (tinta) {
        if (auto e = host_.elements().get(laGazda(*tinta)); e && e->type == Host::ElementType::Object)
            if (const auto* o = std::get_if<Host::ObjectData>(&e->body))
                for (const auto& [index, k] : piese)
                    if (index == o->libPart) kind = k;
    }
    const std::string nume = CutUtf16Units(NumePiesaTraseu(kind), 255);
    auto index = host_.library().find(nume);
    if (!index) {
        if (const auto c = AsiguraPiesaTraseu(host_, kind, "", ""); c != 0)
            return Core::fail(ErrorFromAcapi(c, "puneTraseu/Create"));
        index = host_.library().find(nume);
        if (!index) return Core::fail(ErrorFromAcapi(index.error(), "puneTraseu/SearchDupaCreate"));
    }
    // An existing layer is only looked up: asking the host to create it again would need the
    // layer settings reserved in a shared project, although nothing about the layer changes.
    Core::Result<std::int32_t> strat = Core::fail(Core::ErrorCode::NotFound, "", "");
    if (auto existent = host_.attributes().byName(Host::AttributeType::Layer, kStratulTraseelor))
        strat = existent->index;
    else
        strat = StratDupaNume(host_, kStratulTraseelor, "puneTraseu/Strat");
    if (!strat) return std::unexpected(strat.error());

    auto part = host_.library().get(*index);
    if (!part) return Core::fail(ErrorFromAcapi(part.error(), "puneTraseu/GetParams"));
    if (!esteCurenta(part->params, kind)) {
        if (const auto c = AsiguraPiesaTraseu(host_, kind, "", ""); c != 0)
            return Core::fail(ErrorFromAcapi(c, "puneTraseu/Recreate"));
        index = host_.library().find(nume);
        if (!index) return Core::fail(ErrorFromAcapi(index.error(), "puneTraseu/SearchDupaRecreate"));
        part = host_.library().get(*index);
        if (!part) return Core::fail(ErrorFromAcapi(part.error(), "puneTraseu/GetParams2"));
    }
    std::vector<Host::LibParam> params = part->params;
    const auto scrise = ScrieParametriiTraseului(host_, params, data, kind);
    if (scrise != static_cast<std::int32_t>(Traseu::ParametriObiect(kind).size()))
        return Core::fail(Core::ErrorCode::NotFound, "obiectul de traseu nu are toti parametrii asteptati", kLocPune);

    if (!data.guid.empty()) {
        if (!tinta) return Core::fail(Core::ErrorCode::NotFound, "guid invalid", kLocPune);
        auto e = host_.elements().get(laGazda(*tinta));
        auto* o = e ? std::get_if<Host::ObjectData>(&e->body) : nullptr;
        if (!e || e->type != Host::ElementType::Object || !o || o->libPart != *index)
            return Core::fail(Core::ErrorCode::NotFound, "elementul nu e un traseu Quorvia", kLocPune);
        // The planner's display settings on the placed object survive the update.
        for (const auto& def : Traseu::ParametriObiect(kind)) {
            if (!def.vizibil) continue;
            for (const auto& vechi : o->params) {
                if (vechi.name != def.nume || esteTablou(vechi)) continue;
                for (auto& nou : params)
                    if (nou.name == vechi.name && nou.type == vechi.type) nou.number = vechi.number;
            }
        }
        o->position = {data.x, data.y};
        o->angle = 0;
        o->params = std::move(params);
        if (const auto c = host_.elements().change(*e); c != Host::kOk)
            return Core::fail(ErrorFromAcapi(c, "puneTraseu/Change"));
        guidOut = data.guid;
        return {};
    }

    auto e = host_.elements().defaults(Host::ElementType::Object);
    if (!e) return Core::fail(ErrorFromAcapi(e.error(), "puneTraseu/GetDefaults"));
    auto* o = std::get_if<Host::ObjectData>(&e->body);
    if (!o) return Core::fail(ErrorFromAcapi(Host::kErrWrongType, "puneTraseu/GetDefaults"));
    e->layer = *strat;
    auto etaj = host_.project().currentStory();
    e->story = etaj ? etaj->index : 0;
    o->libPart = *index;
    o->position = {data.x, data.y};
    o->angle = 0;
    o->xRatio = o->yRatio = 1;
    o->homeStoryOffset = 0;
    o->params = std::move(params);
    auto creat = host_.elements().create(*e);
    if (!creat) return Core::fail(ErrorFromAcapi(creat.error(), "puneTraseu/Create"));
    AcGuid g;
    g.bytes = creat->bytes;
    guidOut = TextDinGuid(g);
    return {};
}

Core::Result<std::vector<std::string>> AcHostImpl::listeazaTrasee() {
    std::vector<std::string> out;
    const auto piese = PieseleTraseului(host_);
    if (piese.empty()) return out;
    auto lista = host_.elements().list(Host::ElementType::Object);
    if (!lista) return out;
    for (const auto& g : *lista) {
        auto e = host_.elements().get(g);
        if (!e) continue;
        const auto* o = std::get_if<Host::ObjectData>(&e->body);
        if (!o) continue;
        for (const auto& [index, k] : piese)
            if (index == o->libPart) {
                AcGuid a;
                a.bytes = g.bytes;
                out.push_back(TextDinGuid(a));
                break;
            }
    }
    return out;
}

bool AcHostImpl::esteTraseu(const std::string& guid) {
    const auto piese = PieseleTraseului(host_);
    if (piese.empty()) return false;
    auto g = GuidDinText(guid);
    if (!g) return false;
    auto e = host_.elements().get(laGazda(*g));
    if (!e || e->type != Host::ElementType::Object) return false;
    const auto* o = std::get_if<Host::ObjectData>(&e->body);
    if (!o) return false;
    for (const auto& [index, k] : piese)
        if (index == o->libPart) return true;
    return false;
}

}  // namespace QV::AcBridge::detail
