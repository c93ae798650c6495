#pragma once
// Views of a staged deliverable that the ZIP rules share: the planned archive entry names and
// what lies in them (root, top-level names, permit documents, PDFs, GeoPackages).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/ExportStage.hpp"

namespace QV::Rules::Exec::Zip {

// The names ZipPlan plans for the stage with an empty folder tree, in plan order; empty when
// planning fails.
std::vector<std::string> plannedEntryNames(const Core::Export::ExportStage& stage);
// Component n (from 0) of a name split at '/'; empty when there are fewer than n separators.
std::string pathComponent(std::string_view name, std::size_t n);
// Empty texts and repeats dropped, first occurrences kept in order.
std::vector<std::string> distinctNonEmpty(const std::vector<std::string>& texts);
std::vector<std::string> rootNames(const std::vector<std::string>& entries);
std::vector<std::string> topLevelNames(const std::vector<std::string>& entries);
// After the second '/' (after the first when there is one only; the whole name without any).
std::string nameBelowTopFolder(std::string_view name);
// Names below the top folder that begin with the stage's permit prefix, distinct.
std::vector<std::string> avizeNames(const Core::Export::ExportStage& stage, const std::vector<std::string>& entries);
std::string baseName(std::string_view name);
// Base names of the entries ending in ".pdf" (lower case), repeats kept.
std::vector<std::string> pdfBaseNames(const std::vector<std::string>& entries);
// Last components of the staged files' relative paths ending in ".gpkg" (lower case).
std::vector<std::string> stagedGpkgNames(const Core::Export::ExportStage& stage);
// The staged file's name: the last component of its relative path ('/' or '\').
std::string stagedFileName(const Core::Export::ExportStage::StagedFile& file);

// One or more ASCII digits and nothing else, fitting 64 bits; nothing otherwise.
std::optional<std::int64_t> parseCount(std::string_view text);

bool endsWith(std::string_view text, std::string_view suffix);
bool endsWithIgnoreCase(std::string_view text, std::string_view suffix);

// The first n bytes of a file (fewer when it is shorter); nothing when it cannot be opened.
std::optional<std::string> readFileHead(const std::filesystem::path& path, std::size_t n);

// Python's repr of a text: single quotes unless the text holds a ' and no ", backslash and the
// chosen quote escaped.
std::string reprQuote(std::string_view text);
std::string reprList(const std::vector<std::string>& texts);

}  // namespace QV::Rules::Exec::Zip
