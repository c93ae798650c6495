#include "acbridge/auth/SodiumCipher.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "acbridge/auth/FisierPrivat.hpp"
#include "support/TestSupport.hpp"

namespace QV::AcBridge {
namespace {

namespace fs = std::filesystem;

unsigned modul(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(0, ::lstat(p.c_str(), &st)) << p;
    return st.st_mode & 07777;
}

TEST(SodiumCipher, sealsWithAFreshNonceAndAPrivateKeyFile) {
    QV::Test::TempDir dir;
    const fs::path cheie = dir / "autentificare" / "cheie";
    SodiumCipher cipher(cheie);
    EXPECT_EQ("", cipher.unavailableReason());
    const std::string clar = "token-secret-ăș";
    const std::string a = cipher.protect(clar);
    const std::string b = cipher.protect(clar);
    ASSERT_FALSE(a.empty());
    EXPECT_NE(a, b);
    EXPECT_EQ(std::string::npos, a.find("token-secret"));
    EXPECT_EQ(clar, cipher.unprotect(a));
    EXPECT_EQ(clar, SodiumCipher(cheie).unprotect(b));  // the key outlives the object
    EXPECT_EQ(0600u, modul(cheie));
    EXPECT_EQ(0700u, modul(cheie.parent_path()));
    EXPECT_EQ(32u, fs::file_size(cheie));
    EXPECT_EQ(1, std::distance(fs::directory_iterator(cheie.parent_path()), fs::directory_iterator()));

    std::string alterat = a;
    alterat[10] = alterat[10] == 'A' ? 'B' : 'A';
    EXPECT_EQ("", cipher.unprotect(alterat));
    EXPECT_EQ("", cipher.unprotect("nu e base64!"));
    EXPECT_EQ("", cipher.unprotect(""));
    // Another key cannot open it.
    EXPECT_EQ("", SodiumCipher(dir / "alta-cheie").unprotect(a));
}

TEST(SodiumCipher, aKeyFileThatIsNotPrivateMakesItUnavailable) {
    struct Case {
        const char* nume;
        std::function<void(const fs::path&)> strica;
        const char* motiv;
    };
    const Case cases[] = {
        {"mode 0644", [](const fs::path& p) { ::chmod(p.c_str(), 0644); }, "are drepturile 0644; trebuie să fie 0600"},
        {"mode 0400", [](const fs::path& p) { ::chmod(p.c_str(), 0400); }, "are drepturile 0400"},
        {"short", [](const fs::path& p) { QV::Test::writeFile(p, "scurt"); ::chmod(p.c_str(), 0600); }, "are 5 octeți"},
        {"symlink",
         [](const fs::path& p) {
             fs::rename(p, p.string() + ".real");
             fs::create_symlink(p.string() + ".real", p);
         },
         "legătură simbolică"},
        {"folder", [](const fs::path& p) { fs::remove(p); fs::create_directory(p); }, "nu este un fișier obișnuit"},
    };
    for (const Case& c : cases) {
        QV::Test::TempDir dir;
        const fs::path cheie = dir / "cheie";
        SodiumCipher cipher(cheie);
        const std::string sigilat = cipher.protect("abc");
        ASSERT_FALSE(sigilat.empty());
        c.strica(cheie);
        const std::string motiv = cipher.unavailableReason();
        EXPECT_NE(std::string::npos, motiv.find(c.motiv)) << c.nume << ": " << motiv;
        EXPECT_EQ("", cipher.protect("abc")) << c.nume;
        EXPECT_EQ("", cipher.unprotect(sigilat)) << c.nume;
    }
}

TEST(SodiumCipher, aKeyOfAnotherUserIsRefused) {
    QV::Test::TempDir dir;
    const fs::path cheie = dir / "cheie";
    ASSERT_FALSE(SodiumCipher(cheie).protect("abc").empty());
    // The key file is ours; a cipher that expects another owner finds it belongs to someone else.
    SodiumCipher cipher(cheie, ::geteuid() + 1);
    EXPECT_NE(std::string::npos, cipher.unavailableReason().find("nu este a utilizatorului curent"));
    EXPECT_EQ("", cipher.protect("abc"));
}

TEST(FisierPrivat, writesWholeFilesWithMode0600AndLeavesNoTemporary) {
    QV::Test::TempDir dir;
    const fs::path fisier = dir / "a" / "tokenuri";
    const mode_t vechi = ::umask(0);
    auto scris = ScrieFisierPrivat(fisier, "unu");
    ::umask(vechi);
    ASSERT_TRUE(scris) << scris.error().message;
    EXPECT_EQ(0600u, modul(fisier));
    EXPECT_EQ(0700u, modul(fisier.parent_path()));
    ::chmod(fisier.c_str(), 0644);
    ASSERT_TRUE(ScrieFisierPrivat(fisier, "doi"));
    EXPECT_EQ(0600u, modul(fisier));
    EXPECT_EQ("doi", QV::Test::readText(fisier));
    EXPECT_FALSE(fs::exists(fisier.string() + ".nou"));
    auto citit = CitesteFisierPrivat(fisier);
    ASSERT_TRUE(citit && *citit);
    EXPECT_EQ("doi", **citit);
    auto lipsa = CitesteFisierPrivat(dir / "lipsa");
    ASSERT_TRUE(lipsa);
    EXPECT_FALSE(lipsa->has_value());

    // A folder where the file should go: the write fails and nothing is left behind.
    fs::create_directories(dir / "b" / "tokenuri");
    EXPECT_FALSE(ScrieFisierPrivat(dir / "b" / "tokenuri", "x"));
    EXPECT_FALSE(fs::exists(dir / "b" / "tokenuri.nou"));
    // A link is never followed.
    fs::create_symlink(fisier, dir / "legatura");
    EXPECT_FALSE(CitesteFisierPrivat(dir / "legatura"));
}

}  // namespace
}  // namespace QV::AcBridge
