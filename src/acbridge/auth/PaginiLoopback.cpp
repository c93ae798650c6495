#include "acbridge/auth/PaginiLoopback.hpp"

#include "core/Limba.hpp"

namespace QV::AcBridge {

namespace {

int valoareHexLoopback(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr std::string_view kStilPagina =
        "<style>body{font-family:system-ui,sans-serif;background:#f4f4f2;color:#232323;display:flex;"
        "align-items:center;justify-content:center;min-height:96vh;margin:0}.card{background:#fff;"
        "border:1px solid #ddd;border-radius:10px;padding:28px 34px;max-width:44ch;box-shadow:0 4px 14px "
        "rgba(0,0,0,.08)}h1{font-size:18px;margin:0 0 8px}p{font-size:14px;line-height:1.5;color:#555;"
        "margin:0}</style></head><body>";
static_assert(kStilPagina.size() == 399);

bool inEngleza() { return Limba::Curenta() == Limba::kEngleza; }

}  // namespace

std::string DecodareProcent(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%' && i + 2 < text.size() && valoareHexLoopback(text[i + 1]) >= 0 && valoareHexLoopback(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(valoareHexLoopback(text[i + 1]) * 16 + valoareHexLoopback(text[i + 2])));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

CerereLoopback CerereLoopbackDin(std::string_view cerere, std::string_view caleAsteptata, std::string_view numeCod) {
    CerereLoopback r;
    const std::size_t capat = cerere.find_first_of("\r\n");
    const std::string_view linie = cerere.substr(0, capat);
    if (linie.empty()) return r;
    const std::size_t spatiu = linie.find(' ');
    if (spatiu == std::string_view::npos) return r;
    if (linie.substr(0, spatiu) != "GET") return r;
    std::string_view tinta = linie.substr(spatiu + 1);
    if (const std::size_t al2lea = tinta.find(' '); al2lea != std::string_view::npos) tinta = tinta.substr(0, al2lea);
    const std::size_t semn = tinta.find('?');
    const std::string_view cale = tinta.substr(0, semn);
    if (cale != caleAsteptata) return r;
    r.potrivita = true;
    if (semn == std::string_view::npos) return r;
    std::string_view query = tinta.substr(semn + 1);
    while (true) {
        const std::size_t amp = query.find('&');
        const std::string_view segment = query.substr(0, amp);
        if (const std::size_t egal = segment.find('='); egal != std::string_view::npos) {
            const std::string nume = DecodareProcent(segment.substr(0, egal));
            std::string valoare = DecodareProcent(segment.substr(egal + 1));
            if (nume == numeCod) {
                r.cod = std::move(valoare);
            } else if (nume == "state") {
                r.stare = std::move(valoare);
            } else if (nume == "error") {
                r.eroare = std::move(valoare);
            } else if (nume == "error_description") {
                r.descriereEroare = std::move(valoare);
            }
        }
        if (amp == std::string_view::npos) break;
        query = query.substr(amp + 1);
    }
    return r;
}

std::string EscapareHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

std::string PaginaHtml(std::string_view titlu, std::string_view paragraf) {
    std::string p = "<!doctype html><html lang=\"";
    p += inEngleza() ? "en" : "ro";
    p += "\"><head><meta charset=\"utf-8\"><title>";
    p += titlu;
    p += "</title>";
    p += kStilPagina;
    p += "<div class=\"card\"><h1>";
    p += titlu;
    p += "</h1><p>";
    p += paragraf;
    p += "</p></div></body></html>";
    return p;
}

std::string PaginaSuccesNimbara() {
    if (inEngleza()) {
        return PaginaHtml("Connected to Nimbara",
                          "Sign-in succeeded. You can close this tab and return to the Quorvia palette in Archicad.");
    }
    return PaginaHtml("Conectat la Nimbara",
                      "Autentificarea a reușit. Poți închide acest tab și reveni în ArchiCAD, în paleta Quorvia.");
}

std::string PaginaEsecNimbara(std::string_view motiv) {
    if (inEngleza()) {
        return PaginaHtml("Connecting to Nimbara failed",
                          EscapareHtml(motiv) + " Close the tab and try again from the Quorvia palette.");
    }
    return PaginaHtml("Conectarea la Nimbara a eșuat",
                      EscapareHtml(motiv) + " Închide tabul și încearcă din nou din paleta Quorvia.");
}

std::string RaspunsHttp(int status, std::string_view corp) {
    const char* motiv = status == 200 ? "OK" : status == 404 ? "Not Found" : "Bad Request";
    std::string r = "HTTP/1.1 " + std::to_string(status) + " " + motiv + "\r\n";
    r += "Content-Type: text/html; charset=utf-8\r\n";
    r += "Content-Length: " + std::to_string(corp.size()) + "\r\n";
    r += "Cache-Control: no-store\r\n";
    r += "Connection: close\r\n\r\n";
    r += corp;
    return r;
}

}  // namespace QV::AcBridge
