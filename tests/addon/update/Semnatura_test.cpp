#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "addon/update/Instalator.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

namespace QV::AcBridge {
namespace {

namespace fs = std::filesystem;

void pune16(std::string& s, std::size_t at, std::uint16_t v) { std::memcpy(s.data() + at, &v, 2); }
void pune32(std::string& s, std::size_t at, std::uint32_t v) { std::memcpy(s.data() + at, &v, 4); }

// The smallest PE32 file osslsigncode signs: headers and one section holding a `ret`.
std::string pePeMinimal() {
    std::string f(0x400, '\0');
    f[0] = 'M';
    f[1] = 'Z';
    pune32(f, 0x3C, 64);
    std::memcpy(f.data() + 64, "PE\0\0", 4);
    const std::size_t coff = 68, opt = coff + 20;
    pune16(f, coff, 0x14C);
    pune16(f, coff + 2, 1);
    pune16(f, coff + 16, 224);
    pune16(f, coff + 18, 0x0102);
    pune16(f, opt, 0x10B);
    pune32(f, opt + 16, 0x1000);
    pune32(f, opt + 28, 0x400000);
    pune32(f, opt + 32, 0x1000);
    pune32(f, opt + 36, 0x200);
    pune16(f, opt + 40, 4);
    pune32(f, opt + 56, 0x2000);
    pune32(f, opt + 60, 0x200);
    pune16(f, opt + 68, 2);
    pune32(f, opt + 92, 16);
    const std::size_t sec = opt + 224;
    std::memcpy(f.data() + sec, ".text", 5);
    pune32(f, sec + 8, 0x1000);
    pune32(f, sec + 12, 0x1000);
    pune32(f, sec + 16, 0x200);
    pune32(f, sec + 20, 0x200);
    pune32(f, sec + 36, 0x60000020);
    f[0x200] = static_cast<char>(0xC3);
    return f;
}

class SemnaturaTest : public ::testing::Test {
protected:
    void SetUp() override {
        QV_NEEDS(::QV::Test::missingProgram("openssl"));
        QV_NEEDS(::QV::Test::missingUnless(fs::exists("/usr/bin/osslsigncode"), "osslsigncode"));
        ::QV::Test::writeFile(tmp_ / "nesemnat.exe", pePeMinimal());
        for (const char* cn : {"Ostreva SRL", "Alta Firma SRL"}) {
            const std::string n = std::string(cn) == "Ostreva SRL" ? "ostreva" : "alta";
            const std::string k = (tmp_ / n).string();
            ASSERT_EQ(::QV::Test::runCommand("openssl req -x509 -newkey rsa:2048 -nodes -days 3 -subj '/CN=" + std::string(cn) +
                                       "' -addext extendedKeyUsage=codeSigning -keyout '" + k + ".key' -out '" + k +
                                       ".pem' 2>/dev/null"),
                      0);
            ASSERT_EQ(::QV::Test::runCommand("osslsigncode sign -certs '" + k + ".pem' -key '" + k + ".key' -in '" +
                                       (tmp_ / "nesemnat.exe").string() + "' -out '" + k + ".exe' >/dev/null 2>&1"),
                      0);
        }
        // Both test roots trusted, as through the CA setting.
        ::QV::Test::writeFile(tmp_ / "ca.pem", ::QV::Test::readText(tmp_ / "ostreva.pem") + ::QV::Test::readText(tmp_ / "alta.pem"));
        std::string modificat = ::QV::Test::readText(tmp_ / "ostreva.exe");
        modificat[0x200] = static_cast<char>(0x90);
        ::QV::Test::writeFile(tmp_ / "modificat.exe", modificat);
    }
    ::QV::Test::TempDir tmp_;
};

TEST_F(SemnaturaTest, verdictsOfSignedForeignUnsignedAndTamperedInstallers) {
    struct Caz {
        const char* fisier;
        bool cuCa;
        SemnaturaVerdict verdict;
    };
    const Caz cazuri[] = {
        {"ostreva.exe", true, SemnaturaVerdict::Buna},
        {"alta.exe", true, SemnaturaVerdict::AltSemnatar},
        {"nesemnat.exe", true, SemnaturaVerdict::Nesemnat},
        {"modificat.exe", true, SemnaturaVerdict::Invalida},
        {"ostreva.exe", false, SemnaturaVerdict::Invalida},   // its root is not trusted
    };
    for (const Caz& c : cazuri) {
        const auto ca = c.cuCa ? std::optional<fs::path>(tmp_ / "ca.pem") : std::nullopt;
        EXPECT_EQ(SemnatarulEsteBun(tmp_ / c.fisier, NumeleSemnatarului(), ca), c.verdict) << c.fisier;
    }
    // Without the tool nothing can be verified.
    EXPECT_EQ(detail::VerificaSemnaturaCu(tmp_ / "nu-exista", tmp_ / "ostreva.exe", NumeleSemnatarului(), tmp_ / "ca.pem"),
              SemnaturaVerdict::Nesemnat);
}

TEST(SemnaturaIesire, readsTheFirstSignersCommonNameWithoutDoubt) {
    auto iesire = [](const std::string& subiect) {
        return "Signer's certificate:\n\t------------------\n\tSigner #0:\n\t\tSubject: " + subiect +
               "\n\t\tIssuer : /CN=Root\n\nSigning certificate chain verified using:\n\t\tSubject: /CN=Ostreva SRL\n"
               "Signature verification: ok\n\nNumber of verified signatures: 1\nSucceeded\n";
    };
    struct Caz {
        std::string subiect;
        SemnaturaVerdict verdict;
    };
    const Caz cazuri[] = {
        {"/CN=Ostreva SRL", SemnaturaVerdict::Buna},
        {"/C=RO/O=Ostreva SRL/CN=Ostreva SRL", SemnaturaVerdict::Buna},
        {"/CN=Ostreva SRL/emailAddress=x@ostreva.ro", SemnaturaVerdict::Buna},
        {"/CN=ostreva srl", SemnaturaVerdict::AltSemnatar},
        {"/CN=Ostreva SRL ", SemnaturaVerdict::AltSemnatar},
        {"/CN=Evil/CN=Ostreva SRL", SemnaturaVerdict::AltSemnatar},
        {"/O=Ostreva SRL", SemnaturaVerdict::AltSemnatar},
        {"/CN=", SemnaturaVerdict::AltSemnatar},
    };
    for (const Caz& c : cazuri)
        EXPECT_EQ(detail::VerdictDinIesire(0, iesire(c.subiect), "Ostreva SRL"), c.verdict) << c.subiect;
    EXPECT_EQ(detail::VerdictDinIesire(1, iesire("/CN=Ostreva SRL"), "Ostreva SRL"), SemnaturaVerdict::Invalida);
    EXPECT_EQ(detail::VerdictDinIesire(1, "No signature found\nFailed\n", "Ostreva SRL"), SemnaturaVerdict::Nesemnat);
}

}  // namespace
}  // namespace QV::AcBridge
