# Conventions shared by every folder:
#   vendrix_module(<name> [DEPS ...])  builds the folder's *.cpp (not *_test.cpp / *_bench.cpp)
#                                      into the static library vendrix_<name>.
#   vendrix_tests(<name> [DEPS ...])   builds the folder's *_test.cpp into the test executable
#                                      <name>_tests, registered with CTest.
# Tests sit beside the code they test; a folder without tests simply has no *_test.cpp.

set(VENDRIX_TEST_ENV
  "TZ=Africa/Nairobi"
  "LANG=C.UTF-8"
  "VENDRIX_TESTING=1"
  "VENDRIX_LAN_SCAN_ADDRESS=127.0.0.77"
  "NO_PROXY=127.0.0.1,localhost,::1"
  "no_proxy=127.0.0.1,localhost,::1"
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")

# Unity builds (and precompiled headers for tests) parse the heavy headers once per batch of
# files instead of once per file: the sanitizer build in CI is mostly compile time.
option(VENDRIX_FAST_TEST_BUILD "Unity builds and precompiled test headers" ON)

# In a unity batch every source is an included file, so GCC takes a coroutine frame that holds
# a type from a file's anonymous namespace for one that escapes into a header.
function(vendrix_unity_warnings target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

function(vendrix_module name)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    list(FILTER sources EXCLUDE REGEX "_(test|bench)\\.cpp$")
  endif()
  add_library(vendrix_${name} STATIC ${sources})
  # The screens' folders (ui/screens/<area>) are what ui/app links: registering here is what
  # makes an area's folder enough.
  file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  if(rel MATCHES "^ui/screens/")
    set_property(GLOBAL APPEND PROPERTY VENDRIX_SCREEN_MODULES vendrix_${name})
  endif()
  target_include_directories(vendrix_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(vendrix_${name} PUBLIC ${ARG_DEPS})
  if(VENDRIX_FAST_TEST_BUILD)
    set_target_properties(vendrix_${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    vendrix_unity_warnings(vendrix_${name})
  endif()
endfunction()

function(vendrix_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS;ENV" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name}_tests ${sources})
  target_include_directories(${name}_tests PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name}_tests PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  # Test files share their heavy headers: parse them once per test executable.
  if(VENDRIX_FAST_TEST_BUILD)
    target_precompile_headers(${name}_tests REUSE_FROM vendrix_test_pch)
    # The shared header is valid only where the macros it saw are the same.
    target_compile_options(${name}_tests PRIVATE -pthread)
    target_link_libraries(${name}_tests PRIVATE fmt::fmt)
    set_target_properties(${name}_tests PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    vendrix_unity_warnings(${name}_tests)
  endif()
  gtest_discover_tests(${name}_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${VENDRIX_TEST_ENV};${ARG_ENV}" TIMEOUT 300)
endfunction()

include(GoogleTest)

# One precompiled header for every test executable: a copy per executable would cost ~150 MB of
# disk each in the sanitizer build. Its flags are the ones every test target shares.
if(VENDRIX_FAST_TEST_BUILD)
  file(WRITE ${CMAKE_BINARY_DIR}/vendrix_test_pch.cpp "")
  add_library(vendrix_test_pch OBJECT ${CMAKE_BINARY_DIR}/vendrix_test_pch.cpp)
  target_link_libraries(vendrix_test_pch PRIVATE GTest::gmock GTest::gtest nlohmann_json::nlohmann_json
    fmt::fmt)
  target_compile_options(vendrix_test_pch PRIVATE -pthread)
  target_precompile_headers(vendrix_test_pch PRIVATE
    <gtest/gtest.h> <gmock/gmock.h> <nlohmann/json.hpp> <fmt/format.h>
    <functional> <map> <memory> <optional> <string> <vector>)
endif()
