# Helpers that turn each program, its tests and its manual page into targets.

# add_suite_program(NAME [FROM FOLDER] [LIBS lib...] [DEFINES def...]) builds program NAME
# from FOLDER/FOLDER.cpp (FOLDER is NAME unless given) into bin/ and installs it. Its other
# files are found by name, and a missing one stops the configuration:
#   fuzz/FOLDER_fuzz.cpp  the fuzz driver (its stored inputs in fuzz/corpus/NAME)
#   FOLDER/NAME.1         the manual page, installed and linted
#   FOLDER/NAME_test.cpp  the black-box tests
#   examples/NAME/        the example, checked against examples/expected/NAME.txt
# A variant built FROM another program's folder (with its own DEFINES) has only the fuzz
# driver of these: its manual page is a link to the folder's page, and the folder's tests
# run it too.
function(add_suite_program name)
  cmake_parse_arguments(P "" "FROM" "LIBS;DEFINES" ${ARGN})
  set(folder ${name})
  if(P_FROM)
    set(folder ${P_FROM})
  endif()
  set(dir ${CMAKE_SOURCE_DIR}/${folder})
  set(source ${dir}/${folder}.cpp)
  set(driver ${CMAKE_SOURCE_DIR}/fuzz/${folder}_fuzz.cpp)
  set(required ${source} ${driver})
  if(NOT P_FROM)
    list(APPEND required ${dir}/${name}.1 ${dir}/${name}_test.cpp
      ${CMAKE_SOURCE_DIR}/examples/${name})
  endif()
  foreach(file ${required})
    if(NOT EXISTS ${file})
      message(FATAL_ERROR "program ${name}: ${file} is missing")
    endif()
  endforeach()

  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE suite_warnings ${P_LIBS})
  target_compile_definitions(${name} PRIVATE ${P_DEFINES})
  if(SUITE_RUNTIME_LINKED_IN)
    # A build script starts a program per file: each starts with the C library alone.
    target_link_options(${name} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # A stripped install also drops the compilers' version notes, as Debian's packages do.
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${name}\"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()")
  set_property(GLOBAL APPEND PROPERTY SUITE_PROGRAMS ${name})
  add_suite_fuzz(${name} ${driver} ${source} "${P_LIBS}" "${P_DEFINES}")
  if(P_FROM)
    add_suite_man_link(${name} ${folder})
    if(TARGET ${folder}_test)
      add_dependencies(${folder}_test ${name})
    endif()
  else()
    add_suite_man(${dir}/${name}.1)
    add_suite_test(${name}_test HARNESS SOURCES ${dir}/${name}_test.cpp)
    add_suite_example(${name})
  endif()
endfunction()

# suite_gzip(TARGET source output) makes `output` as `gzip -9n` would from `source` (no
# name, no time stamp, so packages come out the same on every build) in target TARGET,
# built by default.
function(suite_gzip target source output)
  add_custom_command(OUTPUT ${output}
    COMMAND sh -c "gzip -9n <\"$0\" >\"$1\"" ${source} ${output}
    DEPENDS ${source}
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()

# add_suite_man(page.1) installs a manual page, compressed as distributions ship them, and
# lints it in the tests.
function(add_suite_man page)
  get_filename_component(path ${page} ABSOLUTE)
  get_filename_component(base ${page} NAME_WE)
  suite_gzip(${base}_man ${path} ${CMAKE_BINARY_DIR}/man/${base}.1.gz)
  install(FILES ${CMAKE_BINARY_DIR}/man/${base}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  if(SUITE_TESTS)
    add_test(NAME man_${base} COMMAND ${CMAKE_SOURCE_DIR}/tests/manlint ${path})
  endif()
endfunction()

# add_suite_man_link(NAME PAGE) installs NAME.1.gz as a link to the compressed manual page
# PAGE.1.gz.
function(add_suite_man_link name page)
  file(CREATE_LINK ${page}.1.gz ${CMAKE_BINARY_DIR}/man/${name}.1.gz SYMBOLIC)
  install(FILES ${CMAKE_BINARY_DIR}/man/${name}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

# add_suite_test(NAME SOURCES src... [HARNESS] [LIBS lib...]) builds a GoogleTest binary
# into tests/; its tests carry the label NAME. A HARNESS test is a black-box one: it only
# starts what the build made (the programs, found through program_path() in
# tests/program.h, the probes and the fuzz drivers), so it is compiled once, in the harness
# build, and every other build runs that binary against its own (suite_harness_tests).
function(add_suite_test name)
  if(NOT SUITE_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "HARNESS" "" "SOURCES;LIBS" ${ARGN})
  if(T_HARNESS)
    suite_harness_tests(${name})
    if(NOT SUITE_HARNESS)
      return()
    endif()
    list(APPEND T_LIBS suite_testsupport)
  endif()
  add_executable(${name} ${T_SOURCES})
  # An in-process test may name its rows as the harness's tables do (tests/program.h).
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE suite_warnings ${T_LIBS} GTest::gtest_main)
  # g++ 12 optimising sees overlapping copies in `"text" + std::string` that can't happen
  # (its -Wrestrict false positive); the tests build such strings throughout.
  target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(NOT T_HARNESS)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
      PROPERTIES TIMEOUT 300 LABELS ${name})
  endif()
endfunction()

# suite_harness_tests(NAME) adds the cases of the harness binary NAME to this build's tests,
# run against this build: when ctest starts, it lists the binary's cases (again only after
# the binary changed) and points the harness at this build (SUITE_BUILD_DIR), its bin/
# (SUITE_PROGRAMS) and the copies without sanitizers for the out-of-memory rows
# (SUITE_PLAIN_PROGRAMS). In the harness build a SUITE_PROGRAMS already set wins, so that
# the same cases can run against an installed copy of the suite.
function(suite_harness_tests name)
  set(exe ${SUITE_HARNESS_DIR}/tests/${name})
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${name}_harness)
  # The out-of-memory rows preload an allocator of their own, which a sanitizer's can't
  # give way to: they run the harness build's plain programs, or this build's own where it
  # has no sanitizers and its coverage counts.
  if(SUITE_COVERAGE OR SUITE_HARNESS)
    set(plain ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
  else()
    set(plain ${SUITE_HARNESS_DIR}/bin)
  endif()
  set(programs "set(ENV{SUITE_PROGRAMS} [==[${CMAKE_RUNTIME_OUTPUT_DIRECTORY}]==])")
  if(SUITE_HARNESS)
    set(programs "if(NOT DEFINED ENV{SUITE_PROGRAMS})\n  ${programs}\nendif()")
  endif()
  file(WRITE ${base}_include.cmake "${programs}
set(ENV{SUITE_BUILD_DIR} [==[${CMAKE_BINARY_DIR}]==])
set(ENV{SUITE_PLAIN_PROGRAMS} [==[${plain}]==])
set(ENV{SUITE_SANITIZED} [==[${SUITE_SANITIZED}]==])
set(ENV{SUITE_RUNTIME_LINKED_IN} [==[${SUITE_RUNTIME_LINKED_IN}]==])
if(EXISTS [==[${exe}]==])
  if(NOT EXISTS [==[${base}_tests.cmake]==] OR
     NOT [==[${base}_tests.cmake]==] IS_NEWER_THAN [==[${exe}]==])
    include([==[${CMAKE_ROOT}/Modules/GoogleTestAddTests.cmake]==])
    gtest_discover_tests_impl(
      TEST_EXECUTABLE [==[${exe}]==]
      TEST_WORKING_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==]
      TEST_PROPERTIES TIMEOUT 300 LABELS ${name}
      NO_PRETTY_VALUES TRUE
      TEST_LIST ${name}_TESTS
      CTEST_FILE [==[${base}_tests.cmake]==]
      TEST_DISCOVERY_TIMEOUT 60)
  endif()
  include([==[${base}_tests.cmake]==])
else()
  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_include.cmake)
endfunction()

# add_suite_fuzz(NAME DRIVER SOURCE LIBS DEFINES) builds fuzz/fuzz_NAME: the program's own
# source, with main renamed to program_main, behind a driver that feeds it one input file
# (see fuzz/driver.h). Under the fuzz preset AFL++ runs it (fuzz/run); in a build with
# tests the harness's fuzz_replay_test replays every stored input in fuzz/corpus/NAME and
# fuzz/crashes/NAME through it, under the build's sanitizers.
function(add_suite_fuzz name driver source libs defines)
  if(NOT SUITE_TESTS AND NOT SUITE_FUZZ)
    return()
  endif()
  add_library(fuzz_${name}_program OBJECT ${source})
  target_compile_definitions(fuzz_${name}_program PRIVATE main=program_main ${defines})
  target_link_libraries(fuzz_${name}_program PRIVATE suite_warnings ${libs})
  target_include_directories(fuzz_${name}_program PRIVATE ${CMAKE_SOURCE_DIR}/fuzz)
  add_executable(fuzz_${name} ${driver} $<TARGET_OBJECTS:fuzz_${name}_program>)
  target_link_libraries(fuzz_${name} PRIVATE suite_warnings suite_fuzzdriver ${libs})
  set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()

# add_suite_example(NAME) checks the demo output of examples/NAME against
# examples/expected/NAME.txt in the tests.
function(add_suite_example name)
  if(SUITE_TESTS)
    add_test(NAME example_${name}
      COMMAND ${CMAKE_SOURCE_DIR}/examples/check ${CMAKE_RUNTIME_OUTPUT_DIRECTORY} ${name})
  endif()
endfunction()
