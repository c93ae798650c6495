#pragma once
// Text widths for palette layout: measured with the host's text metrics, estimated when the host
// answers nothing, and kept per palette in a cache that only grows (scenes are rebuilt on every
// hover change and ask for the same widths again and again).

#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "addon/scene/ScenaPal.hpp"

namespace QV::AcBridge {

// Orders by the text's bytes, then the font; looks up by views without building a key.
struct OrdineCheieLatime {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
        const std::string_view ta = a.first, tb = b.first;
        if (const int c = ta.compare(tb); c != 0) return c < 0;
        return a.second < b.second;
    }
};

using CacheLatimi = std::map<std::pair<std::string, FontPaleta>, float, OrdineCheieLatime>;

// The width of the text in the font, as the host draws it ("&" is measured as "H").
float MasoaraTextul(std::string_view text, FontPaleta font);
// A width from character classes alone; 0 for an empty text.
float EstimeazaLatimea(std::string_view text, FontPaleta font);
// The cached width, or the measured one, stored before it is returned.
float LatimeDinCache(CacheLatimi& cache, std::string_view text, FontPaleta font);

}  // namespace QV::AcBridge
