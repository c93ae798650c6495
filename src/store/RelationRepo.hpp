#pragma once
// Relations between features, kept in `qv_relations`: authored ones (entered by a user or a
// service) and derived ones (recomputed from the features; store/DerivedRelations.hpp). Free
// functions on an open connection; no transaction of their own. Reads come back in `rel_id` order.

#include <string>
#include <vector>

#include "core/Error.hpp"
#include "core/Uuid.hpp"
#include "store/SqliteDb.hpp"

namespace QV::Store {

// One relation between two features.
struct Relation {
    std::string kind;        // rel_kind, e.g. "rlu_of_zone"
    Core::Uuid src;          // src_uuid
    Core::Uuid dst;          // dst_uuid
    bool authored = false;   // origin "authored" / "derived"
    std::string derivation;  // NULL in the table when empty
    friend bool operator==(const Relation&, const Relation&) = default;
};

namespace RelationRepo {

// Relations whose source (destination) is the feature.
Core::Result<std::vector<Relation>> bySrc(SqliteDb& db, const Core::Uuid& feature);
Core::Result<std::vector<Relation>> byDst(SqliteDb& db, const Core::Uuid& feature);

// Steps a prepared select of the five columns kind, source, destination, origin, derivation to its
// end. A failing step or a stored UUID that does not parse ends the read with that error alone.
Core::Result<std::vector<Relation>> readRows(SqliteStmt& stmt);

// Deletes the rows of origin 'derived' whose kind is in the list; authored rows stay. An empty
// list runs no statement.
Core::Status deleteDerived(SqliteDb& db, const std::vector<std::string>& kinds);

// One row: gen_at_derivation NULL, meta '{}'. Duplicates are not prevented.
Core::Status insert(SqliteDb& db, const Relation& relation);

}  // namespace RelationRepo

}  // namespace QV::Store
