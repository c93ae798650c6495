#include "store/SchemaModel.hpp"

namespace QV::Core::Model {

namespace {

char foldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (foldAscii(a[i]) != foldAscii(b[i])) return false;
    return true;
}

}  // namespace

const SchemaLayer* SchemaModel::findLayer(std::string_view name) const {
    for (const SchemaLayer& layer : layers_)
        if (equalIgnoringAsciiCase(layer.name, name)) return &layer;
    return nullptr;
}

}  // namespace QV::Core::Model
