#pragma once
// The figures of one reference territorial unit (UTR) of the locality's general plan (PUG), read
// from the answer of "utrLaPunct" or "utrPentruZona".

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace QV::AcBridge {

struct CifreUtr {
    std::string codUtr;
    // In sentence case (DinMajuscule).
    std::string denumire;
    // Building coverage (percent), land-use coefficient and maximum height (metres): the base
    // value, and the upper bound only when it differs from the base.
    std::optional<double> pot;
    std::optional<double> cut;
    std::optional<double> hMax;
    std::optional<double> potMaxim;
    std::optional<double> cutMaxim;
    std::optional<double> hMaxMaxim;
    std::optional<double> hCornisa;
    std::string regimInaltime;
    std::string sursaIndici;
    std::string siruta;

    bool operator==(const CifreUtr&) const = default;
};

// A finite JSON number (integer or floating) under `member` of an object; nothing otherwise.
// (The hand-over's readers have their own unsigned count reader, NumarDinJson.)
std::optional<double> NumarOptionalDinJson(const nlohmann::json& value, std::string_view member);

// The unit under "utr" of a reply's data; nothing when there is no such object or when it has
// neither a code nor a name, whatever figures it carries.
std::optional<CifreUtr> CitesteUtr(const nlohmann::json& data);

}  // namespace QV::AcBridge
