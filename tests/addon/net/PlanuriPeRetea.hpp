#pragma once
// A loopback stand-in of the plans service whose ticket names a TLS stand-in of the platform, both
// run from tests/addon/net/server_planuri.py, and the real transport, which trusts the stand-in's
// certificate.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "acbridge/web/CurlHttpClient.hpp"
#include "acbridge/web/ServerLoopback.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

namespace QV::Test {

class PlanuriPeRetea : public ::testing::Test {
protected:
    void SetUp() override {
        QV_NEEDS(missingPython(""));
        QV_NEEDS(missingProgram("openssl"));
        ASSERT_TRUE(makeCertificate(dir_.path())) << "openssl req -x509 failed";
        platforma_ = std::make_unique<ServerLoopback>(
            dir_.path() / "nimbara.log",
            std::vector<std::string>{"--cert", (dir_.path() / "cert.pem").string(), "--key",
                                     (dir_.path() / "key.pem").string()},
            "tests/addon/net/server_planuri.py");
        ASSERT_NE(0, platforma_->port());
        planuri_ = std::make_unique<ServerLoopback>(
            dir_.path() / "planuri.log", std::vector<std::string>{"--nimbara", platforma_->base("https")},
            "tests/addon/net/server_planuri.py");
        ASSERT_NE(0, planuri_->port());
    }

    TempDir dir_;
    std::unique_ptr<ServerLoopback> platforma_;
    std::unique_ptr<ServerLoopback> planuri_;
    AcBridge::CurlHttpClient transport_{AcBridge::CurlHttpClient::Optiuni{(dir_.path() / "cert.pem").string()}};
};

}  // namespace QV::Test
