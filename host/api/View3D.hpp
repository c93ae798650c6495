#pragma once
// The 3D side of the model: bodies derived from element geometry, the 3D window with its camera,
// sun and size, and pictures of it written as real PNG or JPEG files of the window's size. Also
// the plan window's current kind and zoom, which the 3D framing switches between.

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "api/Codes.hpp"
#include "api/ElementTypes.hpp"
#include "api/Geometry.hpp"
#include "api/Values.hpp"

namespace QV::Host {

namespace detail {
struct State;
}

// A polyhedral body. Edges join two vertices (0-based); a face lists signed 1-based edge
// references (negative: the edge runs backwards) with 0 between its rings, the first ring
// outer; a face's normal is normals[|normal|-1], reversed when `normal` is negative.
struct Body3D {
    struct Face {
        std::vector<std::int32_t> edges;
        std::int32_t normal = 0;
        std::int32_t material = 0;   // surface attribute index, 0: the element's own colour
    };
    Guid element;
    ElementType type = ElementType::None;
    std::array<double, 12> transform{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};  // 3×4, row by row
    std::vector<Coord3> vertices;
    std::vector<std::array<std::int32_t, 2>> edges;
    std::vector<Coord3> normals;
    std::vector<Face> faces;
    Colour colour{0.75, 0.75, 0.75};
};

struct Camera3D {
    bool perspective = true;
    Coord3 position{-30, -30, 30};
    Coord3 target{0, 0, 0};
    double viewCone = 1.0471975511965976;   // horizontal field of view, radians
    double roll = 0;
    double distance = 0;                    // parallel views: distance of the eye
    double azimuth = 0;                     // view direction, radians from the x axis
    std::int16_t parallelMode = 0;
    std::array<double, 12> parallelTransform{};
};

struct Sun3D {
    double azimuth = 3.9269908169872414;    // radians from the x axis
    double altitude = 0.7853981633974483;   // radians above the horizon
};

struct Window3D {
    std::int16_t leading = 0;
    std::int16_t width = 1024;              // pixels, 1 … 32000
    std::int16_t height = 768;
    std::uint8_t flag = 0;
    std::array<double, 4> scaled{};         // settings that scale with the width
};

enum class WindowKind : std::int16_t { FloorPlan = 1, Section = 2, Layout = 3, Model3D = 4, Master = 5 };
enum class ImageFormat : std::uint8_t { Png = 0, Jpeg = 1 };

class View3D {
public:
    explicit View3D(detail::State& s) : s_(s) {}

    // Bodies of every element with a 3D shape on a visible layer, in element order.
    Answer<std::vector<Body3D>> bodies() const;
    Answer<Body3D> body(const Guid& element) const;          // kErrWrongType for 2D elements

    Camera3D camera() const;
    // Switching between perspective and parallel needs `switchMode`; without it the projection
    // stays. With `stayParallel` set (tests), a perspective request is answered kOk but ignored.
    Code setCamera(const Camera3D& camera, bool switchMode);
    void setStayParallel(bool on);
    Sun3D sun() const;
    Code setSun(const Sun3D& sun);
    Window3D window() const;
    Code setWindow(const Window3D& window);                  // kErrBadParameter out of 1 … 32000
    // Aims the camera at the visible bodies (keeps the direction and projection).
    Code fit();
    Code rebuild(bool regenerate);
    std::size_t rebuildCount() const;

    // Renders the 3D window at its size and writes it (true colour).
    Code saveImage(const std::filesystem::path& file, ImageFormat format);

    WindowKind currentWindow() const;
    Code switchWindow(WindowKind kind);
    Code zoom(const Box& box);                               // the plan window's visible area
    Code zoomToFit();
    Box lastZoom() const;

private:
    detail::State& s_;
};

}  // namespace QV::Host
