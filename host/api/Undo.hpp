#pragma once
// Undo steps. A named step runs a body; every model change must happen inside one. A body that
// answers non-zero (or throws) takes back every change it made, and the step answers the body's
// code. A step opened while another is running joins it: it records no step of its own, but its
// own changes are still taken back when its body fails.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "api/Codes.hpp"

namespace QV::Host {

namespace detail {
struct State;
}

using UndoBody = std::function<Code()>;

struct StepRecord {
    std::string name;
    Code answer = kOk;
    bool nested = false;     // joined an open step
    bool recorded = false;   // became an entry of the undo list (it changed something)
};

class Undo {
public:
    explicit Undo(detail::State& s) : s_(s) {}

    // Fault injection "undo.run" refuses the step before the body runs.
    Code run(std::string_view name, const UndoBody& body);
    std::size_t depth() const;

    Code undo();
    Code redo();
    bool canUndo() const;
    bool canRedo() const;
    // Names on the undo list, oldest first, and on the redo list, next first.
    std::vector<std::string> undoNames() const;
    std::vector<std::string> redoNames() const;
    // Every step run so far, failed and nested ones too.
    const std::vector<StepRecord>& history() const;
    void clearHistory();

private:
    detail::State& s_;
};

}  // namespace QV::Host
