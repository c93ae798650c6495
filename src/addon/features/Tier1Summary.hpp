#pragma once
// The summary of one validation run, background or tier-1: counts, the change cursor the run saw,
// the report rows as the palette shows them and the pack's load warnings.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace QV::Addon::Svc {

struct Tier1Summary {
    struct Row {
        std::string nr;
        std::string status;  // "Pass", "Fail" or "Error"
        std::string alerta;  // "Blocker" or "Warning"
        std::string regula;
        std::string mesaj;
        std::string verifica;
        std::vector<std::string> featureUuids;
        bool stale = false;
        std::int32_t tip = 0;
        std::string strat;
        friend bool operator==(const Row&, const Row&) = default;
    };
    struct PackWarning {
        std::string code;
        std::map<std::string, std::string> params;
        friend bool operator==(const PackWarning&, const PackWarning&) = default;
    };

    std::uint64_t runId = 0;
    std::string packId;
    std::uint64_t blockerCount = 0;
    std::uint64_t warningCount = 0;
    std::uint64_t passCount = 0;
    bool green = true;
    std::uint64_t changeCursor = 0;
    std::uint64_t staleResultCount = 0;
    std::string reportPath;
    std::string archivePath;
    std::vector<Row> rows;
    std::vector<PackWarning> packWarnings;
    friend bool operator==(const Tier1Summary&, const Tier1Summary&) = default;
};

}  // namespace QV::Addon::Svc
