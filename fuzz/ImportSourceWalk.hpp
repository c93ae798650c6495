#pragma once
// What the import pipeline does with a source once it has one: scan it, then read every layer it
// names into the working layer "ZFPropusa", each column under its own name, and ask for notices.

#include "import/ImportSource.hpp"

namespace QV::Fuzz {

inline void walkImportSource(QV::Core::Import::IImportSource& source) {
    auto layers = source.scan();
    if (layers) {
        for (const auto& layer : *layers) {
            QV::Core::Import::LayerMapping mapping;
            mapping.sourceLayer = layer.name;
            mapping.targetLayer = "ZFPropusa";
            for (const auto& column : layer.columns) {
                QV::Core::Import::ColumnMapping c;
                c.sourceColumn = column.name;
                c.targetColumn = column.name;
                mapping.columns.push_back(c);
            }
            (void)source.readLayer(mapping);
        }
    }
    (void)source.diagnostics();
}

}  // namespace QV::Fuzz
