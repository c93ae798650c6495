#include "addon/net/urcare/LegaturaPlan.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Cbor.hpp"
#include "store/ProjectRecords.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

namespace QV::Core::Nimbara {
namespace {

std::vector<std::uint8_t> cbor(const std::function<void(Cbor::Writer&)>& scrie) {
    Cbor::Writer w;
    scrie(w);
    return w.take();
}

std::string hexOf(const std::vector<std::uint8_t>& b) { return QV::Test::hex({b.begin(), b.end()}); }

std::string hexText(const std::string& t) { return hexOf(std::vector<std::uint8_t>(t.begin(), t.end())); }

LegaturaPlan plina() {
    LegaturaPlan l;
    l.planId = "f332ac9e-e793-8bf4-8922-8d82edc12208";
    l.lucrari["b1c2"] = "L-2";
    l.lucrari["a0b1"] = "Lucrarea „Gară”";
    l.locuri = {"tw:7F3A", "solo:c:\\proiecte\\pug.pln"};
    l.oprita = true;
    l.locuriOprite = {"solo:d:\\copie.pln"};
    return l;
}

TEST(LegaturaPlan, defaultLinkIsTheFixed51Bytes) {
    const auto bytes = LegaturaPlan{}.inCbor();
    EXPECT_EQ(bytes.size(), 51u);
    EXPECT_EQ(hexOf(bytes), "a6" "66" + hexText("locuri") + "80" "6c" + hexText("locuriOprite") + "80" "67" +
                                hexText("lucrari") + "a0" "66" + hexText("oprita") + "f4" "66" + hexText("planId") +
                                "60" "61" + hexText("v") + "01");
    const auto citit = LegaturaPlanDinCbor(bytes);
    ASSERT_TRUE(citit) << citit.error().message;
    EXPECT_EQ(*citit, LegaturaPlan{});
    const auto gol = LegaturaPlanDinCbor({});
    ASSERT_TRUE(gol);
    EXPECT_EQ(*gol, LegaturaPlan{});
}

TEST(LegaturaPlan, roundTripWhateverTheInsertionOrder) {
    LegaturaPlan invers = plina();
    invers.lucrari.clear();
    invers.lucrari["b1c2"] = "L-2";
    invers.lucrari["a0b1"] = "Lucrarea „Gară”";
    const auto citit = LegaturaPlanDinCbor(invers.inCbor());
    ASSERT_TRUE(citit) << citit.error().message;
    EXPECT_EQ(*citit, plina());
    EXPECT_EQ(invers.inCbor(), plina().inCbor());
}

TEST(LegaturaPlan, readerTakesAnyOrderSkipsUnknownAndRefusesBadInput) {
    const std::string uuid = "f332ac9e-e793-8bf4-8922-8d82edc12208";
    const auto intreg = plina().inCbor();
    struct Caz {
        const char* nume;
        std::vector<std::uint8_t> bytes;
        bool reuseste;
        std::function<void(const LegaturaPlan&)> verifica;
        const char* unde = "";
    };
    const Caz cazuri[] = {
        {"other order, v 7 and a nested extra",
         cbor([&](Cbor::Writer& w) {
             w.beginMap(5);
             w.writeText("v");
             w.writeUInt(7);
             w.writeText("planId");
             w.writeText(uuid);
             w.writeText("extra");
             w.beginMap(1);
             w.writeText("k");
             w.beginArray(2);
             w.writeUInt(1);
             w.writeText("x");
             w.writeText("oprita");
             w.writeBool(true);
             w.writeText("locuri");
             w.beginArray(1);
             w.writeText("tw:1");
         }),
         true,
         [&](const LegaturaPlan& l) {
             EXPECT_EQ(l.planId, uuid);
             EXPECT_TRUE(l.oprita);
             EXPECT_EQ(l.locuri, std::vector<std::string>{"tw:1"});
         }},
        {"missing keys keep their defaults",
         cbor([](Cbor::Writer& w) { w.beginMap(0); }),
         true,
         [](const LegaturaPlan& l) { EXPECT_EQ(l, LegaturaPlan{}); }},
        {"lucrari twice merges, later wins; locuri twice keeps the second",
         cbor([](Cbor::Writer& w) {
             w.beginMap(4);
             w.writeText("lucrari");
             w.beginMap(2);
             w.writeText("a");
             w.writeText("1");
             w.writeText("b");
             w.writeText("2");
             w.writeText("locuri");
             w.beginArray(1);
             w.writeText("x");
             w.writeText("lucrari");
             w.beginMap(1);
             w.writeText("a");
             w.writeText("3");
             w.writeText("locuri");
             w.beginArray(1);
             w.writeText("y");
         }),
         true,
         [](const LegaturaPlan& l) {
             EXPECT_EQ(l.lucrari, (std::map<std::string, std::string>{{"a", "3"}, {"b", "2"}}));
             EXPECT_EQ(l.locuri, std::vector<std::string>{"y"});
         }},
        {"oprita as the integer 1",
         cbor([](Cbor::Writer& w) {
             w.beginMap(1);
             w.writeText("oprita");
             w.writeUInt(1);
         }),
         false, nullptr, "Cbor::Reader"},
        {"a key that is not text",
         cbor([](Cbor::Writer& w) {
             w.beginMap(1);
             w.writeUInt(1);
             w.writeBool(true);
         }),
         false, nullptr, "Cbor::Reader"},
        {"truncated", std::vector<std::uint8_t>(intreg.begin(), intreg.begin() + 20), false, nullptr,
         "Cbor::Reader"},
        {"a path for a plan id",
         cbor([](Cbor::Writer& w) {
             w.beginMap(1);
             w.writeText("planId");
             w.writeText("../../x");
         }),
         false, nullptr, "LegaturaPlanDinCbor"},
        {"an upper-case plan id",
         cbor([](Cbor::Writer& w) {
             w.beginMap(1);
             w.writeText("planId");
             w.writeText("F332AC9E-E793-8BF4-8922-8D82EDC12208");
         }),
         false, nullptr, "LegaturaPlanDinCbor"},
    };
    for (const Caz& c : cazuri) {
        SCOPED_TRACE(c.nume);
        const auto l = LegaturaPlanDinCbor(c.bytes);
        ASSERT_EQ(l.has_value(), c.reuseste);
        if (c.reuseste) {
            c.verifica(*l);
        } else {
            EXPECT_EQ(l.error().code, ErrorCode::Parse);
            EXPECT_EQ(l.error().where, c.unde);
        }
    }
}

TEST(LegaturaPlan, derivedPlanIdIsStableVersion8) {
    const std::uint8_t b[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
    const Uuid guid = Uuid::fromBytes(std::span<const std::uint8_t, 16>(b));
    EXPECT_EQ(IdPlanImplicit(guid), "f332ac9e-e793-8bf4-8922-8d82edc12208");
    EXPECT_EQ(IdPlanImplicit(Uuid()), "");
    for (int i = 0; i < 20; ++i) {
        const std::string id = IdPlanImplicit(Uuid::random());
        ASSERT_EQ(id.size(), 36u);
        EXPECT_EQ(id[14], '8') << id;
        EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
    }

    Model::ProjectPins pins;
    pins.projectGuid = guid;
    EXPECT_EQ(IdPlan(LegaturaPlan{}, pins), "f332ac9e-e793-8bf4-8922-8d82edc12208");
    LegaturaPlan stocat;
    stocat.planId = "00000000-0000-4000-8000-000000000001";
    EXPECT_EQ(IdPlan(stocat, pins), stocat.planId);
    EXPECT_EQ(IdPlan(LegaturaPlan{}, Model::ProjectPins{}), "");
}

// The link is plain CBOR with its keys in byte order for any reader.
TEST(LegaturaPlan, pythonCbor2DecodesTheLink) {
    QV::Test::TempDir dir;
    const auto bytes = plina().inCbor();
    QV::Test::writeFile(dir / "link", std::string(bytes.begin(), bytes.end()));
    const std::string python = QV::Test::systemPython();
    QV_NEEDS(::QV::Test::missingPython("cbor2"));
    std::string out;
    ASSERT_EQ(QV::Test::runCommand(python + " -c \"import cbor2,sys,json; d=cbor2.load(open(sys.argv[1],'rb')); "
                                            "print(list(d.keys())); print(json.dumps(d, ensure_ascii=False, sort_keys=True))\" '" +
                                       (dir / "link").string() + "'",
                                   &out),
              0)
        << out;
    EXPECT_EQ(out,
              "['locuri', 'locuriOprite', 'lucrari', 'oprita', 'planId', 'v']\n"
              R"({"locuri": ["tw:7F3A", "solo:c:\\proiecte\\pug.pln"], "locuriOprite": ["solo:d:\\copie.pln"], )"
              R"("lucrari": {"a0b1": "Lucrarea „Gară”", "b1c2": "L-2"}, "oprita": true, )"
              R"("planId": "f332ac9e-e793-8bf4-8922-8d82edc12208", "v": 1})"
              "\n");
}

}  // namespace
}  // namespace QV::Core::Nimbara
