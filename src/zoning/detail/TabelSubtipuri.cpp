// The subtype and detail rows that tie network, road and supplementary-regulation values to the
// official symbology, as constant data.

#include "zoning/detail/TabelSubtipuri.hpp"

#include <array>

namespace QV::Simbologie {
namespace {

constexpr std::string_view kRte = "ReteleTehnicoEdilitare";
constexpr std::string_view kCcom = "CaiComunicatie";
constexpr std::string_view kZrs = "ZonaReglementareSuplimentara";

// Fields: layer, column, vocabulary, value, kind, key, reason (kind 2), detail column, first detail,
// detail count. Rows are numbered from 1 in the comments; rows of one layer are tried in order,
// so a matching "Subtip_RTE" decides before "Tip_RTE" is looked at.
constexpr std::array<SubtipRetea, 78> kSubtipuri{{
    // 1
    {kRte, "Subtip_RTE", "subtiprte", "Conductă de aducțiune",
     1, "retele/conducta-de-aductiune",
     "",
     "", 0, 0},
    // 2
    {kRte, "Subtip_RTE", "subtiprte", "Rețea majoră de distribuție a apei potabile",
     1, "retele/retea-de-distributie-a-apei-potabile",
     "",
     "", 0, 0},
    // 3
    {kRte, "Subtip_RTE", "subtiprte", "Rețea majoră de distribuție a apei industriale",
     1, "retele/retea-de-distributie-a-apei-industriale",
     "",
     "", 0, 0},
    // 4
    {kRte, "Subtip_RTE", "subtiprte", "Alte elemente ale infrastructurii de alimentare cu apă",
     1, "retele/retea-de-distributie-a-apei-potabile",
     "",
     "", 0, 0},
    // 5
    {kRte, "Subtip_RTE", "subtiprte", "Rețea majoră de canalizare a apei uzate menajere",
     1, "retele/retea-de-canalizare-a-apei-uzate-menajere",
     "",
     "", 0, 0},
    // 6
    {kRte, "Subtip_RTE", "subtiprte", "Rețea majoră de canalizare a apei pluviale",
     1, "retele/retea-de-canalizare-a-apei-pluviale",
     "",
     "", 0, 0},
    // 7
    {kRte, "Subtip_RTE", "subtiprte", "Rețea majoră de canalizare a apelor uzate în sistem unitar",
     1, "retele/retea-de-canalizare-a-apelor-uzate-in-sistem-unitar",
     "",
     "", 0, 0},
    // 8
    {kRte, "Subtip_RTE", "subtiprte", "Alte elemente ale infrastructurii de canalizare",
     1, "retele/retea-de-canalizare-a-apei-uzate-menajere",
     "",
     "", 0, 0},
    // 9
    {kRte, "Subtip_RTE", "subtiprte", "Linie electrică aeriană pentru transport",
     1, "retele/linie-electrica-aeriana-220-kv-pentru-transport",
     "",
     "Capacitate_RTE", 0, 2},
    // 10
    {kRte, "Subtip_RTE", "subtiprte", "Linie electrică aeriană pentru distribuție",
     1, "retele/linie-electrica-aeriana-20-kv-pentru-distributie",
     "",
     "Capacitate_RTE", 2, 2},
    // 11
    {kRte, "Subtip_RTE", "subtiprte", "Linie electrică subterană pentru distribuție",
     1, "retele/linie-electrica-subterana-20-kv-pentru-distributie",
     "",
     "Capacitate_RTE", 4, 2},
    // 12
    {kRte, "Subtip_RTE", "subtiprte", "Alte elemente ale infrastructurii de energie electrică",
     1, "retele/linie-electrica-subterana-20-kv-pentru-distributie",
     "",
     "", 0, 0},
    // 13
    {kRte, "Subtip_RTE", "subtiprte", "Rețea magistrală de fibră optică",
     1, "retele/retea-magistrale-de-fibra-optica",
     "",
     "", 0, 0},
    // 14
    {kRte, "Subtip_RTE", "subtiprte", "Rețea magistrală de cablu",
     1, "retele/retea-magistrala-de-cablu",
     "",
     "", 0, 0},
    // 15
    {kRte, "Subtip_RTE", "subtiprte", "Alte elemente ale infrastructurii de telecomunicații",
     1, "retele/retea-magistrale-de-fibra-optica",
     "",
     "", 0, 0},
    // 16
    {kRte, "Subtip_RTE", "subtiprte", "Rețea de termoficare subterană",
     1, "retele/retea-de-termoficare-subterana",
     "",
     "", 0, 0},
    // 17
    {kRte, "Subtip_RTE", "subtiprte", "Rețea de termoficare supraterană",
     1, "retele/retea-de-termoficare-supraterana",
     "",
     "", 0, 0},
    // 18
    {kRte, "Subtip_RTE", "subtiprte", "Alte elemente ale infrastructurii de termoficare",
     1, "retele/retea-de-termoficare-subterana",
     "",
     "", 0, 0},
    // 19
    {kRte, "Subtip_RTE", "subtiprte", "Rețea de gaze pentru repartiție",
     1, "retele/retea-de-repartitie-gaze-naturale",
     "",
     "", 0, 0},
    // 20
    {kRte, "Subtip_RTE", "subtiprte", "Rețea de gaze pentru distribuție",
     1, "retele/retea-de-distributie-gaze-naturale",
     "",
     "", 0, 0},
    // 21
    {kRte, "Subtip_RTE", "subtiprte", "Alte rețele de gaze",
     1, "retele/retea-de-distributie-gaze-naturale",
     "",
     "", 0, 0},
    // 22
    {kRte, "Subtip_RTE", "subtiprte", "Alte elemente ale infrastructurii tehnico-edilitare",
     2, "",
     "Nu țin de nicio familie de rețele, iar ordinul nu are o reprezentare pentru ele; elementul rămâne cu creionul stratului.",
     "", 0, 0},
    // 23
    {kRte, "Tip_RTE", "tiprte", "Rețea de alimentare cu apă",
     2, "",
     "Tipul e familia rețelei, nu o intrare desenată: ordinul are aducțiunea, apa potabilă și apa industrială; intrarea o alege subtipul (obligatoriu în ambele pachete).",
     "", 0, 0},
    // 24
    {kRte, "Tip_RTE", "tiprte", "Rețea canalizare",
     2, "",
     "Tipul e familia rețelei: ordinul are canalizarea menajeră, pluvială și unitară; intrarea o alege subtipul.",
     "", 0, 0},
    // 25
    {kRte, "Tip_RTE", "tiprte", "Rețea alimentare cu energie electrică",
     2, "",
     "Tipul e familia rețelei: ordinul are liniile pe tensiune și pe aerian/subteran; intrarea o alege subtipul și capacitatea.",
     "", 0, 0},
    // 26
    {kRte, "Tip_RTE", "tiprte", "Rețea telecomunicații",
     2, "",
     "Tipul e familia rețelei: ordinul are fibra optică și cablul; intrarea o alege subtipul.",
     "", 0, 0},
    // 27
    {kRte, "Tip_RTE", "tiprte", "Rețea termoficare",
     2, "",
     "Tipul e familia rețelei: ordinul are termoficarea subterană și supraterană; intrarea o alege subtipul.",
     "", 0, 0},
    // 28
    {kRte, "Tip_RTE", "tiprte", "Rețea alimentare cu gaze naturale",
     2, "",
     "Tipul e familia rețelei: ordinul are repartiția și distribuția; intrarea o alege subtipul.",
     "", 0, 0},
    // 29
    {kRte, "Tip_RTE", "tiprte", "Alte tipuri de infrastructură tehnico-edilitară",
     2, "",
     "Ordinul nu are o reprezentare pentru alte tipuri de infrastructură; elementul rămâne cu creionul stratului.",
     "", 0, 0},
    // 30
    {kCcom, "Subtip_CCom", "subtipccom", "Autostradă",
     1, "cai/autostrada",
     "",
     "", 0, 0},
    // 31
    {kCcom, "Subtip_CCom", "subtipccom", "Drum expres",
     1, "cai/drum-expres",
     "",
     "", 0, 0},
    // 32
    {kCcom, "Subtip_CCom", "subtipccom", "Drum național",
     1, "cai/drum-national",
     "",
     "", 0, 0},
    // 33
    {kCcom, "Subtip_CCom", "subtipccom", "Drum județean",
     1, "cai/drum-judetean",
     "",
     "", 0, 0},
    // 34
    {kCcom, "Subtip_CCom", "subtipccom", "Drum comunal",
     1, "cai/drum-comunal",
     "",
     "", 0, 0},
    // 35
    {kCcom, "Subtip_CCom", "subtipccom", "Stradă categoria I",
     1, "cai/strada-categoria-i-strazi-magistrale",
     "",
     "", 0, 0},
    // 36
    {kCcom, "Subtip_CCom", "subtipccom", "Stradă categoria II",
     1, "cai/strada-categoria-ii-strazi-de-legatura",
     "",
     "", 0, 0},
    // 37
    {kCcom, "Subtip_CCom", "subtipccom", "Stradă categoria III",
     1, "cai/strada-categoria-iii-strazi-colectoare",
     "",
     "", 0, 0},
    // 38
    {kCcom, "Subtip_CCom", "subtipccom", "Stradă categoria IV",
     1, "cai/strada-categoria-iv-strazi-de-folosinta-locala",
     "",
     "", 0, 0},
    // 39
    {kCcom, "Subtip_CCom", "subtipccom", "Alte categorii de căi de comunicație rutiere",
     1, "cai/strada-categoria-iv-strazi-de-folosinta-locala",
     "",
     "", 0, 0},
    // 40
    {kCcom, "Subtip_CCom", "subtipccom", "Cale ferată electrificată",
     1, "cai/cale-ferata-electrificata",
     "",
     "", 0, 0},
    // 41
    {kCcom, "Subtip_CCom", "subtipccom", "Cale ferată neelectrificată",
     1, "cai/cale-ferata-neelectrificata",
     "",
     "", 0, 0},
    // 42
    {kCcom, "Subtip_CCom", "subtipccom", "Alte categorii de căi de comunicație",
     2, "",
     "Nici rutiere, nici feroviare: ordinul are căile navale și aeriene doar ca zone și simboluri, nu ca linii ale acestui strat; elementul rămâne cu creionul stratului.",
     "", 0, 0},
    // 43
    {kCcom, "Tip_CCom", "tipreteacc", "Căi de comunicație rutiere",
     2, "",
     "Tipul e familia căii: ordinul are nouă categorii rutiere; intrarea o alege subtipul.",
     "", 0, 0},
    // 44
    {kCcom, "Tip_CCom", "tipreteacc", "Căi de comunicație feroviare",
     2, "",
     "Tipul e familia căii: ordinul are calea ferată electrificată și neelectrificată; intrarea o alege subtipul.",
     "", 0, 0},
    // 45
    {kCcom, "Tip_CCom", "tipreteacc", "Alte categorii de căi de comunicație",
     2, "",
     "Ordinul nu are o linie pentru alte categorii de căi de comunicație; elementul rămâne cu creionul stratului.",
     "", 0, 0},
    // 46
    {kZrs, "Cod_ZRS", "zfzrsvalidare", "ZRS01",
     1, "protectie/arie-naturala-de-interes-comunitar-natura-2000-sci-spa-sac",
     "",
     "", 0, 0},
    // 47
    {kZrs, "Cod_ZRS", "zfzrsvalidare", "ZRS02",
     1, "protectie/arie-naturala-protejata-de-interes-national",
     "",
     "", 0, 0},
    // 48
    {kZrs, "Cod_ZRS", "zfzrsvalidare", "ZRS03",
     1, "protectie/arie-naturala-protejata-de-interes-international",
     "",
     "", 0, 0},
    // 49
    {kZrs, "Cod_ZRS", "zfzrsvalidare", "ZRS04",
     1, "protectie/arie-naturala-protejata-de-interes-local-judetean",
     "",
     "", 0, 0},
    // 50
    {kZrs, "Cod_ZRS", "zfzrsvalidare", "ZRS05",
     1, "protectie/zona-de-protectie-monument-istoric-grupa-b",
     "",
     "Tip_ZRS_D", 6, 4},
    // 51
    {kZrs, "Cod_ZRS", "zfzrsvalidare", "ZRS06",
     1, "protectie/zona-cu-risc-de-alunecari",
     "",
     "", 0, 0},
    // 52
    {kZrs, "Cod_ZRS", "zfzrsvalidare", "ZRS07",
     1, "ZF07",
     "",
     "", 0, 0},
    // 53
    {kZrs, "Cod_ZRS", "zfzrsvalidare", "ZRS08",
     1, "protectie/zona-protectie-tarm",
     "",
     "", 0, 0},
    // 54
    {kZrs, "Cod_ZRS", "zfzrsvalidare", "ZRS09",
     1, "protectie/zona-cu-risc-de-inundabilitate",
     "",
     "", 0, 0},
    // 55
    {kZrs, "Cod_ZRS", "zfzrsvalidare", "ZRS10",
     1, "protectie/zona-de-protectie-a-zonei-aflate-permanent-sub-ape",
     "",
     "", 0, 0},
    // 56
    {kZrs, "Cod_ZRS", "zfzrsvalidare", "ZRS11",
     1, "protectie/zona-de-protectie-lucrari-hidrotehnice",
     "",
     "", 0, 0},
    // 57
    {kZrs, "Cod_ZRS", "zfzrsvalidare", "ZRS12",
     2, "",
     "Zona de protecție a construcțiilor și rețelelor tehnico-edilitare fără rețeaua numită în detaliu nu are o intrare proprie în ordin: protecția rețelelor e pe rețea (ZRS24-ZRS28), iar ZRS12 e folosit doar când rețeaua nu e numită; variantele pe Tip_ZRS_D rămân.",
     "Tip_ZRS_D", 10, 6},
    // 58
    {kZrs, "Cod_ZRS", "zfzrsvalidare", "ZRS13",
     1, "protectie/zona-de-protectie-cai-de-comunicatii-circulatii-feroviare",
     "",
     "Tip_ZRS_D", 16, 2},
    // 59
    {kZrs, "Cod_ZRS", "zfzrsvalidare", "ZRS14",
     1, "protectie/zona-de-siguranta-si-zona-de-protectie-cai-de-comunicatii-circulatii-rutiere",
     "",
     "", 0, 0},
    // 60
    {kZrs, "Cod_ZRS", "zfzrsvalidare", "ZRS15",
     1, "protectie/zona-de-protectie-circulatii-navale",
     "",
     "", 0, 0},
    // 61
    {kZrs, "Cod_ZRS", "zfzrsvalidare", "ZRS16",
     1, "protectie/zona-de-siguranta-si-zona-de-protectie-cai-de-comunicatii-circulatii-aeriene",
     "",
     "", 0, 0},
    // 62
    {kZrs, "Cod_ZRS", "zfzrsvalidare", "ZRS17",
     1, "protectie/zona-de-protectie-obiective-cu-destinatie-speciala",
     "",
     "", 0, 0},
    // 63
    {kZrs, "Cod_ZRS", "zfzrsvalidare", "ZRS18",
     1, "protectie/zona-de-protectie-siguranta-obiective-de-tip-seveso-declarate-cf-directivei-seveso-ii",
     "",
     "", 0, 0},
    // 64
    {kZrs, "Cod_ZRS", "zfzrsvalidare", "ZRS19",
     1, "protectie/zona-de-protectie-sanitara",
     "",
     "", 0, 0},
    // 65
    {kZrs, "Cod_ZRS", "zfzrsvalidare", "ZRS20",
     1, "protectie/zona-de-regenerare-urbana",
     "",
     "", 0, 0},
    // 66
    {kZrs, "Cod_ZRS", "zfzrsvalidare", "ZRS21",
     1, "protectie/zona-de-restructurare-urbana",
     "",
     "", 0, 0},
    // 67
    {kZrs, "Cod_ZRS", "zfzrsvalidare", "ZRS22",
     1, "protectie/obiective-de-utilitate-publica",
     "",
     "", 0, 0},
    // 68
    {kZrs, "Cod_ZRS", "zfzrsvalidare", "ZRS23",
     2, "",
     "Zona supusă circulației juridice a terenurilor nu are o reprezentare în standardul grafic; zona rămâne cu creionul stratului.",
     "", 0, 0},
    // 69
    {kZrs, "Cod_ZRS", "zfzrsvalidare", "ZRS24",
     1, "protectie/zona-de-protectie-retele-de-alimentare-cu-apa",
     "",
     "", 0, 0},
    // 70
    {kZrs, "Cod_ZRS", "zfzrsvalidare", "ZRS25",
     1, "protectie/zona-de-protectie-retele-de-transport-si-alimentare-cu-energie-electrica",
     "",
     "", 0, 0},
    // 71
    {kZrs, "Cod_ZRS", "zfzrsvalidare", "ZRS26",
     1, "protectie/zona-de-protectie-retele-de-canalizare-si-epurarea-apelor-uzate",
     "",
     "", 0, 0},
    // 72
    {kZrs, "Cod_ZRS", "zfzrsvalidare", "ZRS27",
     1, "protectie/zona-de-protectie-transport-si-alimentare-cu-gaze-naturale",
     "",
     "", 0, 0},
    // 73
    {kZrs, "Cod_ZRS", "zfzrsvalidare", "ZRS28",
     1, "protectie/zona-de-protectie-retele-telecomunicatii",
     "",
     "", 0, 0},
    // 74
    {kZrs, "Cod_ZRS", "zfzrsvalidare", "ZRS29",
     1, "protectie/zona-cu-interdictie-permanenta-de-construire",
     "",
     "", 0, 0},
    // 75
    {kZrs, "Cod_ZRS", "zfzrsvalidare", "ZRS30",
     1, "protectie/zona-cu-interdictie-temporara-de-construire",
     "",
     "", 0, 0},
    // 76
    {kZrs, "Cod_ZRS", "zfzrsvalidare", "ZRS31",
     1, "protectie/zona-amplasare-accent-de-inaltime",
     "",
     "", 0, 0},
    // 77
    {kZrs, "Cod_ZRS", "zfzrsvalidare", "ZRS32",
     1, "protectie/zona-construita-protejata",
     "",
     "", 0, 0},
    // 78
    {kZrs, "Cod_ZRS", "zfzrsvalidare", "ZRS33",
     2, "",
     "„Alt tip de zonă de reglementare suplimentară” nu are o reprezentare în standardul grafic; zona rămâne cu creionul stratului.",
     "", 0, 0},
}};

// Tokens, key. Indexed from 0 by the subtype rows above.
constexpr std::array<DetaliuSubtip, 18> kDetalii{{
    {"400", "retele/linie-electrica-aeriana-400-kv-pentru-transport"},
    {"220", "retele/linie-electrica-aeriana-220-kv-pentru-transport"},
    {"110", "retele/linie-electrica-aeriana-110-kv-pentru-distributie"},
    {"20", "retele/linie-electrica-aeriana-20-kv-pentru-distributie"},
    {"110", "retele/linie-electrica-subterana-110-kv-pentru-distributie"},
    {"20", "retele/linie-electrica-subterana-20-kv-pentru-distributie"},
    {"mondial", "protectie/zona-de-protectie-monument-istoric-inscris-in-lista-patrimoniului-mondial"},
    {"grupa a", "protectie/zona-de-protectie-monument-istoric-grupa-a"},
    {"grupa b", "protectie/zona-de-protectie-monument-istoric-grupa-b"},
    {"arheologic", "protectie/zona-de-protectie-sit-arheologic-neclasat"},
    {"apa", "protectie/zona-de-protectie-retele-de-alimentare-cu-apa"},
    {"canalizare", "protectie/zona-de-protectie-retele-de-canalizare-si-epurarea-apelor-uzate"},
    {"electric", "protectie/zona-de-protectie-retele-de-transport-si-alimentare-cu-energie-electrica"},
    {"electrica", "protectie/zona-de-protectie-retele-de-transport-si-alimentare-cu-energie-electrica"},
    {"gaze", "protectie/zona-de-protectie-transport-si-alimentare-cu-gaze-naturale"},
    {"telecomunicatii", "protectie/zona-de-protectie-retele-telecomunicatii"},
    {"siguranta", "protectie/zona-de-siguranta-cai-de-comunicatii-circulatii-feroviare"},
    {"protectie", "protectie/zona-de-protectie-cai-de-comunicatii-circulatii-feroviare"},
}};

}  // namespace

std::span<const SubtipRetea> TabelSubtipuri() { return kSubtipuri; }

std::span<const DetaliuSubtip> detail::DetaliiSubtip() { return kDetalii; }

}  // namespace QV::Simbologie
