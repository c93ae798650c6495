#include "web/detail/PlanRoutes.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <numbers>

#include <nlohmann/json.hpp>

#include "api/Host.hpp"
#include "web/detail/ChooserRoutes.hpp"

namespace QV::Host::detail {

namespace {

using nlohmann::json;

// Arcs become this many segments per full turn; enough for a plan on a screen.
constexpr int kSegmentsPerTurn = 72;
// A shell that sends more points than this is not drawing by hand.
constexpr std::size_t kMaxPoints = 10000;

std::string dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

WebReply jsonReply(const json& value) { return WebReply{200, "application/json", dump(value), {}, {}}; }
WebReply textReply(int status, std::string body) {
    return WebReply{status, "text/plain; charset=utf-8", std::move(body) + "\n", {}, {}};
}
WebReply wrongMethod(const char* allowed) {
    WebReply r = textReply(405, "method not allowed");
    r.allow = allowed;
    return r;
}

// The shell's answer to an edit: what the host answered, and a sentence for the user.
WebReply outcome(Code code, std::string_view what) {
    json j = {{"ok", code == kOk}, {"code", codeName(code)}};
    if (code != kOk) {
        std::string why;
        if (code == kErrLayerLocked) why = "the layer is locked";
        else if (code == kErrLayerHidden) why = "the layer is hidden";
        else if (code == kErrBadPolygon) why = "the host refuses this polygon (its sides cross or touch)";
        else if (code == kErrBadParameter) why = "the shape is not valid";
        else if (code == kErrNothingSelected) why = "nothing is selected";
        else if (code == kErrNoUndo) why = "there is nothing to undo or redo";
        else if (code == kErrNoLocation) why = "the project has no file yet";
        else if (code == kErrFileIo) why = "the project file cannot be written";
        else if (code == kErrNotReserved || code == kErrHeldByOther) why = "another member holds the element";
        else why = "the host refused it (" + codeName(code) + ")";
        j["message"] = std::string(what) + ": " + why;
    }
    return jsonReply(j);
}

std::string hexColour(const Colour& c) {
    auto channel = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    char text[16];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", channel(c.r), channel(c.g), channel(c.b));
    return text;
}

// The attributes an element's style comes from, read once per answer.
struct Styles {
    std::map<std::int32_t, Attribute> layers;
    std::map<std::int32_t, Colour> categories;
    std::map<std::int32_t, std::int32_t> fillKinds;
    std::vector<Pen> pens;

    explicit Styles(Host& host) {
        if (auto l = host.attributes().list(AttributeType::Layer))
            for (auto& a : *l) layers.emplace(a.index, std::move(a));
        if (auto c = host.attributes().list(AttributeType::ZoneCategory))
            for (const auto& a : *c)
                if (const auto* d = std::get_if<ZoneCategoryData>(&a.body)) categories.emplace(a.index, d->colour);
        if (auto f = host.attributes().list(AttributeType::Fill))
            for (const auto& a : *f)
                if (const auto* d = std::get_if<FillData>(&a.body)) fillKinds.emplace(a.index, d->kind);
        const std::int32_t table = host.project().settings().currentPenTable;
        if (table > 0)
            if (auto t = host.attributes().get(AttributeType::PenTable, table))
                if (const auto* d = std::get_if<PenTableData>(&t->body)) pens = d->pens;
    }
    std::string pen(std::int16_t index) const {
        if (index >= 1 && static_cast<std::size_t>(index) <= pens.size()) return hexColour(pens[index - 1].colour);
        return "#202020";
    }
    // A zone's own fill: none when its fill type is empty, else its pen's colour (the background
    // pen's, where a hatch has one).
    std::optional<std::string> ownFill(const ZoneData& z) const {
        auto kind = fillKinds.find(z.fillType);
        if (kind != fillKinds.end() && kind->second == kFillEmpty) return std::nullopt;
        const bool hatch = kind != fillKinds.end() && kind->second != kFillSolid;
        return pen(hatch && z.fillBackgroundPen > 0 ? z.fillBackgroundPen : z.fillPen);
    }
    static constexpr std::int32_t kFillSolid = 2, kFillEmpty = 3;
};

// One ring as flat x, y pairs with its arcs cut into segments.
json ringPoints(const Outline& o, std::size_t ring) {
    json flat = json::array();
    const std::int32_t first = o.ends[ring] + 1;
    const std::int32_t last = o.ends[ring + 1];
    for (std::int32_t i = first; i <= last; ++i) {
        const Coord& p = o.coords[static_cast<std::size_t>(i)];
        flat.push_back(p.x);
        flat.push_back(p.y);
        if (i == last) break;
        auto arc = std::find_if(o.arcs.begin(), o.arcs.end(), [i](const PolyArc& a) { return a.begin == i && a.end == i + 1; });
        if (arc == o.arcs.end() || arc->angle == 0) continue;
        const Coord& q = o.coords[static_cast<std::size_t>(i + 1)];
        const double dx = q.x - p.x, dy = q.y - p.y;
        const double chord = std::hypot(dx, dy);
        if (chord == 0) continue;
        // The centre lies left of the chord for a positive (counter-clockwise) angle.
        const double along = chord / 2 / std::tan(arc->angle / 2);
        const Coord centre{(p.x + q.x) / 2 - dy / chord * along, (p.y + q.y) / 2 + dx / chord * along};
        const double radius = std::hypot(p.x - centre.x, p.y - centre.y);
        const double start = std::atan2(p.y - centre.y, p.x - centre.x);
        const int steps = std::max(2, static_cast<int>(std::ceil(std::abs(arc->angle) / (2 * std::numbers::pi) * kSegmentsPerTurn)));
        for (int k = 1; k < steps; ++k) {
            const double a = start + arc->angle * k / steps;
            flat.push_back(centre.x + radius * std::cos(a));
            flat.push_back(centre.y + radius * std::sin(a));
        }
    }
    return flat;
}

json arcPoints(const Primitive2D& p) {
    json flat = json::array();
    double from = p.beginAngle, to = p.endAngle;
    if (p.whole) {
        from = 0;
        to = 2 * std::numbers::pi;
    } else if (to < from) {
        to += 2 * std::numbers::pi;
    }
    const int steps = std::max(2, static_cast<int>(std::ceil((to - from) / (2 * std::numbers::pi) * kSegmentsPerTurn)));
    for (int k = 0; k <= steps; ++k) {
        const double a = from + (to - from) * k / steps;
        flat.push_back(p.centre.x + p.radius * std::cos(a));
        flat.push_back(p.centre.y + p.radius * p.ratio * std::sin(a));
    }
    return flat;
}

// An element as the shell draws it: "g" GUID, "t" type, "l" layer, "s" story, "o" draw order, and
// its shapes "p": areas ("a": rings of flat points, filled with "f" when it has a fill), lines
// ("ln": flat points), texts ("tx") and hotspots ("hs", drawn as a cross of a fixed size on screen).
json elementJson(Host& host, const Styles& styles, const Element& e) {
    json shapes = json::array();
    std::optional<std::string> fill;
    std::string contour = "#202020";
    if (const auto* z = std::get_if<ZoneData>(&e.body)) {
        if (z->ownFill) {
            fill = styles.ownFill(*z);
        } else {
            auto c = styles.categories.find(z->category);
            fill = c != styles.categories.end() ? hexColour(c->second) : "#d8d8e8";
        }
        contour = styles.pen(z->contourPen);
    } else if (const auto* h = std::get_if<HatchData>(&e.body)) {
        if (h->ownFlags & 2) fill = hexColour(h->foreground);
        contour = styles.pen(h->fillPen);
    }
    auto primitives = host.elements().primitives(e.guid);
    bool inHatch = false;
    if (primitives) {
        for (const Primitive2D& p : *primitives) {
            switch (p.kind) {
                case PrimitiveKind::HatchBegin: inHatch = true; break;
                case PrimitiveKind::HatchEnd: inHatch = false; break;
                case PrimitiveKind::Polygon: {
                    json rings = json::array();
                    for (std::size_t k = 0; k < p.outline.ringCount(); ++k) rings.push_back(ringPoints(p.outline, k));
                    json a = {{"k", "a"}, {"r", std::move(rings)}, {"c", styles.pen(p.pen)}};
                    if (inHatch && fill) a["f"] = *fill;
                    if (inHatch && !fill) a["c"] = contour;
                    shapes.push_back(std::move(a));
                    break;
                }
                case PrimitiveKind::Polyline:
                    for (std::size_t k = 0; k < p.outline.ringCount(); ++k)
                        shapes.push_back({{"k", "ln"}, {"pt", ringPoints(p.outline, k)}, {"c", styles.pen(p.pen)}});
                    break;
                case PrimitiveKind::Line:
                    shapes.push_back({{"k", "ln"}, {"pt", {p.begin.x, p.begin.y, p.end.x, p.end.y}}, {"c", styles.pen(p.pen)}});
                    break;
                case PrimitiveKind::Arc:
                    shapes.push_back({{"k", "ln"}, {"pt", arcPoints(p)}, {"c", styles.pen(p.pen)}});
                    break;
                case PrimitiveKind::Hotspot:
                    shapes.push_back({{"k", "hs"}, {"x", p.anchor.x}, {"y", p.anchor.y}, {"c", styles.pen(p.pen)}});
                    break;
                case PrimitiveKind::Text:
                    if (!p.text.empty())
                        shapes.push_back({{"k", "tx"}, {"x", p.anchor.x}, {"y", p.anchor.y}, {"s", p.text},
                                          {"h", p.size > 0 ? p.size : 2.5}, {"c", styles.pen(p.pen)}});
                    break;
            }
        }
    }
    return {{"g", e.guid.text()},
            {"t", elementTypeName(e.type)},
            {"l", e.layer},
            {"s", e.story},
            {"o", e.drawOrder},
            {"p", std::move(shapes)}};
}

json layersJson(const Styles& styles) {
    json out = json::array();
    for (const auto& [index, a] : styles.layers)
        out.push_back({{"index", index},
                       {"name", a.name},
                       {"hidden", (a.flags & kLayerHidden) != 0},
                       {"locked", (a.flags & kLayerLocked) != 0}});
    return out;
}

json storiesJson(Host& host) {
    json out = json::array();
    if (auto s = host.project().stories())
        for (const Story& st : *s) out.push_back({{"index", st.index}, {"name", st.name}});
    return out;
}

json documentJson(Host& host) {
    Project& p = host.project();
    std::string name = "Fără titlu";
    if (auto where = p.location(); where && !p.untitled()) name = where->stem().string();
    json selection = json::array();
    if (auto sel = host.selection().get())
        for (const Guid& g : *sel) selection.push_back(g.text());
    Undo& u = host.undo();
    auto undoNames = u.undoNames();
    auto redoNames = u.redoNames();
    return {{"name", name},
            {"modified", p.modified()},
            {"undo", undoNames.empty() ? json(nullptr) : json(undoNames.back())},
            {"redo", redoNames.empty() ? json(nullptr) : json(redoNames.front())},
            {"selection", std::move(selection)}};
}

WebReply wholeModel(Host& host) {
    Styles styles(host);
    json elements = json::array();
    if (auto list = host.elements().list(ElementType::None)) {
        for (const Guid& g : *list) {
            auto e = host.elements().get(g);
            if (e && e->database == 0) elements.push_back(elementJson(host, styles, *e));
        }
    }
    json survey = nullptr;
    if (auto geo = host.project().geoLocation())
        survey = {{"x", geo->projectPosition.x}, {"y", geo->projectPosition.y},
                  {"e", geo->eastings}, {"n", geo->northings}};
    std::int16_t current = 0;
    if (auto st = host.project().currentStory()) current = st->index;
    return jsonReply({{"revision", host.elements().changesSince(0).revision},
                      {"stories", storiesJson(host)},
                      {"currentStory", current},
                      {"layers", layersJson(styles)},
                      {"survey", std::move(survey)},
                      {"document", documentJson(host)},
                      {"elements", std::move(elements)}});
}

// A JSON body of exactly these members (each present, of its type); nullopt with the reason.
std::optional<json> parseBody(const std::string& body, std::initializer_list<std::pair<const char*, json::value_t>> members,
                              std::string& why) {
    json j = json::parse(body, nullptr, false);
    if (!j.is_object()) {
        why = "expected a JSON object";
        return std::nullopt;
    }
    for (const auto& [name, type] : members) {
        auto it = j.find(name);
        const bool fits = it != j.end() && (it->type() == type || (type == json::value_t::number_float && it->is_number()) ||
                                            (type == json::value_t::number_integer && it->is_number_integer()));
        if (!fits) {
            why = std::string("expected the member \"") + name + "\" of its type";
            return std::nullopt;
        }
    }
    for (const auto& [name, value] : j.items()) {
        if (std::none_of(members.begin(), members.end(), [&](const auto& m) { return name == m.first; })) {
            why = "unknown member \"" + name + "\"";
            return std::nullopt;
        }
    }
    return j;
}

std::optional<std::vector<Guid>> guidsOf(const json& list) {
    std::vector<Guid> out;
    for (const auto& g : list) {
        if (!g.is_string()) return std::nullopt;
        auto guid = Guid::parse(g.get<std::string>());
        if (!guid) return std::nullopt;
        out.push_back(*guid);
    }
    return out;
}

// Click and rectangle selection: only elements a user can pick (on a shown, unlocked layer).
WebReply select(Host& host, const std::string& body) {
    std::string why;
    auto j = parseBody(body, {{"guids", json::value_t::array}, {"add", json::value_t::boolean}}, why);
    if (!j) return textReply(400, why);
    auto guids = guidsOf((*j)["guids"]);
    if (!guids) return textReply(400, "\"guids\" holds a text that is not a GUID");
    Styles styles(host);
    for (const Guid& g : *guids) {
        auto e = host.elements().get(g);
        if (!e) return outcome(kErrNoSuchElement, "Select");
        auto layer = styles.layers.find(e->layer);
        if (layer != styles.layers.end() && (layer->second.flags & kLayerLocked)) return outcome(kErrLayerLocked, "Select");
        if (layer != styles.layers.end() && (layer->second.flags & kLayerHidden)) return outcome(kErrLayerHidden, "Select");
    }
    if (!(*j)["add"].get<bool>())
        if (Code c = host.selection().clear()) return outcome(c, "Select");
    if (guids->empty()) return outcome(kOk, "Select");
    return outcome(host.selection().add(*guids), "Select");
}

std::vector<Guid> selected(Host& host) {
    auto sel = host.selection().get();
    return sel ? *sel : std::vector<Guid>{};
}

WebReply removeSelection(Host& host) {
    auto guids = selected(host);
    if (guids.empty()) return outcome(kErrNothingSelected, "Delete");
    return outcome(host.undo().run("Delete", [&] { return host.elements().remove(guids); }), "Delete");
}

WebReply moveSelection(Host& host, const std::string& body) {
    std::string why;
    auto j = parseBody(body, {{"dx", json::value_t::number_float}, {"dy", json::value_t::number_float}}, why);
    if (!j) return textReply(400, why);
    const double dx = (*j)["dx"].get<double>(), dy = (*j)["dy"].get<double>();
    if (!std::isfinite(dx) || !std::isfinite(dy)) return textReply(400, "the offset is not finite");
    auto guids = selected(host);
    if (guids.empty()) return outcome(kErrNothingSelected, "Move");
    return outcome(host.undo().run("Move",
                                   [&]() -> Code {
                                       auto moved = host.elements().move(guids, Coord{dx, dy});
                                       return moved ? kOk : moved.error();
                                   }),
                   "Move");
}

// A zone (closed polygon) or a polyline from the points the user clicked, on the given layer and
// story, with the tool's other defaults.
WebReply create(Host& host, const std::string& body) {
    std::string why;
    auto j = parseBody(body,
                       {{"kind", json::value_t::string},
                        {"layer", json::value_t::number_integer},
                        {"story", json::value_t::number_integer},
                        {"points", json::value_t::array}},
                       why);
    if (!j) return textReply(400, why);
    const std::string kind = (*j)["kind"];
    if (kind != "zone" && kind != "polyline") return textReply(400, "\"kind\" is \"zone\" or \"polyline\"");
    const json& pts = (*j)["points"];
    if (pts.size() > kMaxPoints) return textReply(413, "too many points");
    std::vector<Coord> ring;
    for (const auto& p : pts) {
        if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
            return textReply(400, "each point is [x, y]");
        Coord c{p[0].get<double>(), p[1].get<double>()};
        if (!std::isfinite(c.x) || !std::isfinite(c.y)) return textReply(400, "a point is not finite");
        ring.push_back(c);
    }
    const bool zone = kind == "zone";
    const char* step = zone ? "Create zone" : "Create polyline";
    if (ring.size() < (zone ? 3u : 2u)) return outcome(kErrBadParameter, step);
    const auto layer = (*j)["layer"].get<std::int64_t>();
    const auto story = (*j)["story"].get<std::int64_t>();
    if (layer < 1 || layer > INT32_MAX || story < INT16_MIN || story > INT16_MAX) return outcome(kErrBadParameter, step);

    std::optional<Guid> made;
    Code c = host.undo().run(step, [&]() -> Code {
        auto e = host.elements().defaults(zone ? ElementType::Zone : ElementType::PolyLine);
        if (!e) return e.error();
        e->layer = static_cast<std::int32_t>(layer);
        e->story = static_cast<std::int16_t>(story);
        if (zone) {
            // The host wants the outer ring counter-clockwise; a user draws either way.
            if (signedArea(ring) < 0) std::reverse(ring.begin(), ring.end());
            auto* d = std::get_if<ZoneData>(&e->body);
            if (!d) return kErrWrongType;
            d->outline = Outline::fromRings({ring});
            d->stampPosition = ring.front();
        } else {
            auto* d = std::get_if<PolylineData>(&e->body);
            if (!d) return kErrWrongType;
            d->outline = Outline::fromRings({ring}, false);
        }
        auto g = host.elements().create(*e);
        if (!g) return g.error();
        made = *g;
        return kOk;
    });
    WebReply r = outcome(c, step);
    if (c == kOk && made) {
        json j2 = json::parse(r.body);
        j2["guid"] = made->text();
        r.body = dump(j2);
    }
    return r;
}

// File > Quit. While the project has unsaved changes the shell first asks the user, and the
// request then carries the answer: {"unsaved": "save"} saves first (a failed save keeps the
// program running and says why), {"unsaved": "discard"} quits without saving. Without an answer
// the reply's code is "unsaved" and nothing happens, unless the program was told not to ask.
WebReply quit(Host& host, ShellContext& shell, const std::string& body) {
    std::string answer;
    if (!body.empty()) {
        const json j = json::parse(body, nullptr, false);
        if (!j.is_object()) return textReply(400, "expected a JSON object");
        for (const auto& [name, value] : j.items()) {
            if (name != "unsaved") return textReply(400, "unknown member \"" + name + "\"");
            if (!value.is_string() || (value != "save" && value != "discard"))
                return textReply(400, "\"unsaved\" is \"save\" or \"discard\"");
            answer = value.get<std::string>();
        }
    }
    if (!shell.quit) return outcome(kErrRefused, "Quit");
    if (host.project().modified()) {
        if (answer == "save") {
            if (Code c = host.project().save()) return outcome(c, "Save");
        } else if (answer.empty() && shell.askToSave) {
            return jsonReply({{"ok", false}, {"code", "unsaved"}, {"message", "Quit: the project has unsaved changes"}});
        }
    }
    shell.quit();
    return outcome(kOk, "Quit");
}

std::uint64_t hashText(std::string_view text) { return std::hash<std::string_view>{}(text); }

std::optional<std::uint64_t> number(std::string_view text) {
    std::uint64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

}  // namespace

std::optional<FeedCursor> parseFeedCursor(std::string_view query) {
    FeedCursor c;
    bool r = false, s = false, d = false;
    while (!query.empty()) {
        auto amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        auto eq = pair.find('=');
        if (eq == std::string_view::npos) return std::nullopt;
        auto value = number(pair.substr(eq + 1));
        if (!value) return std::nullopt;
        const std::string_view key = pair.substr(0, eq);
        if (key == "since") c.revision = *value, r = true;
        else if (key == "state") c.state = *value, s = true;
        else if (key == "doc") c.document = *value, d = true;
        else return std::nullopt;
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    if (!r && !s && !d) return FeedCursor{};
    if (!(r && s && d)) return std::nullopt;
    return c;
}

std::string feedQuery(const FeedCursor& c) {
    return "since=" + std::to_string(c.revision) + "&state=" + std::to_string(c.state) + "&doc=" + std::to_string(c.document);
}

WebReply planFeed(Host& host, const ShellContext& shell, const FeedCursor& cursor, const std::string& stateText) {
    FeedCursor next = cursor;
    json out = json::object();
    if (cursor.revision != 0) {
        PlanChanges changes = host.elements().changesSince(cursor.revision);
        next.revision = changes.revision;
        if (changes.reset) {
            out["reload"] = true;
        } else if (changes.attributes || !changes.changed.empty() || !changes.removed.empty()) {
            Styles styles(host);
            json changed = json::array();
            json removed = json::array();
            for (const Guid& g : changes.changed) {
                auto e = host.elements().get(g);
                if (!e) removed.push_back(g.text());
                else if (e->database == 0) changed.push_back(elementJson(host, styles, *e));
            }
            for (const Guid& g : changes.removed) removed.push_back(g.text());
            json plan = {{"revision", changes.revision}, {"changed", std::move(changed)}, {"removed", std::move(removed)}};
            if (changes.attributes) {
                plan["layers"] = layersJson(styles);
                plan["stories"] = storiesJson(host);
            }
            out["plan"] = std::move(plan);
        }
    }
    next.state = hashText(stateText);
    if (next.state != cursor.state) out["state"] = json::parse(stateText, nullptr, false);
    json document = documentJson(host);
    json alerts = json::array();
    for (const ShellContext::Alert* a : shell.alerts)
        alerts.push_back({{"id", a->id}, {"heading", a->heading}, {"text", a->text}, {"button", a->button}});
    document["alerts"] = std::move(alerts);
    document["choosers"] = json::parse(choosersJson(shell), nullptr, false);
    const std::string documentText = dump(document);
    next.document = hashText(documentText);
    if (next.document != cursor.document) out["document"] = std::move(document);
    WebReply r = out.empty() ? WebReply{200, "application/json", {}, {}, {}} : jsonReply(out);
    r.next = feedQuery(next);
    return r;
}

std::optional<WebReply> answerPlanRequest(Host& host, ShellContext& shell, const WebRequest& request,
                                          const std::vector<std::string>& p) {
    if (p.size() != 2 || p[0] != "plan") return std::nullopt;
    const bool get = request.method == "GET";
    const bool post = request.method == "POST";
    const std::string& what = p[1];
    if (what == "model") return get ? wholeModel(host) : wrongMethod("GET");
    if (!post) {
        static constexpr std::string_view kEdits[] = {"select", "delete", "move", "create", "undo", "redo", "save", "quit"};
        if (std::find(std::begin(kEdits), std::end(kEdits), what) != std::end(kEdits)) return wrongMethod("POST");
        return std::nullopt;
    }
    if (what == "select") return select(host, request.body);
    if (what == "delete") return removeSelection(host);
    if (what == "move") return moveSelection(host, request.body);
    if (what == "create") return create(host, request.body);
    if (what == "undo") return outcome(host.undo().undo(), "Undo");
    if (what == "redo") return outcome(host.undo().redo(), "Redo");
    if (what == "save") return outcome(host.project().save(), "Save");
    if (what == "quit") return quit(host, shell, request.body);
    return std::nullopt;
}

}  // namespace QV::Host::detail
