#pragma once
// What the sign-in listener on 127.0.0.1 needs around its socket: reading the browser's request
// line into the code, state and error parameters, and the exact answer and result page it sends
// back in the interface language.

#include <cstdint>
#include <string>
#include <string_view>

namespace QV::AcBridge {

// The browser's request as the listener sees it. Texts are percent-decoded; absent ones empty.
struct CerereLoopback {
    bool potrivita = false;  // a GET of exactly the expected path
    std::string cod;
    std::string stare;
    std::string eroare;
    std::string descriereEroare;
    friend bool operator==(const CerereLoopback&, const CerereLoopback&) = default;
};

// Never fails: anything but a GET of `caleAsteptata` (compared without decoding) is unmatched,
// with every text empty. The code travels in the parameter named `numeCod`.
CerereLoopback CerereLoopbackDin(std::string_view cerere, std::string_view caleAsteptata, std::string_view numeCod);

// "+" is a blank, "%" and two hex digits a byte; a malformed "%" stays as written.
std::string DecodareProcent(std::string_view text);

// & < > and the double quote become entities; the apostrophe stays.
std::string EscapareHtml(std::string_view text);

// The whole page; title and paragraph go in as they are.
std::string PaginaHtml(std::string_view titlu, std::string_view paragraf);

std::string PaginaSuccesNimbara();
// The reason is escaped before it goes in.
std::string PaginaEsecNimbara(std::string_view motiv);

// Status line, the four headers and the body; "OK" for 200, "Not Found" for 404, else "Bad Request".
std::string RaspunsHttp(int status, std::string_view corp);

inline constexpr std::string_view kCorpNegasit = "<html><body></body></html>";

}  // namespace QV::AcBridge
