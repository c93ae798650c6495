// The palette and window forwarders of the host interface, the 3D framing and the parameters of
// library parts.

#include "acbridge/common/AcHostPalettes.hpp"

#include <utility>

#include "acbridge/common/AcHostImpl.hpp"
#include "acbridge/common/HostErrors.hpp"
#include "acbridge/common/TextCut.hpp"
#include "api/Host.hpp"

namespace QV::AcBridge {

FerestreAddOn& Ferestre() {
    static FerestreAddOn registry;
    return registry;
}

namespace {

const char* tipText(std::int16_t type) {
    switch (type) {
        case 1: return "integer";
        case 2: return "length";
        case 3: return "angle";
        case 4: return "real";
        case 12: return "string";
        case 13: return "boolean";
        case 14: return "separator";
        case 15: return "title";
        default: return "other";
    }
}

constexpr std::int16_t kTipText = 12;

}  // namespace

std::vector<IAcHost::ParametruPiesa> ParametriiPiesei(std::span<const Host::LibParam> params) {
    std::vector<IAcHost::ParametruPiesa> out;
    out.reserve(params.size());
    for (std::size_t i = 0; i < params.size(); ++i) {
        const Host::LibParam& p = params[i];
        IAcHost::ParametruPiesa r;
        r.nume = p.name;
        // The stand-in keeps parameters as a list: a parameter's host index is its position.
        r.index = static_cast<std::int16_t>(i);
        r.descriere = p.description;
        r.tip = tipText(p.type);
        if (p.type == kTipText) {
            r.text = p.text;
            r.numeric = false;
        } else {
            r.valoare = p.number;
            r.numeric = true;
        }
        out.push_back(std::move(r));
    }
    return out;
}

}  // namespace QV::AcBridge

namespace QV::AcBridge::detail {

namespace {

template <class F, class... A>
void forward(const F& hook, A&&... args) {
    if (hook) hook(std::forward<A>(args)...);
}

}  // namespace

Core::Status AcHostImpl::frame3D(std::int32_t mode) {
    auto& v = host_.view3D();
    // The stand-in always knows its current window, so the way back is always known.
    const Host::WindowKind previous = v.currentWindow();
    Host::Code code = Host::kOk;
    if (mode == 1) {
        code = v.fit();
    } else if (mode == 2) {
        code = v.zoomToFit();
    } else {
        Host::Camera3D cam = v.camera();
        if (cam.perspective) {
            cam.perspective = false;
            (void)v.setCamera(cam, true);
        }
        code = v.switchWindow(Host::WindowKind::Model3D);
        if (code == Host::kOk) code = v.fit();
    }
    if (code != Host::kOk) return Core::fail(ErrorFromAcapi(code, "AcHostImpl::frame3D"));
    if (mode == 3) return {};
    code = v.switchWindow(previous);
    if (code != Host::kOk) return Core::fail(ErrorFromAcapi(code, "AcHostImpl::frame3D/inapoi"));
    return {};
}

void AcHostImpl::openPalette(std::string_view ruta) { forward(Ferestre().paletaOpenAt, ruta); }

void AcHostImpl::toggleToolbar() { forward(Ferestre().toolbarOpen); }

void AcHostImpl::setToolbarStatus(std::uint8_t state, bool itemsEnabled) {
    if (state != 0) {
        const std::uint8_t status = state == 2 ? 1 : state == 3 ? 2 : 0;
        forward(Ferestre().toolbarSetStatus, status);
    }
    forward(Ferestre().toolbarSetItemsEnabled, itemsEnabled);
}

void AcHostImpl::setToolbarMark(std::uint8_t mark) { forward(Ferestre().toolbarSetMark, mark); }

void AcHostImpl::openSurfacePalette(std::string_view ruta) { forward(Ferestre().suprafataOpenAt, ruta); }

void AcHostImpl::hideSurfacePalette() { forward(Ferestre().suprafataClose); }

void AcHostImpl::openParcelDialog() { forward(Ferestre().parcelaRun); }

void AcHostImpl::openExportDialog() { forward(Ferestre().exportRun); }

void AcHostImpl::openImportDialog() { forward(Ferestre().importDeschideCuFisier, std::string_view{}); }

Core::Result<std::vector<IAcHost::ParametruPiesa>> AcHostImpl::libPartParams(const std::string& name) {
    auto index = host_.library().find(CutUtf16Units(name, 255));
    if (!index) return Core::fail(ErrorFromAcapi(index.error(), "AcHostImpl::libPartParams/Search"));
    auto part = host_.library().get(*index);
    if (!part) return Core::fail(ErrorFromAcapi(part.error(), "AcHostImpl::libPartParams/GetParams"));
    return ParametriiPiesei(part->params);
}

Core::Result<std::vector<IAcHost::ParametruPiesa>> AcHostImpl::objectDefaultParams() {
    auto object = host_.elements().defaults(Host::ElementType::Object);
    if (!object) return Core::fail(ErrorFromAcapi(object.error(), "AcHostImpl::objectDefaultParams"));
    const auto* data = std::get_if<Host::ObjectData>(&object->body);
    if (!data) return std::vector<ParametruPiesa>{};
    return ParametriiPiesei(data->params);
}

}  // namespace QV::AcBridge::detail
