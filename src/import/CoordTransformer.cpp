#include "import/CoordTransformer.hpp"

#include <cmath>
#include <string>

#include <proj.h>

#include "import/MapVertices.hpp"

namespace QV::Core::Geom {

namespace {

PJ_CONTEXT* asContext(void* p) { return static_cast<PJ_CONTEXT*>(p); }

std::string stepContext(const char* step, std::string_view source, std::string_view target) {
    std::string where = "CoordTransformer::transform(";
    where += step;
    where += ' ';
    where += source;
    where += "->";
    where += target;
    where += ')';
    return where;
}

Error projError(PJ_CONTEXT* ctx, int errorNumber, std::string where) {
    const char* text = proj_context_errno_string(ctx, errorNumber);
    std::string message = (text && *text) ? std::string(text) : std::string("PROJ error");
    std::optional<std::int32_t> native;
    if (errorNumber != 0) native = errorNumber;
    return Error(ErrorCode::Proj, std::move(message), std::move(where), native);
}

struct OperationGuard {
    PJ* op = nullptr;
    ~OperationGuard() {
        if (op) proj_destroy(op);
    }
};

}  // namespace

CoordTransformer::CoordTransformer() : ctx_(proj_context_create()) {}

CoordTransformer::CoordTransformer(NoContext) {}

CoordTransformer::~CoordTransformer() { release(); }

void CoordTransformer::release() noexcept {
    // Operations belong to the context: they go first.
    for (auto& [key, op] : ops_) proj_destroy(static_cast<PJ*>(op));
    ops_.clear();
    if (ctx_) proj_context_destroy(asContext(ctx_));
    ctx_ = nullptr;
}

CoordTransformer::CoordTransformer(CoordTransformer&& other) noexcept
    : ctx_(std::exchange(other.ctx_, nullptr)), ops_(std::move(other.ops_)) {
    other.ops_.clear();
}

CoordTransformer& CoordTransformer::operator=(CoordTransformer&& other) noexcept {
    if (this != &other) {
        release();
        ctx_ = std::exchange(other.ctx_, nullptr);
        ops_ = std::move(other.ops_);
        other.ops_.clear();
    }
    return *this;
}

Status CoordTransformer::transform(Geometry& g, std::string_view source, std::string_view target) {
    if (g.isEmpty()) return {};
    if (!ctx_)
        return fail(ErrorCode::Proj, "PROJ context not initialized", "CoordTransformer::transform");
    PJ_CONTEXT* ctx = asContext(ctx_);

    std::pair<std::string, std::string> key{std::string(source), std::string(target)};
    PJ* operation = nullptr;
    if (auto found = ops_.find(key); found != ops_.end()) {
        operation = static_cast<PJ*>(found->second);
    } else {
        OperationGuard raw;
        raw.op = proj_create_crs_to_crs(ctx, key.first.c_str(), key.second.c_str(), nullptr);
        if (!raw.op)
            return fail(projError(ctx, proj_context_errno(ctx), stepContext("create", source, target)));
        operation = proj_normalize_for_visualization(ctx, raw.op);
        if (!operation)
            return fail(projError(ctx, proj_context_errno(ctx), stepContext("normalize", source, target)));
        ops_.emplace(std::move(key), operation);
    }

    // A kept operation remembers the error of its last use.
    proj_errno_reset(operation);
    bool allFinite = true;
    // A vertex that PROJ cannot place keeps its infinite or NaN answer; the walk goes on so that
    // PROJ's error number, when it set one, names the cause.
    Geometry moved = mapVertices(g, [&](std::pair<double, double> v) {
        PJ_COORD c = proj_trans(operation, PJ_FWD, proj_coord(v.first, v.second, 0, 0));
        double x = c.xy.x;
        double y = c.xy.y;
        if (!std::isfinite(x) || !std::isfinite(y)) allFinite = false;
        return std::pair<double, double>(x, y);
    });

    if (int err = proj_errno(operation); err != 0)
        return fail(projError(ctx, err, stepContext("reproject", source, target)));
    if (!allFinite)
        return fail(ErrorCode::Proj,
                    "coordinate transform produced a non-finite result (vertex outside the projection domain)",
                    stepContext("reproject", source, target));
    g = std::move(moved);
    return {};
}

}  // namespace QV::Core::Geom
