# Precompiled headers: the standard library's heavy headers (and, for tests and benchmarks, their
# frameworks and nlohmann/json) are parsed once per group of targets instead of once per unit.
# A group is a small carrier target that builds the header; its members reuse it. The members of
# a group share the flags that decide whether a precompiled header can be used (position
# independence, visibility, sanitizers, warnings); -Winvalid-pch with -Werror stops the build
# where one could not be used, so that a mismatch never silently costs the time back.
# Headers are listed in angle brackets: the generated header then holds no absolute path, and a
# second clone of the tree hits the compiler cache.
option(QV_PRECOMPILED_HEADERS "Precompile the heavy third-party and standard headers" ON)

set(QV_PCH_STD
  <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring>
  <expected> <filesystem> <functional> <limits> <map> <memory> <mutex> <optional> <set> <span>
  <sstream> <stdexcept> <string> <string_view> <system_error> <thread> <unordered_map> <utility>
  <variant> <vector>)

# qv_pch_group(<group> <kind> [headers...]): creates the carrier of a group. <kind> is LIBRARY for
# position-independent library code, EXECUTABLE for programs (position-independent executables).
function(qv_pch_group group kind)
  if(NOT QV_PRECOMPILED_HEADERS)
    return()
  endif()
  set(carrier qv_pch_${group})
  if(kind STREQUAL "EXECUTABLE")
    add_executable(${carrier} EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/cmake/pch/CarrierMain.cpp)
  else()
    add_library(${carrier} STATIC EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/cmake/pch/Carrier.cpp)
  endif()
  target_link_libraries(${carrier} PRIVATE qv_warnings qv_sanitizers ${QV_PCH_${group}_LINKS})
  target_compile_options(${carrier} PRIVATE -Winvalid-pch)
  target_precompile_headers(${carrier} PRIVATE ${ARGN})
endfunction()

# qv_use_pch(<target> <group>): the target's units include the group's precompiled header.
function(qv_use_pch target group)
  if(NOT QV_PRECOMPILED_HEADERS)
    return()
  endif()
  target_precompile_headers(${target} REUSE_FROM qv_pch_${group})
  target_compile_options(${target} PRIVATE -Winvalid-pch)
endfunction()
