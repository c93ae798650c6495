#include "api/Navigator.hpp"

#include <algorithm>
#include <functional>

#include "api/detail/State.hpp"

namespace QV::Host {

namespace {

// The order value that puts an item before `before` (nil: after every sibling).
Answer<double> orderFor(const detail::State& s, NavigatorMap map, const Guid& parent, const Guid& before,
                        const Guid& self = {}) {
    double last = 0, prev = -1e300;
    const NavigatorItem* next = nullptr;
    for (const auto& [seq, it] : s.navigator.rows()) {
        if (it.map != map || it.parent != parent || it.guid == self) continue;
        last = std::max(last, it.order);
        if (it.guid == before) next = &it;
    }
    if (before.isNil()) return last + 1;
    if (!next) return std::unexpected(kErrBadParameter);
    for (const auto& [seq, it] : s.navigator.rows())
        if (it.map == map && it.parent == parent && it.guid != self && it.order < next->order) prev = std::max(prev, it.order);
    return prev == -1e300 ? next->order - 1 : (prev + next->order) / 2;
}

}  // namespace

Answer<std::vector<Database>> Navigator::databases(DatabaseKind kind) const {
    auto call = s_.enter("navigator.databases");
    if (call.refusal) return std::unexpected(call.refusal);
    std::vector<Database> out;
    for (const auto& [id, d] : s_.databases.rows())
        if (d.kind == kind) out.push_back(d);
    return out;
}

Answer<Database> Navigator::database(std::int32_t id) const {
    auto call = s_.enter("navigator.database", std::to_string(id));
    if (call.refusal) return std::unexpected(call.refusal);
    const Database* d = s_.databases.find(id);
    if (!d) return std::unexpected(call.done(kErrBadIndex));
    return *d;
}

Answer<Database> Navigator::currentDatabase() const {
    auto call = s_.enter("navigator.currentDatabase");
    if (call.refusal) return std::unexpected(call.refusal);
    const Database* d = s_.databases.find(s_.settings.find(0)->currentDatabase);
    if (!d) return std::unexpected(call.done(kErrBadDatabase));
    return *d;
}

Code Navigator::switchDatabase(std::int32_t id) {
    auto call = s_.enter("navigator.switchDatabase", std::to_string(id));
    if (call.refusal) return call.refusal;
    if (!s_.databases.find(id)) return call.done(kErrBadDatabase);
    s_.settings.edit(0)->currentDatabase = id;
    return call.done(kOk);
}

Answer<std::int32_t> Navigator::createLayout(std::string name, std::int32_t masterId, const Guid& parent) {
    auto call = s_.enter("navigator.createLayout", name);
    if (call.refusal) return std::unexpected(call.refusal);
    if (Code c = s_.needStep()) return std::unexpected(call.done(c));
    const Database* master = s_.databases.find(masterId);
    if (!master || master->kind != DatabaseKind::Master) return std::unexpected(call.done(kErrMissingMaster));
    if (name.empty()) return std::unexpected(call.done(kErrBadName));
    if (!parent.isNil()) {
        const NavigatorItem* p = s_.navigator.find(parent);
        if (!p || p->map != NavigatorMap::Layouts) return std::unexpected(call.done(kErrBadParameter));
    }
    Database d{static_cast<std::int32_t>(s_.nextCounter(detail::kDatabaseId)), DatabaseKind::Layout, name, masterId,
               master->widthMm, master->heightMm};
    s_.databases.put(d.id, d);
    NavigatorItem it;
    it.guid = Guid::random();
    it.map = NavigatorMap::Layouts;
    it.parent = parent;
    it.name = std::move(name);
    it.type = 14;
    it.databaseId = d.id;
    it.order = *orderFor(s_, NavigatorMap::Layouts, parent, {});
    s_.navigator.put(static_cast<std::uint64_t>(s_.nextCounter(detail::kNextSeq)), std::move(it));
    call.done(kOk);
    return d.id;
}

Answer<std::int32_t> Navigator::createMaster(std::string name, double widthMm, double heightMm) {
    auto call = s_.enter("navigator.createMaster", name);
    if (call.refusal) return std::unexpected(call.refusal);
    if (Code c = s_.needStep()) return std::unexpected(call.done(c));
    if (name.empty()) return std::unexpected(call.done(kErrBadName));
    if (!(widthMm > 0 && heightMm > 0)) return std::unexpected(call.done(kErrBadParameter));
    Database d{static_cast<std::int32_t>(s_.nextCounter(detail::kDatabaseId)), DatabaseKind::Master, name, 0, widthMm,
               heightMm};
    s_.databases.put(d.id, d);
    NavigatorItem it;
    it.guid = Guid::random();
    it.map = NavigatorMap::Layouts;
    it.name = std::move(name);
    it.type = 15;
    it.databaseId = d.id;
    it.order = *orderFor(s_, NavigatorMap::Layouts, {}, {});
    s_.navigator.put(static_cast<std::uint64_t>(s_.nextCounter(detail::kNextSeq)), std::move(it));
    call.done(kOk);
    return d.id;
}

Code Navigator::changeDatabase(const Database& database) {
    auto call = s_.enter("navigator.changeDatabase", database.name);
    if (call.refusal) return call.refusal;
    if (Code c = s_.needStep()) return call.done(c);
    const Database* old = s_.databases.find(database.id);
    if (!old) return call.done(kErrBadIndex);
    if (database.name.empty()) return call.done(kErrBadName);
    Database d = *old;
    d.name = database.name;
    if (d.kind == DatabaseKind::Layout && database.masterId != old->masterId) {
        const Database* master = s_.databases.find(database.masterId);
        if (!master || master->kind != DatabaseKind::Master) return call.done(kErrMissingMaster);
        d.masterId = master->id;
        d.widthMm = master->widthMm;
        d.heightMm = master->heightMm;
    }
    if (d.kind == DatabaseKind::Master) {
        d.widthMm = database.widthMm;
        d.heightMm = database.heightMm;
    }
    s_.databases.put(d.id, d);
    for (const auto& [seq, it] : s_.navigator.rows())
        if (it.databaseId == d.id && (it.type == 14 || it.type == 15)) s_.navigator.edit(it.guid)->name = d.name;
    if (d.kind == DatabaseKind::Master)
        for (const auto& [id, l] : s_.databases.rows())
            if (l.kind == DatabaseKind::Layout && l.masterId == d.id) {
                Database x = l;
                x.widthMm = d.widthMm;
                x.heightMm = d.heightMm;
                s_.databases.put(id, x);
            }
    return call.done(kOk);
}

Code Navigator::removeDatabase(std::int32_t id) {
    auto call = s_.enter("navigator.removeDatabase", std::to_string(id));
    if (call.refusal) return call.refusal;
    if (Code c = s_.needStep()) return call.done(c);
    const Database* d = s_.databases.find(id);
    if (!d) return call.done(kErrBadIndex);
    if (d->kind != DatabaseKind::Layout && d->kind != DatabaseKind::Master) return call.done(kErrRefused);
    for (const auto& [other, l] : s_.databases.rows())
        if (l.kind == DatabaseKind::Layout && l.masterId == id) return call.done(kErrRefused);
    std::vector<Guid> drawings, items;
    for (const auto& [seq, e] : s_.elements.rows())
        if (e.database == id) drawings.push_back(e.guid);
    for (const auto& g : drawings) {
        s_.notifyElement(ElementNote::Deleted, *s_.elements.find(g));
        s_.elements.erase(g);
    }
    for (const auto& [seq, it] : s_.navigator.rows())
        if (it.databaseId == id) items.push_back(it.guid);
    for (const auto& g : items) s_.navigator.erase(g);
    s_.databases.erase(id);
    if (s_.settings.find(0)->currentDatabase == id) s_.settings.edit(0)->currentDatabase = 1;
    return call.done(kOk);
}

Answer<std::vector<NavigatorItem>> Navigator::children(NavigatorMap map, const Guid& parent) const {
    auto call = s_.enter("navigator.children", parent.text());
    if (call.refusal) return std::unexpected(call.refusal);
    if (!parent.isNil() && !s_.navigator.find(parent)) return std::unexpected(call.done(kErrNoSuchObject));
    std::vector<NavigatorItem> out;
    for (const auto& [seq, it] : s_.navigator.rows())
        if (it.map == map && it.parent == parent) out.push_back(it);
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
    return out;
}

Answer<NavigatorItem> Navigator::item(const Guid& guid) const {
    auto call = s_.enter("navigator.item", guid.text());
    if (call.refusal) return std::unexpected(call.refusal);
    const NavigatorItem* it = s_.navigator.find(guid);
    if (!it) return std::unexpected(call.done(kErrNoSuchObject));
    return *it;
}

Code Navigator::addItem(NavigatorItem& item, const Guid& before) {
    auto call = s_.enter("navigator.addItem", item.name);
    if (call.refusal) return call.refusal;
    if (Code c = s_.needStep()) return call.done(c);
    if (!item.parent.isNil()) {
        const NavigatorItem* p = s_.navigator.find(item.parent);
        if (!p || p->map != item.map) return call.done(kErrBadParameter);
    }
    if (item.type < 0 || item.type > 25) return call.done(kErrBadParameter);
    if (item.databaseId != 0 && !s_.databases.find(item.databaseId)) return call.done(kErrBadDatabase);
    auto order = orderFor(s_, item.map, item.parent, before);
    if (!order) return call.done(order.error());
    item.order = *order;
    item.guid = Guid::random();
    s_.navigator.put(static_cast<std::uint64_t>(s_.nextCounter(detail::kNextSeq)), item);
    return call.done(kOk);
}

Code Navigator::changeItem(const NavigatorItem& item) {
    auto call = s_.enter("navigator.changeItem", item.guid.text());
    if (call.refusal) return call.refusal;
    if (Code c = s_.needStep()) return call.done(c);
    NavigatorItem* it = s_.navigator.edit(item.guid);
    if (!it) return call.done(kErrNoSuchObject);
    it->name = item.name;
    it->view = item.view;
    return call.done(kOk);
}

Code Navigator::moveItem(const Guid& item, const Guid& parent, const Guid& before) {
    auto call = s_.enter("navigator.moveItem", item.text());
    if (call.refusal) return call.refusal;
    if (Code c = s_.needStep()) return call.done(c);
    const NavigatorItem* it = s_.navigator.find(item);
    if (!it) return call.done(kErrNoSuchObject);
    if (!parent.isNil()) {
        // The new parent must be in the same map and not inside the moved item.
        for (Guid p = parent; !p.isNil();) {
            const NavigatorItem* x = s_.navigator.find(p);
            if (!x || x->map != it->map || p == item) return call.done(kErrBadParameter);
            p = x->parent;
        }
    }
    auto order = orderFor(s_, it->map, parent, before, item);
    if (!order) return call.done(order.error());
    NavigatorItem* m = s_.navigator.edit(item);
    m->parent = parent;
    m->order = *order;
    return call.done(kOk);
}

Code Navigator::removeItem(const Guid& item) {
    auto call = s_.enter("navigator.removeItem", item.text());
    if (call.refusal) return call.refusal;
    if (Code c = s_.needStep()) return call.done(c);
    if (!s_.navigator.find(item)) return call.done(kErrNoSuchObject);
    std::vector<Guid> doomed{item};
    for (std::size_t i = 0; i < doomed.size(); ++i)
        for (const auto& [seq, it] : s_.navigator.rows())
            if (it.parent == doomed[i]) doomed.push_back(it.guid);
    for (const auto& g : doomed) s_.navigator.erase(g);
    return call.done(kOk);
}

Code Navigator::openView(const Guid& item) {
    auto call = s_.enter("navigator.openView", item.text());
    if (call.refusal) return call.refusal;
    const NavigatorItem* it = s_.navigator.find(item);
    if (!it) return call.done(kErrNoSuchObject);
    if (it->databaseId != 0 && s_.databases.find(it->databaseId)) s_.settings.edit(0)->currentDatabase = it->databaseId;
    s_.lastOpenedView = item;
    return call.done(kOk);
}

Guid Navigator::lastOpenedView() const { return s_.lastOpenedView; }

}  // namespace QV::Host
