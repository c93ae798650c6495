#include "api/Ui.hpp"

#include <algorithm>
#include <filesystem>

#include "api/detail/State.hpp"

namespace QV::Host {

namespace {

// A scripted answer when there is one; else the presenter's; the folder of what was chosen is
// where the next chooser opens.
Answer<std::string> choose(detail::State& s, std::deque<std::optional<std::string>>& script, ChooserRequest request) {
    std::optional<std::string> picked;
    if (!script.empty()) {
        picked = std::move(script.front());
        script.pop_front();
    } else if (s.ui.chooserPresenter) {
        request.lastFolder = s.ui.lastFolder;
        // A copy: the presenter may run the loop, and whatever runs there may replace it.
        ChooserPresenter presenter = s.ui.chooserPresenter;
        picked = presenter(request);
        if (picked && picked->empty()) picked.reset();
    }
    if (!picked) return std::unexpected(kErrCancelled);
    const std::filesystem::path chosen(*picked);
    s.ui.lastFolder = (request.kind == ChooserRequest::Kind::File ? chosen.parent_path() : chosen).string();
    return std::move(*picked);
}

}  // namespace

Answer<std::string> Ui::pickFolder(std::string title) {
    auto call = s_.enter("ui.pickFolder", title);
    if (call.refusal) return std::unexpected(call.refusal);
    auto picked = choose(s_, s_.ui.folderAnswers, ChooserRequest{ChooserRequest::Kind::Folder, std::move(title), {}, {}});
    if (!picked) return std::unexpected(call.done(picked.error()));
    return picked;
}

Answer<std::string> Ui::pickFile(std::string title, std::vector<FileFilter> filters) {
    auto call = s_.enter("ui.pickFile", title);
    if (call.refusal) return std::unexpected(call.refusal);
    s_.ui.filtersShown.push_back(filters);
    auto picked = choose(s_, s_.ui.fileAnswers, ChooserRequest{ChooserRequest::Kind::File, std::move(title), std::move(filters), {}});
    if (!picked) return std::unexpected(call.done(picked.error()));
    return picked;
}

const std::vector<std::vector<FileFilter>>& Ui::filtersShown() const { return s_.ui.filtersShown; }

std::int32_t Ui::alert(std::string heading, std::string text, std::string button) {
    s_.enter("ui.alert", heading);
    s_.ui.alerts.push_back(heading + "\n" + text + "\n" + button);
    if (s_.ui.alertButtons.empty()) {
        if (!s_.ui.presenter) return 1;
        // A copy: the presenter may run the loop, and whatever runs there may replace it.
        AlertPresenter presenter = s_.ui.presenter;
        return presenter(AlertRequest{std::move(heading), std::move(text), std::move(button)});
    }
    const int b = s_.ui.alertButtons.front();
    s_.ui.alertButtons.pop_front();
    return b;
}

void Ui::setAlertPresenter(AlertPresenter presenter) { s_.ui.presenter = std::move(presenter); }

void Ui::setChooserPresenter(ChooserPresenter presenter) { s_.ui.chooserPresenter = std::move(presenter); }

const std::vector<std::string>& Ui::alerts() const { return s_.ui.alerts; }

Code Ui::report(std::string line, bool alert) {
    auto call = s_.enter("ui.report");
    if (call.refusal) return call.refusal;
    s_.ui.report.push_back({std::move(line), alert});
    return call.done(kOk);
}

const std::vector<ReportLine>& Ui::reportLines() const { return s_.ui.report; }

Code Ui::progressOpen(std::string title, std::int32_t phases) {
    auto call = s_.enter("ui.progressOpen", title);
    if (call.refusal) return call.refusal;
    if (phases < 1) return call.done(kErrBadParameter);
    s_.ui.progress = ProgressState{true, std::move(title), phases, {}, 0, 0, false};
    return call.done(kOk);
}

Code Ui::progressPhase(std::string title, std::int32_t maximum, bool percentage) {
    auto call = s_.enter("ui.progressPhase", title);
    if (call.refusal) return call.refusal;
    if (!s_.ui.progress.open) return call.done(kErrRefused);
    s_.ui.progress.phaseTitle = std::move(title);
    s_.ui.progress.maximum = std::max(maximum, 1);
    s_.ui.progress.value = 0;
    s_.ui.progress.percentage = percentage;
    return call.done(kOk);
}

Code Ui::progressSet(std::int32_t value) {
    auto call = s_.enter("ui.progressSet");
    if (call.refusal) return call.refusal;
    if (!s_.ui.progress.open) return call.done(kErrRefused);
    s_.ui.progress.value = std::clamp(value, 0, s_.ui.progress.maximum);
    return call.done(kOk);
}

bool Ui::progressCancelled() const { return s_.ui.progress.open && s_.ui.progressCancel; }

Code Ui::progressClose() {
    auto call = s_.enter("ui.progressClose");
    if (call.refusal) return call.refusal;
    s_.ui.progress = ProgressState{};
    return call.done(kOk);
}

ProgressState Ui::progress() const { return s_.ui.progress; }

}  // namespace QV::Host
