# Strict warnings for everything we write; suppress locally, with a reason, where needed.
add_library(qv_warnings INTERFACE)
target_compile_options(qv_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Werror)

add_library(qv_sanitizers INTERFACE)
if(QV_SANITIZE_ADDRESS AND QV_SANITIZE_THREAD)
  message(FATAL_ERROR "QV_SANITIZE_ADDRESS and QV_SANITIZE_THREAD cannot be combined")
endif()
if(QV_SANITIZE_ADDRESS)
  target_compile_options(qv_sanitizers INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(qv_sanitizers INTERFACE -fsanitize=address,undefined)
endif()
if(QV_SANITIZE_THREAD)
  # GCC 12 sees uninitialised reads through the thread sanitizer's instrumentation that are not there.
  target_compile_options(qv_sanitizers INTERFACE -fsanitize=thread -fno-omit-frame-pointer -Wno-maybe-uninitialized)
  target_link_options(qv_sanitizers INTERFACE -fsanitize=thread)
endif()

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
endfunction()
