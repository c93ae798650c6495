#pragma once
// The local executors of the deliverable standard's rule types, one class per type id. Each holds
// no data: one object serves every run on any thread. Registered by registerExecutors.

#include <cstdint>

#include "rules/RuleExecutor.hpp"

#define QV_RULE_EXECUTOR(Name, typeId, scoped)                                      \
    class Name final : public ::QV::Rules::IRuleExecutor {                          \
    public:                                                                         \
        std::int32_t ruleTypeId() const override { return typeId; }                 \
        ExecResult execute(const RuleRecord& rule, RunContext& context) const override; \
        bool acceptsScope() const override { return scoped; }                       \
    };

namespace QV::Rules::Exec::Zip {
QV_RULE_EXECUTOR(ArchiveExistsExec, 1, false)
QV_RULE_EXECUTOR(ArchiveIsZipExec, 2, false)
QV_RULE_EXECUTOR(RootDirNumberExec, 3, false)
QV_RULE_EXECUTOR(RootDirNameExec, 4, false)
QV_RULE_EXECUTOR(SubdirNumberExec, 5, false)
QV_RULE_EXECUTOR(SubdirNameExec, 6, false)
QV_RULE_EXECUTOR(ArchiveStructureExec, 7, false)
QV_RULE_EXECUTOR(GpkgFileNumberExec, 8, false)
QV_RULE_EXECUTOR(GpkgFileNameExec, 9, false)
QV_RULE_EXECUTOR(PdfFilesNumberExec, 10, false)
QV_RULE_EXECUTOR(PdfFilesNameExec, 11, false)
QV_RULE_EXECUTOR(AvizeFilesNumberExec, 12, false)
QV_RULE_EXECUTOR(AvizeFilesNameExec, 13, false)
QV_RULE_EXECUTOR(ValidPdfFilesExec, 14, false)
QV_RULE_EXECUTOR(ValidGpkgFilesExec, 15, false)
QV_RULE_EXECUTOR(ZipTreeStructureExec, 50, false)
}  // namespace QV::Rules::Exec::Zip

namespace QV::Rules::Exec::Structure {
QV_RULE_EXECUTOR(LayerCountExec, 16, false)
QV_RULE_EXECUTOR(LayerNameExec, 17, false)
QV_RULE_EXECUTOR(LayerColumnCountExec, 18, false)
QV_RULE_EXECUTOR(LayerColumnNamesExec, 19, false)
QV_RULE_EXECUTOR(LayerColumnDataTypeExec, 22, false)
QV_RULE_EXECUTOR(LayerHasGeometryExec, 28, false)
QV_RULE_EXECUTOR(LayerGeometryTypeExec, 30, false)
}  // namespace QV::Rules::Exec::Structure

namespace QV::Rules::Exec::Data {
QV_RULE_EXECUTOR(LayersContainDataExec, 20, false)
QV_RULE_EXECUTOR(ColumnsContainDataExec, 21, false)
QV_RULE_EXECUTOR(ColumnsDataValidationExec, 23, false)
QV_RULE_EXECUTOR(TemporalDataValidationExec, 24, false)
QV_RULE_EXECUTOR(HilucsCorrelationExec, 25, false)
QV_RULE_EXECUTOR(ZonalCodeCorrelationExec, 26, false)
QV_RULE_EXECUTOR(CoordSystemExec, 27, false)
QV_RULE_EXECUTOR(GeomsValuesExec, 29, false)
QV_RULE_EXECUTOR(GeomsValidExec, 31, true)
QV_RULE_EXECUTOR(AdministrativeLimitExec, 32, false)
QV_RULE_EXECUTOR(GeomsInPlanExec, 33, false)
QV_RULE_EXECUTOR(GeomsCoverPlanExec, 34, false)
QV_RULE_EXECUTOR(GeomsOverlapExec, 35, true)
QV_RULE_EXECUTOR(SliverPolygonsExec, 36, true)
QV_RULE_EXECUTOR(UniqueCodesExec, 37, false)
QV_RULE_EXECUTOR(CodTypeEqualExec, 38, false)
QV_RULE_EXECUTOR(CodTypeCorrelationExec, 39, false)
QV_RULE_EXECUTOR(TemporalDatesEqualExec, 40, false)
QV_RULE_EXECUTOR(CoordinateTypesExec, 41, true)
QV_RULE_EXECUTOR(GeomAreaExec, 42, false)
QV_RULE_EXECUTOR(GeomLengthExec, 43, false)
QV_RULE_EXECUTOR(AreaEqualPlanSpatialExec, 44, false)
QV_RULE_EXECUTOR(SirutaValidExec, 45, false)
QV_RULE_EXECUTOR(RegulamentZonesCodesTypesExec, 46, false)
QV_RULE_EXECUTOR(TemporalDataMatchesExec, 47, false)
QV_RULE_EXECUTOR(ZonesTemporalDatesExec, 48, false)
QV_RULE_EXECUTOR(RegulamentZonesUniqueCodesExec, 52, false)
QV_RULE_EXECUTOR(RegulamentDetaliatCodesTypesExec, 53, false)
QV_RULE_EXECUTOR(ZonesCodeTypeConsistencyExec, 54, false)
QV_RULE_EXECUTOR(IntravilanSpatialCombinationsExec, 55, false)
QV_RULE_EXECUTOR(ColumnsRegexValidationExec, 56, false)
}  // namespace QV::Rules::Exec::Data

#undef QV_RULE_EXECUTOR
