#include "api/Undo.hpp"

#include "api/detail/State.hpp"

namespace QV::Host {

namespace {

using ElementDelta = detail::Table<std::uint64_t, Element>::Delta;

// The element notices of replaying a step's deltas backwards (undo) or forwards (redo).
std::vector<detail::PendingNotice> replayNotices(detail::State& s, const detail::UndoStep& step, bool undo) {
    std::vector<detail::PendingNotice> out;
    for (const auto& d : step.deltas) {
        const auto* ed = dynamic_cast<const ElementDelta*>(d.get());
        if (!ed) continue;
        for (const auto& e : ed->entries) {
            ElementNote note;
            const Element* el;
            if (!e.before && e.after) {
                note = undo ? ElementNote::UndoneCreation : ElementNote::RedoneCreation;
                el = &*e.after;
            } else if (e.before && !e.after) {
                note = undo ? ElementNote::UndoneDeletion : ElementNote::RedoneDeletion;
                el = &*e.before;
            } else {
                note = undo ? ElementNote::UndoneChange : ElementNote::RedoneChange;
                el = undo ? &*e.before : &*e.after;
            }
            detail::PendingNotice n;
            n.element = ElementNotice{note, el->type, el->guid, el->layer, {}, s.clock.steadyNanos()};
            out.push_back(std::move(n));
        }
    }
    return out;
}

void dropMissingFromSelection(detail::State& s) {
    std::vector<Guid> keep;
    for (const auto& g : s.selected)
        if (s.elements.find(g)) keep.push_back(g);
    if (keep.size() != s.selected.size()) {
        s.selected = std::move(keep);
        s.notifySelection();
    }
}

}  // namespace

Code Undo::run(std::string_view name, const UndoBody& body) {
    auto call = s_.enter("undo.run", std::string(name));
    const bool nested = s_.journal.depth() > 0;
    if (call.refusal) {
        s_.history.push_back({std::string(name), call.refusal, nested, false});
        return call.refusal;
    }
    if (!body) throw std::bad_function_call();
    s_.journal.open();
    s_.noticeLevels.emplace_back();
    Code code = kOk;
    try {
        code = body();
    } catch (...) {
        s_.journal.rollback();
        s_.noticeLevels.pop_back();
        s_.history.push_back({std::string(name), kErrGeneral, nested, false});
        call.done(kErrGeneral);
        throw;
    }
    if (code != kOk) {
        s_.journal.rollback();
        s_.noticeLevels.pop_back();
        dropMissingFromSelection(s_);
        s_.history.push_back({std::string(name), code, nested, false});
        return call.done(code);
    }
    auto notices = std::move(s_.noticeLevels.back());
    s_.noticeLevels.pop_back();
    auto deltas = s_.journal.commit();
    bool recorded = false;
    if (nested) {
        auto& parent = s_.noticeLevels.back();
        for (auto& n : notices) parent.push_back(std::move(n));
    } else {
        if (!deltas.empty()) {
            s_.undoList.push_back({std::string(name), std::move(deltas)});
            s_.redoList.clear();
            recorded = true;
            ++s_.edits;
        }
        s_.flushNotices(std::move(notices));
    }
    s_.history.push_back({std::string(name), kOk, nested, recorded});
    return call.done(kOk);
}

std::size_t Undo::depth() const { return s_.journal.depth(); }

Code Undo::undo() {
    auto call = s_.enter("undo.undo");
    if (call.refusal) return call.refusal;
    if (s_.journal.depth() > 0) return call.done(kErrRefused);
    if (s_.undoList.empty()) return call.done(kErrNoUndo);
    detail::UndoStep step = std::move(s_.undoList.back());
    s_.undoList.pop_back();
    s_.replaying = true;
    for (auto it = step.deltas.rbegin(); it != step.deltas.rend(); ++it) (*it)->apply(true);
    s_.replaying = false;
    auto notices = replayNotices(s_, step, true);
    s_.redoList.push_back(std::move(step));
    ++s_.edits;
    s_.flushNotices(std::move(notices));
    dropMissingFromSelection(s_);
    return call.done(kOk);
}

Code Undo::redo() {
    auto call = s_.enter("undo.redo");
    if (call.refusal) return call.refusal;
    if (s_.journal.depth() > 0) return call.done(kErrRefused);
    if (s_.redoList.empty()) return call.done(kErrNoUndo);
    detail::UndoStep step = std::move(s_.redoList.back());
    s_.redoList.pop_back();
    s_.replaying = true;
    for (auto& d : step.deltas) d->apply(false);
    s_.replaying = false;
    auto notices = replayNotices(s_, step, false);
    s_.undoList.push_back(std::move(step));
    ++s_.edits;
    s_.flushNotices(std::move(notices));
    dropMissingFromSelection(s_);
    return call.done(kOk);
}

bool Undo::canUndo() const { return !s_.undoList.empty(); }
bool Undo::canRedo() const { return !s_.redoList.empty(); }

std::vector<std::string> Undo::undoNames() const {
    std::vector<std::string> out;
    for (const auto& s : s_.undoList) out.push_back(s.name);
    return out;
}

std::vector<std::string> Undo::redoNames() const {
    std::vector<std::string> out;
    for (auto it = s_.redoList.rbegin(); it != s_.redoList.rend(); ++it) out.push_back(it->name);
    return out;
}

const std::vector<StepRecord>& Undo::history() const { return s_.history; }
void Undo::clearHistory() { s_.history.clear(); }

}  // namespace QV::Host
