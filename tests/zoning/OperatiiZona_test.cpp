#include "zoning/OperatiiZona.hpp"

#include <gtest/gtest.h>

#include "core/Limba.hpp"

using namespace QV::Zone;

namespace {

struct ScopedLimba {
    int old = QV::Limba::Curenta();
    explicit ScopedLimba(int limba) { QV::Limba::Seteaza(limba); }
    ~ScopedLimba() { QV::Limba::Seteaza(old); }
};

const Operatie kToate[] = {Operatie::combine,          Operatie::combineToNew,     Operatie::splitByLine,
                           Operatie::extendToLine,     Operatie::subtractCorridor, Operatie::corridorFromAxis,
                           Operatie::bandFromArea};
const Operatie kNoua = static_cast<Operatie>(9);

}  // namespace

TEST(OperatiiZona, namesLabelsAndGroups) {
    struct Case {
        Operatie op;
        const char* name;
        const char* ro;
        const char* en;
    } cases[] = {
        {Operatie::combine, "combine", "Combină zonele", "Combine zones"},
        {Operatie::combineToNew, "combineToNew", "Combină în zonă nouă", "Combine into a new zone"},
        {Operatie::splitByLine, "splitByLine", "Decupează cu linie", "Cut with a line"},
        {Operatie::extendToLine, "extendToLine", "Extinde până la linie", "Extend to a line"},
        {Operatie::subtractCorridor, "subtractCorridor", "Decupează cu coridor", "Cut with a corridor"},
        {Operatie::corridorFromAxis, "corridorFromAxis", "Zonă ZRS din traseu", "ZRS zone from a route"},
        {Operatie::bandFromArea, "bandFromArea", "Bandă de protecție", "Protection band"},
        {kNoua, "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumeOperatie(c.op), c.name);
        if (*c.name) {
            EXPECT_EQ(OperatieDinNume(c.name), c.op) << c.name;
        }
        {
            ScopedLimba ro(0);
            EXPECT_EQ(EtichetaOperatie(c.op), c.ro);
        }
        ScopedLimba en(1);
        EXPECT_EQ(EtichetaOperatie(c.op), c.en);
    }
    for (const char* other : {"Combine", "combine ", "", "split"}) EXPECT_FALSE(OperatieDinNume(other)) << other;

    const auto& grupuri = GrupuriOperatii();
    ASSERT_EQ(grupuri.size(), 4u);
    EXPECT_EQ(&grupuri, &GrupuriOperatii());
    const std::pair<const char*, std::vector<Operatie>> expected[] = {
        {"zones", {Operatie::combine}},
        {"context", {Operatie::combineToNew}},
        {"line", {Operatie::splitByLine, Operatie::extendToLine}},
        {"protect", {Operatie::subtractCorridor, Operatie::corridorFromAxis, Operatie::bandFromArea}},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(grupuri[i].name, expected[i].first);
        EXPECT_EQ(grupuri[i].operatii, expected[i].second);
    }
}

TEST(OperatiiZona, selectionFitAndHints) {
    struct Case {
        Operatie op;
        Numaratori n;  // zones, lines, context, polylines, other
        bool fits;
        std::vector<std::string> hints;
    } cases[] = {
        {Operatie::combine, {0, 0, 0, 0, 0}, false, {"geom.delta.pickTwoZones"}},
        {Operatie::combine, {1, 0, 0, 0, 3}, false, {"geom.delta.pickAnotherZone"}},
        {Operatie::combine, {3, 1, 1, 1, 1}, true, {}},
        {Operatie::combineToNew, {0, 0, 0, 0, 0}, false, {"geom.delta.pickTwoContext"}},
        {Operatie::combineToNew, {0, 0, 1, 0, 0}, false, {"geom.delta.pickAnotherContext"}},
        {Operatie::combineToNew, {2, 0, 2, 0, 0}, true, {}},
        {Operatie::splitByLine, {0, 0, 0, 0, 0}, false, {"geom.delta.pickZone", "geom.delta.pickPolyline"}},
        {Operatie::splitByLine, {2, 0, 0, 1, 0}, false, {"geom.delta.keepOneZone"}},
        {Operatie::extendToLine, {1, 2, 0, 0, 0}, false, {"geom.delta.pickPolyline"}},  // lines do not count
        {Operatie::extendToLine, {1, 0, 0, 3, 0}, true, {}},
        {Operatie::subtractCorridor, {0, 0, 0, 0, 0}, false, {"geom.delta.pickZone", "geom.delta.pickContext"}},
        {Operatie::subtractCorridor, {2, 0, 2, 0, 0}, false, {"geom.delta.keepOneZone", "geom.delta.keepOneContext"}},
        {Operatie::subtractCorridor, {1, 0, 1, 0, 0}, true, {}},
        {Operatie::corridorFromAxis, {0, 0, 0, 0, 0}, false, {"geom.delta.pickOnePolyline"}},
        {Operatie::corridorFromAxis, {1, 0, 0, 1, 0}, false, {"geom.delta.dropZones"}},
        {Operatie::corridorFromAxis, {0, 0, 0, 2, 0}, false, {"geom.delta.keepOnePolyline"}},
        {Operatie::corridorFromAxis, {0, 1, 0, 1, 0}, false, {"geom.delta.keepOnePolyline"}},
        {Operatie::corridorFromAxis, {0, 1, 0, 0, 0}, true, {}},
        {Operatie::corridorFromAxis, {0, 0, 3, 1, 0}, true, {}},
        {Operatie::bandFromArea, {0, 0, 0, 0, 0}, false, {"geom.delta.zoneOrContext"}},
        {Operatie::bandFromArea, {1, 0, 1, 0, 0}, false, {"geom.delta.notBoth"}},
        {Operatie::bandFromArea, {2, 0, 0, 0, 0}, false, {"geom.delta.keepOneZone"}},
        {Operatie::bandFromArea, {0, 0, 2, 0, 0}, false, {"geom.delta.keepOneContext"}},
        {Operatie::bandFromArea, {1, 0, 0, 0, 0}, true, {}},
        {Operatie::bandFromArea, {0, 0, 1, 5, 0}, true, {}},
        {kNoua, {1, 1, 1, 1, 1}, false, {}},
        // Counts at the int32 limit must not overflow when lines and polylines are added.
        {Operatie::corridorFromAxis, {0, INT32_MAX, 0, 2, 0}, false, {"geom.delta.keepOnePolyline"}},
    };
    for (const auto& c : cases) {
        const std::string name = std::string(NumeOperatie(c.op)) + " z" + std::to_string(c.n.zones) + " l" +
                                 std::to_string(c.n.lines) + " c" + std::to_string(c.n.context) + " p" +
                                 std::to_string(c.n.polylines);
        EXPECT_EQ(SelectiaPotriveste(c.op, c.n), c.fits) << name;
        EXPECT_EQ(MesajeSelectie(c.op, c.n), c.hints) << name;
    }
}

TEST(OperatiiZona, hintsAreEmptyExactlyWhenTheSelectionFits) {
    for (Operatie op : kToate)
        for (int z = 0; z <= 3; ++z)
            for (int l = 0; l <= 2; ++l)
                for (int c = 0; c <= 3; ++c)
                    for (int p = 0; p <= 2; ++p) {
                        const Numaratori n{z, l, c, p, 0};
                        EXPECT_EQ(MesajeSelectie(op, n).empty(), SelectiaPotriveste(op, n))
                            << NumeOperatie(op) << " " << z << l << c << p;
                    }
}
