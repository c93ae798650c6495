#include "store/DerivedRelations.hpp"

#include <nlohmann/json.hpp>

namespace QV::Store::DerivedRelations {

namespace {

Relation derived(std::string_view kind, const Core::Uuid& src, const Core::Uuid& dst, std::string_view derivation) {
    return Relation{std::string(kind), src, dst, false, std::string(derivation)};
}

std::string codeOfRow(const CodeRow& row, std::string_view column) {
    return row.attributes ? codeOf(*row.attributes, column) : std::string();
}

}  // namespace

std::string codeOf(const nlohmann::json& attributes, std::string_view column) {
    if (!attributes.is_object()) return {};
    auto it = attributes.find(column);
    if (it == attributes.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

CodeIndex indexByCode(const std::vector<CodeRow>& rows, std::string_view column) {
    CodeIndex index;
    for (const CodeRow& row : rows) {
        std::string code = codeOfRow(row, column);
        if (code.empty()) continue;
        index.try_emplace(std::move(code), row.uuid);
    }
    return index;
}

void joinOnCode(std::vector<Relation>& out, const std::vector<CodeRow>& sources, std::string_view column,
                const CodeIndex& index, std::string_view kind, std::string_view derivation) {
    for (const CodeRow& row : sources) {
        const std::string code = codeOfRow(row, column);
        if (code.empty()) continue;
        auto hit = index.find(code);
        if (hit == index.end()) continue;
        out.push_back(derived(kind, row.uuid, hit->second, derivation));
    }
}

std::vector<Relation> codeJoins(const CodeInputs& inputs) {
    const CodeIndex rlu = indexByCode(inputs.rluRows, "Cod_ZF_ZRS");
    const CodeIndex rlud = indexByCode(inputs.rludRows, "Cod_SZF_ZRS_D");
    std::vector<Relation> out;
    joinOnCode(out, inputs.zones, "Cod_ZF", rlu, "rlu_of_zone", "code-join:Cod_ZF");
    joinOnCode(out, inputs.zones, "Cod_SZF", rlud, "rlud_of_subzone", "code-join:Cod_SZF");
    joinOnCode(out, inputs.supplementaryZones, "Cod_ZRS", rlu, "rlu_of_zone", "code-join:Cod_ZRS");
    joinOnCode(out, inputs.supplementaryZones, "Cod_ZRS_D", rlud, "zrs_detail", "code-join:Cod_ZRS_D");
    return out;
}

GeosRows candidateGeometries(const Core::GeosContext& context, const std::vector<GeometryRow>& rows) {
    GeosRows out;
    out.reserve(rows.size());
    for (const GeometryRow& row : rows) {
        // A value without parts would travel as the point (0, 0): it lies nowhere.
        if (row.geometry.isEmpty()) continue;
        auto g = Core::GeosGeometry::fromGeometry(context, row.geometry);
        if (g) out.emplace_back(row.uuid, std::move(*g));
    }
    return out;
}

GeosRows containerGeometries(const Core::GeosContext& context, const std::vector<GeometryRow>& rows) {
    GeosRows out;
    out.reserve(rows.size());
    for (const GeometryRow& row : rows) {
        if (row.geometry.isEmpty()) continue;
        auto g = Core::GeosGeometry::fromGeometry(context, row.geometry);
        if (!g) continue;
        auto grown = g->bufferDefault(kContainerBuffer);
        if (grown) out.emplace_back(row.uuid, std::move(*grown));
    }
    return out;
}

void withinPairs(std::vector<Relation>& out, const GeosRows& candidates, const GeosRows& containers,
                 std::string_view kind, std::string_view derivation) {
    for (const auto& [candidateId, candidate] : candidates) {
        for (const auto& [containerId, container] : containers) {
            if (candidateId == containerId) continue;
            auto inside = candidate.within(container);
            if (inside && *inside) out.push_back(derived(kind, candidateId, containerId, derivation));
        }
    }
}

std::vector<Relation> spatialRelations(const SpatialInputs& inputs) {
    Core::GeosContext context;
    std::vector<Relation> out;
    // The GEOS geometries live in this block so that they are destroyed before the context.
    {
        const GeosRows candidates = candidateGeometries(context, inputs.candidates);
        {
            const GeosRows plans = containerGeometries(context, inputs.planOutlines);
            withinPairs(out, candidates, plans, "within_plan", "within:PlanSpatial");
        }
        const GeosRows limits = containerGeometries(context, inputs.intravilanLimits);
        withinPairs(out, candidates, limits, "within_intravilan", "within:LimitaIntravilan");
    }
    return out;
}

}  // namespace QV::Store::DerivedRelations
