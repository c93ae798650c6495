#include "export/Attachment.hpp"

#include <nlohmann/json.hpp>

namespace QV::Core::Export {

namespace {

constexpr const char* kCodecWhere = "attachmentsFromJson";

std::string textOf(const nlohmann::json& entry, const char* key) {
    auto it = entry.find(key);
    if (it == entry.end() || it->is_null()) return {};
    return it->get<std::string>();  // another type throws the library's type error
}

std::uint64_t sizeOf(const nlohmann::json& entry) {
    auto it = entry.find("size");
    if (it == entry.end()) return 0;
    if (it->is_number_unsigned()) return it->get<std::uint64_t>();
    if (it->is_number_integer() && it->get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(it->get<std::int64_t>());
    return 0;
}

}  // namespace

Result<std::vector<Attachment>> attachmentsFromJson(std::string_view text) {
    const auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array())
        return fail(ErrorCode::Parse, "attachment manifest is not a JSON array", kCodecWhere);
    std::vector<Attachment> list;
    list.reserve(parsed.size());
    try {
        for (const auto& entry : parsed) {
            if (!entry.is_object()) return fail(ErrorCode::Parse, "attachment entry is not an object", kCodecWhere);
            Attachment a;
            a.subfolder = textOf(entry, "subfolder");
            a.category = textOf(entry, "category");
            a.title = textOf(entry, "title");
            a.sourcePath = textOf(entry, "sourcePath");
            a.blob = textOf(entry, "blob");
            a.sha256 = textOf(entry, "sha256");
            a.size = sizeOf(entry);
            a.loc = textOf(entry, "loc");
            a.institutie = textOf(entry, "institutie");
            a.numeFisier = textOf(entry, "numeFisier");
            list.push_back(std::move(a));
        }
    } catch (const nlohmann::json::exception& e) {
        return fail(ErrorCode::Parse, e.what(), kCodecWhere);
    }
    return list;
}

std::string attachmentsToJson(const std::vector<Attachment>& list) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& a : list) {
        nlohmann::json entry = {{"subfolder", a.subfolder}, {"category", a.category}, {"title", a.title},
                                {"sourcePath", a.sourcePath}, {"blob", a.blob},        {"sha256", a.sha256},
                                {"size", a.size}};
        if (!a.loc.empty()) entry["loc"] = a.loc;
        if (!a.institutie.empty()) entry["institutie"] = a.institutie;
        if (!a.numeFisier.empty()) entry["numeFisier"] = a.numeFisier;
        out.push_back(std::move(entry));
    }
    return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace QV::Core::Export
