#include "acbridge/common/HostErrors.hpp"

#include <gtest/gtest.h>

using namespace QV;
using Core::ErrorCode;

TEST(HostErrors, mapsEachHostCodeWithContextAndNativeCode) {
    struct Case {
        std::uint32_t host;
        ErrorCode code;
        const char* message;
    } cases[] = {
        {0x81060003u, ErrorCode::Cancelled, "cancelled by the user"},
        {0x8106012Fu, ErrorCode::LayerLocked, "the layer is locked"},
        {0x81060130u, ErrorCode::LayerHidden, "the layer is hidden"},
        {0x81060132u, ErrorCode::TeamworkLocked, "not reserved by you (Teamwork)"},
        {0x81060133u, ErrorCode::TeamworkForbidden, "no access right"},
        {0x81060001u, ErrorCode::HostApi, "ACAPI call failed"},
        {0x81060387u, ErrorCode::HostApi, "ACAPI call failed"},  // function missing from the table
        {0u, ErrorCode::HostApi, "ACAPI call failed"},
    };
    for (const auto& c : cases) {
        const auto host = static_cast<std::int32_t>(c.host);
        Core::Error e = AcBridge::ErrorFromAcapi(host, "GeoRefImpl::anchor/Get");
        EXPECT_EQ(e.code, c.code) << std::hex << c.host;
        EXPECT_EQ(e.message, c.message);
        EXPECT_EQ(e.where, "GeoRefImpl::anchor/Get");
        EXPECT_EQ(e.nativeCode, host);
        EXPECT_TRUE(e.subiect.empty());
    }
}

TEST(HostErrors, everyFailureGoesBackAsTheGeneralError) {
    EXPECT_EQ(AcBridge::ToAcapiCode(AcBridge::ErrorFromAcapi(static_cast<std::int32_t>(0x81060003u), "x")),
              static_cast<std::int32_t>(0x81060001u));
    EXPECT_EQ(AcBridge::ToAcapiCode(Core::Error(ErrorCode::NotFound, "m")), static_cast<std::int32_t>(0x81060001u));
    EXPECT_EQ(AcBridge::ToAcapiCode(Core::Error(static_cast<ErrorCode>(0), "m")), 0);
}
