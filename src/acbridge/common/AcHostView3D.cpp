// The 3D window of the host interface: camera, sun, projection, the window itself, its pictures
// and the rebuild of its model.

#include "acbridge/common/AcHostView3D.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "acbridge/common/AcHostImpl.hpp"
#include "acbridge/common/HostErrors.hpp"
#include "acbridge/common/WideText.hpp"
#include "core/ImageSize.hpp"

namespace QV::AcBridge {

std::string TextDinUniString(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::vector<FereastraDocument> FerestreMaximizate() { return {}; }

void Remaximizeaza(const std::vector<FereastraDocument>&) {}

}  // namespace QV::AcBridge

namespace QV::AcBridge::detail {

namespace {

// The host keeps the camera's angles and the sun in radians; the add-on's records in degrees.
constexpr double kDeg = 180.0 / std::numbers::pi;
constexpr double kRad = std::numbers::pi / 180.0;

Core::Randare::Punct3 punct(const Host::Coord3& c) { return {c.x, c.y, c.z}; }
Host::Coord3 coord(const Core::Randare::Punct3& p) { return {p.x, p.y, p.z}; }

std::filesystem::path hostPath(const std::wstring& path) {
    const std::string utf8 = Utf8DinWide(path);
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::optional<Core::ImageSize> sizeFromFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::array<std::uint8_t, 64> head{};
    in.read(reinterpret_cast<char*>(head.data()), head.size());
    const auto got = static_cast<std::size_t>(in.gcount());
    auto size = Core::imageSizeFromBytes(std::span<const std::uint8_t>(head.data(), got));
    if (!size) return std::nullopt;
    return *size;
}

Core::Status hostStatus(Host::Code code, std::string_view where) {
    if (code != Host::kOk) return Core::fail(ErrorFromAcapi(code, where));
    return {};
}

}  // namespace

Core::Result<Core::Randare::Camera> AcHostImpl::citesteVedere3D() {
    const Host::Camera3D cam = host_.view3D().camera();
    const Host::Sun3D sun = host_.view3D().sun();
    Core::Randare::Camera c;
    c.perspectiva = cam.perspective;
    c.azimut = cam.azimuth * kDeg;
    c.soare = {sun.azimuth * kDeg, sun.altitude * kDeg};
    if (cam.perspective) {
        c.pozitie = punct(cam.position);
        c.tinta = punct(cam.target);
        c.fov = cam.viewCone * kDeg;
        c.ruliu = cam.roll;
        c.distanta = cam.distance;
        c.proiectie = -1;
    } else {
        c.proiectie = cam.parallelMode;
        c.matrice = cam.parallelTransform;
    }
    return c;
}

Core::Status AcHostImpl::scrieCamera3D(const Core::Randare::Camera& c) {
    constexpr const char* kWhere = "AcHostImpl::scrieCamera3D";
    if (!c.perspectiva)
        return Core::fail(Core::ErrorCode::Invalid,
                          "se scrie doar camera perspectivei; proiectia paralela cere o matrice", kWhere);
    Host::Camera3D cam = host_.view3D().camera();
    if (!cam.perspective) {
        cam.perspective = true;
        if (auto s = hostStatus(host_.view3D().setCamera(cam, true), "AcHostImpl::scrieCamera3D/perspectiva"); !s)
            return s;
        cam = host_.view3D().camera();
        if (!cam.perspective)
            return Core::fail(Core::ErrorCode::Invalid,
                              "Archicad a raspuns fara eroare, dar fereastra 3D a ramas pe proiectie paralela",
                              kWhere);
    }
    cam.position = coord(c.pozitie);
    cam.target = coord(c.tinta);
    cam.distance = Core::Randare::DistantaIntre(c.pozitie, c.tinta);
    cam.azimuth = Core::Randare::AzimutIntre(c.pozitie, c.tinta) * kRad;
    if (c.fov > 0) cam.viewCone = c.fov * kRad;
    cam.roll = c.ruliu;
    return hostStatus(host_.view3D().setCamera(cam, false), "AcHostImpl::scrieCamera3D/scriere");
}

Core::Status AcHostImpl::scrieSoare3D(const Core::Randare::Soare& s) {
    Host::Sun3D sun = host_.view3D().sun();
    sun.azimuth = s.azimut * kRad;
    sun.altitude = s.altitudine * kRad;
    return hostStatus(host_.view3D().setSun(sun), "AcHostImpl::scrieSoare3D/scriere");
}

Core::Status AcHostImpl::proiectie3D(bool perspectiva) {
    Host::Camera3D cam = host_.view3D().camera();
    if (cam.perspective == perspectiva) return {};
    cam.perspective = perspectiva;
    return hostStatus(host_.view3D().setCamera(cam, true), "AcHostImpl::proiectie3D");
}

Core::Status AcHostImpl::aduFereastra3D() {
    auto& v = host_.view3D();
    if (v.currentWindow() != Host::WindowKind::Model3D) {
        if (auto s = hostStatus(v.switchWindow(Host::WindowKind::Model3D), "AcHostImpl::aduFereastra3D/comutare"); !s)
            return s;
    }
    constexpr const char* kBaza = "AcHostImpl::aduFereastra3D/baza";
    auto current = host_.navigator().currentDatabase();
    if (!current) return Core::fail(ErrorFromAcapi(current.error(), kBaza));
    if (current->kind == Host::DatabaseKind::Model3D) return {};
    auto model = host_.navigator().databases(Host::DatabaseKind::Model3D);
    if (!model) return Core::fail(ErrorFromAcapi(model.error(), kBaza));
    if (model->empty()) return Core::fail(ErrorFromAcapi(Host::kErrBadDatabase, kBaza));
    return hostStatus(host_.navigator().switchDatabase(model->front().id), kBaza);
}

Core::Result<IAcHost::Marime3D> AcHostImpl::marimeaFerestrei3D() {
    const Host::Window3D w = host_.view3D().window();
    return Marime3D{w.width, w.height};
}

Core::Result<IAcHost::Marime3D> AcHostImpl::salveazaFereastra3DPng(const std::wstring& path, std::int32_t latime) {
    auto& v = host_.view3D();
    const Host::Window3D kept = v.window();
    const std::int32_t w0 = kept.width, h0 = kept.height;
    const std::int32_t W = std::max(w0, latime);
    const std::int32_t H = Core::Randare::InaltimePentruLatime(w0, h0, W);
    const bool resize = W != w0 || H != h0;
    const auto maximized = FerestreMaximizate();

    if (resize) {
        Host::Window3D big = kept;
        big.leading = 1;
        big.width = static_cast<std::int16_t>(std::min(W, 32000));
        big.height = static_cast<std::int16_t>(std::min(H, 32000));
        big.flag = w0 > 0 ? 1 : 0;
        if (w0 > 0)
            for (double& r : big.scaled) r *= static_cast<double>(W) / w0;
        if (auto s = hostStatus(v.setWindow(big), "AcHostImpl::salveazaFereastra3DPng/redimensionare"); !s)
            return std::unexpected(s.error());
    }
    const auto restore = [&] {
        if (!resize) return;
        Host::Window3D back = kept;
        back.leading = 1;
        back.flag = w0 > 0 ? 1 : 0;
        (void)v.setWindow(back);
        Remaximizeaza(maximized);
    };

    const Host::WindowKind previous = v.currentWindow();
    if (Host::Code c = v.switchWindow(Host::WindowKind::Model3D); c != Host::kOk) {
        restore();
        return Core::fail(ErrorFromAcapi(c, "AcHostImpl::salveazaFereastra3DPng/fereastra3D"));
    }
    const std::filesystem::path file = hostPath(path);
    const Host::Code saved = v.saveImage(file, Host::ImageFormat::Png);
    // The stand-in always reads its window settings back, so (W, H) never stands as the answer.
    const Host::Window3D after = v.window();
    Marime3D size{after.width, after.height};
    if (saved == Host::kOk)
        if (auto fromFile = sizeFromFile(file)) size = {fromFile->width, fromFile->height};
    restore();
    (void)v.switchWindow(previous);
    if (saved != Host::kOk) return Core::fail(ErrorFromAcapi(saved, "AcHostImpl::salveazaFereastra3DPng/salvare"));
    return size;
}

Core::Result<IAcHost::CapturaLive> AcHostImpl::capturaLive3D(const std::wstring& path, bool jpeg, bool doar3D) {
    auto& v = host_.view3D();
    const bool este3D = v.currentWindow() == Host::WindowKind::Model3D;
    if (doar3D && !este3D) return CapturaLive{0, 0, false};
    const Host::Code saved = v.saveImage(hostPath(path), jpeg ? Host::ImageFormat::Jpeg : Host::ImageFormat::Png);
    if (saved != Host::kOk) return Core::fail(ErrorFromAcapi(saved, "AcHostImpl::capturaLive3D/salvare"));
    const Host::Window3D w = v.window();
    return CapturaLive{w.width, w.height, este3D};
}

Core::Result<IAcHost::Regenerare> AcHostImpl::regenereaza3D(bool reconstruieste, bool regenereaza) {
    auto& v = host_.view3D();
    Regenerare r;
    if (v.currentWindow() != Host::WindowKind::Model3D) {
        if (auto s = hostStatus(v.switchWindow(Host::WindowKind::Model3D), "AcHostImpl::regenereaza3D/comutare"); !s)
            return std::unexpected(s.error());
        r.comutat = true;
    }
    if (reconstruieste) {
        if (auto s = hostStatus(v.rebuild(regenereaza), "AcHostImpl::regenereaza3D/rebuild"); !s)
            return std::unexpected(s.error());
    }
    // The stand-in draws the 3D window afresh for every picture: there is no separate redraw.
    r.reconstruit = reconstruieste;
    return r;
}

}  // namespace QV::AcBridge::detail
