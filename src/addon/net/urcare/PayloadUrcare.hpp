#pragma once
// What one upload batch carries: the element records, the style and sentence updates, the batch
// text itself, the measured size by which a pass cuts its pieces, and the recognition of an
// element the plans service refused. JSON here is compact, UTF-8 and key-sorted, so that the style
// digest and the batch bytes are the same on every computer.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "addon/net/urcare/RaspunsPlan.hpp"
#include "addon/net/urcare/StareUrcare.hpp"
#include "core/Geometry.hpp"
#include "export/PlanElements.hpp"

namespace QV::Core::Nimbara {

// The pass's elements by id, in byte order of the ids.
using HartaElemente = std::map<std::string, ElementUrcare>;

// One piece of a pass: ids to send whole, style-only and sentences-only updates, deletions.
struct Bucata {
    std::vector<std::string> whole;
    std::vector<std::string> stil;
    std::vector<std::string> propozitii;
    std::vector<std::string> sterge;
    bool ultima = false;
    friend bool operator==(const Bucata&, const Bucata&) = default;
};

// What every batch of one pass repeats.
struct AntetBucata {
    std::string drum;  // the pass identifier
    std::string numeProiect;
    bool teamwork = false;
    std::string autor;  // the Teamwork user; sent only for a Teamwork project
};

nlohmann::json JsonElement(const ElementUrcare& element);
nlohmann::json JsonStil(const std::string& id, const ElementUrcare& element);
nlohmann::json JsonPropozitii(const std::string& id, const ElementUrcare& element);

// `numar` counts from 1. Every id of the piece's whole, style and sentence lists must be a key of
// `elemente` (the pass builds the lists from that map); an id that is not fails with code 1.
Result<std::string> JsonBucata(const Bucata& bucata, std::size_t numar, const AntetBucata& antet,
                               const HartaElemente& elemente);

// The compact text every record and batch is written in: UTF-8 kept, keys in byte order; a broken
// UTF-8 sequence becomes U+FFFD instead of an exception.
std::string TextJson(const nlohmann::json& valoare);

// The compact text's length plus one, for the separator that follows it in an array.
std::size_t MarimeJson(const nlohmann::json& valoare);

// Only a 422 answer of kind `Alta` naming "element_invalid" and a non-empty id.
std::optional<ElementRespins> ElementRespinsDin(const GisApi::RaspunsPlan& raspuns);

// The plan's area in Stereo 70: the polygons of the "PlanSpatial" elements, as one (multi)polygon;
// empty when there is none or none reads.
Geom::Geometry ConturulPlanului(const HartaElemente& elemente);

}  // namespace QV::Core::Nimbara
