#include "api/Elements.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "api/detail/State.hpp"

namespace QV::Host {

namespace {

bool has3DBody(ElementType t) {
    switch (t) {
        case ElementType::Wall:
        case ElementType::Column:
        case ElementType::Beam:
        case ElementType::Window:
        case ElementType::Door:
        case ElementType::Object:
        case ElementType::Lamp:
        case ElementType::Slab:
        case ElementType::Roof:
        case ElementType::Mesh:
        case ElementType::Shell:
        case ElementType::Skylight:
        case ElementType::Morph:
        case ElementType::CurtainWall:
        case ElementType::Stair:
        case ElementType::Railing:
        case ElementType::Zone: return true;
        default: return false;
    }
}

// The 13 kinds an elevation moves.
bool elevates(ElementType t) {
    switch (t) {
        case ElementType::Wall:
        case ElementType::Column:
        case ElementType::Beam:
        case ElementType::Object:
        case ElementType::Lamp:
        case ElementType::Slab:
        case ElementType::Roof:
        case ElementType::Mesh:
        case ElementType::Shell:
        case ElementType::Morph:
        case ElementType::CurtainWall:
        case ElementType::Stair:
        case ElementType::Railing: return true;
        default: return false;
    }
}

// Checks the body against the type and the host's rules; fills an empty body with the default.
Code validateBody(const detail::State& s, Element& e) {
    const std::size_t want = bodyIndexFor(e.type);
    if (want == 0) return kErrWrongType;
    if (std::holds_alternative<std::monostate>(e.body)) e.body = defaultBody(e.type);
    if (e.body.index() != want) return kErrWrongType;
    if (!s.stories.find(e.story)) return kErrBadIndex;
    if (auto* z = std::get_if<ZoneData>(&e.body)) {
        if (!s.attributes.find({static_cast<std::int16_t>(AttributeType::ZoneCategory), z->category}))
            return kErrBadParameter;
        return checkClosedOutline(z->outline, s.polygonRules);
    }
    if (auto* h = std::get_if<HatchData>(&e.body)) return checkClosedOutline(h->outline, s.polygonRules);
    if (auto* p = std::get_if<PolylineData>(&e.body)) return checkOpenOutline(p->outline, s.polygonRules);
    if (auto* m = std::get_if<MeshData>(&e.body)) {
        if (Code c = checkClosedOutline(m->outline, s.polygonRules)) return c;
        if (m->heights.empty()) m->heights.assign(m->outline.coords.size(), 0.0);
        if (m->heights.size() != m->outline.coords.size()) return kErrBadParameter;
        return kOk;
    }
    if (auto* sh = std::get_if<ShapeData>(&e.body))
        return sh->open ? checkOpenOutline(sh->outline, s.polygonRules) : checkClosedOutline(sh->outline, s.polygonRules);
    if (auto* o = std::get_if<ObjectData>(&e.body)) {
        if (o->libPart == 0 || !s.library.find(o->libPart)) return kErrBadParameter;
        return kOk;
    }
    if (auto* l = std::get_if<LineData>(&e.body)) {
        if (std::hypot(l->end.x - l->begin.x, l->end.y - l->begin.y) < s.polygonRules.minVertexDistance)
            return kErrBadPolygon;
        return kOk;
    }
    if (auto* a = std::get_if<ArcData>(&e.body)) return a->radius > 0 ? kOk : kErrBadParameter;
    return kOk;
}

// Maps every plan point of a body. `mirror` also reverses rings (so that they keep their
// orientation) and turns angles the other way.
struct PlanMap {
    std::function<Coord(Coord)> point;
    double scale = 1;
    bool mirror = false;
    double mirrorAngle = 0;  // direction of the mirror axis
    double rotation = 0;
};

void mapOutline(Outline& o, const PlanMap& m, bool closed = true) {
    for (std::size_t i = 1; i < o.coords.size(); ++i) o.coords[i] = m.point(o.coords[i]);
    if (!m.mirror || !closed) return;
    for (std::size_t k = 1; k < o.ends.size(); ++k) {
        const std::int32_t first = o.ends[k - 1] + 1, last = o.ends[k];
        std::reverse(o.coords.begin() + first, o.coords.begin() + last + 1);
        for (auto& arc : o.arcs) {
            if (arc.begin >= first && arc.begin < last) {
                arc.begin = first + last - arc.begin - 1;
                arc.end = arc.begin + 1;
            }
        }
    }
}

double mapAngle(double a, const PlanMap& m) { return m.mirror ? 2 * m.mirrorAngle - a : a + m.rotation; }

void mapBody(ElementBody& body, const PlanMap& m) {
    std::visit(
        [&](auto& b) {
            using T = std::decay_t<decltype(b)>;
            if constexpr (std::is_same_v<T, ZoneData>) {
                mapOutline(b.outline, m);
                b.stampPosition = m.point(b.stampPosition);
            } else if constexpr (std::is_same_v<T, HatchData>) {
                mapOutline(b.outline, m);
            } else if constexpr (std::is_same_v<T, PolylineData>) {
                mapOutline(b.outline, m, false);
            } else if constexpr (std::is_same_v<T, ShapeData>) {
                mapOutline(b.outline, m, !b.open);
            } else if constexpr (std::is_same_v<T, MeshData>) {
                mapOutline(b.outline, m);
                if (m.mirror) {
                    for (std::size_t k = 1; k < b.outline.ends.size(); ++k)
                        if (static_cast<std::size_t>(b.outline.ends[k]) < b.heights.size())
                            std::reverse(b.heights.begin() + b.outline.ends[k - 1] + 1,
                                         b.heights.begin() + b.outline.ends[k] + 1);
                }
                for (auto& lp : b.levelPoints) {
                    Coord c = m.point({lp.point.x, lp.point.y});
                    lp.point.x = c.x;
                    lp.point.y = c.y;
                }
            } else if constexpr (std::is_same_v<T, LineData> || std::is_same_v<T, WallData>) {
                b.begin = m.point(b.begin);
                b.end = m.point(b.end);
            } else if constexpr (std::is_same_v<T, ArcData>) {
                b.centre = m.point(b.centre);
                b.radius *= m.scale;
                const double a0 = mapAngle(b.beginAngle, m), a1 = mapAngle(b.endAngle, m);
                if (m.mirror) {
                    b.beginAngle = a1;
                    b.endAngle = a0;
                } else {
                    b.beginAngle = a0;
                    b.endAngle = a1;
                }
            } else if constexpr (std::is_same_v<T, ObjectData>) {
                b.position = m.point(b.position);
                b.angle = mapAngle(b.angle, m);
                if (m.mirror) b.mirrored = !b.mirrored;
                b.a *= m.scale;
                b.b *= m.scale;
            } else if constexpr (std::is_same_v<T, TextData>) {
                b.anchor = m.point(b.anchor);
            } else if constexpr (std::is_same_v<T, HotspotData>) {
                b.position = m.point(b.position);
            } else if constexpr (std::is_same_v<T, PictureData>) {
                Coord p0 = m.point({b.box.xMin, b.box.yMin}), p1 = m.point({b.box.xMax, b.box.yMax});
                b.box = {std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::max(p0.x, p1.x), std::max(p0.y, p1.y)};
            } else if constexpr (std::is_same_v<T, DimensionData>) {
                for (auto& p : b.points) p = m.point(p);
            }
        },
        body);
}

Box planBounds(const Element& e) {
    Box b{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    auto add = [&](Coord c, double r = 0) {
        b.xMin = std::min(b.xMin, c.x - r);
        b.yMin = std::min(b.yMin, c.y - r);
        b.xMax = std::max(b.xMax, c.x + r);
        b.yMax = std::max(b.yMax, c.y + r);
    };
    if (const Outline* o = outlineOf(e.body)) {
        for (std::size_t i = 1; i < o->coords.size(); ++i) add(o->coords[i]);
    } else if (auto* l = std::get_if<LineData>(&e.body)) {
        add(l->begin);
        add(l->end);
    } else if (auto* w = std::get_if<WallData>(&e.body)) {
        add(w->begin, w->thickness / 2);
        add(w->end, w->thickness / 2);
    } else if (auto* a = std::get_if<ArcData>(&e.body)) {
        add(a->centre, a->radius);
    } else if (auto* ob = std::get_if<ObjectData>(&e.body)) {
        add(ob->position);
        add({ob->position.x + ob->a, ob->position.y + ob->b});
    } else if (auto* t = std::get_if<TextData>(&e.body)) {
        add(t->anchor);
    } else if (auto* hs = std::get_if<HotspotData>(&e.body)) {
        add(hs->position);
    } else if (auto* p = std::get_if<PictureData>(&e.body)) {
        add({p->box.xMin, p->box.yMin});
        add({p->box.xMax, p->box.yMax});
    } else if (auto* d = std::get_if<DimensionData>(&e.body)) {
        for (auto& pt : d->points) add(pt);
    }
    if (b.xMin > b.xMax) b = {};
    return b;
}

std::string typeText(const Element& e) { return elementTypeName(e.type); }

}  // namespace

Answer<Element> Elements::defaults(ElementType type) const {
    auto call = s_.enter("elements.defaults", elementTypeName(type));
    if (call.refusal) return std::unexpected(call.refusal);
    if (bodyIndexFor(type) == 0) return std::unexpected(call.done(kErrWrongType));
    if (const Element* d = s_.toolDefaults.find(static_cast<std::int16_t>(type))) return *d;
    Element e;
    e.type = type;
    e.layer = 1;
    if (const auto* st = s_.settings.find(0)) e.story = st->currentStory;
    e.body = defaultBody(type);
    if (auto* z = std::get_if<ZoneData>(&e.body)) z->category = 1;
    if (auto* h = std::get_if<HatchData>(&e.body)) h->fillType = 2;
    if (auto* o = std::get_if<ObjectData>(&e.body)) {
        o->libPart = 1;
        if (const LibraryPart* lp = s_.library.find(1)) o->params = lp->params;
    }
    if (has3DBody(type) && type != ElementType::Zone) e.height = 3;
    return e;
}

Code Elements::setDefaults(const Element& element) {
    auto call = s_.enter("elements.setDefaults", typeText(element));
    if (call.refusal) return call.refusal;
    Element e = element;
    if (e.body.index() != bodyIndexFor(e.type) || bodyIndexFor(e.type) == 0) return call.done(kErrWrongType);
    e.guid = Guid{};
    e.userData.reset();
    e.properties.clear();
    e.classification.clear();
    e.group = Guid{};
    e.links.clear();
    s_.toolDefaults.put(static_cast<std::int16_t>(e.type), std::move(e));
    return call.done(kOk);
}

Answer<Guid> Elements::create(Element e) {
    auto call = s_.enter("elements.create", typeText(e));
    if (call.refusal) return std::unexpected(call.refusal);
    if (Code c = s_.needStep()) return std::unexpected(call.done(c));
    if (Code c = s_.guardLayer(e.layer)) return std::unexpected(call.done(c));
    if (Code c = validateBody(s_, e)) return std::unexpected(call.done(c));
    do {
        e.guid = Guid::random();
    } while (s_.elements.find(e.guid));
    e.group = Guid{};
    e.links.clear();
    const auto seq = static_cast<std::uint64_t>(s_.nextCounter(detail::kNextSeq));
    if (s_.tw.shared) s_.tw.elementOwners[e.guid] = s_.tw.me;
    const Guid guid = e.guid;
    s_.notifyElement(ElementNote::New, e);
    s_.elements.put(seq, std::move(e));
    call.done(kOk);
    return guid;
}

Answer<Element> Elements::get(const Guid& guid) const {
    auto call = s_.enter("elements.get", guid.text());
    if (call.refusal) return std::unexpected(call.refusal);
    const Element* e = s_.elements.find(guid);
    if (!e) return std::unexpected(call.done(kErrNoSuchElement));
    return *e;
}

bool Elements::exists(const Guid& guid) const { return s_.elements.find(guid) != nullptr; }

Code Elements::change(const Element& element) {
    auto call = s_.enter("elements.change", element.guid.text());
    if (call.refusal) return call.refusal;
    if (Code c = s_.needStep()) return call.done(c);
    const Element* old = s_.elements.find(element.guid);
    if (!old) return call.done(kErrNoSuchElement);
    if (old->type != element.type) return call.done(kErrWrongType);
    if (Code c = s_.guardElement(*old)) return call.done(c);
    if (element.layer != old->layer)
        if (Code c = s_.guardLayer(element.layer)) return call.done(c);
    Element e = element;
    if (Code c = validateBody(s_, e)) return call.done(c);
    e.userData = old->userData;
    e.properties = old->properties;
    e.classification = old->classification;
    e.group = old->group;
    e.links = old->links;
    s_.notifyElement(ElementNote::Changed, e);
    *s_.elements.edit(element.guid) = std::move(e);
    return call.done(kOk);
}

Code Elements::remove(std::span<const Guid> guids) {
    auto call = s_.enter("elements.remove", std::to_string(guids.size()));
    if (call.refusal) return call.refusal;
    if (guids.empty()) return call.done(kOk);
    if (Code c = s_.needStep()) return call.done(c);
    for (const auto& g : guids) {
        const Element* e = s_.elements.find(g);
        if (!e) return call.done(kErrNoSuchElement);
        if (Code c = s_.guardElement(*e)) return call.done(c);
    }
    for (const auto& g : guids) {
        const Element* e = s_.elements.find(g);
        if (!e) continue;  // listed twice
        if (!e->group.isNil()) {
            if (Group* grp = s_.groups.edit(e->group))
                grp->members.erase(std::remove(grp->members.begin(), grp->members.end(), g), grp->members.end());
        }
        s_.notifyElement(ElementNote::Deleted, *e);
        s_.elements.erase(g);
        s_.dropFromSelection(g);
    }
    return call.done(kOk);
}

Answer<std::vector<Guid>> Elements::list(ElementType type, ListFilter filter) const {
    auto call = s_.enter("elements.list", elementTypeName(type));
    if (call.refusal) return std::unexpected(call.refusal);
    const auto* st = s_.settings.find(0);
    const std::int16_t story = st ? st->currentStory : 0;
    std::vector<Guid> out;
    for (const auto& [seq, e] : s_.elements.rows()) {
        if (type != ElementType::None && e.type != type) continue;
        if (filter.onCurrentStory && e.story != story) continue;
        if (filter.shownIn3D && !has3DBody(e.type)) continue;
        if (filter.onVisibleLayer || filter.shownIn3D) {
            const Attribute* l = s_.attributes.find({static_cast<std::int16_t>(AttributeType::Layer), e.layer});
            if (!l || (l->flags & kLayerHidden)) continue;
        }
        out.push_back(e.guid);
    }
    return out;
}

Answer<Guid> Elements::copy(const Guid& source, Coord offset) {
    auto call = s_.enter("elements.copy", source.text());
    if (call.refusal) return std::unexpected(call.refusal);
    if (Code c = s_.needStep()) return std::unexpected(call.done(c));
    const Element* src = s_.elements.find(source);
    if (!src) return std::unexpected(call.done(kErrNoSuchElement));
    if (Code c = s_.guardLayer(src->layer)) return std::unexpected(call.done(c));
    Element e = *src;
    do {
        e.guid = Guid::random();
    } while (s_.elements.find(e.guid));
    e.group = Guid{};
    e.links.clear();
    PlanMap m;
    m.point = [offset](Coord c) { return Coord{c.x + offset.x, c.y + offset.y}; };
    mapBody(e.body, m);
    const auto seq = static_cast<std::uint64_t>(s_.nextCounter(detail::kNextSeq));
    if (s_.tw.shared) s_.tw.elementOwners[e.guid] = s_.tw.me;
    const Guid guid = e.guid;
    s_.notifyElement(ElementNote::Copied, e, source);
    s_.elements.put(seq, std::move(e));
    call.done(kOk);
    return guid;
}

Answer<UserData> Elements::userData(const Guid& guid) const {
    auto call = s_.enter("elements.userData", guid.text());
    if (call.refusal) return std::unexpected(call.refusal);
    const Element* e = s_.elements.find(guid);
    if (!e) return std::unexpected(call.done(kErrNoSuchElement));
    if (!e->userData) return std::unexpected(call.done(kErrNoUserData));
    return *e->userData;
}

Code Elements::setUserData(const Guid& guid, UserData data) {
    auto call = s_.enter("elements.setUserData", guid.text());
    if (call.refusal) return call.refusal;
    if (Code c = s_.needStep()) return call.done(c);
    const Element* e = s_.elements.find(guid);
    if (!e) return call.done(kErrNoSuchElement);
    if (Code c = s_.guardElement(*e)) return call.done(c);
    s_.elements.edit(guid)->userData = std::move(data);
    return call.done(kOk);
}

Code Elements::removeUserData(const Guid& guid) {
    auto call = s_.enter("elements.removeUserData", guid.text());
    if (call.refusal) return call.refusal;
    if (Code c = s_.needStep()) return call.done(c);
    const Element* e = s_.elements.find(guid);
    if (!e) return call.done(kErrNoSuchElement);
    if (Code c = s_.guardElement(*e)) return call.done(c);
    if (!e->userData) return call.done(kErrNoUserData);
    s_.elements.edit(guid)->userData.reset();
    return call.done(kOk);
}

Code Elements::link(const Guid& from, const Guid& to) {
    auto call = s_.enter("elements.link", from.text() + " " + to.text());
    if (call.refusal) return call.refusal;
    if (Code c = s_.needStep()) return call.done(c);
    const Element* a = s_.elements.find(from);
    if (!a || !s_.elements.find(to) || from == to) return call.done(kErrNoSuchElement);
    if (std::find(a->links.begin(), a->links.end(), to) != a->links.end()) return call.done(kErrLinkExists);
    s_.elements.edit(from)->links.push_back(to);
    return call.done(kOk);
}

Answer<std::vector<Guid>> Elements::linksFrom(const Guid& from) const {
    auto call = s_.enter("elements.linksFrom", from.text());
    if (call.refusal) return std::unexpected(call.refusal);
    const Element* a = s_.elements.find(from);
    if (!a) return std::unexpected(call.done(kErrNoSuchElement));
    std::vector<Guid> out;
    for (const auto& g : a->links)
        if (s_.elements.find(g)) out.push_back(g);
    return out;
}

namespace {

// Applies a plan map to each element (or to a copy of it), all or nothing.
Answer<std::vector<Guid>> editAll(detail::State& s, std::string_view op, std::span<const Guid> guids,
                                  const PlanMap& m, bool copy) {
    auto call = s.enter(op, std::to_string(guids.size()));
    if (call.refusal) return std::unexpected(call.refusal);
    if (Code c = s.needStep()) return std::unexpected(call.done(c));
    std::vector<Element> edited;
    for (const auto& g : guids) {
        const Element* e = s.elements.find(g);
        if (!e) return std::unexpected(call.done(kErrNoSuchElement));
        if (Code c = copy ? s.guardLayer(e->layer) : s.guardElement(*e)) return std::unexpected(call.done(c));
        Element x = *e;
        mapBody(x.body, m);
        if (Code c = validateBody(s, x)) return std::unexpected(call.done(c));
        edited.push_back(std::move(x));
    }
    std::vector<Guid> out;
    for (auto& x : edited) {
        if (copy) {
            const Guid source = x.guid;
            do {
                x.guid = Guid::random();
            } while (s.elements.find(x.guid));
            x.group = Guid{};
            x.links.clear();
            const auto seq = static_cast<std::uint64_t>(s.nextCounter(detail::kNextSeq));
            if (s.tw.shared) s.tw.elementOwners[x.guid] = s.tw.me;
            s.notifyElement(ElementNote::Copied, x, source);
            out.push_back(x.guid);
            s.elements.put(seq, std::move(x));
        } else {
            s.notifyElement(ElementNote::Edited, x);
            out.push_back(x.guid);
            *s.elements.edit(x.guid) = std::move(x);
        }
    }
    call.done(kOk);
    return out;
}

}  // namespace

Answer<std::vector<Guid>> Elements::move(std::span<const Guid> guids, Coord delta, bool copy) {
    PlanMap m;
    m.point = [delta](Coord c) { return Coord{c.x + delta.x, c.y + delta.y}; };
    return editAll(s_, "elements.move", guids, m, copy);
}

Answer<std::vector<Guid>> Elements::mirror(std::span<const Guid> guids, Coord a, Coord b, bool copy) {
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    if (len2 == 0) return std::unexpected(kErrBadParameter);
    PlanMap m;
    m.mirror = true;
    m.mirrorAngle = std::atan2(dy, dx);
    m.point = [=](Coord c) {
        const double t = ((c.x - a.x) * dx + (c.y - a.y) * dy) / len2;
        const Coord foot{a.x + t * dx, a.y + t * dy};
        return Coord{2 * foot.x - c.x, 2 * foot.y - c.y};
    };
    return editAll(s_, "elements.mirror", guids, m, copy);
}

Answer<std::vector<Guid>> Elements::resize(std::span<const Guid> guids, Coord origin, double scale, bool copy) {
    if (!(scale > 0)) return std::unexpected(kErrBadParameter);
    PlanMap m;
    m.scale = scale;
    m.point = [=](Coord c) { return Coord{origin.x + (c.x - origin.x) * scale, origin.y + (c.y - origin.y) * scale}; };
    return editAll(s_, "elements.resize", guids, m, copy);
}

Answer<std::vector<Guid>> Elements::elevate(std::span<const Guid> guids, double dz) {
    auto call = s_.enter("elements.elevate", std::to_string(guids.size()));
    if (call.refusal) return std::unexpected(call.refusal);
    if (Code c = s_.needStep()) return std::unexpected(call.done(c));
    for (const auto& g : guids) {
        const Element* e = s_.elements.find(g);
        if (!e) return std::unexpected(call.done(kErrNoSuchElement));
        if (Code c = s_.guardElement(*e)) return std::unexpected(call.done(c));
    }
    std::vector<Guid> out;
    for (const auto& g : guids) {
        Element* e = s_.elements.edit(g);
        if (!elevates(e->type)) continue;
        e->level += dz;
        s_.notifyElement(ElementNote::Edited, *e);
        out.push_back(g);
    }
    call.done(kOk);
    return out;
}

namespace {

Code reorder(detail::State& s, std::string_view op, std::span<const Guid> guids, bool front) {
    auto call = s.enter(op, std::to_string(guids.size()));
    if (call.refusal) return call.refusal;
    if (Code c = s.needStep()) return call.done(c);
    std::int32_t top = 0;
    for (const auto& [seq, e] : s.elements.rows()) top = std::max(top, e.drawOrder);
    for (const auto& g : guids) {
        const Element* e = s.elements.find(g);
        if (!e) return call.done(kErrNoSuchElement);
        if (Code c = s.guardElement(*e)) return call.done(c);
    }
    for (const auto& g : guids) {
        Element* e = s.elements.edit(g);
        e->drawOrder = front ? ++top : 0;
        s.notifyElement(ElementNote::Changed, *e);
    }
    return call.done(kOk);
}

}  // namespace

Code Elements::bringToFront(std::span<const Guid> guids) { return reorder(s_, "elements.bringToFront", guids, true); }
Code Elements::resetDrawOrder(std::span<const Guid> guids) {
    return reorder(s_, "elements.resetDrawOrder", guids, false);
}

Answer<double> Elements::zoneArea(const Guid& guid) const {
    auto call = s_.enter("elements.zoneArea", guid.text());
    if (call.refusal) return std::unexpected(call.refusal);
    const Element* e = s_.elements.find(guid);
    if (!e) return std::unexpected(call.done(kErrNoSuchElement));
    const auto* z = std::get_if<ZoneData>(&e->body);
    if (!z) return std::unexpected(call.done(kErrWrongType));
    double area = 0;
    for (std::size_t k = 0; k < z->outline.ringCount(); ++k) {
        const double a = std::fabs(signedArea(z->outline.ring(k)));
        area += k == 0 ? a : -a;
    }
    return area;
}

Answer<Box3> Elements::bounds3D(const Guid& guid) const {
    auto call = s_.enter("elements.bounds3D", guid.text());
    if (call.refusal) return std::unexpected(call.refusal);
    const Element* e = s_.elements.find(guid);
    if (!e) return std::unexpected(call.done(kErrNoSuchElement));
    const Box b = planBounds(*e);
    double base = e->level;
    if (const Story* st = s_.stories.find(e->story)) base += st->level;
    double top = base + e->height;
    if (const auto* z = std::get_if<ZoneData>(&e->body)) top = base + z->height;
    if (const auto* m = std::get_if<MeshData>(&e->body))
        for (double h : m->heights) top = std::max(top, base + h);
    return Box3{b.xMin, b.yMin, base, b.xMax, b.yMax, top};
}

bool Elements::editable(const Guid& guid) const {
    const Element* e = s_.elements.find(guid);
    return e && s_.guardElement(*e) == kOk;
}

}  // namespace QV::Host

namespace QV::Host {

namespace {

Primitive2D polyOf(PrimitiveKind kind, const Outline& outline, std::int16_t pen) {
    Primitive2D p;
    p.kind = kind;
    p.pen = pen;
    p.outline = outline;
    return p;
}

}  // namespace

Answer<std::vector<Primitive2D>> Elements::primitives(const Guid& guid) const {
    auto call = s_.enter("elements.primitives", guid.text());
    if (call.refusal) return std::unexpected(call.refusal);
    const Element* e = s_.elements.find(guid);
    if (!e) return std::unexpected(call.done(kErrNoSuchElement));
    std::vector<Primitive2D> out;
    auto hatch = [&](const Outline& o, std::int16_t pen) {
        Primitive2D begin;
        begin.kind = PrimitiveKind::HatchBegin;
        out.push_back(begin);
        out.push_back(polyOf(PrimitiveKind::Polygon, o, pen));
        Primitive2D end;
        end.kind = PrimitiveKind::HatchEnd;
        out.push_back(end);
    };
    std::visit(
        [&](const auto& d) {
            using T = std::decay_t<decltype(d)>;
            if constexpr (std::is_same_v<T, ZoneData>) {
                hatch(d.outline, d.fillPen);
                for (std::size_t k = 0; k < d.outline.ringCount(); ++k)
                    out.push_back(polyOf(PrimitiveKind::Polyline, Outline::fromRings({d.outline.ring(k)}, false), d.contourPen));
                Primitive2D t;
                t.kind = PrimitiveKind::Text;
                t.anchor = d.stampPosition;
                t.text = d.number.empty() ? d.name : d.number + " " + d.name;
                t.size = 2.5;
                out.push_back(t);
            } else if constexpr (std::is_same_v<T, HatchData>) {
                hatch(d.outline, d.fillPen);
            } else if constexpr (std::is_same_v<T, MeshData>) {
                for (std::size_t k = 0; k < d.outline.ringCount(); ++k)
                    out.push_back(polyOf(PrimitiveKind::Polyline, Outline::fromRings({d.outline.ring(k)}, false), d.contourPen));
            } else if constexpr (std::is_same_v<T, ShapeData>) {
                if (d.open)
                    out.push_back(polyOf(PrimitiveKind::Polyline, d.outline, 1));
                else
                    out.push_back(polyOf(PrimitiveKind::Polygon, d.outline, 1));
            } else if constexpr (std::is_same_v<T, PolylineData>) {
                out.push_back(polyOf(PrimitiveKind::Polyline, d.outline, d.pen));
            } else if constexpr (std::is_same_v<T, LineData>) {
                Primitive2D p;
                p.kind = PrimitiveKind::Line;
                p.pen = d.pen;
                p.begin = d.begin;
                p.end = d.end;
                out.push_back(p);
            } else if constexpr (std::is_same_v<T, ArcData>) {
                Primitive2D p;
                p.kind = PrimitiveKind::Arc;
                p.pen = d.pen;
                p.centre = d.centre;
                p.radius = d.radius;
                p.beginAngle = d.beginAngle;
                p.endAngle = d.endAngle;
                p.whole = d.whole;
                p.ratio = d.ratio;
                out.push_back(p);
            } else if constexpr (std::is_same_v<T, TextData>) {
                Primitive2D p;
                p.kind = PrimitiveKind::Text;
                p.pen = d.pen;
                p.anchor = d.anchor;
                p.text = d.content;
                p.size = d.size;
                out.push_back(p);
            } else if constexpr (std::is_same_v<T, HotspotData>) {
                Primitive2D p;
                p.kind = PrimitiveKind::Hotspot;
                p.pen = d.pen;
                p.anchor = d.position;
                out.push_back(p);
            } else if constexpr (std::is_same_v<T, WallData>) {
                const double dx = d.end.x - d.begin.x, dy = d.end.y - d.begin.y, l = std::hypot(dx, dy);
                if (l > 0) {
                    const double nx = -dy / l * d.thickness / 2, ny = dx / l * d.thickness / 2;
                    out.push_back(polyOf(PrimitiveKind::Polygon,
                                         Outline::fromRings({{{d.begin.x - nx, d.begin.y - ny}, {d.end.x - nx, d.end.y - ny},
                                                              {d.end.x + nx, d.end.y + ny}, {d.begin.x + nx, d.begin.y + ny}}}),
                                         1));
                }
            } else if constexpr (std::is_same_v<T, ObjectData>) {
                const LibraryPart* part = s_.library.find(d.libPart);
                if (part) {
                    auto g = s_.generators.find(part->name);
                    if (g != s_.generators.end()) {
                        out = g->second(*e, *part);
                        return;
                    }
                }
                const double c = std::cos(d.angle), sn = std::sin(d.angle);
                auto at = [&](double u, double v) { return Coord{d.position.x + u * c - v * sn, d.position.y + u * sn + v * c}; };
                out.push_back(polyOf(PrimitiveKind::Polyline,
                                     Outline::fromRings({{at(0, 0), at(d.a, 0), at(d.a, d.b), at(0, d.b), at(0, 0)}}, false), 1));
            } else if constexpr (std::is_same_v<T, DimensionData>) {
                for (std::size_t i = 0; i + 1 < d.points.size(); ++i) {
                    Primitive2D p;
                    p.kind = PrimitiveKind::Line;
                    p.begin = d.points[i];
                    p.end = d.points[i + 1];
                    out.push_back(p);
                }
                if (!d.points.empty() && !d.text.empty()) {
                    Primitive2D t;
                    t.kind = PrimitiveKind::Text;
                    t.anchor = d.points.front();
                    t.text = d.text;
                    out.push_back(t);
                }
            } else if constexpr (std::is_same_v<T, PictureData>) {
                out.push_back(polyOf(PrimitiveKind::Polyline,
                                     Outline::fromRings({{{d.box.xMin, d.box.yMin}, {d.box.xMax, d.box.yMin}, {d.box.xMax, d.box.yMax},
                                                          {d.box.xMin, d.box.yMax}, {d.box.xMin, d.box.yMin}}},
                                                        false),
                                     1));
            }
        },
        e->body);
    return out;
}

}  // namespace QV::Host

namespace QV::Host {

PlanChanges Elements::changesSince(std::uint64_t since) const {
    const detail::PlanFeed& f = s_.plan;
    PlanChanges out;
    out.revision = f.revision;
    if (since < f.resetAt || since > f.revision) {
        out.reset = true;
        out.attributes = true;
        return out;
    }
    out.attributes = f.attributesAt > since;
    for (const auto& [guid, stamp] : f.stamps) {
        if (stamp.first <= since) continue;
        (stamp.second ? out.changed : out.removed).push_back(guid);
    }
    return out;
}

}  // namespace QV::Host
