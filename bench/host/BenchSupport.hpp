#pragma once
// Helpers of the host benchmarks: a model of zones with holes and the process's peak memory.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>

#include "api/Host.hpp"

namespace QV::Host::Bench {

inline double peakRssMiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB on Linux
}

// A 10 m square zone with a 5 m square hole, the i-th of a grid.
inline Element zoneWithHole(Host& host, int i) {
    const double x = (i % 250) * 12.0, y = (i / 250) * 12.0;
    Element e = *host.elements().defaults(ElementType::Zone);
    auto& z = std::get<ZoneData>(e.body);
    z.outline = Outline::fromRings({{{x, y}, {x + 10, y}, {x + 10, y + 10}, {x, y + 10}},
                                    {{x + 2.5, y + 2.5}, {x + 2.5, y + 7.5}, {x + 7.5, y + 7.5}, {x + 7.5, y + 2.5}}});
    z.number = "ZF" + std::to_string(i % 100);
    z.name = "Zona " + std::to_string(i);
    e.userData = UserData{1, 0x5757, 0, std::vector<std::uint8_t>(96, static_cast<std::uint8_t>(i))};
    return e;
}

inline void fillZones(Host& host, int count) {
    host.test().setLogging(false);
    const Code c = host.undo().run("create zones", [&] {
        for (int i = 0; i < count; ++i) {
            auto r = host.elements().create(zoneWithHole(host, i));
            if (!r) return r.error();
        }
        return kOk;
    });
    if (c != kOk) std::abort();
    host.loop().runPending();
}

}  // namespace QV::Host::Bench
