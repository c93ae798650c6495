#include "acbridge/auth/SodiumCipher.hpp"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include "acbridge/auth/FisierPrivat.hpp"
#include "core/Digest.hpp"

namespace QV::AcBridge {

namespace {

using CheieSecreta = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

// Wipes the key when it leaves scope, whichever way.
struct CheieInMemorie {
    CheieSecreta octeti{};
    ~CheieInMemorie() { sodium_memzero(octeti.data(), octeti.size()); }
};

std::string drepturiOctal(mode_t mod) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mod & 07777));
    return text;
}

// Reads and checks the key file: empty on success, else the reason it cannot be used.
std::string citesteCheia(const std::filesystem::path& cale, uid_t proprietar, CheieInMemorie& cheie, bool& lipseste) {
    lipseste = false;
    const std::string nume = "cheia de sigilare " + cale.string();
    const int fd = ::open(cale.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT) {
            lipseste = true;
            return nume + " lipsește";
        }
        if (err == ELOOP) return nume + " este o legătură simbolică";
        return nume + " nu se deschide: " + std::strerror(err);
    }
    struct stat st {};
    std::string motiv;
    if (::fstat(fd, &st) != 0) {
        motiv = nume + " nu se citește: " + std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        motiv = nume + " nu este un fișier obișnuit";
    } else if (st.st_uid != proprietar) {
        motiv = nume + " nu este a utilizatorului curent";
    } else if ((st.st_mode & 07777) != 0600) {
        motiv = nume + " are drepturile " + drepturiOctal(st.st_mode) + "; trebuie să fie 0600";
    } else if (st.st_size != static_cast<off_t>(cheie.octeti.size())) {
        motiv = nume + " are " + std::to_string(st.st_size) + " octeți în loc de " +
                std::to_string(cheie.octeti.size());
    } else {
        std::size_t citit = 0;
        while (citit < cheie.octeti.size()) {
            const ssize_t n = ::read(fd, cheie.octeti.data() + citit, cheie.octeti.size() - citit);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                motiv = nume + " nu se citește";
                break;
            }
            citit += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
    return motiv;
}

// A new key, written under a temporary name and linked into place, so two processes that start at
// once end up with the same key and nobody ever sees a half-written one.
std::string creeazaCheia(const std::filesystem::path& cale) {
    if (auto dosar = CreeazaDosarPrivat(cale.parent_path()); !dosar) return dosar.error().message;
    CheieInMemorie cheie;
    crypto_secretbox_keygen(cheie.octeti.data());
    const std::filesystem::path temporar = cale.string() + "." + std::to_string(::getpid()) + ".nou";
    ::unlink(temporar.c_str());
    const int fd = ::open(temporar.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return "cheia de sigilare " + cale.string() + " nu se creează: " + std::strerror(errno);
    bool bun = ::fchmod(fd, 0600) == 0 &&
               ::write(fd, cheie.octeti.data(), cheie.octeti.size()) == static_cast<ssize_t>(cheie.octeti.size()) &&
               ::fsync(fd) == 0;
    bun = ::close(fd) == 0 && bun;
    std::string motiv;
    if (!bun) {
        motiv = "cheia de sigilare " + cale.string() + " nu se scrie: " + std::strerror(errno);
    } else if (::link(temporar.c_str(), cale.c_str()) != 0 && errno != EEXIST) {
        motiv = "cheia de sigilare " + cale.string() + " nu se creează: " + std::strerror(errno);
    }
    ::unlink(temporar.c_str());
    return motiv;
}

bool sodiumPornit() {
    static const bool pornit = sodium_init() >= 0;
    return pornit;
}

}  // namespace

SodiumCipher::SodiumCipher(std::filesystem::path cheie) : SodiumCipher(std::move(cheie), ::geteuid()) {}

SodiumCipher::SodiumCipher(std::filesystem::path cheie, uid_t proprietar)
    : cheie_(std::move(cheie)), proprietar_(proprietar) {}

std::string SodiumCipher::unavailableReason() {
    if (!sodiumPornit()) return "libsodium nu pornește";
    CheieInMemorie cheie;
    bool lipseste = false;
    std::string motiv = citesteCheia(cheie_, proprietar_, cheie, lipseste);
    // A missing key is made on the first seal; only a folder that cannot hold it stops that.
    if (lipseste) return {};
    return motiv;
}

std::string SodiumCipher::protect(std::string_view clear) {
    if (!sodiumPornit()) return {};
    CheieInMemorie cheie;
    bool lipseste = false;
    std::string motiv = citesteCheia(cheie_, proprietar_, cheie, lipseste);
    if (lipseste) {
        if (!creeazaCheia(cheie_).empty()) return {};
        motiv = citesteCheia(cheie_, proprietar_, cheie, lipseste);
    }
    if (!motiv.empty()) return {};
    std::vector<std::uint8_t> sigilat(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + clear.size());
    randombytes_buf(sigilat.data(), crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(sigilat.data() + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(clear.data()), clear.size(), sigilat.data(),
                          cheie.octeti.data());
    return Core::base64Encode(sigilat);
}

std::string SodiumCipher::unprotect(std::string_view sealed) {
    if (!sodiumPornit()) return {};
    const std::optional<std::vector<std::uint8_t>> octeti = Core::base64Decode(sealed);
    if (!octeti || octeti->size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) return {};
    CheieInMemorie cheie;
    bool lipseste = false;
    if (!citesteCheia(cheie_, proprietar_, cheie, lipseste).empty()) return {};
    const std::size_t lungime = octeti->size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES;
    std::string clar(lungime, '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(clar.data()),
                                   octeti->data() + crypto_secretbox_NONCEBYTES,
                                   octeti->size() - crypto_secretbox_NONCEBYTES, octeti->data(),
                                   cheie.octeti.data()) != 0) {
        return {};
    }
    return clar;
}

}  // namespace QV::AcBridge
