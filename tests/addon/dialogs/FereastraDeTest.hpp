#pragma once
// One window of the stand-in host read and driven through its items, as a person would: a dialog
// test's fixture derives from this beside ::testing::Test and names the host's windows and the
// window's reference.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "api/Windows.hpp"

namespace QV::AcBridge::TestDialog {

class FereastraDeTest {
public:
    virtual ~FereastraDeTest() = default;

protected:
    virtual Host::Windows& win() = 0;
    // Asked at each use: a window made again after a shutdown may have another reference.
    virtual std::int32_t ref() const = 0;

    // A missing item is a failure and reads as an empty one.
    Host::UiItem item(std::int32_t id) {
        auto it = win().item(ref(), id);
        EXPECT_TRUE(it.has_value()) << "no item " << id << " in window " << ref();
        return it ? *it : Host::UiItem{};
    }
    std::string text(std::int32_t id) { return item(id).text; }
    bool vizibil(std::int32_t id) { return item(id).visible; }
    bool activ(std::int32_t id) { return item(id).enabled; }

    // Whether the window exists and shows.
    bool vizibila() {
        auto w = win().window(ref());
        return w && w->visible;
    }

    // Whether the host took the click: a disabled or hidden item refuses it.
    bool apasa(std::int32_t id) { return win().fire({ref(), id, "click", {}}).has_value(); }
    // A click the host must take.
    void click(std::int32_t id) { ASSERT_TRUE(apasa(id)) << "item " << id; }
};

}  // namespace QV::AcBridge::TestDialog
