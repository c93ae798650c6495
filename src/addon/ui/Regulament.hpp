#pragma once
// What the regulation side of the palette stores or sends: the attributes of a regulation row
// being built from a request, and the user's feedback on the regulation check's suggestions.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/AttributeMap.hpp"

namespace QV::Addon::Ui {

// A regulation row before the regulation service stores it.
struct RandRegulamentInLucru {
    bool detailed = false;  // code column "Cod_SZF_ZRS_D", else "Cod_ZF_ZRS"
    Core::Model::AttributeMap attrs;
    std::int32_t pot = 0;
    double cut = 0;
};

// Writes the request's "attrs" into the row, in column order. False with the message when a
// column is refused; the columns before it were written. "POT" and "Clad_Hmax" take whole numbers
// (reals rounded, halves away from zero) and refuse values beyond 64 bits, "POT" also beyond
// 32 bits; "CUT" takes any finite number.
bool checkRegulationAttrs(const nlohmann::json& request, RandRegulamentInLucru& row, std::string& error);

struct FeedbackItem {
    std::string param;
    std::string ruleUid;
    std::string valoareRecomandata;
    std::string valoareAplicata;
    std::int32_t actiune = 0;  // 0 accepted, 1 "modificat", 2 "respins"
    std::string justificare;
    friend bool operator==(const FeedbackItem&, const FeedbackItem&) = default;
};

struct FeedbackBatch {
    std::string source;
    std::string siruta;
    std::string codUtr;
    std::string templateCode;
    std::vector<FeedbackItem> items;
};

void racFeedbackBody(const nlohmann::json& request, FeedbackBatch& batch);

}  // namespace QV::Addon::Ui
