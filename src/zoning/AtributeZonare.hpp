#pragma once
// The zoning columns of the deliverable's template layers: which code, type and secondary columns
// each zoning layer has, how the code and name typed on a host zone become those columns, and how
// a zone's dates and land-use class are completed from the other features of the plan.
// Pure functions over attribute maps; the callers decide when to run them and store the results.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "core/AttributeMap.hpp"

namespace QV::Zonare {

// Answers the text for a code, or nothing. May be empty (no callable): the step that would use it
// is then skipped.
using RezolvitorCod = std::function<std::optional<std::string>(std::string_view cod)>;

// One other feature of the plan: its layer name and attributes.
using AltObiect = std::pair<std::string, Core::Model::AttributeMap>;

// Empty for a layer without the column. Layer names are compared exactly.
std::string_view ColoanaCod(std::string_view strat);
std::string_view ColoanaTip(std::string_view strat);
std::span<const std::string_view> ColoaneSecundare(std::string_view strat);
// The rule-pack vocabulary that lists a column's admissible values, or empty.
std::string_view VocabularColoana(std::string_view strat, std::string_view coloana);

// A trimmed text, or a date with a positive year as YYYY-MM-DD; empty for anything else.
std::string TextData(const Core::Model::AttributeValue* valoare);

// Writes the resolver's answer for `cod` under the layer's type column (even an empty answer);
// nothing without a type column, a resolver or an answer.
void AtributRegulamentar(const RezolvitorCod& rezolvitorTip, std::string_view strat,
                         Core::Model::AttributeMap& tinta, std::string_view cod);

// On the functional-zone layers a code that is not official is a local sub-zone: it goes to
// "Cod_SZF" and its ZF code comes from the override or from the code's prefix. Its "Tip_SZF" is
// the sub-zone resolver's answer, else the zone's name, else the type already there, else the
// code; a name equal to the layer's own (what a zone made without a name carries) is no name.
void SeteazaCod(std::string_view strat, std::string_view codZona, Core::Model::AttributeMap& tinta,
                const RezolvitorCod& rezolvitorTip, std::string_view codSuprascris,
                const RezolvitorCod& rezolvitorSubzona, std::string_view denumireZona);

// Turns the reserved keys the host bridge puts on a zone ("zone:roomNoStr", "zone:roomName",
// "zone:codZfOverride") into layer columns; the reserved keys never survive it.
void AplicaAtribute(std::string_view strat, Core::Model::AttributeMap& atribute,
                    const RezolvitorCod& rezolvitorTip, const RezolvitorCod& rezolvitorSubzona);

// A new map with only the columns completed here: "Data_aprob"/"Data_exp" when every dated
// feature of the same layer agrees (or from the defaults when none is dated), and "HILUCS_N1"
// when the zones of the same ZF code agree. Dates that are not real calendar dates are dropped.
Core::Model::AttributeMap CompleteazaAtribute(std::string_view strat, std::string_view codZf,
                                              const Core::Model::AttributeMap& curente,
                                              const Core::Model::AttributeMap* implicite,
                                              std::span<const AltObiect> alte);

}  // namespace QV::Zonare
