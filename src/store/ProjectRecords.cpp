#include "store/ProjectRecords.hpp"

#include <utility>

#include "core/Cbor.hpp"

namespace QV::Core::Model {

namespace {

template <class T>
std::unexpected<Error> passOn(Result<T>& r) {
    return std::unexpected(std::move(r.error()));
}

std::unexpected<Error> passOn(Status& r) { return std::unexpected(std::move(r.error())); }

// Reads a text value into `out`.
Status readTextInto(Cbor::Reader& r, std::string& out) {
    auto v = r.readText();
    if (!v) return passOn(v);
    out = std::move(*v);
    return {};
}

// "v": an unsigned integer whose value is not looked at.
Status readVersion(Cbor::Reader& r) {
    auto v = r.readUInt();
    if (!v) return passOn(v);
    return {};
}

// ---- the administrative unit's geometry ----

Error anchorError(std::string message) {
    return Error(ErrorCode::Parse, std::move(message), "UatAnchor::fromCbor");
}

using Parts = std::vector<Geom::Part>;

void writeGeometry(Cbor::Writer& w, const Geom::Geometry& g) {
    w.beginArray(2);
    w.writeUInt(static_cast<std::uint64_t>(g.kind()));
    if (g.kind() == Geom::Kind::LineString && g.parts().empty()) {
        // The empty line holds no part; its reader wants the path, so it is written as one empty path.
        w.beginArray(1);
        w.beginArray(1);
        w.beginArray(0);
        return;
    }
    w.beginArray(g.parts().size());
    for (const auto& part : g.parts()) {
        w.beginArray(part.size());
        for (const auto& ring : part) {
            w.beginArray(ring.size());
            for (const auto& p : ring) {
                w.beginArray(2);
                w.writeDouble(p.x);
                w.writeDouble(p.y);
            }
        }
    }
}

Result<Geom::Geometry> partsFromCbor(Geom::Kind kind, Parts parts) {
    using Geom::Geometry;
    using Geom::Kind;
    const auto firstRing = [](Geom::Part& part) -> Geom::Ring* { return part.empty() ? nullptr : &part.front(); };
    switch (kind) {
        case Kind::Point: {
            Geom::Ring* ring = parts.empty() ? nullptr : firstRing(parts.front());
            if (ring == nullptr || ring->empty()) return std::unexpected(anchorError("point geometry missing its vertex"));
            return Geometry::fromPoint(ring->front());
        }
        case Kind::LineString: {
            Geom::Ring* ring = parts.empty() ? nullptr : firstRing(parts.front());
            if (ring == nullptr) return std::unexpected(anchorError("linestring geometry missing its path"));
            return Geometry::fromLine(std::move(*ring));
        }
        case Kind::Polygon:
            if (parts.empty()) return Geometry(Kind::Polygon, {});
            return Geometry::fromRings(std::move(parts.front()));
        case Kind::MultiPoint:
        case Kind::MultiLineString:
        case Kind::MultiPolygon: {
            std::vector<Geometry> pieces;
            pieces.reserve(parts.size());
            for (auto& part : parts) {
                Geom::Ring* ring = firstRing(part);
                if (kind == Kind::MultiPoint) {
                    if (ring == nullptr || ring->empty())
                        return std::unexpected(anchorError("multipoint part missing its vertex"));
                    pieces.push_back(Geometry::fromPoint(ring->front()));
                } else if (kind == Kind::MultiLineString) {
                    if (ring == nullptr) return std::unexpected(anchorError("multilinestring part missing its path"));
                    pieces.push_back(Geometry::fromLine(std::move(*ring)));
                } else {
                    pieces.push_back(Geometry::fromRings(std::move(part)));
                }
            }
            return Geometry::collect(kind, std::move(pieces));
        }
    }
    return std::unexpected(anchorError("geometry type out of range"));
}

Result<Geom::Geometry> geometryFromCbor(Cbor::Reader& r) {
    auto outer = r.expectArray();
    if (!outer) return passOn(outer);
    if (*outer != 2) return std::unexpected(anchorError("geometry must be [type, parts]"));
    auto kind = r.readUInt();
    if (!kind) return passOn(kind);
    if (*kind >= 6) return std::unexpected(anchorError("geometry type out of range"));

    // Every count below was checked by the reader against the bytes left, so the vectors grow
    // only as far as the input can fill them.
    auto partCount = r.expectArray();
    if (!partCount) return passOn(partCount);
    Parts parts;
    for (std::uint64_t i = 0; i < *partCount; ++i) {
        auto ringCount = r.expectArray();
        if (!ringCount) return passOn(ringCount);
        Geom::Part part;
        for (std::uint64_t j = 0; j < *ringCount; ++j) {
            auto vertexCount = r.expectArray();
            if (!vertexCount) return passOn(vertexCount);
            Geom::Ring ring;
            for (std::uint64_t k = 0; k < *vertexCount; ++k) {
                auto pair = r.expectArray();
                if (!pair) return passOn(pair);
                if (*pair != 2) return std::unexpected(anchorError("vertex must be [x, y]"));
                auto x = r.readDouble();
                if (!x) return passOn(x);
                auto y = r.readDouble();
                if (!y) return passOn(y);
                ring.push_back({*x, *y});
            }
            part.push_back(std::move(ring));
        }
        parts.push_back(std::move(part));
    }
    return partsFromCbor(static_cast<Geom::Kind>(*kind), std::move(parts));
}

}  // namespace

// ---- ProjectPins ----

std::vector<std::uint8_t> ProjectPins::toCbor(const ProjectPins& pins) {
    const bool link = !pins.legaturaNimbara.empty();
    const bool locality = !pins.localitateSiruta.empty();
    Cbor::Writer w;
    w.beginMap(10 + (link ? 1 : 0) + (locality ? 3 : 0));
    if (link) {
        w.writeText("legaturaNimbara");
        w.writeBytes(pins.legaturaNimbara);
    }
    if (locality) {
        w.writeText("localitateJudet");
        w.writeText(pins.localitateJudet);
        w.writeText("localitateSiruta");
        w.writeText(pins.localitateSiruta);
        w.writeText("localitateUat");
        w.writeText(pins.localitateUat);
    }
    w.writeText("projectGuid");
    w.writeBytes(pins.projectGuid.bytes());
    w.writeText("rulepackId");
    w.writeText(pins.rulepackId);
    w.writeText("schemaPackageId");
    w.writeText(pins.schemaPackageId);
    w.writeText("templateSha256");
    w.writeText(pins.templateSha256);
    w.writeText("templateUrl");
    w.writeText(pins.templateUrl);
    w.writeText("templateVersion");
    w.writeText(pins.templateVersion);
    w.writeText("uatAnchorProvenance");
    w.writeText(pins.uatAnchorProvenance);
    w.writeText("v");
    w.writeUInt(1);
    w.writeText("validatorLine");
    w.writeText(pins.validatorLine);
    w.writeText("validatorVersionPassed");
    w.writeText(pins.validatorVersionPassed);
    return w.take();
}

Result<ProjectPins> ProjectPins::fromCbor(std::span<const std::uint8_t> bytes) {
    Cbor::Reader r(bytes);
    ProjectPins pins;
    Status read = Cbor::readRecordMap(r, [&](const std::string& key) -> Status {
        std::string* text = nullptr;
        if (key == "localitateJudet") text = &pins.localitateJudet;
        else if (key == "localitateSiruta") text = &pins.localitateSiruta;
        else if (key == "localitateUat") text = &pins.localitateUat;
        else if (key == "rulepackId") text = &pins.rulepackId;
        else if (key == "schemaPackageId") text = &pins.schemaPackageId;
        else if (key == "templateSha256") text = &pins.templateSha256;
        else if (key == "templateUrl") text = &pins.templateUrl;
        else if (key == "templateVersion") text = &pins.templateVersion;
        else if (key == "uatAnchorProvenance") text = &pins.uatAnchorProvenance;
        else if (key == "validatorLine") text = &pins.validatorLine;
        else if (key == "validatorVersionPassed") text = &pins.validatorVersionPassed;

        if (text != nullptr) return readTextInto(r, *text);
        if (key == "projectGuid") {
            auto b = r.readBytes();
            if (!b) return passOn(b);
            if (b->size() != 16)
                return std::unexpected(Error(ErrorCode::Parse, "projectGuid must be 16 bytes", "ProjectPins::fromCbor"));
            pins.projectGuid = Uuid::fromBytes(std::span<const std::uint8_t, 16>(b->data(), 16));
            return {};
        }
        if (key == "legaturaNimbara") {
            auto b = r.readBytes();
            if (!b) return passOn(b);
            pins.legaturaNimbara = std::move(*b);
            return {};
        }
        if (key == "v") return readVersion(r);
        return r.skip();
    });
    if (!read) return passOn(read);
    return pins;
}

// ---- ComplianceAnchor ----

std::vector<std::uint8_t> ComplianceAnchor::toCbor(const ComplianceAnchor& anchor) {
    Cbor::Writer w;
    w.beginMap(4);
    w.writeText("codZf");
    w.writeText(anchor.codZf);
    w.writeText("functiunePropusa");
    w.writeText(anchor.functiunePropusa);
    w.writeText("siruta");
    w.writeText(anchor.siruta);
    w.writeText("v");
    w.writeUInt(1);
    return w.take();
}

Result<ComplianceAnchor> ComplianceAnchor::fromCbor(std::span<const std::uint8_t> bytes) {
    Cbor::Reader r(bytes);
    ComplianceAnchor anchor;
    Status read = Cbor::readRecordMap(r, [&](const std::string& key) -> Status {
        if (key == "codZf") return readTextInto(r, anchor.codZf);
        if (key == "functiunePropusa") return readTextInto(r, anchor.functiunePropusa);
        if (key == "siruta") return readTextInto(r, anchor.siruta);
        if (key == "v") return readVersion(r);
        return r.skip();
    });
    if (!read) return passOn(read);
    return anchor;
}

// ---- UatAnchor ----

std::vector<std::uint8_t> UatAnchor::toCbor(const UatAnchor& anchor) {
    Cbor::Writer w;
    w.beginMap(5);
    w.writeText("fetchDate");
    w.writeText(anchor.fetchDate);
    w.writeText("geom");
    writeGeometry(w, anchor.geometry);
    w.writeText("provenance");
    w.writeText(anchor.provenance);
    w.writeText("siruta");
    w.writeText(anchor.siruta);
    w.writeText("v");
    w.writeUInt(1);
    return w.take();
}

Result<UatAnchor> UatAnchor::fromCbor(std::span<const std::uint8_t> bytes) {
    Cbor::Reader r(bytes);
    UatAnchor anchor;
    Status read = Cbor::readRecordMap(r, [&](const std::string& key) -> Status {
        if (key == "fetchDate") return readTextInto(r, anchor.fetchDate);
        if (key == "provenance") return readTextInto(r, anchor.provenance);
        if (key == "siruta") return readTextInto(r, anchor.siruta);
        if (key == "v") return readVersion(r);
        if (key == "geom") {
            auto g = geometryFromCbor(r);
            if (!g) return passOn(g);
            anchor.geometry = std::move(*g);
            return {};
        }
        return r.skip();
    });
    if (!read) return passOn(read);
    return anchor;
}

}  // namespace QV::Core::Model
