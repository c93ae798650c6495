#include "rules/ExecutorRegistry.hpp"
#include "rules/exec/Executors.hpp"

namespace QV::Rules::Exec {

// One object of each of the 54 rule types checked locally (49 and 51 have none).
void registerExecutors(ExecutorRegistry& registry) {
    using namespace Data;
    using namespace Structure;
    using namespace Zip;
    const auto add = [&]<class T>() { registry.add(std::make_unique<T>()); };
    add.operator()<LayersContainDataExec>();
    add.operator()<ColumnsContainDataExec>();
    add.operator()<ZonalCodeCorrelationExec>();
    add.operator()<GeomsValuesExec>();
    add.operator()<UniqueCodesExec>();
    add.operator()<CodTypeEqualExec>();
    add.operator()<SirutaValidExec>();
    add.operator()<TemporalDataValidationExec>();
    add.operator()<TemporalDatesEqualExec>();
    add.operator()<TemporalDataMatchesExec>();
    add.operator()<ZonesTemporalDatesExec>();
    add.operator()<CoordSystemExec>();
    add.operator()<GeomsValidExec>();
    add.operator()<AdministrativeLimitExec>();
    add.operator()<GeomsInPlanExec>();
    add.operator()<GeomsCoverPlanExec>();
    add.operator()<GeomsOverlapExec>();
    add.operator()<SliverPolygonsExec>();
    add.operator()<CoordinateTypesExec>();
    add.operator()<GeomAreaExec>();
    add.operator()<GeomLengthExec>();
    add.operator()<AreaEqualPlanSpatialExec>();
    add.operator()<ColumnsDataValidationExec>();
    add.operator()<HilucsCorrelationExec>();
    add.operator()<CodTypeCorrelationExec>();
    add.operator()<RegulamentZonesCodesTypesExec>();
    add.operator()<RegulamentZonesUniqueCodesExec>();
    add.operator()<RegulamentDetaliatCodesTypesExec>();
    add.operator()<ZonesCodeTypeConsistencyExec>();
    add.operator()<IntravilanSpatialCombinationsExec>();
    add.operator()<LayerCountExec>();
    add.operator()<LayerNameExec>();
    add.operator()<LayerColumnCountExec>();
    add.operator()<LayerColumnNamesExec>();
    add.operator()<LayerHasGeometryExec>();
    add.operator()<LayerGeometryTypeExec>();
    add.operator()<LayerColumnDataTypeExec>();
    add.operator()<ArchiveExistsExec>();
    add.operator()<ArchiveIsZipExec>();
    add.operator()<RootDirNumberExec>();
    add.operator()<RootDirNameExec>();
    add.operator()<SubdirNumberExec>();
    add.operator()<SubdirNameExec>();
    add.operator()<ArchiveStructureExec>();
    add.operator()<GpkgFileNumberExec>();
    add.operator()<GpkgFileNameExec>();
    add.operator()<PdfFilesNumberExec>();
    add.operator()<PdfFilesNameExec>();
    add.operator()<AvizeFilesNumberExec>();
    add.operator()<AvizeFilesNameExec>();
    add.operator()<ValidPdfFilesExec>();
    add.operator()<ValidGpkgFilesExec>();
    add.operator()<ColumnsRegexValidationExec>();
    add.operator()<ZipTreeStructureExec>();
}

}  // namespace QV::Rules::Exec
