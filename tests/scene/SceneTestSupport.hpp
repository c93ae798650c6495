#pragma once
// Shared by the renderer tests: the host's font caches go at the end of the process, so that leak
// checks stay clean.

#include <gtest/gtest.h>

#include "api/Drawing.hpp"

namespace QV::AcBridge::test {

class FontCaches : public ::testing::Environment {
public:
    void TearDown() override { Host::DrawingContext::releaseFontCaches(); }
};

}  // namespace QV::AcBridge::test
