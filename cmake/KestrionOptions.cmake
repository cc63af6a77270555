# Compiler settings shared by every target of the project.
#
# kestrion_options is an interface target that every library, program and test
# links; it carries the warning set and nothing else. With KESTRION_WERROR the
# warnings are errors.

add_library(kestrion_options INTERFACE)
target_compile_options(kestrion_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
  -Wcast-align -Wunused -Woverloaded-virtual
  -Wimplicit-fallthrough)
if(KESTRION_WERROR)
  target_compile_options(kestrion_options INTERFACE -Werror)
endif()

if(EMSCRIPTEN)
  # Emscripten catches no C++ exception unless every unit is compiled and
  # linked with them; the model's refusals are exceptions. WebAssembly's own
  # exceptions (Chromium, Node 17 and later): the emulation of -fexceptions
  # sends every call that may throw through JavaScript, which made opening
  # the largest game in the page about twice as slow.
  add_compile_options(-fwasm-exceptions)
  add_link_options(-fwasm-exceptions)
endif()

if(KESTRION_SANITIZE)
  # Applied to the whole tree so that libraries and tests agree on the runtime.
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

if(KESTRION_SANITIZE_THREAD)
  # ThreadSanitizer for the threads beside the main one (the writer behind a
  # load, the halves of a hex conversion, the makers of hex text).
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

if(KESTRION_BUILD_FUZZ)
  # Coverage instrumentation for libFuzzer in every library; only the fuzz
  # executables link the fuzzer itself (fuzz/CMakeLists.txt).
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KESTRION_BUILD_FUZZ needs clang (e.g. -DCMAKE_CXX_COMPILER=clang++-14)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

# kestrion_add_gtest(NAME SOURCES... LIBS ... [TIMEOUT SECONDS]): one
# GoogleTest executable, registered with ctest test by test; TIMEOUT limits
# each test (else ctest's --timeout does).
function(kestrion_add_gtest name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main GTest::gmock kestrion_options)
  set(properties ENVIRONMENT "KESTRION_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp")
  if(ARG_TIMEOUT)
    list(APPEND properties TIMEOUT ${ARG_TIMEOUT})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()

# kestrion_add_layer(NAME DEPS...): a static library of every .cpp file in the
# current source folder, with src/ as its include root, linking DEPS publicly.
# A folder without sources yet gives an interface library of the same name.
function(kestrion_add_layer name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARGN} kestrion_options)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# The memory allocator of every program and test: a large saved game is about
# a million small objects, which glibc's allocator serves with a header and a
# search each. KESTRION_ALLOCATOR names the library linked in its place
# (README "Speed" gives the figures): mimalloc (libmimalloc-dev), jemalloc
# (libjemalloc-dev) or system (glibc's own). The sanitizer and fuzz builds
# keep the sanitizers' allocator, which must see every allocation.
set(KESTRION_ALLOCATOR "system" CACHE STRING "Memory allocator: system, mimalloc or jemalloc")
set_property(CACHE KESTRION_ALLOCATOR PROPERTY STRINGS mimalloc jemalloc system)
set(kestrion_allocator "${KESTRION_ALLOCATOR}")
if(KESTRION_SANITIZE OR KESTRION_SANITIZE_THREAD OR KESTRION_BUILD_FUZZ)
  set(kestrion_allocator system)
endif()
if(NOT kestrion_allocator STREQUAL "system")
  find_library(KESTRION_ALLOCATOR_LIBRARY NAMES ${kestrion_allocator})
  if(NOT KESTRION_ALLOCATOR_LIBRARY)
    message(FATAL_ERROR "KESTRION_ALLOCATOR=${kestrion_allocator}: the library is missing "
                        "(install lib${kestrion_allocator}-dev, or configure with "
                        "-DKESTRION_ALLOCATOR=system)")
  endif()
  # Linked even where nothing names one of its symbols: it replaces malloc and
  # operator new for the whole process.
  target_link_libraries(kestrion_options INTERFACE
    "-Wl,--push-state,--no-as-needed" ${KESTRION_ALLOCATOR_LIBRARY} "-Wl,--pop-state")
endif()
message(STATUS "Memory allocator: ${kestrion_allocator}")
