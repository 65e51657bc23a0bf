# Shared compile settings and helpers for every Brovik target.

add_library(brovik_options INTERFACE)
target_compile_options(brovik_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                                -Wno-sign-conversion)
if(BROVIK_WERROR)
  target_compile_options(brovik_options INTERFACE -Werror)
endif()
if(BROVIK_SANITIZE AND BROVIK_SANITIZE_THREAD)
  message(FATAL_ERROR "BROVIK_SANITIZE and BROVIK_SANITIZE_THREAD exclude each other: "
                      "the address and thread sanitizers cannot share a build")
endif()
if(BROVIK_SANITIZE)
  target_compile_options(brovik_options INTERFACE -fsanitize=address,undefined
                                                  -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(brovik_options INTERFACE -fsanitize=address,undefined)
endif()
if(BROVIK_SANITIZE_THREAD)
  target_compile_options(brovik_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(brovik_options INTERFACE -fsanitize=thread)
endif()
target_include_directories(brovik_options INTERFACE ${PROJECT_SOURCE_DIR})

# brovik_library(NAME SOURCES... [DEPS targets...])
function(brovik_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC brovik_options ${ARG_DEPS})
endfunction()

# brovik_test(NAME LABEL label SOURCES... [DEPS targets...])
# One GoogleTest binary whose cases are registered with CTest under the given label. With
# BROVIK_TEST_TARGETS set, a binary not listed there is still defined (so that its folder can
# refer to it) but registers no tests: a build of the listed targets alone runs exactly theirs.
function(brovik_test name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE brovik_options ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  if(BROVIK_TEST_TARGETS AND NOT name IN_LIST BROVIK_TEST_TARGETS)
    return()
  endif()
  gtest_discover_tests(${name} PROPERTIES LABELS ${ARG_LABEL} DISCOVERY_TIMEOUT 60
                       WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
endfunction()

# brovik_benchmark(NAME SOURCES... [DEPS targets...])
function(brovik_benchmark name)
  if(NOT BROVIK_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE brovik_options ${ARG_DEPS} benchmark::benchmark)
endfunction()
