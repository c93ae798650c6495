#include "core/Digest.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

using namespace QV::Core;

namespace {

std::span<const std::uint8_t> bytesOf(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::string asText(const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); }

// Inputs that reach every Base64 tail length and every byte value.
std::vector<std::string> sampleInputs() {
    std::string all;
    for (int b = 0; b < 256; ++b) all += char(b);
    std::vector<std::string> v{"", "a", "ab", "abc", "abcd", "Plan Urbanistic Zonal \xc8\x99i \xc8\x9b", all};
    std::string longer;
    for (int i = 0; i < 5000; ++i) longer += char((i * 131 + 7) & 0xFF);
    v.push_back(longer);
    return v;
}

}  // namespace

TEST(Digest, sha256KnownVectors) {
    struct {
        std::string input;
        const char* hex;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toHex(sha256(c.input)), c.hex) << c.input;
        EXPECT_EQ(sha256(c.input), sha256(bytesOf(c.input)));
    }
}

TEST(Digest, sha256AndBase64AgreeWithCoreutils) {
    QV::Test::TempDir dir;
    std::string out;
    QV_NEEDS(::QV::Test::missingProgram("sha256sum"));
    QV_NEEDS(::QV::Test::missingProgram("base64"));
    int n = 0;
    for (const std::string& input : sampleInputs()) {
        SCOPED_TRACE("input of " + std::to_string(input.size()) + " bytes");
        const auto file = dir / ("in" + std::to_string(n++));
        QV::Test::writeFile(file, input);

        ASSERT_EQ(QV::Test::runCommand("sha256sum '" + file.string() + "'", &out), 0);
        EXPECT_EQ(out.substr(0, 64), toHex(sha256(input)));

        ASSERT_EQ(QV::Test::runCommand("base64 -w0 '" + file.string() + "'", &out), 0);
        EXPECT_EQ(out, base64Encode(bytesOf(input)));
        auto back = base64Decode(out);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(asText(*back), input);
    }
}

TEST(Digest, base64EncodesRfc4648Vectors) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe\xfd", "//79"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(base64Encode(bytesOf(plain)), encoded);
        auto back = base64Decode(encoded);
        ASSERT_TRUE(back.has_value()) << encoded;
        EXPECT_EQ(asText(*back), plain);
    }
}

TEST(Digest, base64DecodeAcceptsAndRefuses) {
    struct {
        const char* text;
        std::optional<std::string> decoded;
    } cases[] = {
        {"Zg", "f"},           // padding may be left out
        {"Zm8", "fo"},
        {"Zh==", "f"},         // leftover bits are dropped without a test
        {"Zg=", std::nullopt},  // padded, not a multiple of 4, though "Zg" alone decodes
        {"Zm9vY", std::nullopt},  // 5 characters
        {"Z===", std::nullopt},
        {"Zm9vYg===", std::nullopt},
        {"=", std::nullopt},
        {"====", std::nullopt},
        {"Zm9v\nYmFy", std::nullopt},
        {"Zm9v YmFy", std::nullopt},
        {"Zm9vYmFy\n", std::nullopt},
        {"Zm-v", std::nullopt},  // URL-safe alphabet
        {"Zm_v", std::nullopt},
        {"Z=g=", std::nullopt},  // "=" before the end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto r = base64Decode(c.text);
        ASSERT_EQ(r.has_value(), c.decoded.has_value());
        if (r) {
            EXPECT_EQ(asText(*r), *c.decoded);
        }
    }
    auto empty = base64Decode("");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
}

TEST(Digest, percentEncodeEscapesAllButUnreserved) {
    const std::pair<const char*, const char*> cases[] = {
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b", "a%20b"},
        {"a/b?c=d&e+f", "a%2Fb%3Fc%3Dd%26e%2Bf"},
        {"\xc8\x99", "%C8%99"},  // ș
        {"100%", "100%25"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(Net::percentEncode(in), out) << in;
    EXPECT_EQ(Net::percentEncode(std::string(1, '\0')), "%00");
}

TEST(Digest, percentEncodeAgreesWithPythonQuote) {
    const std::string py = QV::Test::systemPython();
    QV_NEEDS(::QV::Test::missingPython(""));
    QV::Test::TempDir dir;
    std::string every;
    for (int b = 0; b < 256; ++b) every += char(b);
    every += "Str\xc4\x83zi cu \xc8\x99 \xc8\x9b \xc3\xae";
    const auto file = dir / "text";
    QV::Test::writeFile(file, every);
    std::string out;
    ASSERT_EQ(QV::Test::runCommand(py + " -c 'import sys, urllib.parse; "
                                        "sys.stdout.write(urllib.parse.quote(open(sys.argv[1], \"rb\").read(), safe=\"~\"))' '" +
                                        file.string() + "'",
                                    &out),
              0);
    EXPECT_EQ(Net::percentEncode(every), out);
}
