#pragma once
// The user-facing pieces the add-on reaches: choosers and alerts (answered by script in tests, else
// by the host program's windows when it sets them), the report window and the progress window.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "api/Codes.hpp"

namespace QV::Host {

namespace detail {
struct State;
}

struct FileFilter {
    std::string description;
    std::string extensions;   // ";"-separated, without dots
    std::int32_t number = 0;
    friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

struct ReportLine {
    std::string text;
    bool alert = false;
};

struct ProgressState {
    bool open = false;
    std::string title;
    std::int32_t phases = 0;
    std::string phaseTitle;
    std::int32_t maximum = 0;
    std::int32_t value = 0;
    bool percentage = false;
};

struct AlertRequest {
    std::string heading;
    std::string text;
    std::string button;
};
// Shows an alert to the user and answers the button pressed (1 = the first). It may run the
// host's event loop while it waits, as a modal window does.
using AlertPresenter = std::function<std::int32_t(const AlertRequest&)>;

struct ChooserRequest {
    enum class Kind { Folder, File };
    Kind kind = Kind::Folder;
    std::string title;
    std::vector<FileFilter> filters;  // the file chooser's, in order; empty for a folder
    // The folder of the last path chosen through any chooser, empty before the first: where the
    // window opens (else the user's home folder).
    std::string lastFolder;
};
// Shows a folder or file chooser to the user and answers the absolute path chosen, or nullopt
// when the user cancelled. It may run the host's event loop while it waits, as a modal window does.
using ChooserPresenter = std::function<std::optional<std::string>(const ChooserRequest&)>;

class Ui {
public:
    explicit Ui(detail::State& s) : s_(s) {}

    // A scripted answer first; else, when a presenter is set, the path the user chose there;
    // kErrCancelled when the script answers a cancel, when the user cancels, or when there is
    // neither a script nor a presenter.
    Answer<std::string> pickFolder(std::string title);
    Answer<std::string> pickFile(std::string title, std::vector<FileFilter> filters);
    // Filter lists shown by `pickFile`, in order.
    const std::vector<std::vector<FileFilter>>& filtersShown() const;
    // The host program's window for both choosers; an empty one removes it.
    void setChooserPresenter(ChooserPresenter presenter);

    // Answers the scripted button; else, when a presenter is set, the button the user pressed;
    // else 1. Records the alert.
    std::int32_t alert(std::string heading, std::string text, std::string button);
    // The host program's window for alerts; an empty one removes it.
    void setAlertPresenter(AlertPresenter presenter);
    const std::vector<std::string>& alerts() const;

    Code report(std::string line, bool alert);
    const std::vector<ReportLine>& reportLines() const;

    Code progressOpen(std::string title, std::int32_t phases);
    Code progressPhase(std::string title, std::int32_t maximum, bool percentage);
    Code progressSet(std::int32_t value);
    bool progressCancelled() const;
    Code progressClose();
    ProgressState progress() const;

private:
    detail::State& s_;
};

}  // namespace QV::Host
