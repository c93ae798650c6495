#include "acbridge/auth/PaginiLoopback.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/Limba.hpp"

namespace QV::AcBridge {
namespace {

// Restores the interface language a test changed.
struct LimbaPusa {
    int veche = Limba::Curenta();
    explicit LimbaPusa(int limba) { Limba::Seteaza(limba); }
    ~LimbaPusa() { Limba::Seteaza(veche); }
};

TEST(CerereLoopbackDin, readsTheRequestLineIntoCodeStateAndError) {
    struct Case {
        const char* cerere;
        CerereLoopback asteptat;
    };
    const Case cases[] = {
        {"GET /?cod=a%2Fb+c&state=xyz HTTP/1.1\r\nHost: x\r\n", {true, "a/b c", "xyz", "", ""}},
        {"GET /?code=abc HTTP/1.1", {true, "", "", "", ""}},
        {"GET /?cod=1&cod=2 HTTP/1.1", {true, "2", "", "", ""}},
        {"GET /?error=access_denied&error_description=User+said+no HTTP/1.1",
         {true, "", "", "access_denied", "User said no"}},
        {"GET /?cod&state=s HTTP/1.1", {true, "", "s", "", ""}},
        {"GET / ", {true, "", "", "", ""}},
        {"GET /", {true, "", "", "", ""}},
        {"GET /?%63od=x&st%61te=y HTTP/1.1", {true, "x", "y", "", ""}},  // names are decoded too
        {"POST / HTTP/1.1", {}},
        {"get / HTTP/1.1", {}},
        {"GET /favicon.ico HTTP/1.1", {}},
        {"GET /%2F HTTP/1.1", {}},  // the path is compared as written
        {"GET", {}},
        {"", {}},
        {"\r\nGET / HTTP/1.1", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.asteptat, CerereLoopbackDin(c.cerere, "/", "cod")) << c.cerere;
}

TEST(DecodareProcent, decodesWellFormedSequencesAndKeepsTheRest) {
    const std::pair<const char*, std::string> cases[] = {
        {"%41", "A"},  {"%zz", "%zz"},          {"ab%4", "ab%4"},   {"%", "%"},        {"%%41", "%A"},
        {"a+b", "a b"}, {"%C8%99", "\xC8\x99"}, {"%2b", "+"},       {"%4g1", "%4g1"}, {"", ""},
    };
    for (const auto& [text, asteptat] : cases) EXPECT_EQ(asteptat, DecodareProcent(text)) << text;
}

TEST(EscapareHtml, replacesTheFourSpecialCharactersOnly) {
    EXPECT_EQ("&lt;b&gt; &amp; &quot;x&quot; l'a", EscapareHtml("<b> & \"x\" l'a"));
}

TEST(PaginiLoopback, pagesAreExactInBothLanguages) {
    const std::string stil =
            "<style>body{font-family:system-ui,sans-serif;background:#f4f4f2;color:#232323;display:flex;align-items:"
            "center;justify-content:center;min-height:96vh;margin:0}.card{background:#fff;border:1px solid #ddd;"
            "border-radius:10px;padding:28px 34px;max-width:44ch;box-shadow:0 4px 14px rgba(0,0,0,.08)}h1{font-size:"
            "18px;margin:0 0 8px}p{font-size:14px;line-height:1.5;color:#555;margin:0}</style></head><body>";
    ASSERT_EQ(399u, stil.size());
    auto pagina = [&](const std::string& lang, const std::string& titlu, const std::string& paragraf) {
        return "<!doctype html><html lang=\"" + lang + "\"><head><meta charset=\"utf-8\"><title>" + titlu + "</title>" +
               stil + "<div class=\"card\"><h1>" + titlu + "</h1><p>" + paragraf + "</p></div></body></html>";
    };
    {
        LimbaPusa ro(Limba::kRomana);
        EXPECT_EQ(pagina("ro", "Conectat la Nimbara",
                         "Autentificarea a reușit. Poți închide acest tab și reveni în ArchiCAD, în paleta Quorvia."),
                  PaginaSuccesNimbara());
        EXPECT_EQ(pagina("ro", "Conectarea la Nimbara a eșuat",
                         "a &lt;b&gt; &amp; &quot;c&quot; d'e Închide tabul și încearcă din nou din paleta Quorvia."),
                  PaginaEsecNimbara("a <b> & \"c\" d'e"));
    }
    {
        LimbaPusa en(Limba::kEngleza);
        EXPECT_EQ(pagina("en", "Connected to Nimbara",
                         "Sign-in succeeded. You can close this tab and return to the Quorvia palette in Archicad."),
                  PaginaSuccesNimbara());
        EXPECT_EQ(pagina("en", "Connecting to Nimbara failed",
                         "access_denied Close the tab and try again from the Quorvia palette."),
                  PaginaEsecNimbara("access_denied"));
        // The title and paragraph of the bare page go in unescaped.
        EXPECT_EQ(pagina("en", "<i>t</i>", "<b>p</b>"), PaginaHtml("<i>t</i>", "<b>p</b>"));
    }
}

TEST(RaspunsHttp, statusLineHeadersAndByteLength) {
    const std::string corp = "ăâș";  // six bytes, three letters
    EXPECT_EQ("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 6\r\n"
              "Cache-Control: no-store\r\nConnection: close\r\n\r\năâș",
              RaspunsHttp(200, corp));
    const std::pair<int, const char*> fraze[] = {{404, "404 Not Found"}, {400, "400 Bad Request"},
                                                 {500, "500 Bad Request"}, {302, "302 Bad Request"}};
    for (const auto& [status, linie] : fraze) {
        EXPECT_TRUE(RaspunsHttp(status, "").starts_with(std::string("HTTP/1.1 ") + linie + "\r\n")) << status;
    }
}

}  // namespace
}  // namespace QV::AcBridge
