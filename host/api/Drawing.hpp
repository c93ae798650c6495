#pragma once
// Drawing contexts for custom-drawn palettes: lines, filled rectangles and gradient polygons,
// text with its measurements, clipping and images, drawn with cairo into a picture that can be
// written as PNG. Every call is also recorded, for tests that check what was drawn.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "api/Codes.hpp"
#include "api/Geometry.hpp"

namespace QV::Host {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

struct TextSize {
    double width = 0, height = 0, ascent = 0, descent = 0;
};

class DrawingContext {
public:
    DrawingContext(int width, int height);
    ~DrawingContext();
    DrawingContext(DrawingContext&&) noexcept;
    DrawingContext& operator=(DrawingContext&&) noexcept;
    DrawingContext(const DrawingContext&) = delete;
    DrawingContext& operator=(const DrawingContext&) = delete;

    int width() const;
    int height() const;

    void setAntialias(bool on);
    void fillRect(double left, double top, double right, double bottom, Rgba colour);
    void setForeColour(Rgba colour);
    void setLineWidth(double width);
    void setLineCap(int cap);                 // 0 butt, 1 round
    void moveTo(double x, double y);
    void lineTo(double x, double y);          // draws from the current point
    // A polygon filled with a linear gradient from `from` (colour a) to `to` (colour b).
    void polygon(const std::vector<Coord>& points, Rgba a, Rgba b, Coord from, Coord to);
    // Text with its baseline at y. Sizes are in pixels; `bold` picks the bold face.
    void drawText(const std::string& text, double size, bool bold, double x, double y, Rgba colour);
    TextSize measureText(const std::string& text, double size, bool bold) const;
    void saveClip();
    void clipToRect(double left, double top, double right, double bottom);
    void restoreClip();
    // A PNG picture drawn at (x, y), scaled; kErrBadParameter when the bytes are no PNG.
    Code drawPng(const std::vector<std::uint8_t>& png, double x, double y, double scale = 1);

    Code writePng(const std::filesystem::path& file) const;
    // The same PNG picture in memory, for a viewer that shows it elsewhere; empty when cairo
    // cannot encode it.
    std::vector<std::uint8_t> pngBytes() const;
    // The colour of one pixel (for tests).
    Rgba pixel(int x, int y) const;
    const std::vector<std::string>& recorded() const;

    // Frees cairo's and fontconfig's process-wide font caches, so that a leak checker sees none.
    // Only at the end of a process, after every context is gone.
    static void releaseFontCaches();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The host's appearance: true while it shows its dark theme. One setting for the whole process, as
// the host has it; custom palettes read it when they pick their colours. Off at start.
bool isDarkMode();
void setDarkMode(bool dark);

}  // namespace QV::Host
