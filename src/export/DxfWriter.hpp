#pragma once
// Plan features written to a DXF drawing (AutoCAD 2004, "AC1018") through GDAL's DXF driver, for
// the selection export. Every ring of a feature becomes one line entity (every part of a point
// feature one point), on the DXF layer named after the feature's store layer; attributes are not
// written. The driver builds the file around our own header and trailer templates, written into a
// fresh temporary folder for each call.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Error.hpp"
#include "store/Feature.hpp"

namespace QV::Core::Export {

// The entities written. The drawing is built under the destination's name followed by
// ".partial" and moved over the destination only once GDAL has closed it, so that a failure
// leaves an earlier file of that name as it was (and no partial file). Failures: code 3 with
// GDAL's last message (context "writeSelectionDxf" and the step in parentheses), code 1 when the
// templates or the finished file cannot be placed.
Result<std::uint64_t> writeSelectionDxf(const std::filesystem::path& destination,
                                        const std::vector<Model::Feature>& features);

// The header template ("header.dxf": SECTION HEADER … up to SECTION ENTITIES) and the trailer
// template ("trailer.dxf": ENDSEC, the OBJECTS section and EOF), line feeds only.
const std::string& dxfHeaderTemplate();
const std::string& dxfTrailerTemplate();

// Writes the text in binary mode (line feeds stay single bytes), truncating an existing file;
// answers whether the stream stayed good.
bool writeTextFile(const std::filesystem::path& path, const std::string& text);
// Removes the folder with everything in it; never fails and reports nothing.
void removeTempFolder(const std::filesystem::path& path);

}  // namespace QV::Core::Export
