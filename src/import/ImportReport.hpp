#pragma once
// The report of one import run, its JSON text and its file "raport_import.json"; and the ids that
// an import request file may carry under "metadata"/"qvRequest".

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/Error.hpp"

namespace QV::Core::Import {

struct ImportWarning {
    std::string code;
    std::uint64_t count = 0;
    std::string sample;
    friend bool operator==(const ImportWarning&, const ImportWarning&) = default;
};

struct LayerImportReport {
    std::string schemaLayerId;
    std::uint64_t read = 0, created = 0, aspatialObjects = 0, skipped = 0, failed = 0, mirrored = 0;
    std::vector<ImportWarning> warnings;
    friend bool operator==(const LayerImportReport&, const LayerImportReport&) = default;
};

struct ImportReport {
    std::int32_t specVersion = 1;
    std::string source;       // the file's name, its last path component
    std::string generatedAt;  // UTC time stamp text
    std::uint64_t featuresRead = 0, created = 0, aspatialObjects = 0, aspatialMirrored = 0, skipped = 0, failed = 0,
                  newFeatures = 0, updatedFeatures = 0, unchangedFeatures = 0;
    std::vector<LayerImportReport> layers;
    std::vector<ImportWarning> warnings;
    friend bool operator==(const ImportReport&, const ImportReport&) = default;
};

class ImportReportWriter {
public:
    static nlohmann::json toJson(const ImportReport& report);
    // Indented by 2, keys in byte order, UTF-8 unescaped (invalid bytes become U+FFFD), no final
    // line break.
    static std::string toJsonText(const ImportReport& report);
    // Creates the folder with its parents and writes "raport_import.json" in it, under a
    // temporary name first so that a failed write leaves any earlier report whole.
    static Status write(const ImportReport& report, const std::filesystem::path& folder);
};

// Distinct, trimmed, non-empty ids of "feature", "features" and "anchor" (comma-separated texts)
// under "metadata"/"qvRequest" of a JSON file, first occurrence first. Never fails.
struct ImportRequestIds {
    static std::vector<std::string> fromFile(const std::filesystem::path& file);
};

}  // namespace QV::Core::Import
