// A rule pack folder as a user or a download leaves it, loaded the way the add-on loads its packs:
// RulePackLoader::load on <root>/pack, with the shared vocabularies in <root>/_shared/vocab.
//
// Input layout: sections, each a line "=== <name>" and then the file's bytes up to the next such
// line. <name> is a relative path of letters, digits and "._-/" without ".."; "_shared/..." goes to
// <root>/_shared, any other name into the pack folder. Other sections are ignored.
#include <cctype>
#include <string>
#include <string_view>

#include "FuzzSupport.hpp"
#include "rules/RulePackLoader.hpp"

namespace {

bool acceptableName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find("..") != std::string_view::npos || name.size() > 100)
        return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-' || c == '/')) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    const fs::path root = QV::Fuzz::scratchDir() / "packs";
    std::error_code ec;
    fs::remove_all(root, ec);
    fs::create_directories(root / "pack", ec);

    const std::string_view in(reinterpret_cast<const char*>(data), size);
    constexpr std::string_view kMark = "=== ";
    std::size_t pos = in.starts_with(kMark) ? 0 : in.find("\n=== ");
    while (pos != std::string_view::npos) {
        if (in[pos] == '\n') ++pos;
        const std::size_t nameStart = pos + kMark.size();
        const std::size_t nameEnd = in.find('\n', nameStart);
        if (nameEnd == std::string_view::npos) break;
        const std::string_view name = in.substr(nameStart, nameEnd - nameStart);
        const std::size_t next = in.find("\n=== ", nameEnd);
        const std::string_view body = in.substr(nameEnd + 1, next == std::string_view::npos ? std::string_view::npos
                                                                                           : next - nameEnd - 1);
        if (acceptableName(name)) {
            const fs::path file = name.starts_with("_shared/") ? root / name : root / "pack" / name;
            fs::create_directories(file.parent_path(), ec);
            if (!ec)
                QV::Fuzz::writeFile(file, {reinterpret_cast<const std::uint8_t*>(body.data()), body.size()});
        }
        pos = next;
    }

    QV::Rules::VerifyOptions options;  // unsigned packs pass, as in the add-on's default
    (void)QV::Rules::RulePackLoader::load(root / "pack", options, {});
    return 0;
}
