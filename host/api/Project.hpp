#pragma once
// The project as a whole: its file (an SQLite database), new/open/save, the stories, the
// geo-location with its survey point, the settings, and a dump of the model for comparisons.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "api/Codes.hpp"
#include "api/ProjectTypes.hpp"

namespace QV::Host {

namespace detail {
struct State;
}

class Project {
public:
    explicit Project(detail::State& s) : s_(s) {}

    // A fresh model with the host's starting attributes, one story and the built-in parts.
    // Raises close (when a project was open) and new.
    Code newProject();
    // Replaces the model with the file's; raises close and open. The undo list is emptied.
    Code open(const std::filesystem::path& file);
    // Writes the model to the file (replacing it); raises before-save and saved. The project
    // takes the file as its location and is no longer untitled.
    Code saveAs(const std::filesystem::path& file);
    Code save();                                  // kErrNoLocation when untitled
    bool untitled() const;
    // Whether an undo step, an undo, a redo or an add-on object's change changed the model since
    // it was last saved, opened or made.
    bool modified() const;
    std::optional<std::filesystem::path> location() const;
    // Every persistent part of the model as canonical JSON text (sorted keys, fixed order), the
    // same bytes for the same model; the undo list, selection and Teamwork state are not in it.
    std::string dump() const;

    Answer<std::vector<Story>> stories() const;
    Code setStories(std::vector<Story> stories);  // replaces them all (indices must be unique)
    Code renameStory(std::int16_t index, std::string name);
    Answer<Story> currentStory() const;
    Code setCurrentStory(std::int16_t index);

    Answer<GeoLocation> geoLocation() const;
    // Survey point changes are refused (kErrRefused) while it is locked; in a shared project the
    // "GeoLocation" set must be reserved by this user.
    Code setGeoLocation(const GeoLocation& geo);
    Code setSurveyPointLock(bool locked);

    ProjectSettings settings() const;
    Code setDrawingScale(double scale);           // kErrBadParameter for a scale ≤ 0
    Code setSettings(const ProjectSettings& settings);

private:
    detail::State& s_;
};

}  // namespace QV::Host
