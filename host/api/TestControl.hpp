#pragma once
// What tests use to drive and watch the host: the call log, fault injection, scripted answers of
// pickers and dialogs, the clock, the main-thread switch and the strictness settings.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/Clock.hpp"
#include "api/Codes.hpp"
#include "api/Geometry.hpp"

namespace QV::Host {

namespace detail {
struct State;
}

struct CallRecord {
    std::string op;      // "elements.create", "undo.run" …
    std::string detail;  // a short text of the arguments, may be empty
    Code answer = kOk;   // what the host answered (for calls that answer a code)
};

class TestControl {
public:
    explicit TestControl(detail::State& s) : s_(s) {}

    std::vector<CallRecord> calls() const;
    std::size_t count(std::string_view op) const;
    void clearCalls();
    // Logging is on by default; benchmarks turn it off.
    void setLogging(bool on);

    // The n-th call of `op` from now on (1 = the next one) answers `code` without doing anything.
    void failNth(std::string op, int n, Code code);
    // Every call of `op` answers `code` until the faults are cleared.
    void failAlways(std::string op, Code code);
    void clearFaults();

    // The calling thread becomes the host's main thread. Host calls from any other thread are
    // refused with kErrNotMainThread while enforcement is on (it is by default).
    void makeThisThreadMain();
    void setEnforceMainThread(bool on);
    bool isMainThread() const;

    Clock& clock();

    // Element, attribute, property, classification, story, group and library changes outside an
    // undo step are refused with kErrNeedsUndoStep while this is on (it is by default).
    void setRequireUndoStep(bool on);
    PolygonRules& polygonRules();

    // Answers of the next pickers, in order: a path, or nothing for a cancel.
    void scriptFolderPick(std::optional<std::string> path);
    void scriptFilePick(std::optional<std::string> path);
    // The button the next alert or dialog answers (1 = the first button).
    void scriptAlertButton(int button);
    // The progress window reports a cancel from now on.
    void setProgressCancelled(bool cancelled);

private:
    detail::State& s_;
};

}  // namespace QV::Host
