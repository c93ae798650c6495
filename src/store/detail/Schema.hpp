#pragma once
// The SQL of the working store's layout: creation scripts in creation order, the results view,
// the schema probe and the one migration.

#include <array>
#include <string_view>

namespace QV::Store::detail {

// Run one after another inside the schema transaction; the settings row follows them.
extern const std::array<std::string_view, 9> kCreateScripts;
extern const std::string_view kSchemaVersionRow;
extern const std::string_view kSchemaProbe;
// Dropped and created again on every opening.
extern const std::string_view kResultsViewScript;
extern const std::string_view kMigrationProbe;
extern const std::string_view kMigrationAddRazaM;
// Created on every opening when missing (a store made before it existed gets it then).
extern const std::string_view kLinkPartsScript;
extern const std::string_view kJournalOutboxScript;

}  // namespace QV::Store::detail
