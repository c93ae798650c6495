#pragma once
// Brings a published installer onto this computer and proves it is the published one: size and
// SHA-256 against the plan, then the signer. Nothing here runs what it downloads.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "addon/net/Http.hpp"
#include "addon/update/Versiune.hpp"

namespace QV::Core::GisApi {

// Shared between the downloading thread and readers on other threads.
struct DownloadProgress {
    std::atomic<std::uint64_t> bytes{0};
    std::atomic<bool> cancel{false};
};

struct DownloadResult {
    enum Kind : std::int32_t { Ok = 0, Network = 1, Size = 2, Checksum = 3, FileSystem = 4, Cancelled = 5 };
    Kind kind = Ok;
    std::filesystem::path path;   // set on success only
    bool reused = false;          // an existing verified file was used; nothing was downloaded
    std::string detail;           // names the failure; never shown to users
};

// Blocks until the download ends; call it on a worker thread. Before downloading, the folder is
// rid of this flow's own leftovers (installers and ".partial" files, plain files only); nothing
// else in it is touched.
DownloadResult downloadInstaller(Net::IHttpClient& client, const DirectDownload& plan,
                                 const std::filesystem::path& folder, DownloadProgress& progress);

// A regular file (not a link) of exactly that size whose SHA-256 is `sha256` (lower-case hex).
bool FisierulSePotriveste(const std::filesystem::path& path, std::uint64_t bytes, std::string_view sha256);

// A transport that pauses after every 1,000,000 bytes of a download; the wrapped client must
// outlive it.
class TransportIncetinit final : public Net::IHttpClient {
public:
    TransportIncetinit(Net::IHttpClient& inner, std::int32_t pauzaMs) : inner_(inner), pauzaMs_(pauzaMs) {}
    Net::HttpResponse request(const std::string& method, const std::string& url,
                              const std::vector<Net::HttpHeader>& headers, const std::string& body) override;
    Net::HttpResponse download(const std::string& url, const std::vector<Net::HttpHeader>& headers,
                               const Net::HttpDownloadSink& sink) override;

private:
    Net::IHttpClient& inner_;
    std::int32_t pauzaMs_;
};

}  // namespace QV::Core::GisApi

namespace QV::AcBridge {

enum class SemnaturaVerdict : std::int32_t { Buna = 0, Nesemnat = 1, AltSemnatar = 2, Invalida = 3 };

// The company's name as written in its code-signing certificate.
std::string_view NumeleSemnatarului();

// The Authenticode signature of an installer, checked by Debian's osslsigncode at its fixed
// install path (never through a shell or a PATH search) against the system's CA bundle plus
// `caSuplimentar`. Without the tool the verdict is Nesemnat. The tool looks up revocation lists
// only where the signer's certificate names a distribution point.
SemnaturaVerdict SemnatarulEsteBun(const std::filesystem::path& installer, std::string_view semnatarAsteptat,
                                   const std::optional<std::filesystem::path>& caSuplimentar = std::nullopt);

namespace detail {
// The same with the tool's path given (tests point it at a missing file).
SemnaturaVerdict VerificaSemnaturaCu(const std::filesystem::path& unealta, const std::filesystem::path& installer,
                                     std::string_view semnatarAsteptat,
                                     const std::optional<std::filesystem::path>& caSuplimentar);
// The verdict read from osslsigncode's exit status and output.
SemnaturaVerdict VerdictDinIesire(int exitStatus, std::string_view iesire, std::string_view semnatarAsteptat);
}  // namespace detail

}  // namespace QV::AcBridge
