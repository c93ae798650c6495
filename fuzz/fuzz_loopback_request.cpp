// The sign-in listener on 127.0.0.1: any local program (not only the browser) can send it bytes.
// The request is read as the listener reads it (up to the blank line, the expected path "/", the
// code in "code"); a refusal's description then goes into the failure page, which must stay one
// page: the text the request carried is escaped, so it can add no markup of its own.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "acbridge/auth/PaginiLoopback.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string_view cerere = bytes.substr(0, bytes.find("\r\n\r\n"));
    const QV::AcBridge::CerereLoopback citita = QV::AcBridge::CerereLoopbackDin(cerere, "/", "code");
    if (!citita.potrivita && !(citita.cod.empty() && citita.stare.empty() && citita.eroare.empty() && citita.descriereEroare.empty()))
        std::abort();  // an unmatched request carries no texts
    const std::string pagina = QV::AcBridge::PaginaEsecNimbara(citita.descriereEroare);
    const std::string raspuns = QV::AcBridge::RaspunsHttp(400, pagina);
    // Nothing of the request's description survives as a tag or an attribute quote.
    const std::string escapat = QV::AcBridge::EscapareHtml(citita.descriereEroare);
    if (escapat.find_first_of("<>\"") != std::string::npos) std::abort();
    if (raspuns.find(pagina) == std::string::npos) std::abort();
    return 0;
}
