# Every third-party library the tree uses, found once. Heavy headers stay behind the
# subsystem that needs them (see the PRIVATE links in each src/ folder).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(nlohmann_json 3.11 CONFIG REQUIRED)
find_package(PROJ CONFIG REQUIRED)
find_package(GDAL CONFIG REQUIRED)
find_package(GEOS CONFIG REQUIRED)
find_package(CURL REQUIRED)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)

# GEOS is loaded at run time: only its header is used, for the function prototypes.
get_target_property(QV_GEOS_C_INCLUDES GEOS::geos_c INTERFACE_INCLUDE_DIRECTORIES)
add_library(qv_geos_headers INTERFACE)
target_include_directories(qv_geos_headers SYSTEM INTERFACE ${QV_GEOS_C_INCLUDES})
target_link_libraries(qv_geos_headers INTERFACE ${CMAKE_DL_LIBS})

if(QV_BUILD_TESTS)
  find_package(GTest CONFIG REQUIRED)
  include(GoogleTest)
endif()
if(QV_BUILD_BENCHMARKS)
  find_package(benchmark CONFIG REQUIRED)
endif()
