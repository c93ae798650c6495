// Answers of the web services and the upload link kept in the project: bytes the add-on did not
// write. The first byte picks the reader, the rest is the body, read the way the clients read it
// (for the answers that carry a status and a "Retry-After" header, the body's first line is that
// header's value and the status comes from the second byte).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "addon/net/GisApiClient.hpp"
#include "addon/net/NimbaraClient.hpp"
#include "addon/net/PlanuriClient.hpp"
#include "addon/net/urcare/LegaturaPlan.hpp"
#include "addon/net/urcare/PayloadUrcare.hpp"
#include "addon/update/Versiune.hpp"

namespace {

QV::Core::Net::HttpResponse raspunsDin(std::uint8_t cod, std::string_view rest) {
    static constexpr std::int32_t kStari[] = {200, 201, 204, 304, 400, 401, 403, 404, 409,
                                              410, 413, 422, 426, 429, 500, 503};
    QV::Core::Net::HttpResponse r;
    r.ok = (cod & 0x80) == 0;
    r.status = r.ok ? kStari[cod % std::size(kStari)] : 0;
    const auto linie = rest.find('\n');
    r.headers.push_back({"Retry-After", std::string(rest.substr(0, linie))});
    r.body = linie == std::string_view::npos ? std::string() : std::string(rest.substr(linie + 1));
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace QV::Core;
    if (size < 2) return 0;
    const std::string_view corp(reinterpret_cast<const char*>(data) + 2, size - 2);
    switch (data[0] % 8) {
        case 0: (void)GisApi::GisApiResultDin(raspunsDin(data[1], corp)); break;
        case 1: {
            const GisApi::RaspunsPlan r = GisApi::RaspunsPlanDin(raspunsDin(data[1], corp));
            (void)Nimbara::ElementRespinsDin(r);
            break;
        }
        case 2: (void)GisApi::ElementePlanDin(corp); break;
        case 3: (void)GisApi::BiletDinRaspuns(corp); break;
        case 4: (void)GisApi::DecodeazaBase64Url(corp); break;
        case 5:
            (void)GisApi::CheieRandareDin(corp);
            (void)GisApi::CheieAsistentDin(corp);
            break;
        case 6: (void)Nimbara::LegaturaPlanDinCbor(std::span<const std::uint8_t>(data + 2, size - 2)); break;
        default: {
            const auto json = nlohmann::json::parse(corp, nullptr, false);
            if (!json.is_discarded()) (void)GisApi::ActualizareDinJson(json);
            break;
        }
    }
    return 0;
}
