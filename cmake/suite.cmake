# Helpers that turn each program, its tests and its manual page into targets.

# add_suite_program(NAME SOURCES src... [LIBS lib...] [DEFINES def...] [MAN page])
# builds one program into bin/ and installs it with its manual page.
function(add_suite_program name)
  cmake_parse_arguments(P "" "MAN" "SOURCES;LIBS;DEFINES" ${ARGN})
  add_executable(${name} ${P_SOURCES})
  target_link_libraries(${name} PRIVATE suite_warnings ${P_LIBS})
  target_compile_definitions(${name} PRIVATE ${P_DEFINES})
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # A stripped install also drops the compilers' version notes, as Debian's packages do.
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${name}\"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()")
  set_property(GLOBAL APPEND PROPERTY SUITE_PROGRAMS ${name})
  if(P_MAN)
    add_suite_man(${P_MAN})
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
  suite_gzip(${base}_man ${path} ${CMAKE_CURRENT_BINARY_DIR}/${base}.1.gz)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${base}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  if(SUITE_TESTS)
    add_test(NAME man_${base} COMMAND ${CMAKE_SOURCE_DIR}/tests/manlint ${path})
  endif()
endfunction()

# add_suite_test(NAME SOURCES src... [PROGRAMS prog...] [LIBS lib...])
# builds a GoogleTest binary; PROGRAMS are built first and found through
# suite_bin_path() in the tests.
function(add_suite_test name)
  if(NOT SUITE_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;PROGRAMS;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE suite_warnings suite_testsupport ${T_LIBS} GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(T_PROGRAMS)
    add_dependencies(${name} ${T_PROGRAMS})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES TIMEOUT 300)
endfunction()

# add_suite_fuzz(NAME DRIVER driver.cpp SOURCES program-src... [LIBS lib...])
# builds fuzz_NAME: the program's own sources, with main renamed to program_main, behind a
# driver that feeds it one input file (see fuzz/driver.h). Under the fuzz preset AFL++ runs
# it (fuzz/run); in the test build every stored input in fuzz/corpus/NAME and
# fuzz/crashes/NAME is replayed under the sanitizers.
function(add_suite_fuzz name)
  if(NOT SUITE_TESTS AND NOT SUITE_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "DRIVER" "SOURCES;LIBS" ${ARGN})
  add_library(fuzz_${name}_program OBJECT ${F_SOURCES})
  target_compile_definitions(fuzz_${name}_program PRIVATE main=program_main)
  target_link_libraries(fuzz_${name}_program PRIVATE suite_warnings ${F_LIBS})
  target_include_directories(fuzz_${name}_program PRIVATE ${CMAKE_SOURCE_DIR}/fuzz)
  add_executable(fuzz_${name} ${F_DRIVER} $<TARGET_OBJECTS:fuzz_${name}_program>)
  target_link_libraries(fuzz_${name} PRIVATE suite_warnings suite_fuzzdriver ${F_LIBS})
  set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  if(SUITE_TESTS)
    add_executable(fuzz_${name}_replay ${CMAKE_SOURCE_DIR}/fuzz/replay_test.cpp)
    target_link_libraries(fuzz_${name}_replay PRIVATE suite_warnings suite_testsupport GTest::gtest_main)
    target_compile_definitions(fuzz_${name}_replay PRIVATE
      FUZZ_DRIVER="$<TARGET_FILE:fuzz_${name}>"
      FUZZ_CORPUS="${CMAKE_SOURCE_DIR}/fuzz/corpus/${name}"
      FUZZ_CRASHES="${CMAKE_SOURCE_DIR}/fuzz/crashes/${name}")
    set_target_properties(fuzz_${name}_replay PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_dependencies(fuzz_${name}_replay fuzz_${name})
    add_test(NAME fuzz_replay_${name} COMMAND fuzz_${name}_replay)
    set_tests_properties(fuzz_replay_${name} PROPERTIES TIMEOUT 600)
  endif()
endfunction()

# add_suite_example(NAME) checks the demo output of examples/NAME against
# examples/expected/NAME.txt in the tests.
function(add_suite_example name)
  if(SUITE_TESTS)
    add_test(NAME example_${name}
      COMMAND ${CMAKE_SOURCE_DIR}/examples/check ${CMAKE_RUNTIME_OUTPUT_DIRECTORY} ${name})
  endif()
endfunction()
