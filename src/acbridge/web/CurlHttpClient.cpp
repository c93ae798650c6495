#include "acbridge/web/CurlHttpClient.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "acbridge/web/RegulaSchemei.hpp"
#include "core/Setari.hpp"

namespace QV::AcBridge {

namespace {

using Core::Net::HttpDownloadSink;
using Core::Net::HttpHeader;
using Core::Net::HttpResponse;

constexpr long kCurlConnectSecunde = 15;
constexpr int kCurlPrimireSecunde = 30;
constexpr long kCurlPollMs = 50;
constexpr int kCurlMaxRedirectari = 10;
constexpr std::size_t kCurlMaxHost = 255;
constexpr std::size_t kCurlMaxCale = 4095;
constexpr std::size_t kCurlMaxInactive = 8;

HttpResponse esecCurl(std::string text) {
    HttpResponse r;
    r.error = std::move(text);
    return r;
}

char literaCurl(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool acelasiNumeCurl(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (literaCurl(a[i]) != literaCurl(b[i])) return false;
    return true;
}

std::string_view faraAlbeCurl(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return s;
}

// UTF-8 as the standard has it: no overlong forms, no surrogates, nothing past U+10FFFF (a JSON
// writer refuses those, so they must not pass for UTF-8 here).
bool esteUtf8Curl(std::string_view s) {
    static constexpr std::uint32_t kMinim[] = {0, 0x80, 0x800, 0x10000};
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 4;
        if (n == 4 || i + n >= s.size()) return false;
        std::uint32_t cod = n == 0 ? c : n == 1 ? c & 0x1Fu : n == 2 ? c & 0x0Fu : c & 0x07u;
        for (std::size_t k = 1; k <= n; ++k) {
            const auto u = static_cast<unsigned char>(s[i + k]);
            if ((u & 0xC0) != 0x80) return false;
            cod = (cod << 6) | (u & 0x3Fu);
        }
        if (cod < kMinim[n] || cod > 0x10FFFF || (cod >= 0xD800 && cod <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

// Header bytes are Latin-1 by the HTTP standard; anything that is not already UTF-8 is read so.
std::string caUtf8Curl(std::string_view s) {
    if (esteUtf8Curl(s)) return std::string(s);
    std::string out;
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool antetGresitCurl(const HttpHeader& h) {
    if (h.name.empty() || h.name.find(':') != std::string::npos) return true;
    for (const std::string* s : {&h.name, &h.value})
        if (s->find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) return true;
    return false;
}

bool metodaBunaCurl(std::string_view m) {
    for (char c : m) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) return false;
    }
    return !m.empty();
}

bool esteCredentialCurl(std::string_view nume) {
    return acelasiNumeCurl(nume, "Authorization") || acelasiNumeCurl(nume, "Proxy-Authorization") || acelasiNumeCurl(nume, "Cookie");
}

// The add-on's identity headers ("X-QV-Machine" and every other "X-QV-…"), any case.
bool esteIdentitateCurl(std::string_view nume) {
    return nume.size() > 5 && acelasiNumeCurl(nume.substr(0, 5), "X-QV-");
}

// ---- process-wide state -----------------------------------------------------------------------

// Connections are not put in the share: libcurl 7.88 documents that a shared connection cache is
// not safe between concurrent threads. Each request instead borrows an idle multi handle, whose
// own connection cache keeps the connections it opened alive for the next borrower.
struct ProcesCurl {
    CURLSH* share = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> blocari;
    std::mutex mutexInactive;
    std::vector<CURLM*> inactive;
    std::string faraProxy;
    std::mutex mutexCa;
    std::map<std::string, std::shared_ptr<const std::string>> caPeFisier;
    std::string caSistem;  // the system bundle's path as libcurl was built with it
};

void blocheazaCurl(CURL*, curl_lock_data data, curl_lock_access, void* p) {
    static_cast<ProcesCurl*>(p)->blocari[static_cast<std::size_t>(data)].lock();
}
void deblocheazaCurl(CURL*, curl_lock_data data, void* p) {
    static_cast<ProcesCurl*>(p)->blocari[static_cast<std::size_t>(data)].unlock();
}

ProcesCurl* creeazaProcesul() {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
    auto* p = new ProcesCurl();
    p->share = curl_share_init();
    if (!p->share || curl_share_setopt(p->share, CURLSHOPT_LOCKFUNC, blocheazaCurl) != CURLSHE_OK ||
        curl_share_setopt(p->share, CURLSHOPT_UNLOCKFUNC, deblocheazaCurl) != CURLSHE_OK ||
        curl_share_setopt(p->share, CURLSHOPT_USERDATA, p) != CURLSHE_OK ||
        curl_share_setopt(p->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS) != CURLSHE_OK ||
        curl_share_setopt(p->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION) != CURLSHE_OK) {
        if (p->share) curl_share_cleanup(p->share);
        delete p;
        return nullptr;
    }
    // Proxies come from the environment as libcurl reads them, but never for this machine; the
    // user's own no_proxy list is kept (setting the option replaces the variable).
    std::string lista;
    for (const char* nume : {"no_proxy", "NO_PROXY"}) {
        if (const char* v = std::getenv(nume); v && *v) {
            lista = v;
            break;
        }
    }
    if (lista == "*") {
        p->faraProxy = lista;
    } else {
        if (!lista.empty()) lista += ',';
        p->faraProxy = lista + "localhost,127.0.0.0/8,::1";
    }
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    p->caSistem = info && info->cainfo ? info->cainfo : "/etc/ssl/certs/ca-certificates.crt";
    return p;
}

// Created on the first request, never destroyed; null for the life of the process when its
// creation failed.
ProcesCurl* procesCurl() {
    static ProcesCurl* const p = creeazaProcesul();
    return p;
}

std::optional<std::string> citesteFisierCurl(const std::string& cale) {
    std::ifstream in(cale, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return text;
}

// The system bundle followed by the further CA file, read once per file for the process. Null
// when the further file cannot be read: requests then fail rather than trust less or more.
std::shared_ptr<const std::string> pachetCaCurl(ProcesCurl& p, const std::string& fisier) {
    std::lock_guard lock(p.mutexCa);
    if (auto it = p.caPeFisier.find(fisier); it != p.caPeFisier.end()) return it->second;
    auto suplimentar = citesteFisierCurl(fisier);
    if (!suplimentar) return nullptr;
    std::string tot = citesteFisierCurl(p.caSistem).value_or(std::string());
    if (!tot.empty() && tot.back() != '\n') tot += '\n';
    tot += *suplimentar;
    auto pachet = std::make_shared<const std::string>(std::move(tot));
    p.caPeFisier.emplace(fisier, pachet);
    return pachet;
}

class MultiImprumutat {
public:
    explicit MultiImprumutat(ProcesCurl& p) : p_(p) {
        std::lock_guard lock(p_.mutexInactive);
        if (!p_.inactive.empty()) {
            m_ = p_.inactive.back();
            p_.inactive.pop_back();
        }
    }
    ~MultiImprumutat() {
        if (!m_) return;
        std::lock_guard lock(p_.mutexInactive);
        if (p_.inactive.size() < kCurlMaxInactive) p_.inactive.push_back(m_);
        else curl_multi_cleanup(m_);
    }
    MultiImprumutat(const MultiImprumutat&) = delete;
    MultiImprumutat& operator=(const MultiImprumutat&) = delete;
    CURLM* get() {
        if (!m_) m_ = curl_multi_init();
        return m_;
    }

private:
    ProcesCurl& p_;
    CURLM* m_ = nullptr;
};

// ---- URL ---------------------------------------------------------------------------------------

struct UrlCurl {
    CURLU* h = nullptr;
    UrlCurl() : h(curl_url()) {}
    ~UrlCurl() {
        if (h) curl_url_cleanup(h);
    }
    UrlCurl(const UrlCurl&) = delete;
    UrlCurl& operator=(const UrlCurl&) = delete;
    std::string parte(CURLUPart parte) const {
        char* s = nullptr;
        if (curl_url_get(h, parte, &s, 0) != CURLUE_OK || !s) return {};
        std::string out(s);
        curl_free(s);
        return out;
    }
};

// Splits and judges a URL; on success `u` holds it without user information or fragment, ready
// for libcurl, so that libcurl connects to exactly the host judged here.
std::string judecaAdresa(const std::string& url, UrlCurl& u) {
    if (!u.h) return "crack_url_failed";
    if (curl_url_set(u.h, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return "crack_url_failed";
    const std::string schema = u.parte(CURLUPART_SCHEME);
    if (schema != "http" && schema != "https") return "crack_url_failed";
    const std::string host = u.parte(CURLUPART_HOST);
    if (host.empty() || host.size() > kCurlMaxHost) return "crack_url_failed";
    if (u.parte(CURLUPART_PATH).size() > kCurlMaxCale) return "crack_url_failed";
    if (u.parte(CURLUPART_QUERY).size() + u.parte(CURLUPART_FRAGMENT).size() + 2 > kCurlMaxCale + 1)
        return "crack_url_failed";
    if (schema == "http") {
        if (url.rfind("http://", 0) != 0) return "non_https_url";
        const std::string alNostru = hostOfUrl(url);
        if (!isLocalHost(alNostru) || host != alNostru) return "non_https_url";
    }
    curl_url_set(u.h, CURLUPART_USER, nullptr, 0);
    curl_url_set(u.h, CURLUPART_PASSWORD, nullptr, 0);
    curl_url_set(u.h, CURLUPART_OPTIONS, nullptr, 0);
    curl_url_set(u.h, CURLUPART_FRAGMENT, nullptr, 0);
    return {};
}

// ---- one exchange -------------------------------------------------------------------------------

struct SchimbCurl {
    const HttpDownloadSink* sink = nullptr;
    CapRaspunsHttp cap;       // status, headers and whether a final answer's head is complete
    bool decis = false;       // whether the body goes to the sink, fixed at its first bytes
    bool inFlux = false;
    bool opritDeSink = false;
    std::string corp;
    std::chrono::steady_clock::time_point activitate;  // bytes last moved either way
    curl_off_t primit = 0;
    curl_off_t trimis = 0;
};

void atingeCurl(SchimbCurl& s) { s.activitate = std::chrono::steady_clock::now(); }

int laProgres(void* ud, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
    auto& s = *static_cast<SchimbCurl*>(ud);
    if (dlnow != s.primit || ulnow != s.trimis) {
        s.primit = dlnow;
        s.trimis = ulnow;
        atingeCurl(s);
    }
    return 0;
}

std::size_t laAntet(char* b, std::size_t size, std::size_t n, void* ud) {
    auto& s = *static_cast<SchimbCurl*>(ud);
    atingeCurl(s);
    CitesteLinieAntet(s.cap, std::string_view(b, size * n));
    return size * n;
}

std::size_t laCorp(char* b, std::size_t size, std::size_t n, void* ud) {
    auto& s = *static_cast<SchimbCurl*>(ud);
    const std::size_t total = size * n;
    if (total == 0) return 0;
    atingeCurl(s);
    if (!s.decis) {
        s.decis = true;
        s.inFlux = s.sink && s.cap.status >= 200 && s.cap.status <= 299;
    }
    if (s.inFlux) {
        if (!s.sink->onChunk(reinterpret_cast<const std::uint8_t*>(b), total)) {
            s.opritDeSink = true;
            return 0;
        }
        return total;
    }
    s.corp.append(b, total);
    return total;
}

#ifdef QV_TRANSPORT_DOAR_LOOPBACK
curl_socket_t deschideDoarLoopback(void*, curlsocktype, curl_sockaddr* a) {
    bool loopback = false;
    if (a->family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&a->addr);
        loopback = (ntohl(in->sin_addr.s_addr) >> 24) == 127;
    } else if (a->family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&a->addr);
        loopback = IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr);
    }
    if (!loopback) return CURL_SOCKET_BAD;
    return ::socket(a->family, a->socktype, a->protocol);
}
#endif

struct ListaCurl {
    curl_slist* l = nullptr;
    ~ListaCurl() {
        if (l) curl_slist_free_all(l);
    }
    bool adauga(const std::string& linie) {
        curl_slist* nou = curl_slist_append(l, linie.c_str());
        if (!nou) return false;
        l = nou;
        return true;
    }
};

struct EasyCurl {
    CURL* h = curl_easy_init();
    ~EasyCurl() {
        if (h) curl_easy_cleanup(h);
    }
};

struct RezultatCurl {
    HttpResponse raspuns;
    std::vector<std::pair<std::string, std::string>> antete;
};

struct CerereCurl {
    std::string metoda;
    const std::vector<HttpHeader>* antete;
    const std::string* corp;
    const HttpDownloadSink* sink;
    const std::atomic<bool>* cancel;
    int primireSecunde;
    const std::string* ca;
};

std::optional<RezultatCurl> transferaCurl(ProcesCurl& p, UrlCurl& u, const CerereCurl& c, std::string& eroare) {
    EasyCurl e;
    if (!e.h) {
        eroare = "winhttp_connect_failed";
        return std::nullopt;
    }
    SchimbCurl s;
    s.sink = c.sink && c.sink->onChunk ? c.sink : nullptr;
    ListaCurl antete;
    bool areTip = false;
    bool areAccept = false;
    for (const HttpHeader& h : *c.antete) {
        areTip = areTip || acelasiNumeCurl(h.name, "Content-Type");
        areAccept = areAccept || acelasiNumeCurl(h.name, "Accept");
        if (!antete.adauga(h.value.empty() ? h.name + ";" : h.name + ": " + h.value)) {
            eroare = "winhttp_openrequest_failed";
            return std::nullopt;
        }
    }
    // Only what the caller set: no Expect handshake, no form content type, no "Accept: */*".
    bool bine = antete.adauga("Expect:") && (areTip || antete.adauga("Content-Type:")) && (areAccept || antete.adauga("Accept:"));

    const bool get = c.metoda == "GET" && c.corp->empty();
    const bool head = c.metoda == "HEAD";
    auto opt = [&](CURLoption o, auto v) { bine = bine && curl_easy_setopt(e.h, o, v) == CURLE_OK; };
    opt(CURLOPT_CURLU, u.h);
    opt(CURLOPT_PROTOCOLS_STR, "http,https");
    opt(CURLOPT_NOSIGNAL, 1L);
    opt(CURLOPT_SHARE, p.share);
    opt(CURLOPT_USERAGENT, "Quorvia-addon/1.0");
    opt(CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    opt(CURLOPT_FOLLOWLOCATION, 0L);
    opt(CURLOPT_SSL_VERIFYPEER, 1L);
    opt(CURLOPT_SSL_VERIFYHOST, 2L);
    opt(CURLOPT_NOPROXY, p.faraProxy.c_str());
    opt(CURLOPT_CONNECTTIMEOUT, kCurlConnectSecunde);
    opt(CURLOPT_NOPROGRESS, 0L);
    opt(CURLOPT_XFERINFOFUNCTION, laProgres);
    opt(CURLOPT_XFERINFODATA, static_cast<void*>(&s));
    opt(CURLOPT_HEADERFUNCTION, laAntet);
    opt(CURLOPT_HEADERDATA, static_cast<void*>(&s));
    opt(CURLOPT_WRITEFUNCTION, laCorp);
    opt(CURLOPT_WRITEDATA, static_cast<void*>(&s));
    opt(CURLOPT_HTTPHEADER, antete.l);
    if (c.ca) {
        curl_blob blob{const_cast<char*>(c.ca->data()), c.ca->size(), CURL_BLOB_NOCOPY};
        opt(CURLOPT_CAINFO_BLOB, &blob);
    }
#ifdef QV_TRANSPORT_DOAR_LOOPBACK
    opt(CURLOPT_OPENSOCKETFUNCTION, deschideDoarLoopback);
#endif
    if (head) {
        opt(CURLOPT_NOBODY, 1L);
    } else if (get) {
        opt(CURLOPT_HTTPGET, 1L);
    } else if (c.metoda == "DELETE" && c.corp->empty()) {
        opt(CURLOPT_CUSTOMREQUEST, "DELETE");
    } else {
        opt(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(c.corp->size()));
        opt(CURLOPT_POSTFIELDS, c.corp->data());
        if (c.metoda != "POST") opt(CURLOPT_CUSTOMREQUEST, c.metoda.c_str());
    }
    if (!bine) {
        eroare = "winhttp_openrequest_failed";
        return std::nullopt;
    }

    MultiImprumutat multi(p);
    CURLM* m = multi.get();
    if (!m || curl_multi_add_handle(m, e.h) != CURLM_OK) {
        eroare = "winhttp_connect_failed";
        return std::nullopt;
    }
    bool anulat = false;
    bool expirat = false;
    bool pornit = false;
    const auto tacere = std::chrono::seconds(c.primireSecunde);
    bool multiGresit = false;
    CURLcode rezultat = CURLE_OK;
    bool terminat = false;
    // The caller's flag is looked at between waits of at most 50 ms: no watcher thread, nothing
    // to join, and a cancel takes effect within one wait.
    while (true) {
        if (c.cancel && c.cancel->load()) {
            anulat = true;
            break;
        }
        int activ = 0;
        if (curl_multi_perform(m, &activ) != CURLM_OK) {
            multiGresit = true;
            break;
        }
        int ramase = 0;
        while (CURLMsg* msg = curl_multi_info_read(m, &ramase)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == e.h) {
                rezultat = msg->data.result;
                terminat = true;
            }
        }
        if (terminat || activ == 0) break;
        // The send and receive time-outs bound a silence once the connection stands (the connect
        // time-out covers what comes before), never the whole transfer: a slow but moving
        // download of an installer must not be cut.
        if (!pornit) {
            curl_off_t pregatit = 0;
            if (curl_easy_getinfo(e.h, CURLINFO_PRETRANSFER_TIME_T, &pregatit) == CURLE_OK && pregatit > 0) {
                pornit = true;
                atingeCurl(s);
            }
        } else if (std::chrono::steady_clock::now() - s.activitate > tacere) {
            expirat = true;
            break;
        }
        if (curl_multi_poll(m, nullptr, 0, static_cast<int>(kCurlPollMs), nullptr) != CURLM_OK) {
            multiGresit = true;
            break;
        }
    }
    curl_multi_remove_handle(m, e.h);

    if (anulat || s.opritDeSink) {
        eroare = "oprit";
        return std::nullopt;
    }
    if (expirat) {
        eroare = s.cap.complet ? "winhttp_query_data_failed" : "winhttp_receive_failed";
        return std::nullopt;
    }
    if (multiGresit || !terminat) {
        eroare = "winhttp_receive_failed";
        return std::nullopt;
    }
    if (rezultat != CURLE_OK) {
        curl_off_t pregatit = 0;
        curl_easy_getinfo(e.h, CURLINFO_PRETRANSFER_TIME_T, &pregatit);
        if (s.cap.complet)
            eroare = rezultat == CURLE_OPERATION_TIMEDOUT ? "winhttp_query_data_failed" : "winhttp_read_failed";
        else if (pregatit > 0)
            eroare = "winhttp_receive_failed";
        else
            eroare = "winhttp_send_failed";
        return std::nullopt;
    }
    long status = 0;
    curl_easy_getinfo(e.h, CURLINFO_RESPONSE_CODE, &status);
    RezultatCurl r;
    r.raspuns.ok = true;
    r.raspuns.status = static_cast<std::int32_t>(status);
    r.raspuns.body = std::move(s.corp);
    r.antete = std::move(s.cap.antete);
    return r;
}

bool esteRedirectareCurl(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

const std::string* valoareAntetCurl(const std::vector<std::pair<std::string, std::string>>& antete, std::string_view nume) {
    for (const auto& [n, v] : antete)
        if (acelasiNumeCurl(n, nume)) return &v;
    return nullptr;
}

}  // namespace

void CitesteLinieAntet(CapRaspunsHttp& cap, std::string_view linie) {
    if (linie.rfind("HTTP/", 0) == 0) {
        cap.antete.clear();
        cap.status = 0;
        const std::size_t sp = linie.find(' ');
        if (sp != std::string_view::npos)
            for (std::size_t i = sp + 1; i < linie.size() && i < sp + 4 && linie[i] >= '0' && linie[i] <= '9'; ++i)
                cap.status = cap.status * 10 + (linie[i] - '0');
        return;
    }
    if (faraAlbeCurl(linie).empty()) {
        if (cap.status >= 200) cap.complet = true;
        return;
    }
    if (const std::size_t c = linie.find(':'); c != std::string_view::npos)
        cap.antete.emplace_back(std::string(linie.substr(0, c)), caUtf8Curl(faraAlbeCurl(linie.substr(c + 1))));
}

CurlHttpClient::CurlHttpClient() : optiuni_{Setari::FisierCaSuplimentar()} {}

CurlHttpClient::CurlHttpClient(Optiuni optiuni) : optiuni_(std::move(optiuni)) {}

bool CurlHttpClient::doarLoopback() {
#ifdef QV_TRANSPORT_DOAR_LOOPBACK
    return true;
#else
    return false;
#endif
}

std::string CurlHttpClient::verificaAdresa(const std::string& url) {
    UrlCurl u;
    return judecaAdresa(url, u);
}

HttpResponse CurlHttpClient::perform(const std::string& method, const std::string& url,
                                     const std::vector<HttpHeader>& headers, const std::string& body,
                                     const std::vector<std::string>* wanted, const HttpDownloadSink* sink,
                                     const std::atomic<bool>* cancel, int timeoutSeconds) {
    for (const HttpHeader& h : headers)
        if (antetGresitCurl(h)) return esecCurl("bad_header");
    auto u = std::make_unique<UrlCurl>();
    if (std::string e = judecaAdresa(url, *u); !e.empty()) return esecCurl(std::move(e));
    ProcesCurl* p = procesCurl();
    if (!p) return esecCurl("winhttp_open_failed");
    std::string metoda = method.empty() ? std::string("GET") : method;
    if (!metodaBunaCurl(metoda)) return esecCurl("winhttp_openrequest_failed");

    std::shared_ptr<const std::string> ca;
    if (!optiuni_.fisierCa.empty()) {
        ca = pachetCaCurl(*p, optiuni_.fisierCa);
        if (!ca) return esecCurl("winhttp_send_failed");
    }

    // A later header of the same name replaces an earlier one, in the earlier one's place.
    std::vector<HttpHeader> antete;
    for (const HttpHeader& h : headers) {
        auto it = std::find_if(antete.begin(), antete.end(), [&](const HttpHeader& a) { return acelasiNumeCurl(a.name, h.name); });
        if (it != antete.end()) it->value = h.value;
        else antete.push_back(h);
    }

    std::string corp = body;
    const std::string hostInitial = u->parte(CURLUPART_HOST);
    const std::string portInitial = u->parte(CURLUPART_PORT);
    std::string schema = u->parte(CURLUPART_SCHEME);
    const std::string schemaInitiala = schema;
    for (int salt = 0;; ++salt) {
        CerereCurl c{metoda, &antete, &corp, sink, cancel, timeoutSeconds > 0 ? timeoutSeconds : kCurlPrimireSecunde, ca.get()};
        std::string eroare;
        std::optional<RezultatCurl> r = transferaCurl(*p, *u, c, eroare);
        if (!r) return esecCurl(std::move(eroare));
        const std::string* loc = esteRedirectareCurl(r->raspuns.status) ? valoareAntetCurl(r->antete, "Location") : nullptr;
        if (!loc) {
            if (wanted)
                for (const std::string& nume : *wanted)
                    if (const std::string* v = valoareAntetCurl(r->antete, nume)) r->raspuns.headers.push_back({nume, *v});
            return std::move(r->raspuns);
        }
        if (salt + 1 > kCurlMaxRedirectari) return esecCurl("winhttp_receive_failed");
        // The next address, resolved against this one, goes through the same rule as the first.
        if (curl_url_set(u->h, CURLUPART_URL, loc->c_str(), 0) != CURLUE_OK) return esecCurl("winhttp_receive_failed");
        const std::string urmatoarea = u->parte(CURLUPART_URL);
        auto nou = std::make_unique<UrlCurl>();
        if (std::string e = judecaAdresa(urmatoarea, *nou); !e.empty()) return esecCurl(std::move(e));
        const std::string schemaNoua = nou->parte(CURLUPART_SCHEME);
        if (schema == "https" && schemaNoua != "https") return esecCurl("non_https_url");
        schema = schemaNoua;
        u = std::move(nou);
        const int st = r->raspuns.status;
        if (st == 303 || ((st == 301 || st == 302) && metoda == "POST")) {
            if (metoda != "HEAD") metoda = "GET";
            corp.clear();
            std::erase_if(antete, [](const HttpHeader& h) {
                return acelasiNumeCurl(h.name, "Content-Type") || acelasiNumeCurl(h.name, "Content-Length");
            });
        }
        // Another origin (scheme, host or port) gets neither the credentials nor the add-on's
        // identity headers, and never the body: a redirect that would carry one there is not
        // followed. Once dropped, they stay dropped for the later hops.
        if (schema != schemaInitiala || !acelasiNumeCurl(u->parte(CURLUPART_HOST), hostInitial) ||
            u->parte(CURLUPART_PORT) != portInitial) {
            if (!corp.empty()) return esecCurl("winhttp_receive_failed");
            std::erase_if(antete, [](const HttpHeader& h) { return esteCredentialCurl(h.name) || esteIdentitateCurl(h.name); });
        }
    }
}

HttpResponse CurlHttpClient::request(const std::string& method, const std::string& url,
                                     const std::vector<HttpHeader>& headers, const std::string& body) {
    return perform(method, url, headers, body, nullptr, nullptr, nullptr, 0);
}

HttpResponse CurlHttpClient::requestWithHeaders(const std::string& method, const std::string& url,
                                                const std::vector<HttpHeader>& headers, const std::string& body,
                                                const std::vector<std::string>& wanted) {
    return perform(method, url, headers, body, &wanted, nullptr, nullptr, 0);
}

HttpResponse CurlHttpClient::requestCancellable(const std::string& method, const std::string& url,
                                                const std::vector<HttpHeader>& headers, const std::string& body,
                                                const std::vector<std::string>& wanted, const std::atomic<bool>* cancel) {
    return perform(method, url, headers, body, &wanted, nullptr, cancel, 0);
}

HttpResponse CurlHttpClient::requestCancellableWithTimeout(const std::string& method, const std::string& url,
                                                           const std::vector<HttpHeader>& headers,
                                                           const std::string& body, const std::vector<std::string>& wanted,
                                                           const std::atomic<bool>* cancel, int timeoutSeconds) {
    return perform(method, url, headers, body, &wanted, nullptr, cancel, timeoutSeconds);
}

HttpResponse CurlHttpClient::requestWithTimeout(const std::string& method, const std::string& url,
                                                const std::vector<HttpHeader>& headers, const std::string& body,
                                                int timeoutSeconds) {
    return perform(method, url, headers, body, nullptr, nullptr, nullptr, timeoutSeconds);
}

HttpResponse CurlHttpClient::download(const std::string& url, const std::vector<HttpHeader>& headers,
                                      const HttpDownloadSink& sink) {
    return perform("GET", url, headers, std::string(), nullptr, &sink, nullptr, 0);
}

}  // namespace QV::AcBridge
