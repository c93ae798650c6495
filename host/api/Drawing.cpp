#include "api/Drawing.hpp"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace QV::Host {

struct DrawingContext::Impl {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    Rgba fore;
    std::vector<std::string> ops;
    ~Impl() {
        if (cr) cairo_destroy(cr);
        if (surface) cairo_surface_destroy(surface);
    }
    void colour(Rgba c) { cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0); }
    void font(double size, bool bold) {
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                               bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, size);
    }
};

DrawingContext::DrawingContext(int width, int height) : impl_(std::make_unique<Impl>()) {
    impl_->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, width), std::max(1, height));
    impl_->cr = cairo_create(impl_->surface);
}

DrawingContext::~DrawingContext() = default;
DrawingContext::DrawingContext(DrawingContext&&) noexcept = default;
DrawingContext& DrawingContext::operator=(DrawingContext&&) noexcept = default;

int DrawingContext::width() const { return cairo_image_surface_get_width(impl_->surface); }
int DrawingContext::height() const { return cairo_image_surface_get_height(impl_->surface); }

void DrawingContext::setAntialias(bool on) {
    cairo_set_antialias(impl_->cr, on ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    impl_->ops.push_back(on ? "antialias on" : "antialias off");
}

void DrawingContext::fillRect(double left, double top, double right, double bottom, Rgba colour) {
    impl_->colour(colour);
    cairo_rectangle(impl_->cr, left, top, right - left, bottom - top);
    cairo_fill(impl_->cr);
    impl_->ops.push_back("fillRect");
}

void DrawingContext::setForeColour(Rgba colour) { impl_->fore = colour; }
void DrawingContext::setLineWidth(double width) { cairo_set_line_width(impl_->cr, width); }
void DrawingContext::setLineCap(int cap) {
    cairo_set_line_cap(impl_->cr, cap == 1 ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
}
void DrawingContext::moveTo(double x, double y) { cairo_move_to(impl_->cr, x, y); }

void DrawingContext::lineTo(double x, double y) {
    double cx = x, cy = y;
    if (cairo_has_current_point(impl_->cr)) cairo_get_current_point(impl_->cr, &cx, &cy);
    impl_->colour(impl_->fore);
    cairo_line_to(impl_->cr, x, y);
    cairo_stroke(impl_->cr);
    cairo_move_to(impl_->cr, x, y);
    impl_->ops.push_back("line");
}

void DrawingContext::polygon(const std::vector<Coord>& points, Rgba a, Rgba b, Coord from, Coord to) {
    if (points.size() < 3) return;
    cairo_pattern_t* p = cairo_pattern_create_linear(from.x, from.y, to.x, to.y);
    cairo_pattern_add_color_stop_rgba(p, 0, a.r / 255.0, a.g / 255.0, a.b / 255.0, a.a / 255.0);
    cairo_pattern_add_color_stop_rgba(p, 1, b.r / 255.0, b.g / 255.0, b.b / 255.0, b.a / 255.0);
    cairo_new_path(impl_->cr);
    cairo_move_to(impl_->cr, points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i) cairo_line_to(impl_->cr, points[i].x, points[i].y);
    cairo_close_path(impl_->cr);
    cairo_set_source(impl_->cr, p);
    cairo_fill(impl_->cr);
    cairo_pattern_destroy(p);
    impl_->ops.push_back("polygon");
}

void DrawingContext::drawText(const std::string& text, double size, bool bold, double x, double y, Rgba colour) {
    impl_->font(size, bold);
    impl_->colour(colour);
    cairo_move_to(impl_->cr, x, y);
    cairo_show_text(impl_->cr, text.c_str());
    cairo_new_path(impl_->cr);
    impl_->ops.push_back("text " + text);
}

TextSize DrawingContext::measureText(const std::string& text, double size, bool bold) const {
    impl_->font(size, bold);
    cairo_text_extents_t te;
    cairo_font_extents_t fe;
    cairo_text_extents(impl_->cr, text.c_str(), &te);
    cairo_font_extents(impl_->cr, &fe);
    return TextSize{te.x_advance, fe.ascent + fe.descent, fe.ascent, fe.descent};
}

void DrawingContext::saveClip() { cairo_save(impl_->cr); }
void DrawingContext::clipToRect(double left, double top, double right, double bottom) {
    cairo_rectangle(impl_->cr, left, top, right - left, bottom - top);
    cairo_clip(impl_->cr);
}
void DrawingContext::restoreClip() { cairo_restore(impl_->cr); }

namespace {

struct PngReader {
    const std::vector<std::uint8_t>* bytes;
    std::size_t at = 0;
};

cairo_status_t readPng(void* closure, unsigned char* data, unsigned int length) {
    auto* r = static_cast<PngReader*>(closure);
    if (r->at + length > r->bytes->size()) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, r->bytes->data() + r->at, length);
    r->at += length;
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

Code DrawingContext::drawPng(const std::vector<std::uint8_t>& png, double x, double y, double scale) {
    PngReader reader{&png};
    cairo_surface_t* img = cairo_image_surface_create_from_png_stream(readPng, &reader);
    if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(img);
        return kErrBadParameter;
    }
    cairo_save(impl_->cr);
    cairo_translate(impl_->cr, x, y);
    cairo_scale(impl_->cr, scale, scale);
    cairo_set_source_surface(impl_->cr, img, 0, 0);
    cairo_paint(impl_->cr);
    cairo_restore(impl_->cr);
    cairo_surface_destroy(img);
    impl_->ops.push_back("image");
    return kOk;
}

Code DrawingContext::writePng(const std::filesystem::path& file) const {
    cairo_surface_flush(impl_->surface);
    return cairo_surface_write_to_png(impl_->surface, file.c_str()) == CAIRO_STATUS_SUCCESS ? kOk : kErrFileIo;
}

namespace {

cairo_status_t appendPng(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::vector<std::uint8_t> DrawingContext::pngBytes() const {
    cairo_surface_flush(impl_->surface);
    std::vector<std::uint8_t> out;
    if (cairo_surface_write_to_png_stream(impl_->surface, appendPng, &out) != CAIRO_STATUS_SUCCESS) return {};
    return out;
}

Rgba DrawingContext::pixel(int x, int y) const {
    cairo_surface_flush(impl_->surface);
    if (x < 0 || y < 0 || x >= width() || y >= height()) return {};
    const unsigned char* data = cairo_image_surface_get_data(impl_->surface);
    const int stride = cairo_image_surface_get_stride(impl_->surface);
    std::uint32_t v;
    std::memcpy(&v, data + y * stride + x * 4, 4);
    const std::uint8_t a = static_cast<std::uint8_t>(v >> 24);
    auto un = [a](std::uint32_t c) {  // cairo keeps premultiplied colour
        return static_cast<std::uint8_t>(a ? std::min<std::uint32_t>(255, (c * 255 + a / 2) / a) : 0);
    };
    return Rgba{un((v >> 16) & 0xFF), un((v >> 8) & 0xFF), un(v & 0xFF), a};
}

const std::vector<std::string>& DrawingContext::recorded() const { return impl_->ops; }

void DrawingContext::releaseFontCaches() {
    cairo_debug_reset_static_data();
    FcFini();
}

namespace {
std::atomic<bool> gDarkMode{false};
}  // namespace

bool isDarkMode() { return gDarkMode.load(std::memory_order_relaxed); }
void setDarkMode(bool dark) { gDarkMode.store(dark, std::memory_order_relaxed); }

}  // namespace QV::Host
