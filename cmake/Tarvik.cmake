# Build settings and the helpers that add tests, benchmarks and fuzzers.

# The subsystem folders, in layer order; bench/ and fuzz/ mirror them.
set(TARVIK_FOLDERS platform/os platform/dbengine store estimate formula itemdb takeoff sheet reports exchange shell)

set(TARVIK_WARNINGS -Wall -Wextra -Wno-missing-field-initializers -Wno-unused-parameter)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 reports overlapping copies inside std::string's operator+ that
  # cannot happen (a known false positive of -Wrestrict).
  list(APPEND TARVIK_WARNINGS -Wno-restrict)
endif()
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:${TARVIK_WARNINGS}>")
if(TARVIK_WERROR)
  add_compile_options(-Werror)
endif()

if(TARVIK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(TARVIK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TARVIK_FUZZ needs clang")
  endif()
  # Coverage for the code under test; the fuzzer's main comes with each harness.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Compiles the resource script into C++ data. Sets TARVIK_RC_STRINGS_CPP to
# the generated sources: the string table and every other resource (menus,
# dialogs, accelerators, images, data), both for tarvik_core.
function(tarvik_compile_resources script)
  get_filename_component(dir ${script} DIRECTORY)
  file(GLOB_RECURSE inputs CONFIGURE_DEPENDS ${dir}/*.rc ${dir}/*.png ${dir}/*.xpm ${dir}/*.txt)
  set(strings ${CMAKE_BINARY_DIR}/gen/rc_strings.cpp)
  set(data ${CMAKE_BINARY_DIR}/gen/rc_data.cpp)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/gen)  # only Ninja makes output folders itself
  add_custom_command(
    OUTPUT ${strings} ${data}
    COMMAND tarvik-rc --strings ${strings} --data ${data} ${script}
    DEPENDS tarvik-rc ${inputs}
    COMMENT "Compiling resources"
    VERBATIM)
  set(TARVIK_RC_STRINGS_CPP ${strings} ${data} PARENT_SCOPE)
endfunction()

# tarvik_add_program(name source... [LIBS lib...]): a program of the product
# (the window program or a companion); every program lands in build/bin.
function(tarvik_add_program name)
  cmake_parse_arguments(P "" "" "LIBS" ${ARGN})
  add_executable(${name} ${P_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE tarvik_core ${P_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endfunction()

# tarvik_add_test(name [LIBS lib...] [SOURCES src...] [GUI] [PROPERTIES prop value...])
# Adds tests/<dir>/<name>.cpp as its own executable with the shared test main;
# GUI tests link the window layer and run offscreen unless told otherwise.
# PROPERTIES are set on every test found in the executable.
function(tarvik_add_test name)
  cmake_parse_arguments(T "GUI" "" "LIBS;SOURCES;PROPERTIES" ${ARGN})
  if(T_GUI)
    set(main ${CMAKE_SOURCE_DIR}/tests/support/gui_test_main.cpp)
  else()
    set(main ${CMAKE_SOURCE_DIR}/tests/support/test_main.cpp)
  endif()
  add_executable(${name} ${name}.cpp ${T_SOURCES} ${main})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE tarvik_core GTest::gtest GTest::gmock ${T_LIBS})
  if(T_GUI)
    target_link_libraries(${name} PRIVATE tarvik_ui)
  endif()
  if(T_PROPERTIES)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${T_PROPERTIES})
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# tarvik_add_bench(name [LIBS lib...]): bench/<name>.cpp against its named peer.
function(tarvik_add_bench name)
  cmake_parse_arguments(B "" "" "LIBS;SOURCES" ${ARGN})
  add_executable(${name} ${name}.cpp ${B_SOURCES})
  target_link_libraries(${name} PRIVATE tarvik_core benchmark::benchmark benchmark::benchmark_main ${B_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
endfunction()

# tarvik_add_fuzz(name [LIBS lib...]): <name>.cpp of a folder under fuzz/ as a
# libFuzzer harness, built into build/.../fuzz/.
# Its seed inputs live in fuzz/corpus/<name>/.
function(tarvik_add_fuzz name)
  cmake_parse_arguments(F "" "" "LIBS;SOURCES" ${ARGN})
  add_executable(${name} ${name}.cpp ${F_SOURCES})
  target_link_libraries(${name} PRIVATE tarvik_core ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  set_property(GLOBAL APPEND PROPERTY TARVIK_FUZZERS ${name})
endfunction()
