#pragma once
// The plan as the planning platform's upload sees it: one element per authored feature of the plan
// layers, with its label, display name and regulation code read from the code attributes, its
// drawing style (by layer, zones by their official colour), its geometry as WKB and the three
// fingerprints (content, style, texts) by which the upload tells what changed since it last sent.
// Nothing here reads the store or fails: the caller hands over the rows.

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/ReadSnapshot.hpp"

namespace QV::Core::Export::Symbology {

struct Style {
    std::string umplere;  // "#RRGGBB" or empty
    std::string contur;
    std::string linie;  // "plina" or empty
    friend bool operator==(const Style&, const Style&) = default;
};

}  // namespace QV::Core::Export::Symbology

namespace QV::Core::Nimbara {

// One element to upload, as the collector below builds it from the store.
struct ElementUrcare {
    std::string id;  // the feature UUID
    std::string strat;
    std::vector<std::uint8_t> geometrie;  // WKB; empty: no geometry
    nlohmann::json atribute;              // an object once built by Symbology::load
    std::string eticheta;
    std::string denumire;
    std::string codRegulament;
    Export::Symbology::Style stil;
    std::vector<std::string> propozitii;
    std::string c;  // the stored content digest, 64 lower-case hexadecimal digits
};

}  // namespace QV::Core::Nimbara

namespace QV::Core::Export::Symbology {

struct Labels {
    std::string eticheta;
    std::string denumire;
    std::string codRegulament;
    friend bool operator==(const Labels&, const Labels&) = default;
};

struct LayerFeatures {
    std::string layer;
    std::vector<Store::AuthoredFeatureRow> rows;
};

struct Fingerprints {
    std::string c;
    std::string s;
    std::string p;
    friend bool operator==(const Fingerprints&, const Fingerprints&) = default;
};

// The eleven plan layers in byte order of their names.
const std::vector<std::string>& defaults();
// Names are compared byte for byte: "zfpropusa" is neither a zone nor a geometry layer.
bool hasGeometry(std::string_view layer);
bool isZoneLayer(std::string_view layer);

Labels labels(std::string_view layer, const nlohmann::json& attributes);
Style defaultStyle(std::string_view layer);
Style styleOf(std::string_view layer, const nlohmann::json& attributes);

// The elements by feature UUID; a UUID met twice keeps its later row.
std::map<std::string, Nimbara::ElementUrcare> load(const std::vector<LayerFeatures>& layers,
                                                 const std::map<std::string, std::vector<std::string>>& textsByFeature);

Fingerprints styleJson(const Nimbara::ElementUrcare& element);
std::string styleHash(const Style& style);
std::string propozitiiHash(const std::vector<std::string>& texts);
std::string sha256Hex(std::string_view text);
std::string toHex(std::span<const std::uint8_t, 32> digest);

}  // namespace QV::Core::Export::Symbology
