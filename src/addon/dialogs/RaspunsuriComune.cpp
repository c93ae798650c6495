#include "addon/dialogs/RaspunsuriComune.hpp"

#include <nlohmann/json.hpp>

#include "acbridge/common/StraturiZone.hpp"

namespace QV::AcBridge {

namespace {

const nlohmann::json* membruRaspunsuri(const nlohmann::json& value, std::string_view member) {
    if (!value.is_object()) return nullptr;
    const auto it = value.find(member);
    return it == value.end() ? nullptr : &*it;
}

std::string textDinEroare(const nlohmann::json& reply, std::string_view member) {
    const nlohmann::json* eroare = membruRaspunsuri(reply, "error");
    return eroare ? TextDinJson(*eroare, member) : std::string();
}

}  // namespace

bool EsteAdevarat(const nlohmann::json& value, std::string_view member) {
    const nlohmann::json* m = membruRaspunsuri(value, member);
    return m && m->is_boolean() && m->get<bool>();
}

std::uint64_t NumarDinJson(const nlohmann::json& value, std::string_view member) {
    const nlohmann::json* m = membruRaspunsuri(value, member);
    if (!m) return 0;
    if (m->is_number_unsigned()) return m->get<std::uint64_t>();
    if (m->is_number_integer()) {
        const auto v = m->get<std::int64_t>();
        return v > 0 ? static_cast<std::uint64_t>(v) : 0;
    }
    return 0;
}

InfoProiect CitesteInfoProiect(const nlohmann::json& data) {
    InfoProiect info;
    info.hasRulepack = EsteAdevarat(data, "hasRulepack");
    info.georeferenced = EsteAdevarat(data, "georeferenced");
    info.projectGuid = TextDinJson(data, "projectGuid");
    info.rulepackId = TextDinJson(data, "rulepackId");
    info.judet = TextDinJson(data, "judet");
    info.uat = TextDinJson(data, "uat");
    info.siruta = TextDinJson(data, "siruta");
    info.dataAprob = TextDinJson(data, "dataAprob");
    info.areLimita = EsteAdevarat(data, "areLimita");
    return info;
}

std::string CitestePachetele(const nlohmann::json& data, std::string_view rulepackId) {
    if (rulepackId.empty()) return {};
    const nlohmann::json* pachete = membruRaspunsuri(data, "rulepacks");
    if (!pachete || !pachete->is_array()) return {};
    for (const auto& pachet : *pachete)
        if (pachet.is_object() && TextDinJson(pachet, "rulepackId") == rulepackId) return TextDinJson(pachet, "planType");
    return {};
}

void TexteDinLista(const nlohmann::json& value, std::string_view key, std::vector<std::string>& out) {
    const nlohmann::json* lista = membruRaspunsuri(value, key);
    if (!lista || !lista->is_array()) return;
    for (const auto& element : *lista)
        if (element.is_string() && !element.get_ref<const std::string&>().empty()) out.push_back(element.get<std::string>());
}

bool RaspunsulEBun(const nlohmann::json& reply) {
    return EsteAdevarat(reply, "ok") && reply.contains("data");
}

std::string EroareDinRaspuns(const nlohmann::json& reply) { return textDinEroare(reply, "code"); }

std::string MesajulErorii(const nlohmann::json& reply) { return textDinEroare(reply, "code"); }

std::string SubiectulErorii(const nlohmann::json& reply) { return textDinEroare(reply, "subiect"); }

}  // namespace QV::AcBridge
