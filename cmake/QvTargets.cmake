# Strict warnings for everything we write; suppress locally, with a reason, where needed.
add_library(qv_warnings INTERFACE)
target_compile_options(qv_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Werror)
if(QV_FUZZ)
  # The gcc build holds the line on warnings; clang's own extra ones do not stop the fuzz build.
  target_compile_options(qv_warnings INTERFACE -Wno-error)
endif()

add_library(qv_sanitizers INTERFACE)
if(QV_SANITIZE_ADDRESS AND QV_SANITIZE_THREAD)
  message(FATAL_ERROR "QV_SANITIZE_ADDRESS and QV_SANITIZE_THREAD cannot be combined")
endif()
if(QV_SANITIZE_ADDRESS)
  # As under the thread sanitizer, GCC 12 reports uninitialised reads inside std::function and
  # std::regex that the instrumentation makes up.
  target_compile_options(qv_sanitizers INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
                         -Wno-maybe-uninitialized)
  target_link_options(qv_sanitizers INTERFACE -fsanitize=address,undefined)
endif()
if(QV_SANITIZE_THREAD)
  # GCC 12 sees uninitialised reads through the thread sanitizer's instrumentation that are not there.
  # Boost.Asio's fences are outside what the thread sanitizer models; GCC says so for each use.
  target_compile_options(qv_sanitizers INTERFACE -fsanitize=thread -fno-omit-frame-pointer -Wno-maybe-uninitialized -Wno-tsan)
  target_link_options(qv_sanitizers INTERFACE -fsanitize=thread)
endif()

# Batched compilation: a target's sources are compiled eight to a unit, which parses the heavy
# headers (nlohmann/json, GoogleTest, Boost.Asio, the standard library) once per batch instead of
# once per file. The batch files live in the build tree and include the sources by paths relative
# to themselves, so a second clone of the same commit with its build/ inside hashes them alike and
# hits the compiler cache. Files listed in cmake/UnityAlone.cmake (names their batch would clash
# over) compile on their own. -DQV_UNITY=OFF compiles every file alone.
option(QV_UNITY "Compile each target's sources in batches" ON)
set(QV_UNITY_BATCH 8 CACHE STRING "Sources per batched unit")
include(${CMAKE_CURRENT_LIST_DIR}/UnityAlone.cmake)

function(qv_unity target)
  if(NOT QV_UNITY)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(batched "")
  foreach(src IN LISTS sources)
    if(NOT src MATCHES "\\.cpp$")
      continue()
    endif()
    if(NOT IS_ABSOLUTE "${src}")
      set(src "${dir}/${src}")
    endif()
    cmake_path(NORMAL_PATH src)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${src}" NORMALIZE inSource)
    cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${src}" NORMALIZE inBinary)
    if(NOT inSource OR inBinary)
      continue()
    endif()
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
    if(rel IN_LIST QV_UNITY_ALONE)
      continue()
    endif()
    list(APPEND batched ${src})
  endforeach()
  list(LENGTH batched count)
  if(count LESS 2)
    return()
  endif()
  set(outDir ${CMAKE_CURRENT_BINARY_DIR}/qv_unity)
  set(batch 0)
  set(inBatch 0)
  set(content "")
  set(units "")
  foreach(src IN LISTS batched)
    file(RELATIVE_PATH rel ${outDir} ${src})
    string(APPEND content "#include \"${rel}\"\n")
    math(EXPR inBatch "${inBatch} + 1")
    if(inBatch EQUAL QV_UNITY_BATCH)
      file(CONFIGURE OUTPUT ${outDir}/${target}_${batch}.cpp CONTENT "${content}")
      list(APPEND units ${outDir}/${target}_${batch}.cpp)
      math(EXPR batch "${batch} + 1")
      set(inBatch 0)
      set(content "")
    endif()
  endforeach()
  if(inBatch GREATER 0)
    file(CONFIGURE OUTPUT ${outDir}/${target}_${batch}.cpp CONTENT "${content}")
    list(APPEND units ${outDir}/${target}_${batch}.cpp)
  endif()
  set_source_files_properties(${batched} DIRECTORY ${dir} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${units})
endfunction()

# qv_add_library(<name> [PUBLIC libs...] [PRIVATE libs...])
# One static library per src/ folder, made of every .cpp in the folder and its detail/ subfolder.
# Headers are included from src/ ("core/Error.hpp").
function(qv_add_library name)
  cmake_parse_arguments(ARG "" "" "PUBLIC;PRIVATE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} qv_sanitizers PRIVATE qv_warnings ${ARG_PRIVATE})
    qv_unity(${name})
  else()
    # A folder whose code is still to come: headers only.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC} qv_sanitizers)
  endif()
endfunction()

# qv_add_tests(<folder> LIBS libs... [LABELS labels...])
# One test executable per subsystem folder under tests/, one CTest entry per test case.
function(qv_add_tests folder)
  cmake_parse_arguments(ARG "" "" "LIBS;LABELS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" exe "qv_${folder}_tests")
  add_executable(${exe} ${sources})
  target_include_directories(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${exe} PRIVATE ${ARG_LIBS} qv_testsupport GTest::gtest GTest::gmock GTest::gtest_main qv_warnings)
  qv_unity(${exe})
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  gtest_discover_tests(${exe}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT 300
    ENVIRONMENT "QV_SOURCE_DIR=${PROJECT_SOURCE_DIR};QV_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()

# qv_add_benchmark(<name> LIBS libs...): one Google Benchmark program per file under bench/.
function(qv_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  # Shared baselines come from bench/support/.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main qv_warnings)
  qv_unity(${name})
endfunction()
