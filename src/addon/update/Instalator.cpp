#include "addon/update/Instalator.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sodium.h>

#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>
#include <vector>

namespace QV::Core::GisApi {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kBucataCitire = 1'048'576;
constexpr std::uint64_t kOctetiPePauza = 1'000'000;

std::string hexMicInstalator(const unsigned char* octeti, std::size_t n) {
    static constexpr char kCifre[] = "0123456789abcdef";
    std::string s;
    s.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        s.push_back(kCifre[octeti[i] >> 4]);
        s.push_back(kCifre[octeti[i] & 0xF]);
    }
    return s;
}

// A plain file name: no folder part, not "." or "..".
bool numeSimplu(std::string_view nume) {
    return !nume.empty() && nume != "." && nume != ".." && nume.find('/') == std::string_view::npos &&
           nume.find('\0') == std::string_view::npos;
}

// This flow's own files: installers ("Quorvia-Setup-….exe") and their ".partial" companions.
bool fisierulFluxului(const std::string& nume) {
    constexpr std::string_view kPrefix = "Quorvia-Setup-";
    if (!std::string_view(nume).starts_with(kPrefix)) return false;
    return nume.ends_with(".exe") || nume.ends_with(".exe.partial");
}

// Removes this flow's leftovers from the folder: plain files only, one level, never through a
// link (a linked folder is left alone altogether).
void curataDosarul(const fs::path& dosar) {
    std::error_code ec;
    if (fs::symlink_status(dosar, ec).type() != fs::file_type::directory) return;
    std::vector<fs::path> deSters;
    fs::directory_iterator it(dosar, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path& p = it->path();
        std::error_code ecStare;
        if (it->symlink_status(ecStare).type() != fs::file_type::regular) continue;
        if (fisierulFluxului(p.filename().string())) deSters.push_back(p);
    }
    for (const fs::path& p : deSters) fs::remove(p, ec);
}

void stergeFisierulInstalator(const fs::path& p) {
    std::error_code ec;
    fs::remove(p, ec);
}

DownloadResult esecDescarcare(DownloadResult::Kind kind, std::string detail) {
    DownloadResult r;
    r.kind = kind;
    r.detail = std::move(detail);
    return r;
}

bool scrieTotInstalator(int fd, const std::uint8_t* date, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, date, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        date += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

}  // namespace

bool FisierulSePotriveste(const fs::path& path, std::uint64_t bytes, std::string_view sha256) {
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(path, ec);
    if (ec || st.type() != fs::file_type::regular) return false;
    const std::uintmax_t marime = fs::file_size(path, ec);
    if (ec || marime != bytes) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    crypto_hash_sha256_state stare;
    crypto_hash_sha256_init(&stare);
    std::vector<unsigned char> buf(kBucataCitire);
    std::uint64_t citit = 0;
    bool bun = true;
    while (true) {
        const ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            bun = false;
            break;
        }
        if (n == 0) break;
        crypto_hash_sha256_update(&stare, buf.data(), static_cast<unsigned long long>(n));
        citit += static_cast<std::uint64_t>(n);
    }
    ::close(fd);
    unsigned char rezumat[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&stare, rezumat);
    return bun && citit == bytes && hexMicInstalator(rezumat, sizeof rezumat) == sha256;
}

DownloadResult downloadInstaller(Net::IHttpClient& client, const DirectDownload& plan, const fs::path& folder,
                                 DownloadProgress& progress) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec)) return esecDescarcare(DownloadResult::FileSystem, "create_directories");
    if (!numeSimplu(plan.fileName)) return esecDescarcare(DownloadResult::FileSystem, "open");

    const fs::path final = folder / plan.fileName;
    if (FisierulSePotriveste(final, plan.bytes, plan.sha256)) {
        progress.bytes.store(plan.bytes);
        DownloadResult r;
        r.path = final;
        r.reused = true;
        return r;
    }

    curataDosarul(folder);

    const fs::path temporar = folder / (plan.fileName + ".partial");
    stergeFisierulInstalator(temporar);
    const int fd = ::open(temporar.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return esecDescarcare(DownloadResult::FileSystem, "open");

    crypto_hash_sha256_state stare;
    crypto_hash_sha256_init(&stare);
    std::uint64_t total = 0;
    bool scriereEsuata = false, preaMare = false;
    progress.bytes.store(0);

    Net::HttpDownloadSink sink;
    sink.onChunk = [&](const std::uint8_t* date, std::size_t n) {
        if (progress.cancel.load()) return false;
        if (n > plan.bytes - total) {
            preaMare = true;
            return false;
        }
        if (!scrieTotInstalator(fd, date, n)) {
            scriereEsuata = true;
            return false;
        }
        crypto_hash_sha256_update(&stare, date, n);
        total += n;
        progress.bytes.store(total);
        return true;
    };
    const Net::HttpResponse raspuns = client.download(plan.url, {}, sink);
    if (::close(fd) != 0) scriereEsuata = true;

    auto cuStergere = [&](DownloadResult::Kind kind, std::string detail) {
        stergeFisierulInstalator(temporar);
        return esecDescarcare(kind, std::move(detail));
    };
    if (progress.cancel.load()) return cuStergere(DownloadResult::Cancelled, "anulat");
    if (scriereEsuata) return cuStergere(DownloadResult::FileSystem, "write");
    if (preaMare) return cuStergere(DownloadResult::Size, "peste marimea anuntata");
    if (!raspuns.ok) return cuStergere(DownloadResult::Network, raspuns.error);
    if (raspuns.status < 200 || raspuns.status > 299)
        return cuStergere(DownloadResult::Network, "HTTP " + std::to_string(raspuns.status));
    if (total != plan.bytes) return cuStergere(DownloadResult::Size, std::to_string(total) + " octeti");
    unsigned char rezumat[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&stare, rezumat);
    if (hexMicInstalator(rezumat, sizeof rezumat) != plan.sha256) return cuStergere(DownloadResult::Checksum, "sha256");
    fs::rename(temporar, final, ec);
    if (ec) return cuStergere(DownloadResult::FileSystem, "rename");
    DownloadResult r;
    r.path = final;
    return r;
}

Net::HttpResponse TransportIncetinit::request(const std::string& method, const std::string& url,
                                              const std::vector<Net::HttpHeader>& headers, const std::string& body) {
    return inner_.request(method, url, headers, body);
}

Net::HttpResponse TransportIncetinit::download(const std::string& url, const std::vector<Net::HttpHeader>& headers,
                                               const Net::HttpDownloadSink& sink) {
    std::uint64_t contor = 0;
    Net::HttpDownloadSink numarator;
    numarator.onChunk = [&](const std::uint8_t* date, std::size_t n) {
        contor += n;
        while (contor >= kOctetiPePauza) {
            contor -= kOctetiPePauza;
            std::this_thread::sleep_for(std::chrono::milliseconds(pauzaMs_));
        }
        return sink.onChunk ? sink.onChunk(date, n) : true;
    };
    return inner_.download(url, headers, numarator);
}

}  // namespace QV::Core::GisApi
