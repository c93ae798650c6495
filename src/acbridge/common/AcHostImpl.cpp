#include "acbridge/common/AcHostImpl.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "acbridge/common/HostErrors.hpp"
#include "acbridge/common/Teamwork.hpp"
#include "acbridge/common/TextCut.hpp"
#include "acbridge/common/WideText.hpp"
#include "api/Host.hpp"
#include "core/Limba.hpp"

namespace QV::AcBridge::detail {

namespace {

thread_local int tUndoDepth = 0;

bool english() { return Limba::Curenta() == Limba::kEngleza; }

const char* bilingual(const char* en, const char* ro) { return english() ? en : ro; }

Host::Guid toHost(const AcGuid& g) {
    Host::Guid h;
    h.bytes = g.bytes;
    return h;
}

AcGuid fromHost(const Host::Guid& h) {
    AcGuid g;
    g.bytes = h.bytes;
    return g;
}

// Keeps the depth right when the body throws as well as when it returns.
struct DepthGuard {
    DepthGuard() { ++tUndoDepth; }
    ~DepthGuard() { --tUndoDepth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

std::vector<Host::FileFilter> filtersOfKind(std::int32_t kind) {
    switch (kind) {
        case 1: return {{"GeoJSON (*.geojson)", "geojson", 0}, {"JSON (*.json)", "json", 0}};
        case 2: return {{"PDF (*.pdf)", "pdf", 0}};
        case 3:
            return {{"Ortofoto (*.tif, *.jpg, *.png)", "tif;tiff;jpg;jpeg;png", 0},
                    {"GeoTIFF (*.tif, *.tiff)", "tif;tiff", 0},
                    {"JPEG sau PNG, cu world file (*.jpg, *.png)", "jpg;jpeg;png", 0}};
        case 4:
            return {{"Puncte de teren (*.txt, *.csv, *.xyz, *.dat, *.pts)", "txt;csv;xyz;dat;pts", 0},
                    {"Text (*.txt, *.csv)", "txt;csv", 0}};
        default:
            return {{"Planuri si parcele (*.gpkg, *.dxf)", "gpkg;dxf", 0},
                    {"GeoPackage (*.gpkg)", "gpkg", 0},
                    {"AutoCAD DXF (*.dxf)", "dxf", 0}};
    }
}

Core::Result<std::wstring> pickedPath(const Host::Answer<std::string>& picked, const char* cancelMessage,
                                      const char* where) {
    if (!picked) {
        if (picked.error() == Host::kErrCancelled)
            return Core::fail(Core::ErrorCode::Cancelled, cancelMessage, where);
        return Core::fail(ErrorFromAcapi(picked.error(), where));
    }
    return WideDinUtf8(*picked);
}

}  // namespace

AcHostImpl::AcHostImpl(Host::Host& host) : host_(host) {
    const auto info = host_.info();
    mainVersion_ = info.mainVersion;
    buildNumber_ = info.buildNumber;
    hostText_ = info.text;
}

int AcHostImpl::undoDepth() { return tUndoDepth; }

IAcHost::HostInfo AcHostImpl::hostInfo() const { return {mainVersion_, buildNumber_, hostText_}; }

std::wstring AcHostImpl::addOnPath() const {
    const auto path = host_.addOnPath();
    if (!path) return {};
    const std::u8string u8 = path->u8string();
    return WideDinUtf8(std::string_view(reinterpret_cast<const char*>(u8.data()), u8.size()));
}

bool AcHostImpl::mdidRegistered() const { return true; }

bool AcHostImpl::isUntitled() const { return host_.project().untitled(); }

Core::Status AcHostImpl::runUndoable(std::string_view undoName, const UndoBody& body) {
    if (tUndoDepth >= 1) return body();  // joins the outer step: no host call
    std::optional<Core::Error> bodyError;
    const Host::Code code = host_.undo().run(undoName, [&]() -> Host::Code {
        DepthGuard guard;
        auto result = body();
        if (!result) {
            bodyError = result.error();
            return ToAcapiCode(result.error());
        }
        return Host::kOk;
    });
    if (bodyError) return Core::fail(std::move(*bodyError));
    if (code != Host::kOk) return Core::fail(ErrorFromAcapi(code, "AcHostImpl::runUndoable"));
    return {};
}

void AcHostImpl::writeReport(std::uint16_t code, std::string_view text) {
    // The report window keeps lines of at most 511 bytes; the cut falls between characters.
    std::string line = "Quorvia [" + std::to_string(code) + "]: ";
    line += text;
    (void)host_.ui().report(CutUtf8Bytes(line, 511), false);
}

Core::Status AcHostImpl::zoomToModelRect(const ModelRect& rect) {
    const double larger = std::max(rect.xMax - rect.xMin, rect.yMax - rect.yMin);
    const double margin = std::max(0.05 * larger, 1.0);
    const Host::Box box{rect.xMin - margin, rect.yMin - margin, rect.xMax + margin, rect.yMax + margin};
    const Host::Code code = host_.view3D().zoom(box);
    if (code != Host::kOk) return Core::fail(ErrorFromAcapi(code, "AcHostImpl::zoomToModelRect"));
    return {};
}

double AcHostImpl::drawingScale() const {
    const double scale = host_.project().settings().drawingScale;
    return scale > 0 ? scale : 100.0;
}

Core::Status AcHostImpl::setDrawingScale(double scale) {
    constexpr const char* kWhere = "AcHostImpl::setDrawingScale";
    if (!(scale > 1.0 && scale < 30000.0))
        return Core::fail(Core::ErrorCode::BadArgument,
                          bilingual("the scale must be between 1 and 30,000", "scara trebuie sa fie intre 1 si 30000"),
                          kWhere);
    const Host::Code code = host_.project().setDrawingScale(scale);
    if (code != Host::kOk) return Core::fail(ErrorFromAcapi(code, kWhere));
    return {};
}

Core::Status AcHostImpl::renameStories(const std::vector<std::pair<std::int16_t, std::string>>& names) {
    constexpr const char* kWhere = "AcHostImpl::renameStories";
    if (names.empty())
        return Core::fail(Core::ErrorCode::BadArgument,
                          bilingual("there is no story to rename", "niciun etaj de redenumit"), kWhere);
    for (const auto& [index, name] : names) {
        const Host::Code code = host_.project().renameStory(index, CutUtf16Units(name, 255));
        if (code != Host::kOk) return Core::fail(ErrorFromAcapi(code, kWhere));
    }
    return {};
}

Core::Status AcHostImpl::selectElements(const std::vector<AcGuid>& guids) {
    Host::Code code = host_.selection().clear();
    if (code != Host::kOk) return Core::fail(ErrorFromAcapi(code, "AcHostImpl::selectElements/DeselectAll"));
    if (guids.empty()) return {};
    std::vector<Host::Guid> hostGuids;
    hostGuids.reserve(guids.size());
    for (const auto& g : guids) hostGuids.push_back(toHost(g));
    code = host_.selection().add(hostGuids);
    if (code != Host::kOk) return Core::fail(ErrorFromAcapi(code, "AcHostImpl::selectElements"));
    return {};
}

Core::Result<std::wstring> AcHostImpl::browseForOutputFolder() {
    return pickedPath(host_.ui().pickFolder(""), "output folder selection cancelled",
                      "AcHostImpl::browseForOutputFolder");
}

Core::Result<std::wstring> AcHostImpl::browseForInputFile(std::int32_t kind) {
    return pickedPath(host_.ui().pickFile("", filtersOfKind(kind)), "input file selection cancelled",
                      "AcHostImpl::browseForInputFile");
}

Core::Result<std::vector<AcGuid>> AcHostImpl::currentSelection() {
    const auto selected = host_.selection().get();
    if (!selected) {
        if (selected.error() == Host::kErrNothingSelected) return std::vector<AcGuid>{};
        return Core::fail(ErrorFromAcapi(selected.error(), "AcHostImpl::currentSelection"));
    }
    std::vector<AcGuid> out;
    out.reserve(selected->size());
    for (const auto& g : *selected) out.push_back(fromHost(g));
    return out;
}

Core::Status AcHostImpl::saveProjectAs(const std::wstring& path) {
    const std::string utf8 = Utf8DinWide(path);
    const std::filesystem::path file(std::u8string(utf8.begin(), utf8.end()));
    const Host::Code code = host_.project().saveAs(file);
    if (code != Host::kOk) return Core::fail(ErrorFromAcapi(code, "AcHostImpl::saveProjectAs"));
    return {};
}

Core::Status AcHostImpl::newProject() {
    const Host::Code code = host_.project().newProject();
    if (code != Host::kOk) return Core::fail(ErrorFromAcapi(code, "AcHostImpl::newProject"));
    return {};
}

void AcHostImpl::startProgress(const std::string& title, std::int32_t maximum) {
    if (progressShown_) {
        progressShown_ = false;
        (void)host_.ui().progressClose();
    }
    const Host::Code code = host_.ui().progressOpen(title, 1);
    if (code != Host::kOk) {
        char buffer[128];
        std::snprintf(buffer, sizeof buffer,
                      bilingual("Quorvia could not show the Archicad progress bar (code %d).",
                                "Quorvia: ArchiCAD a refuzat bara de progres (cod %d)."),
                      static_cast<int>(code));
        (void)host_.ui().report(buffer, false);
        return;
    }
    progressShown_ = true;
    (void)host_.ui().progressPhase(title, maximum <= 0 ? 1 : maximum, true);
}

void AcHostImpl::stepProgress(std::int32_t value) {
    if (progressShown_) (void)host_.ui().progressSet(value);
}

bool AcHostImpl::progressCancelled() const { return progressShown_ && host_.ui().progressCancelled(); }

void AcHostImpl::endProgress() {
    if (!progressShown_) return;
    progressShown_ = false;
    (void)host_.ui().progressClose();
}

IAcHost::StareTeamwork AcHostImpl::teamworkState() const {
    auto& tw = host_.teamwork();
    StareTeamwork state;
    state.partajat = tw.isShared();
    // The server is asked about only in a shared project.
    state.conectat = state.partajat && tw.isServerReachable();
    return state;
}

Core::Status AcHostImpl::reserveLockable(Lockable set) {
    static constexpr const char* kWhere = "AcHostImpl::reserveLockable";
    auto& tw = host_.teamwork();
    if (!tw.isShared()) return {};
    if (!tw.isServerReachable())
        return Core::fail(Core::ErrorCode::TeamworkOffline, "Teamwork server unreachable", kWhere);
    const Host::Guid id = tw.lockableSet(LockableSetName(static_cast<std::uint8_t>(set)));
    // Already ours: a second request would only bother the server.
    if (tw.status(id, nullptr) == Host::LockStatus::Editable) return {};
    const Host::Code code = tw.reserveSet(id, nullptr);
    if (code != Host::kOk) return Core::fail(ErrorFromAcapi(code, kWhere));
    return {};
}

Core::Status AcHostImpl::releaseLockable(Lockable set) {
    auto& tw = host_.teamwork();
    if (!tw.isShared()) return {};
    const Host::Guid id = tw.lockableSet(LockableSetName(static_cast<std::uint8_t>(set)));
    // Others must see what was changed under the reservation; a failed send must not keep the set.
    (void)TeamworkSend(host_);
    const Host::Code code = tw.releaseSet(id);
    if (code != Host::kOk) return Core::fail(ErrorFromAcapi(code, "AcHostImpl::releaseLockable"));
    return {};
}

}  // namespace QV::AcBridge::detail
