#pragma once
// Checks against tools we did not write (Python with cbor2, shapely or GDAL, cs2cs, sqlite3,
// ogrinfo, jq, curl, iconv, a decimal-comma locale …) and what they need.
//
// A missing tool fails the test with a message naming it and its Debian package: scripts/setup.sh
// installs every one, so a missing tool is a set-up fault, never a reason to skip.
//
//     QV_NEEDS(QV::Test::missingProgram("ogrinfo"));
//     QV_NEEDS(QV::Test::missingPython("cbor2"));
//     QV_NEEDS(QV::Test::missingUnless(!projDb.empty(), "proj.db"));
//
// QV_NEEDS fails and returns from the enclosing void function (a test body, SetUp or a void
// helper) when the tool is missing. Put it right before the cross-check, after the checks that
// need no tool, so that those still report on their own.

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace QV::Test {

// The Debian package that brings a tool or file the checks use ("ogrinfo" → "gdal-bin"); empty
// when the tool is not one the set-up script knows.
std::string debianPackageOf(std::string_view tool);

// Empty when `present`; otherwise what is missing, with its Debian package when known:
// "ogrinfo (Debian package gdal-bin)".
std::string missingUnless(bool present, std::string_view tool);
// A program found through PATH.
std::string missingProgram(std::string_view program);
// Debian's /usr/bin/python3 that imports every module of `modules` ("cbor2", "cbor2, zlib",
// "osgeo.ogr"; none: Python alone); names python3 itself when that is what is missing.
std::string missingPython(std::string_view modules);

// The test's failure message for a missing tool.
std::string missingToolMessage(const std::string& missing);

}  // namespace QV::Test

#define QV_NEEDS(missing_expression)                                                          \
    if (const std::string qv_missing_tool_ = (missing_expression); qv_missing_tool_.empty()) { \
    } else                                                                                     \
        GTEST_FAIL() << ::QV::Test::missingToolMessage(qv_missing_tool_)
