// qv_make_plan_project COUNT FILE: writes a stand-in project of COUNT square zones in a grid, for
// the shell's drawing benchmark (shell-draw.mjs).

#include <charconv>
#include <cmath>
#include <iostream>
#include <string_view>

#include "api/Host.hpp"

int main(int argc, char** argv) {
    using namespace QV::Host;
    std::size_t count = 0;
    if (argc != 3 || std::from_chars(argv[1], argv[1] + std::string_view(argv[1]).size(), count).ec != std::errc() || count == 0) {
        std::cerr << "usage: qv_make_plan_project COUNT FILE\n";
        return 2;
    }
    Host host;
    host.test().setLogging(false);
    if (Code c = host.project().newProject()) return std::cerr << codeName(c) << "\n", 1;
    const auto side = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(count))));
    Code c = host.undo().run("zones", [&]() -> Code {
        auto base = host.elements().defaults(ElementType::Zone);
        if (!base) return base.error();
        for (std::size_t i = 0; i < count; ++i) {
            const double x = static_cast<double>(i % side) * 12, y = static_cast<double>(i / side) * 12;
            Element e = *base;
            auto& d = std::get<ZoneData>(e.body);
            d.outline = Outline::fromRings({{{x, y}, {x + 10, y}, {x + 10, y + 10}, {x, y + 10}}});
            d.stampPosition = {x + 1, y + 1};
            d.number = std::to_string(i + 1);
            if (auto g = host.elements().create(e); !g) return g.error();
        }
        return kOk;
    });
    if (c) return std::cerr << codeName(c) << "\n", 1;
    if (Code s = host.project().saveAs(argv[2])) return std::cerr << codeName(s) << "\n", 1;
    return 0;
}
