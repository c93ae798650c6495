#include "web/detail/PanePage.hpp"

#include <gtest/gtest.h>

#include "api/Codes.hpp"
#include "web/detail/WebUiRoutes.hpp"

namespace QV::Host::detail {
namespace {

TEST(PanePage, shimGoesBeforeTheFirstScriptElseIntoTheHead) {
    struct Case {
        std::string html;
        std::string expected;
    } cases[] = {
        {"<html><head><title>t</title><SCRIPT src=a.js></SCRIPT></head><script>b</script>",
         "<html><head><title>t</title>[S]<SCRIPT src=a.js></SCRIPT></head><script>b</script>"},
        {"<html><head lang=ro><title>t</title></head><body></body>", "<html><head lang=ro>[S]<title>t</title></head><body></body>"},
        {"<html><header>x</header><HEAD><title>t</title></HEAD>", "<html><header>x</header><HEAD>[S]<title>t</title></HEAD>"},
        {"<p>only a fragment</p>", "[S]<p>only a fragment</p>"},
        {"", "[S]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(c.expected, injectShim(c.html, "[S]"));
    }
}

TEST(PanePage, pageAddressesParseToTheirFile) {
    struct Case {
        std::string address;
        bool served;
        std::string file, name, query, fragment;
    } cases[] = {
        {"file:///opt/Quorvia%20%C8%98/ui/index.html?surface=attributes#/home", true,
         "/opt/Quorvia Ș/ui/index.html", "index.html", "?surface=attributes", "#/home"},
        {"file:////opt/q/ui/index.html?surface=window#/parcela", true, "/opt/q/ui/index.html", "index.html",
         "?surface=window", "#/parcela"},
        {"FILE:///opt/q/ui/index.html", true, "/opt/q/ui/index.html", "index.html", "", ""},
        {"file:///opt/q/ui/../ui/index.html#/a?b", true, "/opt/q/ui/index.html", "index.html", "", "#/a?b"},
        {"file://server/share/index.html", false, "", "", "", ""},
        {"file:///opt/q/ui/", false, "", "", "", ""},
        {"file:///opt/q/bad%2.html", false, "", "", "", ""},
        {"file:///opt/q/nul%00.html", false, "", "", "", ""},
        {"https://example.org/index.html", false, "", "", "", ""},
        {"", false, "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        auto page = parsePageAddress(c.address);
        ASSERT_EQ(c.served, page.has_value());
        if (!page) continue;
        EXPECT_EQ(c.file, page->file.string());
        EXPECT_EQ(c.name, page->name);
        EXPECT_EQ(c.query, page->query);
        EXPECT_EQ(c.fragment, page->fragment);
    }
}

TEST(PanePage, shimTextCannotCloseItsScriptElement) {
    const std::string shim = shimScript("/s/pane/1/1/", "3", std::vector<std::string>{"a</script><b>", "z"});
    EXPECT_EQ(1u, shim.find("script>"));                                    // the opening tag
    EXPECT_EQ(shim.rfind("</script>"), shim.find("</script>"));             // one closing tag, its own
    EXPECT_NE(std::string::npos, shim.find(R"(names=["a<\/script><b>","z"];)"));
    EXPECT_NE(std::string::npos, shimScript("/s/", "3", std::nullopt).find("names=null;"));
}

}  // namespace
}  // namespace QV::Host::detail
