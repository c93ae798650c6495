#include "rules/RulePackLoader.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <fstream>
#include <ios>
#include <iterator>
#include <limits>
#include <system_error>
#include <vector>

#include "rules/RulePackVerifier.hpp"
#include "rules/Versions.hpp"
#include "store/SchemaFromGpkg.hpp"

namespace QV::Rules {

namespace fs = std::filesystem;

namespace {

constexpr const char* kWhere = "RulePackLoader::load";

Core::Error wrongType(std::string_view file, std::string_view key, std::string_view expected) {
    return Core::Error(Core::ErrorCode::Verification,
                       std::string(file) + ": key \"" + std::string(key) + "\" must be " + std::string(expected),
                       kWhere, std::nullopt, std::string(file));
}

// A text member: absent gives the default; anything but a JSON string is refused.
Core::Status readText(const nlohmann::json& object, std::string_view key, std::string& out, std::string_view file) {
    const auto it = object.find(key);
    if (it == object.end()) return {};
    if (!it->is_string()) return Core::fail(wrongType(file, key, "a JSON string"));
    out = it->get<std::string>();
    return {};
}

// An integer member: any JSON number (a fraction cut toward zero) or true/false; absent gives the
// default. Anything else, or a number outside 32 bits, is refused.
Core::Status readInt(const nlohmann::json& object, std::string_view key, std::int32_t& out, std::string_view file) {
    const auto it = object.find(key);
    if (it == object.end()) return {};
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    if (it->is_boolean()) {
        out = it->get<bool>() ? 1 : 0;
    } else if (it->is_number_integer() && !it->is_number_unsigned()) {
        const std::int64_t v = it->get<std::int64_t>();
        if (v < lo || v > hi) return Core::fail(wrongType(file, key, "a 32-bit integer"));
        out = static_cast<std::int32_t>(v);
    } else if (it->is_number_unsigned()) {
        const std::uint64_t v = it->get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(hi)) return Core::fail(wrongType(file, key, "a 32-bit integer"));
        out = static_cast<std::int32_t>(v);
    } else if (it->is_number_float()) {
        const double v = std::trunc(it->get<double>());
        if (!(v >= lo && v <= hi)) return Core::fail(wrongType(file, key, "a 32-bit integer"));
        out = static_cast<std::int32_t>(v);
    } else {
        return Core::fail(wrongType(file, key, "a JSON number"));
    }
    return {};
}

// The rule number: a text as it is; a number as the decimal text of its integer part.
std::string ruleNumberText(const nlohmann::json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_unsigned()) return std::to_string(v.get<std::uint64_t>());
    if (v.is_number_integer()) return std::to_string(v.get<std::int64_t>());
    if (v.is_number_float()) {
        const double d = std::trunc(v.get<double>());
        if (d >= -9.2e18 && d <= 9.2e18) return std::to_string(static_cast<std::int64_t>(d));
        if (std::isfinite(d)) {
            char buf[400];
            std::snprintf(buf, sizeof buf, "%.0f", d);
            return buf;
        }
    }
    return {};
}

Core::Status readRuleArray(const nlohmann::json& value, std::string_view name, std::vector<RuleRecord>* zip,
                           std::vector<RuleRecord>& other) {
    if (!value.is_array())
        return Core::fail(Core::ErrorCode::Verification, std::string(name) + " must be a JSON array of rule records",
                          kWhere);
    std::size_t index = 0;
    for (const auto& element : value) {
        auto rule = RulePackLoader::parseRule(element, name, index++);
        if (!rule) return Core::fail(std::move(rule.error()));
        if (zip && isZipRuleType(rule->tip_regula_id)) zip->push_back(std::move(*rule));
        else other.push_back(std::move(*rule));
    }
    return {};
}

// An optional rule file: absent is no error.
Core::Status readRuleFile(std::map<std::string, std::string, std::less<>>& texts,
                          const fs::path& folder, std::string_view name, std::vector<RuleRecord>& list) {
    const fs::path path = folder / std::string(name);
    std::error_code ec;
    const bool exists = fs::exists(path, ec);
    if (ec) return Core::fail(Core::ErrorCode::Io, "cannot open " + path.string() + ": " + ec.message(), kWhere);
    if (!exists) return {};
    std::string text;
    auto json = RulePackLoader::readJsonFile(path, text);
    if (!json) return Core::fail(std::move(json.error()));
    if (auto st = readRuleArray(*json, name, nullptr, list); !st) return st;
    texts.insert_or_assign(std::string(name), std::move(text));
    return {};
}

// Every ".json" regular file directly in `folder`, in listing order. Entries that cannot be
// examined are skipped, and a listing that fails part-way ends the walk.
template <class Visit>
void walkVocabFolder(const fs::path& folder, Visit visit) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return;
        std::error_code statusEc;
        if (!it->is_regular_file(statusEc) || statusEc) continue;
        const fs::path& p = it->path();
        if (p.extension() != ".json") continue;
        visit(p);
    }
}

bool isDirectory(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

}  // namespace

Core::Result<nlohmann::json> RulePackLoader::readJsonFile(const fs::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Core::fail(Core::ErrorCode::Io, "cannot open " + path.string(), kWhere);
    // A folder in a file's place opens, then throws on the first read.
    try {
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        return Core::fail(Core::ErrorCode::Io, "cannot open " + path.string(), kWhere);
    }
    if (in.bad()) return Core::fail(Core::ErrorCode::Io, "cannot open " + path.string(), kWhere);
    nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded()) return Core::fail(Core::ErrorCode::Parse, "invalid JSON in " + path.string(), kWhere);
    return value;
}

Core::Result<RuleRecord> RulePackLoader::parseRule(const nlohmann::json& element, std::string_view fileName,
                                                   std::size_t index) {
    if (!element.is_object())
        return Core::fail(Core::ErrorCode::Verification,
                          std::string(fileName) + ": rule record " + std::to_string(index) + " is not a JSON object",
                          kWhere, std::nullopt, std::string(fileName));
    RuleRecord rule;
    if (const auto it = element.find("numar_regula"); it != element.end()) rule.numar_regula = ruleNumberText(*it);
    if (auto st = readInt(element, "tip_regula_id", rule.tip_regula_id, fileName); !st) return Core::fail(st.error());
    std::int32_t alert = 2;
    if (auto st = readInt(element, "tip_alerta_id", alert, fileName); !st) return Core::fail(st.error());
    rule.tip_alerta_id = alert == 1 ? 1 : 2;
    if (const auto it = element.find("valoare_regula"); it != element.end()) rule.valoare_regula = *it;
    const std::pair<const char*, std::string*> texts[] = {
        {"formula_regula", &rule.formula_regula},   {"descriere", &rule.descriere},
        {"definitie_tehnica", &rule.definitie_tehnica}, {"pass_alerta", &rule.pass_alerta},
        {"fail_alerta", &rule.fail_alerta},         {"error_alerta", &rule.error_alerta},
        {"mesaj_modificare", &rule.mesaj_modificare}, {"eroare_modificare", &rule.eroare_modificare},
    };
    for (const auto& [key, out] : texts)
        if (auto st = readText(element, key, *out, fileName); !st) return Core::fail(st.error());
    return rule;
}

namespace {

// What a pack's files look like on the disk: each regular file of the folder, of its "vocab"
// folder and of the shared vocabulary folders, by name, time and size, sorted. Any change of a
// file (written, added, removed, touched) changes it.
struct FileStamp {
    std::string name;
    fs::file_time_type time;
    std::uintmax_t size = 0;
    bool operator==(const FileStamp&) const = default;
    bool operator<(const FileStamp& o) const { return name < o.name; }
};

bool stampFolder(const fs::path& folder, const std::string& prefix, std::vector<FileStamp>& out) {
    std::error_code ec;
    const fs::file_status status = fs::status(folder, ec);
    if (status.type() == fs::file_type::not_found) return true;  // no such folder: nothing in it
    if (ec) return false;
    if (status.type() != fs::file_type::directory) return true;
    fs::directory_iterator it(folder, ec);
    if (ec) return false;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return false;
        std::error_code e1, e2, e3;
        if (!it->is_regular_file(e1) || e1) continue;
        FileStamp stamp{prefix + it->path().filename().string(), it->last_write_time(e2), it->file_size(e3)};
        if (e2 || e3) return false;
        out.push_back(std::move(stamp));
    }
    return true;
}

std::optional<std::vector<FileStamp>> packStamps(const fs::path& packDir) {
    std::vector<FileStamp> stamps;
    if (!stampFolder(packDir, "", stamps) || !stampFolder(packDir / "vocab", "vocab/", stamps)) return std::nullopt;
    const fs::path parent = packDir.parent_path();
    for (const fs::path& base : {parent.parent_path(), parent}) {
        if (base.empty()) continue;
        const fs::path shared = base / "_shared" / "vocab";
        if (!stampFolder(shared, shared.generic_string() + "/", stamps)) return std::nullopt;
    }
    std::sort(stamps.begin(), stamps.end());
    return stamps;
}

bool sameOptions(const VerifyOptions& a, const VerifyOptions& b) {
    return a.requireSignature == b.requireSignature && a.trustedKey == b.trustedKey;
}

bool sameWarnings(const std::vector<PackWarning>& a, const std::vector<PackWarning>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const PackWarning& x, const PackWarning& y) { return x.code == y.code && x.params == y.params; });
}

// Verified packs by folder. An entry is used only while the pack's files look exactly as when it
// was read; a pack whose files changed within the last seconds is not kept at all, since a file
// rewritten within one tick of the file clock keeps its time.
struct PackCache {
    struct Entry {
        std::vector<FileStamp> stamps;
        VerifyOptions options;
        std::vector<PackWarning> warnings;
        RulePackPtr pack;
    };
    std::mutex mutex;
    // Per folder, one entry per trust and warnings asked with.
    std::map<fs::path, std::vector<Entry>> entries;
    std::size_t count = 0;
};

PackCache& packCache() {
    static PackCache cache;
    return cache;
}

constexpr std::size_t kCachedPacks = 32;
constexpr auto kSettledFor = std::chrono::seconds(2);

bool settled(const std::vector<FileStamp>& stamps) {
    const auto now = fs::file_time_type::clock::now();
    return std::all_of(stamps.begin(), stamps.end(), [&](const FileStamp& s) { return s.time + kSettledFor < now; });
}

}  // namespace

Core::Result<RulePackPtr> RulePackLoader::load(const fs::path& packDir, const VerifyOptions& options,
                                               std::vector<PackWarning> warnings) {
    const fs::path key = packDir.lexically_normal();
    const auto stamps = packStamps(packDir);
    PackCache& cache = packCache();
    auto same = [&](const PackCache::Entry& e) { return sameOptions(e.options, options) && sameWarnings(e.warnings, warnings); };
    if (stamps) {
        std::lock_guard lock(cache.mutex);
        if (auto it = cache.entries.find(key); it != cache.entries.end()) {
            // A file changed: every entry of the folder is stale.
            if (it->second.front().stamps != *stamps) {
                cache.count -= it->second.size();
                cache.entries.erase(it);
            } else if (auto hit = std::find_if(it->second.begin(), it->second.end(), same); hit != it->second.end()) {
                return hit->pack;
            }
        }
    }
    std::vector<PackWarning> passed = warnings;
    auto loaded = loadUncached(packDir, options, std::move(warnings));
    // Kept only when the files did not change while they were read.
    if (loaded && stamps && settled(*stamps)) {
        const auto after = packStamps(packDir);
        if (after && *after == *stamps) {
            std::lock_guard lock(cache.mutex);
            if (cache.count >= kCachedPacks) {
                cache.entries.clear();
                cache.count = 0;
            }
            auto& kept = cache.entries[key];
            if (!kept.empty() && kept.front().stamps != *stamps) {
                cache.count -= kept.size();
                kept.clear();
            }
            std::erase_if(kept, [&](const PackCache::Entry& e) {
                const bool replaced = sameOptions(e.options, options) && sameWarnings(e.warnings, passed);
                cache.count -= replaced ? 1 : 0;
                return replaced;
            });
            kept.push_back(PackCache::Entry{*stamps, options, std::move(passed), *loaded});
            ++cache.count;
        }
    }
    return loaded;
}

Core::Result<RulePackPtr> RulePackLoader::loadUncached(const fs::path& packDir, const VerifyOptions& options,
                                                       std::vector<PackWarning> warnings) {
    auto pack = std::make_shared<RulePack>();
    pack->packDir_ = packDir;
    pack->warnings_ = std::move(warnings);

    std::string manifestText;
    auto manifest = readJsonFile(packDir / "manifest.json", manifestText);
    if (!manifest) return Core::fail(std::move(manifest.error()));
    if (!manifest->is_object())
        return Core::fail(Core::ErrorCode::Verification, "manifest.json must be a JSON object", kWhere);
    const nlohmann::json& m = *manifest;
    constexpr std::string_view mf = "manifest.json";

    std::int32_t formatVersion = 0;
    if (auto st = readInt(m, "packFormatVersion", formatVersion, mf); !st) return Core::fail(st.error());
    if (formatVersion != 1)
        return Core::fail(Core::ErrorCode::Verification, "manifest packFormatVersion must be 1", kWhere);
    if (auto st = readText(m, "packId", pack->packId, mf); !st) return Core::fail(st.error());
    if (pack->packId.empty()) return Core::fail(Core::ErrorCode::Verification, "manifest packId is required", kWhere);
    std::string planType;
    if (auto st = readText(m, "planType", planType, mf); !st) return Core::fail(st.error());
    if (planType == "PUG") pack->planType = PlanType::PUG;
    else if (planType == "PUZ") pack->planType = PlanType::PUZ;
    else if (planType == "PUD") pack->planType = PlanType::PUD;
    else if (planType == "PATJ") pack->planType = PlanType::PATJ;
    else return Core::fail(Core::ErrorCode::Verification, "manifest planType must be PUG|PUZ|PUD|PATJ", kWhere);

    const std::pair<const char*, std::string*> texts[] = {
        {"validatorLine", &pack->validatorLine},     {"kitVersion", &pack->kitVersion},
        {"validatorDate", &pack->validatorDate},     {"templateVersion", &pack->templateVersion},
        {"templateUrl", &pack->templateUrl},         {"templateSha256", &pack->templateSha256},
        {"engineCompatRange", &pack->engineCompatRange}, {"channel", &pack->channel},
    };
    for (const auto& [key, out] : texts)
        if (auto st = readText(m, key, *out, mf); !st) return Core::fail(st.error());
    if (auto st = readInt(m, "valoareRegulaShapeVersion", pack->valoareRegulaShapeVersion, mf); !st)
        return Core::fail(st.error());
    if (auto st = readText(m, "signature", pack->signature, mf); !st) return Core::fail(st.error());
    pack->packFormatVersion = 1;
    pack->fileTexts_.insert_or_assign("manifest.json", std::move(manifestText));

    if (auto w = engineCompatWarning(kEngineVersion, pack->engineCompatRange)) pack->warnings_.push_back(std::move(*w));

    {
        std::string text;
        auto rules = readJsonFile(packDir / "reguli_date_gpkg.json", text);
        if (!rules) return Core::fail(std::move(rules.error()));
        if (auto st = readRuleArray(*rules, "reguli_date_gpkg.json", &pack->zipRules_, pack->dataRules_); !st)
            return Core::fail(st.error());
        pack->fileTexts_.insert_or_assign("reguli_date_gpkg.json", std::move(text));
    }
    if (auto st = readRuleFile(pack->fileTexts_, packDir, "reguli_structura_zip.json", pack->zipRules_); !st)
        return Core::fail(st.error());
    if (auto st = readRuleFile(pack->fileTexts_, packDir, "reguli_structura_gpkg.json", pack->structureRules_);
        !st)
        return Core::fail(st.error());
    if (auto st = readRuleFile(pack->fileTexts_, packDir, "reguli_quorvia.json", pack->ownRules_); !st)
        return Core::fail(st.error());

    // The pack's own vocabularies, texts kept for the digest check.
    if (isDirectory(packDir / "vocab")) {
        walkVocabFolder(packDir / "vocab", [&](const fs::path& file) {
            std::string text;
            auto json = readJsonFile(file, text);
            if (!text.empty()) pack->fileTexts_.insert_or_assign("vocab/" + file.filename().string(), std::move(text));
            if (!json) return;
            auto vocabulary = VocabReader::parseVocabulary(*json);
            if (vocabulary) pack->vocabularies_.insert_or_assign(file.stem().string(), std::move(*vocabulary));
        });
    }
    // Shared vocabularies: the first "_shared/vocab" of the grandparent, else of the parent; only
    // names the pack lacks.
    const fs::path parent = packDir.parent_path();
    for (const fs::path& base : {parent.parent_path(), parent}) {
        const fs::path shared = base / "_shared" / "vocab";
        if (base.empty() || !isDirectory(shared)) continue;
        walkVocabFolder(shared, [&](const fs::path& file) {
            const std::string stem = file.stem().string();
            if (pack->vocabularies_.contains(stem)) return;
            std::string text;
            auto json = readJsonFile(file, text);
            if (!json) return;
            auto vocabulary = VocabReader::parseVocabulary(*json);
            if (vocabulary) pack->vocabularies_.emplace(stem, std::move(*vocabulary));
        });
        break;
    }

    if (auto st = RulePackVerifier::verify(*pack, options); !st) return Core::fail(st.error());

    std::error_code ec;
    if (fs::exists(packDir / "template.gpkg", ec) && !ec) {
        auto schema = Core::Model::schemaFromGpkg(packDir / "template.gpkg");
        if (schema) pack->templateSchema_ = std::make_shared<const Core::Model::SchemaModel>(std::move(*schema));
    }
    return RulePackPtr(std::move(pack));
}

}  // namespace QV::Rules
