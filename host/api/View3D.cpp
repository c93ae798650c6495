#include "api/View3D.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "api/detail/State.hpp"

namespace QV::Host {

namespace {

bool onVisibleLayer(const detail::State& s, const Element& e) {
    const Attribute* l = s.attributes.find({static_cast<std::int16_t>(AttributeType::Layer), e.layer});
    return l && !(l->flags & kLayerHidden);
}

std::vector<Body3D> visibleBodies(const detail::State& s) {
    std::vector<Body3D> out;
    for (const auto& [seq, e] : s.elements.rows()) {
        if (!onVisibleLayer(s, e)) continue;
        if (auto b = detail::bodyOf(s, e)) out.push_back(std::move(*b));
    }
    return out;
}

Coord3 sub(Coord3 a, Coord3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(Coord3 a, Coord3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Coord3 cross(Coord3 a, Coord3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Coord3 scale(Coord3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
Coord3 unit(Coord3 a) {
    const double l = std::sqrt(dot(a, a));
    return l > 0 ? scale(a, 1 / l) : Coord3{1, 0, 0};
}

struct Bounds3 {
    Coord3 lo{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
              std::numeric_limits<double>::infinity()};
    Coord3 hi{-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
              -std::numeric_limits<double>::infinity()};
    bool empty() const { return lo.x > hi.x; }
    void add(Coord3 p) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
};

Bounds3 boundsOf(const std::vector<Body3D>& bodies) {
    Bounds3 b;
    for (const auto& body : bodies)
        for (const auto& v : body.vertices) b.add(v);
    return b;
}

// A software rasterizer: faces filled by scanlines (even-odd over all their rings) into a depth
// buffer, shaded by the sun.
class Raster {
public:
    Raster(int w, int h, const Camera3D& cam, const Sun3D& sun, const Bounds3& bounds)
        : w_(w), h_(h), rgb_(static_cast<std::size_t>(w) * h * 3), depth_(static_cast<std::size_t>(w) * h, 0.0) {
        for (int y = 0; y < h; ++y) {
            const double t = static_cast<double>(y) / std::max(1, h - 1);
            const std::uint8_t r = static_cast<std::uint8_t>(160 + 85 * t), g = static_cast<std::uint8_t>(196 + 55 * t),
                               b = static_cast<std::uint8_t>(235 + 15 * t);
            for (int x = 0; x < w; ++x) {
                auto* p = &rgb_[(static_cast<std::size_t>(y) * w + x) * 3];
                p[0] = r;
                p[1] = g;
                p[2] = b;
            }
        }
        eye_ = cam.position;
        forward_ = unit(sub(cam.target, cam.position));
        right_ = cross(forward_, {0, 0, 1});
        if (dot(right_, right_) < 1e-12) right_ = {1, 0, 0};
        right_ = unit(right_);
        up_ = cross(right_, forward_);
        if (cam.roll != 0) {
            const double c = std::cos(cam.roll), s = std::sin(cam.roll);
            const Coord3 r = right_, u = up_;
            right_ = {r.x * c + u.x * s, r.y * c + u.y * s, r.z * c + u.z * s};
            up_ = {u.x * c - r.x * s, u.y * c - r.y * s, u.z * c - r.z * s};
        }
        perspective_ = cam.perspective;
        focal_ = (w / 2.0) / std::tan(std::clamp(cam.viewCone, 0.01, 3.1) / 2);
        if (!perspective_) {
            centre_ = cam.target;
            double extent = 10;
            if (!bounds.empty()) {
                const Coord3 corners[8] = {
                    {bounds.lo.x, bounds.lo.y, bounds.lo.z}, {bounds.hi.x, bounds.lo.y, bounds.lo.z},
                    {bounds.lo.x, bounds.hi.y, bounds.lo.z}, {bounds.hi.x, bounds.hi.y, bounds.lo.z},
                    {bounds.lo.x, bounds.lo.y, bounds.hi.z}, {bounds.hi.x, bounds.lo.y, bounds.hi.z},
                    {bounds.lo.x, bounds.hi.y, bounds.hi.z}, {bounds.hi.x, bounds.hi.y, bounds.hi.z}};
                extent = 0;
                for (const auto& c : corners) {
                    const Coord3 d = sub(c, centre_);
                    extent = std::max({extent, std::fabs(dot(d, right_)) * 2, std::fabs(dot(d, up_)) * 2 * w / std::max(1, h)});
                }
                extent = std::max(extent, 1e-6);
            }
            pixelsPerMetre_ = w / (extent * 1.1);
        }
        sun_ = unit({std::cos(sun.altitude) * std::cos(sun.azimuth), std::cos(sun.altitude) * std::sin(sun.azimuth),
                     std::sin(sun.altitude)});
    }

    void draw(const Body3D& body) {
        for (const auto& f : body.faces) drawFace(body, f);
    }
    std::vector<std::uint8_t>& rgb() { return rgb_; }

private:
    struct P {
        double x, y, q;  // screen position and the value that is affine on the screen (1/depth or -depth)
    };

    bool project(Coord3 v, P& out) const {
        if (perspective_) {
            const Coord3 d = sub(v, eye_);
            const double z = dot(d, forward_);
            if (z < 0.05) return false;
            out = {w_ / 2.0 + focal_ * dot(d, right_) / z, h_ / 2.0 - focal_ * dot(d, up_) / z, 1.0 / z};
        } else {
            const Coord3 d = sub(v, centre_);
            out = {w_ / 2.0 + pixelsPerMetre_ * dot(d, right_), h_ / 2.0 - pixelsPerMetre_ * dot(d, up_),
                   1e6 - dot(d, forward_)};
        }
        return true;
    }

    void drawFace(const Body3D& body, const Body3D::Face& f) {
        // Rings as loops of projected points.
        std::vector<std::vector<P>> rings(1);
        for (std::int32_t ref : f.edges) {
            if (ref == 0) {
                rings.emplace_back();
                continue;
            }
            const auto& e = body.edges[static_cast<std::size_t>(std::abs(ref) - 1)];
            P p;
            if (!project(body.vertices[static_cast<std::size_t>(ref > 0 ? e[0] : e[1])], p)) return;
            rings.back().push_back(p);
        }
        // The depth plane from the three points spanning the largest screen triangle.
        const auto& outer = rings.front();
        if (outer.size() < 3) return;
        double best = 0;
        std::array<P, 3> t{};
        for (std::size_t j = 1; j + 1 < outer.size(); ++j)
            for (std::size_t k = j + 1; k < outer.size(); ++k) {
                const double a = std::fabs((outer[j].x - outer[0].x) * (outer[k].y - outer[0].y) -
                                           (outer[k].x - outer[0].x) * (outer[j].y - outer[0].y));
                if (a > best) {
                    best = a;
                    t = {outer[0], outer[j], outer[k]};
                }
            }
        if (best < 1e-9) return;
        const double det = (t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[2].x - t[0].x) * (t[1].y - t[0].y);
        const double qa = ((t[1].q - t[0].q) * (t[2].y - t[0].y) - (t[2].q - t[0].q) * (t[1].y - t[0].y)) / det;
        const double qb = ((t[2].q - t[0].q) * (t[1].x - t[0].x) - (t[1].q - t[0].q) * (t[2].x - t[0].x)) / det;

        Coord3 n = f.normal ? body.normals[static_cast<std::size_t>(std::abs(f.normal) - 1)] : Coord3{0, 0, 1};
        if (f.normal < 0) n = scale(n, -1);
        const double light = 0.35 + 0.65 * std::max(0.0, dot(unit(n), sun_));
        const auto channel = [&](double c) { return static_cast<std::uint8_t>(std::clamp(c * light, 0.0, 1.0) * 255 + 0.5); };
        const std::uint8_t r = channel(body.colour.r), g = channel(body.colour.g), b = channel(body.colour.b);

        double yMin = 1e300, yMax = -1e300;
        for (const auto& ring : rings)
            for (const auto& p : ring) {
                yMin = std::min(yMin, p.y);
                yMax = std::max(yMax, p.y);
            }
        const int y0 = std::max(0, static_cast<int>(std::floor(yMin))), y1 = std::min(h_ - 1, static_cast<int>(std::ceil(yMax)));
        std::vector<double> xs;
        for (int y = y0; y <= y1; ++y) {
            const double sy = y + 0.5;
            xs.clear();
            for (const auto& ring : rings)
                for (std::size_t i = 0; i < ring.size(); ++i) {
                    const P& a = ring[i];
                    const P& c = ring[(i + 1) % ring.size()];
                    if ((a.y <= sy) == (c.y <= sy)) continue;
                    xs.push_back(a.x + (sy - a.y) * (c.x - a.x) / (c.y - a.y));
                }
            std::sort(xs.begin(), xs.end());
            for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
                const int x0 = std::max(0, static_cast<int>(std::ceil(xs[i] - 0.5)));
                const int x1 = std::min(w_ - 1, static_cast<int>(std::floor(xs[i + 1] - 0.5)));
                for (int x = x0; x <= x1; ++x) {
                    const double q = t[0].q + qa * (x + 0.5 - t[0].x) + qb * (sy - t[0].y);
                    const std::size_t at = static_cast<std::size_t>(y) * w_ + x;
                    if (q <= depth_[at]) continue;
                    depth_[at] = q;
                    rgb_[at * 3] = r;
                    rgb_[at * 3 + 1] = g;
                    rgb_[at * 3 + 2] = b;
                }
            }
        }
    }

    int w_, h_;
    std::vector<std::uint8_t> rgb_;
    std::vector<double> depth_;
    Coord3 eye_, forward_, right_, up_, centre_;
    bool perspective_ = true;
    double focal_ = 1, pixelsPerMetre_ = 1;
    Coord3 sun_;
};

}  // namespace

Answer<std::vector<Body3D>> View3D::bodies() const {
    auto call = s_.enter("view3D.bodies");
    if (call.refusal) return std::unexpected(call.refusal);
    return visibleBodies(s_);
}

Answer<Body3D> View3D::body(const Guid& element) const {
    auto call = s_.enter("view3D.body", element.text());
    if (call.refusal) return std::unexpected(call.refusal);
    const Element* e = s_.elements.find(element);
    if (!e) return std::unexpected(call.done(kErrNoSuchElement));
    auto b = detail::bodyOf(s_, *e);
    if (!b) return std::unexpected(call.done(kErrWrongType));
    return std::move(*b);
}

Camera3D View3D::camera() const { return s_.view.camera; }

Code View3D::setCamera(const Camera3D& camera, bool switchMode) {
    auto call = s_.enter("view3D.setCamera", camera.perspective ? "perspective" : "parallel");
    if (call.refusal) return call.refusal;
    if (!(camera.viewCone > 0 && camera.viewCone < 3.14159)) return call.done(kErrBadParameter);
    Camera3D c = camera;
    if (c.perspective != s_.view.camera.perspective && !switchMode) c.perspective = s_.view.camera.perspective;
    if (s_.view.stayParallel && c.perspective && !s_.view.camera.perspective) c.perspective = false;
    s_.view.camera = c;
    return call.done(kOk);
}

void View3D::setStayParallel(bool on) { s_.view.stayParallel = on; }

Sun3D View3D::sun() const { return s_.view.sun; }

Code View3D::setSun(const Sun3D& sun) {
    auto call = s_.enter("view3D.setSun");
    if (call.refusal) return call.refusal;
    if (sun.altitude < -1.5707963267948966 || sun.altitude > 1.5707963267948966) return call.done(kErrBadParameter);
    s_.view.sun = sun;
    return call.done(kOk);
}

Window3D View3D::window() const { return s_.view.window; }

Code View3D::setWindow(const Window3D& window) {
    auto call = s_.enter("view3D.setWindow", std::to_string(window.width) + "x" + std::to_string(window.height));
    if (call.refusal) return call.refusal;
    if (window.width < 1 || window.width > 32000 || window.height < 1 || window.height > 32000)
        return call.done(kErrBadParameter);
    s_.view.window = window;
    return call.done(kOk);
}

Code View3D::fit() {
    auto call = s_.enter("view3D.fit");
    if (call.refusal) return call.refusal;
    const Bounds3 b = boundsOf(visibleBodies(s_));
    if (b.empty()) return call.done(kOk);
    const Coord3 centre{(b.lo.x + b.hi.x) / 2, (b.lo.y + b.hi.y) / 2, (b.lo.z + b.hi.z) / 2};
    const double radius = std::max(0.5, std::sqrt(dot(sub(b.hi, b.lo), sub(b.hi, b.lo))) / 2);
    Coord3 dir = sub(s_.view.camera.position, s_.view.camera.target);
    if (dot(dir, dir) < 1e-12) dir = {-1, -1, 1};
    dir = unit(dir);
    // The narrower of the horizontal and the vertical field of view decides the distance.
    const double h = std::clamp(s_.view.camera.viewCone, 0.1, 3.0) / 2;
    const double v = std::atan(std::tan(h) * s_.view.window.height / std::max<double>(1, s_.view.window.width));
    const double distance = radius / std::sin(std::min(h, v)) * 1.05;
    s_.view.camera.target = centre;
    s_.view.camera.position = {centre.x + dir.x * distance, centre.y + dir.y * distance, centre.z + dir.z * distance};
    s_.view.camera.distance = distance;
    return call.done(kOk);
}

Code View3D::rebuild(bool regenerate) {
    auto call = s_.enter("view3D.rebuild", regenerate ? "regenerate" : "");
    if (call.refusal) return call.refusal;
    ++s_.view.rebuilds;
    return call.done(kOk);
}

std::size_t View3D::rebuildCount() const { return s_.view.rebuilds; }

Code View3D::saveImage(const std::filesystem::path& file, ImageFormat format) {
    auto call = s_.enter("view3D.saveImage", file.string());
    if (call.refusal) return call.refusal;
    const auto bodies = visibleBodies(s_);
    Raster raster(s_.view.window.width, s_.view.window.height, s_.view.camera, s_.view.sun, boundsOf(bodies));
    for (const auto& b : bodies) raster.draw(b);
    return call.done(detail::writeImage(file, format, s_.view.window.width, s_.view.window.height, raster.rgb()));
}

WindowKind View3D::currentWindow() const { return s_.view.current; }

Code View3D::switchWindow(WindowKind kind) {
    auto call = s_.enter("view3D.switchWindow", std::to_string(static_cast<int>(kind)));
    if (call.refusal) return call.refusal;
    s_.view.current = kind;
    return call.done(kOk);
}

Code View3D::zoom(const Box& box) {
    auto call = s_.enter("view3D.zoom");
    if (call.refusal) return call.refusal;
    if (!(box.xMax > box.xMin) || !(box.yMax > box.yMin)) return call.done(kErrBadParameter);
    s_.view.zoom = box;
    return call.done(kOk);
}

Code View3D::zoomToFit() {
    auto call = s_.enter("view3D.zoomToFit");
    if (call.refusal) return call.refusal;
    Box b{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (const auto& [seq, e] : s_.elements.rows()) {
        if (!onVisibleLayer(s_, e)) continue;
        auto bb = s_.elementsService.bounds3D(e.guid);
        if (!bb) continue;
        b = {std::min(b.xMin, bb->xMin), std::min(b.yMin, bb->yMin), std::max(b.xMax, bb->xMax), std::max(b.yMax, bb->yMax)};
    }
    if (b.xMin <= b.xMax) {
        const double m = std::max({1.0, (b.xMax - b.xMin) * 0.05, (b.yMax - b.yMin) * 0.05});
        s_.view.zoom = {b.xMin - m, b.yMin - m, b.xMax + m, b.yMax + m};
    }
    return call.done(kOk);
}

Box View3D::lastZoom() const { return s_.view.zoom; }

}  // namespace QV::Host
