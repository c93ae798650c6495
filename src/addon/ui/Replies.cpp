#include "addon/ui/Replies.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include <nlohmann/json.hpp>

#include "addon/net/Http.hpp"

namespace QV::Addon::Ui {

using nlohmann::json;

json okReply(json data) {
    json reply = json::object();
    reply["ok"] = true;
    reply["data"] = std::move(data);
    return reply;
}

json errorReply(std::string_view code, std::string_view message) {
    json error = json::object();
    error["code"] = code;
    error["message"] = message;
    json reply = json::object();
    reply["ok"] = false;
    reply["error"] = std::move(error);
    return reply;
}

json errorReplyFrom(std::string_view code, const Core::Error& e) {
    json reply = errorReply(code, e.message);
    json& error = reply["error"];
    if (!e.where.empty()) error["where"] = e.where;
    if (e.nativeCode) error["nativeCode"] = static_cast<std::int64_t>(*e.nativeCode);
    if (!e.subiect.empty()) error["subiect"] = e.subiect;
    return reply;
}

json errorReplyFromService(const Core::Error& e) { return errorReplyFrom(codeOf(e.codeNumber()), e); }

const char* codeOf(std::uint16_t code) {
    switch (code) {
        case 9: return "E_NOT_FOUND";
        case 10: return "E_CONFLICT";
        case 12: return "E_INVALID";
        case 17: return "E_TEAMWORK_FORBIDDEN";
        case 18: return "E_TEAMWORK_LOCKED";
        case 19: return "E_TEAMWORK_OFFLINE";
        default: return "E_INTERNAL";
    }
}

json teamworkErrorReply(const Core::Error& e) {
    const std::uint16_t c = e.codeNumber();
    const char* code = (c == 17 || c == 18 || c == 19) ? codeOf(c) : "E_INTERNAL";
    return errorReplyFrom(code, e);
}

std::string_view CodTeamwork(const Core::Error& e) {
    switch (e.codeNumber()) {
        case 11: return "E_TEAMWORK_SEND_CANCELLED";
        case 17: return "E_TEAMWORK_FORBIDDEN";
        case 18: return "E_TEAMWORK_LOCKED";
        case 19: return "E_TEAMWORK_OFFLINE";
        case 21: return "E_LAYER_HIDDEN";
        case 22: return "E_LAYER_LOCKED";
        default: return {};
    }
}

json teamworkOrErrorReply(std::string_view defaultCode, const Core::Error& e) {
    const std::string_view code = CodTeamwork(e);
    return errorReplyFrom(code.empty() ? defaultCode : code, e);
}

json gisApiErrorReply(const Core::Net::HttpResponse& r, bool pick) {
    if (pick && r.ok && r.status == 400) {
        const json body = json::parse(r.body, nullptr, false);
        if (body.is_object()) {
            auto it = body.find("error");
            if (it != body.end() && it->is_string() && it->get<std::string>() == "missing_extent")
                return errorReply("E_GISAPI_NO_PICK", "server without named-parcel support");
        }
    }
    if (r.ok && r.status == 426)
        return errorReply("E_ADDON_UPDATE_REQUIRED", Core::Update::MesajVersiuneNoua("0.5.41", r.body));
    return errorReply("E_GISAPI_FAILED", Core::Net::MesajRetea(r));
}

json platformErrorReply(int kind) {
    using namespace StarePlatforma;
    switch (kind) {
        case kFaraConexiune:
            return errorReply("E_NIMBARA_RETEA", "Nimbara or dad-ivi unreachable");
        case kNeautentificat:
        case kInterzis:
        case kBiletExpirat:
        case kContNecunoscut:
            return errorReply("E_NIMBARA_CONT", "Nimbara refused the account: sign in again or check its access");
        default:
            return errorReply("E_NIMBARA_REFUZ", "Nimbara refused the request");
    }
}

const char* ticketStateCode(int kind) {
    using namespace StarePlatforma;
    switch (kind) {
        case kFaraConexiune: return "retea";
        case kNeautentificat: return "neconectat";
        case kNegasit: return "ruta-lipsa";
        case kIndisponibil: return "neconfigurat";
        case kBiletExpirat: return "bilet-expirat";
        case kContNecunoscut: return "cont-necunoscut";
        default: return "refuzat";
    }
}

std::string groupThousands(double value) {
    // Checked before the conversion: a double beyond the 64-bit range has no integer value.
    constexpr double kLimita = 9223372036854775807.0;  // rounds to 2^63
    std::int64_t n = 0;
    const double v = value + 0.5;
    if (std::isnan(v) || v < 1.0) n = 0;
    else if (v >= kLimita) n = std::numeric_limits<std::int64_t>::max();
    else n = static_cast<std::int64_t>(v);
    char digits[24];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n);
    (void)ec;
    const std::string_view d(digits, static_cast<std::size_t>(end - digits));
    std::string out;
    out.reserve(d.size() + d.size() / 3);
    for (std::size_t i = 0; i < d.size(); ++i) {
        if (i > 0 && (d.size() - i) % 3 == 0) out.push_back('.');
        out.push_back(d[i]);
    }
    return out;
}

std::string ortofotoSizeMessage(double areaKm2) {
    return "Zona are " + groupThousands(areaKm2 * 100) + " ha, ortofotoul vine pe cel mult 100. Trage un cadru mai mic.";
}

std::string ortofotoCoverageMessage(double percent) {
    if (percent >= 0 && percent < 0.05) return "Aici nu avem ortofoto: zborul de 20 cm nu acopera toata tara.";
    if (!std::isfinite(percent) || percent < 0)
        return "Ortofotoul a venit incomplet de doua ori. Mai incearca peste cateva minute.";
    const int whole = percent > 100 ? 100 : static_cast<int>(percent);
    return "A venit doar " + std::to_string(whole) + "% din ortofoto, si a doua oara la fel. Mai incearca.";
}

}  // namespace QV::Addon::Ui
