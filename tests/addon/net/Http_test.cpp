#include "addon/net/Http.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QV::Core::Net {
namespace {

// A transport that only knows `request`: every other operation is the interface's own default.
class OnlyRequest final : public IHttpClient {
public:
    HttpResponse answer;
    std::vector<std::string> calls;
    HttpResponse request(const std::string& method, const std::string& url, const std::vector<HttpHeader>&,
                         const std::string& body) override {
        calls.push_back(method + " " + url + " " + body);
        return answer;
    }
};

TEST(HttpDefaults, everyVariantEndsInRequestWithItsOwnArguments) {
    OnlyRequest t;
    t.answer = {true, 200, "abc", "", {}};
    std::atomic<bool> cancel{true};
    const std::vector<HttpResponse> got = {
        t.requestWithHeaders("POST", "https://a/1", {}, "b1", {"Retry-After"}),
        t.requestCancellable("PUT", "https://a/2", {}, "b2", {"X"}, &cancel),
        t.requestCancellableWithTimeout("DELETE", "https://a/3", {}, "", {}, &cancel, 5),
        t.requestWithTimeout("GET", "https://a/4", {}, "", 1),
    };
    EXPECT_EQ((std::vector<std::string>{"POST https://a/1 b1", "PUT https://a/2 b2", "DELETE https://a/3 ", "GET https://a/4 "}),
              t.calls);
    for (const HttpResponse& r : got) {
        EXPECT_TRUE(r.ok);
        EXPECT_EQ("abc", r.body);
        EXPECT_TRUE(r.headers.empty());
    }
}

TEST(HttpDefaults, downloadHandsA2xxBodyToTheSinkInOnePiece) {
    struct Case {
        HttpResponse answer;
        bool sinkSet;
        bool sinkAnswer;
        int chunks;
        HttpResponse expected;
    };
    const Case cases[] = {
        {{true, 200, "abc", "", {}}, true, true, 1, {true, 200, "", "", {}}},
        {{true, 204, "", "", {}}, true, true, 1, {true, 204, "", "", {}}},  // an empty body still reaches the sink
        {{true, 200, "abc", "", {}}, true, false, 1, {false, 0, "", "oprit", {}}},
        {{true, 404, "<html>nu</html>", "", {}}, true, true, 0, {true, 404, "<html>nu</html>", "", {}}},
        {{false, 0, "", "x", {}}, true, true, 0, {false, 0, "", "x", {}}},
        {{true, 200, "abc", "", {}}, false, true, 0, {true, 200, "abc", "", {}}},  // no callback: no sink
    };
    for (const Case& c : cases) {
        OnlyRequest t;
        t.answer = c.answer;
        int chunks = 0;
        std::string seen;
        HttpDownloadSink sink;
        if (c.sinkSet)
            sink.onChunk = [&](const std::uint8_t* p, std::size_t n) {
                ++chunks;
                seen.append(reinterpret_cast<const char*>(p), n);
                return c.sinkAnswer;
            };
        const HttpResponse r = t.download("https://a/f", {}, sink);
        SCOPED_TRACE(c.answer.status);
        EXPECT_EQ((std::vector<std::string>{"GET https://a/f "}), t.calls);
        EXPECT_EQ(c.chunks, chunks);
        if (chunks) {
            EXPECT_EQ(c.answer.body, seen);
        }
        EXPECT_EQ(c.expected.ok, r.ok);
        EXPECT_EQ(c.expected.status, r.status);
        EXPECT_EQ(c.expected.body, r.body);
        EXPECT_EQ(c.expected.error, r.error);
    }
}

}  // namespace
}  // namespace QV::Core::Net
