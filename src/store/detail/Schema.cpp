#include "store/detail/Schema.hpp"

namespace QV::Store::detail {

const std::array<std::string_view, 9> kCreateScripts = {
    // 1: template layers, columns, vocabularies, attribute index
    "CREATE TABLE qv_schema_layers ("
    " layer_id INTEGER PRIMARY KEY,"
    " name TEXT NOT NULL UNIQUE,"
    " geom_type TEXT,"
    " unit_group TEXT CHECK (unit_group IN ('ha', 'm2') OR unit_group IS NULL),"
    " plan_type TEXT NOT NULL,"
    " template_version TEXT NOT NULL,"
    " sort_order INTEGER NOT NULL);"
    "CREATE TABLE qv_schema_columns ("
    " layer_id INTEGER NOT NULL REFERENCES qv_schema_layers(layer_id),"
    " name TEXT NOT NULL,"
    " gdal_type TEXT NOT NULL,"
    " sql_decl TEXT NOT NULL,"
    " position INTEGER NOT NULL,"
    " vocab_key TEXT,"
    " calc_kind TEXT,"
    " join_key INTEGER NOT NULL DEFAULT 0,"
    " PRIMARY KEY (layer_id, name));"
    "CREATE TABLE qv_vocab ("
    " vocab_key TEXT NOT NULL,"
    " code TEXT NOT NULL,"
    " label TEXT,"
    " parent_code TEXT,"
    " extra TEXT,"
    " PRIMARY KEY (vocab_key, code));"
    "CREATE TABLE qv_attr_index ("
    " akey TEXT NOT NULL,"
    " aval TEXT,"
    " feature_uuid TEXT NOT NULL REFERENCES qv_features(feature_uuid) ON DELETE CASCADE,"
    " PRIMARY KEY (akey, aval, feature_uuid)) WITHOUT ROWID;",

    // 2: features
    "CREATE TABLE qv_features ("
    " pk INTEGER PRIMARY KEY,"
    " feature_uuid TEXT NOT NULL UNIQUE,"
    " layer_id INTEGER NOT NULL REFERENCES qv_schema_layers(layer_id),"
    " origin TEXT NOT NULL CHECK (origin IN ('element', 'regulation', 'context')),"
    " state TEXT NOT NULL DEFAULT 'active' CHECK (state IN ('active', 'orphaned')),"
    " geom BLOB,"
    " attrs TEXT NOT NULL DEFAULT '{}',"
    " calc TEXT NOT NULL DEFAULT '{}',"
    " geom_hash BLOB,"
    " attr_hash BLOB NOT NULL,"
    " content_hash BLOB NOT NULL,"
    " qv_gen INTEGER NOT NULL DEFAULT 1,"
    " last_validated_rulepack TEXT,"
    " styleKey INTEGER,"
    " shrunkGeom BLOB,"
    " shrunkGen INTEGER,"
    " shrunkParamsHash INTEGER,"
    " created_ts TEXT,"
    " created_author TEXT,"
    " source_kind TEXT,"
    " source_ref TEXT,"
    " orphaned_ts TEXT,"
    " updated_ts TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')));"
    "CREATE INDEX qv_features_layer ON qv_features(layer_id, state);",

    // 3: element links
    "CREATE TABLE qv_link ("
    " ac_guid TEXT PRIMARY KEY,"
    " feature_uuid TEXT NOT NULL REFERENCES qv_features(feature_uuid),"
    " part_index INTEGER NOT NULL DEFAULT 0,"
    " ud_generation INTEGER NOT NULL,"
    " last_flush_gen INTEGER NOT NULL);"
    "CREATE INDEX qv_link_uuid ON qv_link(feature_uuid, part_index);",

    // 4: validation runs
    "CREATE TABLE qv_validation_runs ("
    " run_id TEXT PRIMARY KEY,"
    " tier INTEGER NOT NULL CHECK (tier IN (0, 1, 2)),"
    " scope TEXT NOT NULL CHECK (scope IN ('incremental', 'full')),"
    " rulepack_id TEXT NOT NULL,"
    " template_version TEXT NOT NULL,"
    " validator_line TEXT,"
    " validator_version TEXT,"
    " gen_watermark INTEGER NOT NULL,"
    " started_ts TEXT NOT NULL,"
    " finished_ts TEXT,"
    " status TEXT NOT NULL CHECK (status IN ('running', 'green', 'blockers', 'error', 'aborted')),"
    " blocker_count INTEGER NOT NULL DEFAULT 0,"
    " warning_count INTEGER NOT NULL DEFAULT 0,"
    " archive_path TEXT);",

    // 5: validation results
    "CREATE TABLE qv_validation_results ("
    " result_id INTEGER PRIMARY KEY,"
    " run_id TEXT NOT NULL REFERENCES qv_validation_runs(run_id) ON DELETE CASCADE,"
    " numar_regula TEXT NOT NULL,"
    " tip_regula_id INTEGER,"
    " status TEXT NOT NULL CHECK (status IN ('Pass', 'Fail', 'Error')),"
    " alert TEXT NOT NULL CHECK (alert IN ('Blocker', 'Warning')),"
    " layer_name TEXT,"
    " feature_uuid TEXT,"
    " detail TEXT NOT NULL DEFAULT '{}',"
    " message TEXT NOT NULL,"
    " modificare TEXT,"
    " gen_at_eval INTEGER NOT NULL);"
    "CREATE INDEX qv_vr_run ON qv_validation_results(run_id);"
    "CREATE INDEX qv_vr_feature ON qv_validation_results(feature_uuid) WHERE feature_uuid IS NOT NULL;",

    // 6: relations
    "CREATE TABLE qv_relations ("
    " rel_id INTEGER PRIMARY KEY,"
    " rel_kind TEXT NOT NULL,"
    " src_uuid TEXT NOT NULL,"
    " dst_uuid TEXT NOT NULL,"
    " origin TEXT NOT NULL CHECK (origin IN ('derived', 'authored')),"
    " derivation TEXT,"
    " gen_at_derivation INTEGER,"
    " meta TEXT NOT NULL DEFAULT '{}');"
    "CREATE INDEX qv_rel_src ON qv_relations(src_uuid);"
    "CREATE INDEX qv_rel_dst ON qv_relations(dst_uuid);",

    // 7: context sources
    "CREATE TABLE qv_context_sources ("
    " source_id TEXT PRIMARY KEY,"
    " source_path TEXT NOT NULL,"
    " source_layer TEXT NOT NULL,"
    " imported_ts TEXT NOT NULL,"
    " source_crs TEXT NOT NULL,"
    " reprojected INTEGER NOT NULL DEFAULT 0,"
    " aoi_geom BLOB,"
    " feature_count INTEGER NOT NULL,"
    " mode TEXT NOT NULL CHECK (mode IN ('reference', 'materialized')),"
    " checksum TEXT,"
    " raza_m REAL);",

    // 8: context elements
    "CREATE TABLE qv_context_elements ("
    " source_id TEXT NOT NULL,"
    " ac_guid TEXT NOT NULL,"
    " PRIMARY KEY (source_id, ac_guid));",

    // 9: settings
    "CREATE TABLE qv_settings ("
    " key TEXT PRIMARY KEY,"
    " value TEXT NOT NULL);",
};

const std::string_view kSchemaVersionRow =
    "INSERT INTO qv_settings(key, value) VALUES('store_schema_version', '2')";

const std::string_view kSchemaProbe = "SELECT 1 FROM sqlite_master WHERE type='table' AND name='qv_features'";

// A feature-scope result is stale when its feature's active generation (-1 when the feature is
// orphaned or gone) differs from the generation it was evaluated at; a layer- or file-scope result
// when the store's change cursor differs.
const std::string_view kResultsViewScript =
    "DROP VIEW IF EXISTS qv_v_results_live;"
    "CREATE VIEW qv_v_results_live AS SELECT r.*,"
    " CASE WHEN r.feature_uuid IS NOT NULL"
    "  THEN COALESCE((SELECT f.qv_gen FROM qv_features f"
    "                 WHERE f.feature_uuid = r.feature_uuid AND f.state = 'active'), -1) <> r.gen_at_eval"
    "  ELSE COALESCE((SELECT CAST(s.value AS INTEGER) FROM qv_settings s"
    "                 WHERE s.key = 'change_cursor'), 0) <> r.gen_at_eval"
    " END AS stale"
    " FROM qv_validation_results r;";

const std::string_view kMigrationProbe =
    "SELECT (SELECT COUNT(*) FROM sqlite_master        WHERE type = 'table' AND name = 'qv_context_sources'),"
    "       (SELECT COUNT(*) FROM pragma_table_info('qv_context_sources')        WHERE name = 'raza_m')";

const std::string_view kMigrationAddRazaM = "ALTER TABLE qv_context_sources ADD COLUMN raza_m REAL";

// One row per linked element: the element's own part of its feature's geometry (WKB, NULL for
// none) and the content hash of that part with the feature's attributes and layer, which is what
// the sync compares the element with. The feature row holds the whole, every part together.
const std::string_view kLinkPartsScript =
    "CREATE TABLE IF NOT EXISTS qv_link_parts ("
    " ac_guid TEXT PRIMARY KEY,"
    " part_hash BLOB NOT NULL,"
    " wkb BLOB);";

// The journal rows of a store write, staged in the write's own transaction and moved to the
// journal file after it (JournalOutbox.hpp): the columns of the journal's history rows, with the
// staged batch they belong to.
const std::string_view kJournalOutboxScript =
    "CREATE TABLE IF NOT EXISTS qv_journal_outbox ("
    " outbox_seq INTEGER PRIMARY KEY,"
    " batch_id TEXT NOT NULL,"
    " uuid TEXT NOT NULL,"
    " gen INTEGER NOT NULL,"
    " kind TEXT NOT NULL,"
    " old_blob BLOB,"
    " new_blob BLOB,"
    " author TEXT NOT NULL,"
    " ts TEXT NOT NULL,"
    " cause TEXT NOT NULL);";

}  // namespace QV::Store::detail
