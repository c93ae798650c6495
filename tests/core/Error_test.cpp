#include "core/Error.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace QV::Core;

TEST(Error, replyCarriesOnlyFieldsThatAreSet) {
    struct Case {
        Error error;
        nlohmann::json expected;
    } cases[] = {
        {Error(ErrorCode::NotFound, "no such AddOnObject"),
         {{"code", "E_NOT_FOUND"}, {"message", "no such AddOnObject"}}},
        {Error(ErrorCode::Sqlite, "sqlite error", "SqliteDb::exec", 0),
         {{"code", "E_NOT_FOUND"}, {"message", "sqlite error"}, {"where", "SqliteDb::exec"}, {"nativeCode", 0}}},
        {Error(ErrorCode::LayerHidden, "the layer is hidden", "", std::nullopt, "Zone"),
         {{"code", "E_NOT_FOUND"}, {"message", "the layer is hidden"}, {"subiect", "Zone"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nlohmann::json::parse(errorReplyJson(c.error, "E_NOT_FOUND")), c.expected);
}

TEST(Error, movingEmptiesTheSourceTexts) {
    Error a(ErrorCode::Conflict, "destination exists: x", "WorkingStore::copiazaIn", 5, "x");
    Result<int> r = fail(std::move(a));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message, "destination exists: x");
    EXPECT_EQ(r.error().nativeCode, 5);
    EXPECT_TRUE(a.message.empty());
    EXPECT_TRUE(a.where.empty());
    EXPECT_TRUE(a.subiect.empty());
    EXPECT_EQ(r.error().codeNumber(), 10);
}

TEST(Error, describeNamesContextNativeCodeAndSubject) {
    EXPECT_EQ(describe(Error(ErrorCode::Io, "cannot open x", "readFileBytes", -2, "x")),
              "readFileBytes: cannot open x (native -2) [x]");
    EXPECT_EQ(describe(Error(ErrorCode::Io, "m")), "m");
}
