#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "addon/update/Instalator.hpp"

extern char** environ;

namespace QV::AcBridge {

namespace {

namespace fs = std::filesystem;

constexpr const char* kOsslsigncode = "/usr/bin/osslsigncode";
constexpr const char* kCaSistem = "/etc/ssl/certs/ca-certificates.crt";
constexpr std::size_t kIesireMaximaVerificare = 1 << 20;
constexpr auto kTimpMaximVerificare = std::chrono::seconds(120);

// A temporary CA file: the system bundle followed by the extra CA file; removed with the object.
class CaCombinat {
public:
    CaCombinat(const std::optional<fs::path>& suplimentar) {
        if (!suplimentar) {
            cale_ = kCaSistem;
            return;
        }
        std::string sablon = (fs::temp_directory_path() / "quorvia-ca-XXXXXX").string();
        const int fd = ::mkstemp(sablon.data());
        if (fd < 0) return;
        ::close(fd);
        temporar_ = sablon;
        std::ofstream out(temporar_, std::ios::binary | std::ios::trunc);
        for (const fs::path& p : {fs::path(kCaSistem), *suplimentar}) {
            std::ifstream in(p, std::ios::binary);
            if (!in) continue;
            out << in.rdbuf() << '\n';
        }
        if (out.good()) cale_ = temporar_;
    }
    ~CaCombinat() {
        std::error_code ec;
        if (!temporar_.empty()) fs::remove(temporar_, ec);
    }
    CaCombinat(const CaCombinat&) = delete;
    CaCombinat& operator=(const CaCombinat&) = delete;
    const fs::path& cale() const { return cale_; }

private:
    fs::path cale_, temporar_;
};

struct RulareOsslsigncode {
    bool pornit = false;
    int stare = -1;
    std::string iesire;
};

// Runs the tool with an argument vector (no shell), its standard output and error into one pipe.
RulareOsslsigncode ruleazaOsslsigncode(const std::vector<std::string>& argumente) {
    RulareOsslsigncode r;
    int tub[2];
    if (::pipe2(tub, O_CLOEXEC) != 0) return r;
    posix_spawn_file_actions_t actiuni;
    posix_spawn_file_actions_init(&actiuni);
    posix_spawn_file_actions_addopen(&actiuni, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actiuni, tub[1], 1);
    posix_spawn_file_actions_adddup2(&actiuni, tub[1], 2);
    std::vector<char*> argv;
    for (const std::string& a : argumente) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, argv[0], &actiuni, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actiuni);
    ::close(tub[1]);
    if (rc != 0) {
        ::close(tub[0]);
        return r;
    }
    r.pornit = true;
    const auto termen = std::chrono::steady_clock::now() + kTimpMaximVerificare;
    char buf[4096];
    bool ucis = false;
    while (true) {
        pollfd p{tub[0], POLLIN, 0};
        const int n = ::poll(&p, 1, 200);
        if (n < 0 && errno != EINTR) break;
        if (n > 0) {
            const ssize_t citit = ::read(tub[0], buf, sizeof buf);
            if (citit == 0) break;
            if (citit < 0) {
                if (errno == EINTR) continue;
                break;
            }
            if (r.iesire.size() < kIesireMaximaVerificare) r.iesire.append(buf, static_cast<std::size_t>(citit));
        }
        if (!ucis && std::chrono::steady_clock::now() > termen) {
            ::kill(pid, SIGKILL);
            ucis = true;
        }
    }
    ::close(tub[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    r.stare = !ucis && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string_view faraSfarsitDeRand(std::string_view s) {
    while (!s.empty() && s.back() == '\r') s.remove_suffix(1);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

// The subject of the primary signature's first signer: the first "Subject:" line after
// "Signer's certificate:".
std::optional<std::string> subiectulSemnatarului(std::string_view iesire) {
    const std::size_t bloc = iesire.find("Signer's certificate:");
    if (bloc == std::string_view::npos) return std::nullopt;
    const std::size_t s = iesire.find("Subject:", bloc);
    if (s == std::string_view::npos) return std::nullopt;
    std::size_t sfarsit = iesire.find('\n', s);
    if (sfarsit == std::string_view::npos) sfarsit = iesire.size();
    return std::string(faraSfarsitDeRand(iesire.substr(s + 8, sfarsit - s - 8)));
}

// The common name of a one-line subject ("/O=…/CN=Ostreva SRL"). A subject naming "/CN=" more
// than once cannot be read without doubt (a value may itself hold "/CN=") and gives nothing.
std::optional<std::string> numeleComun(std::string_view subiect) {
    const std::size_t p = subiect.find("/CN=");
    if (p == std::string_view::npos || subiect.find("/CN=", p + 1) != std::string_view::npos) return std::nullopt;
    std::string_view rest = subiect.substr(p + 4);
    if (const std::size_t urm = rest.find('/'); urm != std::string_view::npos) {
        // A later "/X=" starts another attribute; a "/" without "=" after it is part of the name.
        const std::string_view dupa = rest.substr(urm + 1);
        const std::size_t egal = dupa.find('='), bara = dupa.find('/');
        if (egal != std::string_view::npos && (bara == std::string_view::npos || egal < bara)) rest = rest.substr(0, urm);
    }
    return std::string(rest);
}

}  // namespace

std::string_view NumeleSemnatarului() { return "Ostreva SRL"; }

namespace detail {

SemnaturaVerdict VerdictDinIesire(int exitStatus, std::string_view iesire, std::string_view asteptat) {
    if (iesire.find("No signature found") != std::string_view::npos ||
        iesire.find("Unable to extract existing signature") != std::string_view::npos ||
        iesire.find("unsupported input file type") != std::string_view::npos)
        return SemnaturaVerdict::Nesemnat;
    if (exitStatus != 0 || iesire.find("Signature verification: ok") == std::string_view::npos)
        return SemnaturaVerdict::Invalida;
    const auto subiect = subiectulSemnatarului(iesire);
    if (!subiect) return SemnaturaVerdict::AltSemnatar;
    const auto nume = numeleComun(*subiect);
    return nume && !nume->empty() && *nume == asteptat ? SemnaturaVerdict::Buna : SemnaturaVerdict::AltSemnatar;
}

SemnaturaVerdict VerificaSemnaturaCu(const fs::path& unealta, const fs::path& installer, std::string_view asteptat,
                                     const std::optional<fs::path>& caSuplimentar) {
    if (::access(unealta.c_str(), X_OK) != 0) return SemnaturaVerdict::Nesemnat;
    const CaCombinat ca(caSuplimentar);
    std::vector<std::string> argumente{unealta.string(), "verify"};
    if (!ca.cale().empty()) {
        argumente.push_back("-CAfile");
        argumente.push_back(ca.cale().string());
    }
    argumente.push_back("-in");
    argumente.push_back(installer.string());
    const RulareOsslsigncode r = ruleazaOsslsigncode(argumente);
    if (!r.pornit) return SemnaturaVerdict::Nesemnat;
    return VerdictDinIesire(r.stare, r.iesire, asteptat);
}

}  // namespace detail

SemnaturaVerdict SemnatarulEsteBun(const fs::path& installer, std::string_view asteptat,
                                   const std::optional<fs::path>& caSuplimentar) {
    return detail::VerificaSemnaturaCu(kOsslsigncode, installer, asteptat, caSuplimentar);
}

}  // namespace QV::AcBridge
