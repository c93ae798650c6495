#include "rules/RuleExecutor.hpp"

#include <map>

#include "store/ReadSnapshot.hpp"

namespace QV::Rules {

RuleOutcome passOutcome() { return RuleOutcome{}; }

RuleOutcome failOutcome(std::string message) {
    return RuleOutcome{OutcomeStatus::Fail, std::move(message), {}};
}

RuleOutcome failWithFeatures(std::string message, std::vector<std::string> featureUuids) {
    return RuleOutcome{OutcomeStatus::Fail, std::move(message), std::move(featureUuids)};
}

RuleOutcome errorOutcome(std::string message) {
    return RuleOutcome{OutcomeStatus::Error, std::move(message), {}};
}

struct RunContext::LayerReads {
    std::map<std::string, LayerRows, std::less<>> features;
    std::map<std::string, GeometryRows, std::less<>> geometries;
};

RunContext::~RunContext() = default;

namespace {

template <class Rows, class Read>
const Rows& readOnce(std::map<std::string, Rows, std::less<>>& reads, std::string_view layer, Read read) {
    if (const auto it = reads.find(layer); it != reads.end()) return it->second;
    return reads.emplace(std::string(layer), read()).first->second;
}

}  // namespace

const RunContext::LayerRows& RunContext::featuresOfLayer(std::string_view layer) const {
    if (!layerReads_) layerReads_ = std::make_shared<LayerReads>();
    return readOnce(layerReads_->features, layer, [&] { return snapshot_.featuresOfLayer(layer); });
}

const RunContext::GeometryRows& RunContext::geometriesOfLayer(std::string_view layer) const {
    if (!layerReads_) layerReads_ = std::make_shared<LayerReads>();
    return readOnce(layerReads_->geometries, layer, [&] { return snapshot_.shrunkRows(layer); });
}

const RunContext::LayerRows& RunContext::attributesOfLayer(std::string_view layer) const {
    // The rows with their geometry serve as well: the same features in the same order with the
    // same attributes, and the store never holds a geometry blob of no bytes, so "has a geometry"
    // reads the same. Most layers are read with their geometry by some rule of a run anyway.
    return featuresOfLayer(layer);
}

bool RunContext::isKitLine() const {
    if (!pins_.is_object()) return false;
    const auto it = pins_.find("validatorLine");
    return it != pins_.end() && it->is_string() && it->get_ref<const std::string&>() == "kit";
}

std::string RunContext::kitVersion() const {
    if (!pins_.is_object()) return {};
    const auto it = pins_.find("kitVersion");
    return it != pins_.end() && it->is_string() ? it->get<std::string>() : std::string();
}

namespace {

const nlohmann::json* member(const nlohmann::json& attributes, std::string_view column) {
    if (!attributes.is_object()) return nullptr;
    const auto it = attributes.find(column);
    return it == attributes.end() ? nullptr : &*it;
}

}  // namespace

bool hasValue(const nlohmann::json& attributes, std::string_view column) {
    const nlohmann::json* v = member(attributes, column);
    if (v == nullptr || v->is_null()) return false;
    if (!v->is_string()) return true;
    const auto& text = v->get_ref<const std::string&>();
    return !text.empty() && text != "None";
}

bool isBlankAttribute(const nlohmann::json& attributes, std::string_view column) {
    const nlohmann::json* v = member(attributes, column);
    if (v == nullptr || v->is_null()) return true;
    if (!v->is_string()) return false;
    return v->get_ref<const std::string&>().find_first_not_of(" \t\n\r\f\v") == std::string::npos;
}

RuleOutcome storeReadFailed(const Core::Error& error) { return errorOutcome("store read failed: " + error.message); }

RuleOutcome noFeaturesInLayer(std::string_view layer) {
    return failOutcome("0 features in layer " + std::string(layer));
}

}  // namespace QV::Rules
