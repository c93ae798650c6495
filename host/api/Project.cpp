#include "api/Project.hpp"

#include <set>

#include "api/detail/State.hpp"

namespace QV::Host {

Code Project::newProject() {
    auto call = s_.enter("project.new");
    if (call.refusal) return call.refusal;
    if (s_.journal.depth() > 0) return call.done(kErrRefused);
    s_.notifyProject(ProjectEvent::Close);
    s_.resetModel();
    s_.seedNewProject();
    s_.savedEdits = s_.edits;
    s_.notifyProject(ProjectEvent::New);
    return call.done(kOk);
}

Code Project::open(const std::filesystem::path& file) {
    auto call = s_.enter("project.open", file.string());
    if (call.refusal) return call.refusal;
    if (s_.journal.depth() > 0) return call.done(kErrRefused);
    if (Code c = detail::loadProjectFile(s_, file)) return call.done(c);
    s_.savedEdits = s_.edits;
    s_.notifyProject(ProjectEvent::Close);
    s_.notifyProject(ProjectEvent::Open);
    return call.done(kOk);
}

Code Project::saveAs(const std::filesystem::path& file) {
    auto call = s_.enter("project.saveAs", file.string());
    if (call.refusal) return call.refusal;
    if (s_.journal.depth() > 0) return call.done(kErrRefused);
    s_.notifyProject(ProjectEvent::BeforeSave);
    if (Code c = detail::saveProjectFile(s_, file)) return call.done(c);
    s_.location = file;
    s_.untitled = false;
    s_.savedEdits = s_.edits;
    s_.notifyProject(ProjectEvent::Saved);
    return call.done(kOk);
}

Code Project::save() {
    if (!s_.location) return kErrNoLocation;
    return saveAs(*s_.location);
}

bool Project::untitled() const { return s_.untitled; }
bool Project::modified() const { return s_.edits != s_.savedEdits; }
std::optional<std::filesystem::path> Project::location() const { return s_.location; }

std::string Project::dump() const { return detail::dumpModel(s_); }

Answer<std::vector<Story>> Project::stories() const {
    auto call = s_.enter("project.stories");
    if (call.refusal) return std::unexpected(call.refusal);
    std::vector<Story> out;
    for (const auto& [i, st] : s_.stories.rows()) out.push_back(st);
    return out;
}

Code Project::setStories(std::vector<Story> stories) {
    auto call = s_.enter("project.setStories");
    if (call.refusal) return call.refusal;
    if (Code c = s_.needStep()) return call.done(c);
    std::set<std::int16_t> seen;
    for (const auto& st : stories)
        if (!seen.insert(st.index).second) return call.done(kErrBadParameter);
    if (stories.empty()) return call.done(kErrBadParameter);
    for (const auto& [seq, e] : s_.elements.rows())
        if (!seen.count(e.story)) return call.done(kErrRefused);  // an element would lose its story
    std::vector<std::int16_t> old;
    for (const auto& [i, st] : s_.stories.rows()) old.push_back(i);
    for (auto i : old)
        if (!seen.count(i)) s_.stories.erase(i);
    for (auto& st : stories) s_.stories.put(st.index, st);
    const ProjectSettings* ps = s_.settings.find(0);
    if (ps && !seen.count(ps->currentStory)) s_.settings.edit(0)->currentStory = *seen.begin();
    return call.done(kOk);
}

Code Project::renameStory(std::int16_t index, std::string name) {
    auto call = s_.enter("project.renameStory", name);
    if (call.refusal) return call.refusal;
    if (Code c = s_.needStep()) return call.done(c);
    Story* st = s_.stories.edit(index);
    if (!st) return call.done(kErrBadIndex);
    st->name = std::move(name);
    return call.done(kOk);
}

Answer<Story> Project::currentStory() const {
    auto call = s_.enter("project.currentStory");
    if (call.refusal) return std::unexpected(call.refusal);
    const ProjectSettings* ps = s_.settings.find(0);
    const Story* st = ps ? s_.stories.find(ps->currentStory) : nullptr;
    if (!st) return std::unexpected(call.done(kErrBadIndex));
    return *st;
}

Code Project::setCurrentStory(std::int16_t index) {
    auto call = s_.enter("project.setCurrentStory", std::to_string(index));
    if (call.refusal) return call.refusal;
    if (!s_.stories.find(index)) return call.done(kErrBadIndex);
    s_.settings.edit(0)->currentStory = index;
    return call.done(kOk);
}

Answer<GeoLocation> Project::geoLocation() const {
    auto call = s_.enter("project.geoLocation");
    if (call.refusal) return std::unexpected(call.refusal);
    return *s_.geo.find(0);
}

Code Project::setGeoLocation(const GeoLocation& geo) {
    auto call = s_.enter("project.setGeoLocation");
    if (call.refusal) return call.refusal;
    if (Code c = s_.guardSet("GeoLocation")) return call.done(c);
    const GeoLocation& old = *s_.geo.find(0);
    const bool surveyMoves = geo.eastings != old.eastings || geo.northings != old.northings ||
                             geo.elevation != old.elevation || !(geo.projectPosition == old.projectPosition);
    if (old.surveyPointLocked && surveyMoves) return call.done(kErrRefused);
    GeoLocation x = geo;
    x.surveyPointLocked = old.surveyPointLocked;
    s_.geo.put(0, x);
    return call.done(kOk);
}

Code Project::setSurveyPointLock(bool locked) {
    auto call = s_.enter("project.setSurveyPointLock", locked ? "lock" : "unlock");
    if (call.refusal) return call.refusal;
    if (Code c = s_.guardSet("GeoLocation")) return call.done(c);
    s_.geo.edit(0)->surveyPointLocked = locked;
    return call.done(kOk);
}

ProjectSettings Project::settings() const { return *s_.settings.find(0); }

Code Project::setDrawingScale(double scale) {
    auto call = s_.enter("project.setDrawingScale", std::to_string(scale));
    if (call.refusal) return call.refusal;
    if (!(scale > 0)) return call.done(kErrBadParameter);
    s_.settings.edit(0)->drawingScale = scale;
    return call.done(kOk);
}

Code Project::setSettings(const ProjectSettings& settings) {
    auto call = s_.enter("project.setSettings");
    if (call.refusal) return call.refusal;
    if (!(settings.drawingScale > 0) || !s_.stories.find(settings.currentStory)) return call.done(kErrBadParameter);
    s_.settings.put(0, settings);
    return call.done(kOk);
}

}  // namespace QV::Host
