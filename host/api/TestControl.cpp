#include "api/TestControl.hpp"

#include <algorithm>

#include "api/detail/State.hpp"

namespace QV::Host {

std::vector<CallRecord> TestControl::calls() const {
    std::lock_guard lock(s_.testMutex);
    return s_.calls;
}

std::size_t TestControl::count(std::string_view op) const {
    std::lock_guard lock(s_.testMutex);
    return static_cast<std::size_t>(
        std::count_if(s_.calls.begin(), s_.calls.end(), [&](const CallRecord& c) { return c.op == op; }));
}

void TestControl::clearCalls() {
    std::lock_guard lock(s_.testMutex);
    s_.calls.clear();
}

void TestControl::setLogging(bool on) {
    std::lock_guard lock(s_.testMutex);
    s_.logCalls = on;
}

void TestControl::failNth(std::string op, int n, Code code) {
    std::lock_guard lock(s_.testMutex);
    s_.faults.push_back({std::move(op), std::max(n, 1) - 1, code});
}

void TestControl::failAlways(std::string op, Code code) {
    std::lock_guard lock(s_.testMutex);
    s_.faults.push_back({std::move(op), -1, code});
}

void TestControl::clearFaults() {
    std::lock_guard lock(s_.testMutex);
    s_.faults.clear();
}

void TestControl::makeThisThreadMain() {
    std::lock_guard lock(s_.testMutex);
    s_.mainThread = std::this_thread::get_id();
}

void TestControl::setEnforceMainThread(bool on) {
    std::lock_guard lock(s_.testMutex);
    s_.enforceMainThread = on;
}

bool TestControl::isMainThread() const {
    std::lock_guard lock(s_.testMutex);
    return std::this_thread::get_id() == s_.mainThread;
}

Clock& TestControl::clock() { return s_.clock; }

void TestControl::setRequireUndoStep(bool on) { s_.requireUndoStep = on; }
PolygonRules& TestControl::polygonRules() { return s_.polygonRules; }

void TestControl::scriptFolderPick(std::optional<std::string> path) { s_.ui.folderAnswers.push_back(std::move(path)); }
void TestControl::scriptFilePick(std::optional<std::string> path) { s_.ui.fileAnswers.push_back(std::move(path)); }
void TestControl::scriptAlertButton(int button) { s_.ui.alertButtons.push_back(button); }
void TestControl::setProgressCancelled(bool cancelled) { s_.ui.progressCancel = cancelled; }

}  // namespace QV::Host
