// Rule 32: the features of a layer lie within the administrative limit of the plan's unit (with
// 10 m of tolerance); for kit packs from 3.0.3 on, the deliverable's file name is checked first.

#include "rules/exec/Executors.hpp"

#include "core/Geometry.hpp"
#include "rules/exec/DataValues.hpp"
#include "rules/exec/DeliverableName.hpp"
#include "rules/exec/GeometrySupport.hpp"
#include "rules/exec/Predare.hpp"

namespace QV::Rules::Exec::Data {

namespace {

const VocabEntry* firstEntry(const Vocabularies& vocabularies, std::string_view name, std::string_view code) {
    auto it = vocabularies.find(name);
    if (it == vocabularies.end()) return nullptr;
    for (const auto& entry : it->second)
        if (entry.definitie == code) return &entry;
    return nullptr;
}

std::int32_t planTypeCode(std::string_view text) {
    if (text == "PUG") return 0;
    if (text == "PUD") return 2;
    if (text == "PATJ") return 3;
    return 1;
}

}  // namespace

MaybeOutcome checkDeliverableName(const RuleRecord& rule, const RunContext& context) {
    const std::string& layer = rule.formula_regula;
    const std::string column = ruleValueText(rule.valoare_regula);
    const auto& rows = context.attributesOfLayer(layer);
    if (!rows) return errorOutcome("store read failed (" + layer + "): " + rows.error().message);
    std::vector<std::string> values;
    for (const auto& row : *rows)
        if (hasValue(*row.attributes, column)) values.push_back(trimWhitespace(attributeText(*row.attributes, column)));
    if (values.empty()) return failOutcome("Stratul " + layer + " nu contine siruta");
    if (rows->size() > 1 || values.size() > 1)
        return failOutcome("Stratul " + layer + " contine mai multe inregistrari pentru siruta");
    const std::string& siruta = values.front();

    const std::string planType = textMember(context.pins(), "planType").value_or(std::string());
    auto name = Predare::NumeleLivrabilului(*rows->front().attributes, planTypeCode(planType), &context.vocabularies());
    if (!name) return failOutcome("Numele fisierului GPKG nu se poate forma (JUD_UAT_SIRUTA_DOC_DATA): " + name.error().message);
    const auto parsed = parseDeliverableName(*name);
    if (!parsed) return failOutcome("Numele fisierului GPKG nu respecta formatul asteptat JUD_UAT_SIRUTA_DOC[_DATA]: " + *name);
    if (parsed->documentType != planType)
        return failOutcome("Tipul documentatiei din numele fisierului (" + parsed->documentType +
                           ") nu corespunde tipului de plan asteptat (" + planType + ")");
    if (parsed->siruta != siruta)
        return failOutcome("Codul SIRUTA din numele fisierului (" + parsed->siruta +
                           ") nu corespunde codului SIRUTA din stratul " + layer + " (" + siruta + ")");
    const auto& vocabularies = context.vocabularies();
    auto hierarchy = vocabularies.find("siruta_ierarhie");
    if (hierarchy == vocabularies.end() || hierarchy->second.empty())
        return errorOutcome("vocabulary 'siruta_ierarhie' (the SIRUTA hierarchy of _siruta) is missing from the installed "
                            "rule-pack \u2014 repair/reinstall the pack");
    const VocabEntry* kindEntry = firstEntry(vocabularies, "siruta_ierarhie", parsed->siruta);
    if (!kindEntry || kindEntry->definitie_alternativa.empty())
        return failOutcome("Codul SIRUTA " + parsed->siruta + " din numele fisierului nu exista in tabela de referinta _siruta");
    const std::string expectedKind = planType == "PATJ" ? "Judet" : "UAT";
    if (kindEntry->definitie_alternativa != expectedKind)
        return failOutcome("Codul SIRUTA " + parsed->siruta + " nu este de tipul asteptat (" + expectedKind +
                           ") in tabela _siruta (tip gasit: " + kindEntry->definitie_alternativa + ")");
    if (planType == "PATJ") return std::nullopt;

    std::string words;
    for (const auto& w : parsed->uatWords) appendSeparated(words, w, " ");
    const std::string official = Predare::UatDupaSiruta(vocabularies, parsed->siruta);
    if (foldUatName(words) != foldUatName(official))
        return failOutcome("Denumirea UAT din numele fisierului (" + words +
                           ") nu corespunde denumirii oficiale din tabela _siruta (" + official + ") pentru SIRUTA " +
                           parsed->siruta);
    if (!kitVersionAtLeast(context.pins(), "3.1.0")) return std::nullopt;

    const VocabEntry* unit = firstEntry(vocabularies, "siruta_uat", parsed->siruta);
    const bool inBucharest = unit && foldUatName(unit->definitie_alternativa) == "municipiul bucuresti";
    if ((parsed->countyPrefix == "B") != inBucharest)
        return failOutcome("Prefixul judetului din numele fisierului (" + parsed->countyPrefix + ") nu corespunde SIRUTA " +
                           parsed->siruta + ": prefixul B este folosit doar pentru Municipiul Bucuresti si sectoarele sale");
    return std::nullopt;
}

ExecResult AdministrativeLimitExec::execute(const RuleRecord& rule, RunContext& context) const {
    if (kitVersionAtLeast(context.pins(), "3.0.3")) {
        if (auto outcome = checkDeliverableName(rule, context)) return std::move(*outcome);
    }
    const Core::Geom::Geometry* anchor = context.uatAnchor();
    if (!anchor || anchor->isEmpty())
        return errorOutcome("UAT administrative limit not pinned (rule 32 needs the SIRUTA boundary)");
    auto boundary = Core::GeosGeometry::fromGeometry(context.geos(), *anchor);
    if (!boundary) return errorOutcome("UAT anchor decode failed: " + boundary.error().message);
    auto widened = boundary->bufferDefault(10);
    if (!widened) return errorOutcome("UAT anchor buffer failed: " + widened.error().message);
    const auto& rows = context.featuresOfLayer(rule.formula_regula);
    if (!rows) return errorOutcome("store read failed (" + rule.formula_regula + "): " + rows.error().message);
    std::size_t count = 0;
    std::string items;
    FeatureList uuids;
    for (const auto& row : *rows) {
        if (!row.hasGeometry) continue;
        auto g = decodeFeatureGeometry(row.geometry, context.geos());
        if (!g) return errorOutcome("decode failed for " + row.featureUuid + ": " + g.error().message);
        auto within = g->within(*widened);
        if (!within) return errorOutcome("within failed for " + row.featureUuid + ": " + within.error().message);
        if (*within) continue;
        ++count;
        appendJoined(items, row.featureUuid);
        uuids.add(row.featureUuid);
    }
    if (count == 0) return passOutcome();
    return failWithFeatures(std::to_string(count) + " feature(s) outside the administrative limit: " + items, uuids.take());
}

}  // namespace QV::Rules::Exec::Data
