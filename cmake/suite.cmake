# Helpers that turn each program, its tests and its manual page into targets.

# add_suite_program(NAME [FROM FOLDER] [PLAIN_COPY] [LIBS lib...] [DEFINES def...]) builds
# program NAME from FOLDER/FOLDER.cpp (FOLDER is NAME unless given) into bin/ and installs
# it; PLAIN_COPY adds the copy the fault table runs without the sanitizers. Its other
# files are found by name, and a missing one stops the configuration:
#   fuzz/FOLDER_fuzz.cpp  the fuzz driver (its stored inputs in fuzz/corpus/NAME)
#   FOLDER/NAME.1         the manual page, installed and linted
#   FOLDER/NAME_test.cpp  the black-box tests
#   examples/NAME/        the example, checked against examples/expected/NAME.txt
# A variant built FROM another program's folder (with its own DEFINES) has only the fuzz
# driver of these: its manual page is a link to the folder's page, and the folder's tests
# run it too.
function(add_suite_program name)
  cmake_parse_arguments(P "PLAIN_COPY" "FROM" "LIBS;DEFINES" ${ARGN})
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
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # A stripped install also drops the compilers' version notes, as Debian's packages do.
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${name}\"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()")
  set_property(GLOBAL APPEND PROPERTY SUITE_PROGRAMS ${name})
  if(P_PLAIN_COPY)
    add_suite_plain_copy(${name} ${source} "${P_LIBS}" "${P_DEFINES}")
  endif()
  add_suite_fuzz(${name} ${driver} ${source} "${P_LIBS}" "${P_DEFINES}")
  if(P_FROM)
    add_suite_man_link(${name} ${folder})
    if(TARGET ${folder}_test)
      add_dependencies(${folder}_test ${name})
    endif()
  else()
    add_suite_man(${dir}/${name}.1)
    add_suite_test(${name}_test SOURCES ${dir}/${name}_test.cpp PROGRAMS ${name})
    add_suite_example(${name})
  endif()
endfunction()

# add_suite_plain_copy(NAME SOURCE LIBS DEFINES) builds tests/plain_NAME, the program
# without the sanitizers, for the fault table's out-of-memory rows, which preload an
# allocator of their own (a sanitizer's can't be replaced). The archives of the suite's own
# libraries carry the sanitizers, so their sources, and those of the libraries they pass
# on, are compiled into the copy; other libraries are linked. The coverage build, which
# has no sanitizers, runs the programs themselves.
function(add_suite_plain_copy name source libs defines)
  if(NOT SUITE_TESTS OR SUITE_COVERAGE)
    return()
  endif()
  set(target plain_${name})
  add_executable(${target} ${source})
  target_compile_definitions(${target} PRIVATE ${defines})
  target_compile_options(${target} PRIVATE -fno-sanitize=all)
  target_link_options(${target} PRIVATE -fno-sanitize=all)
  target_link_libraries(${target} PRIVATE suite_warnings)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(pending ${libs})
  set(seen)
  while(pending)
    list(POP_FRONT pending lib)
    # A static library's private links come back as $<LINK_ONLY:lib>.
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
    if(lib IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${lib})
    set(own FALSE)
    if(TARGET ${lib})
      get_target_property(type ${lib} TYPE)
      get_target_property(imported ${lib} IMPORTED)
      if(type STREQUAL "STATIC_LIBRARY" AND NOT imported)
        set(own TRUE)
      endif()
    endif()
    if(own)
      get_target_property(dir ${lib} SOURCE_DIR)
      get_target_property(sources ${lib} SOURCES)
      list(TRANSFORM sources PREPEND ${dir}/)
      target_sources(${target} PRIVATE ${sources})
      target_include_directories(${target} PRIVATE
        $<TARGET_PROPERTY:${lib},INTERFACE_INCLUDE_DIRECTORIES>)
      get_target_property(passed ${lib} INTERFACE_LINK_LIBRARIES)
      if(passed)
        list(APPEND pending ${passed})
      endif()
    else()
      target_link_libraries(${target} PRIVATE ${lib})
    endif()
  endwhile()
  if(TARGET faults_test)
    add_dependencies(faults_test ${target})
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

# add_suite_test(NAME SOURCES src... [PROGRAMS prog...] [LIBS lib...])
# builds a GoogleTest binary; PROGRAMS are built first and found through
# program_path() (tests/program.h) in the tests. Its tests carry the label NAME, by which
# a test preset picks them.
function(add_suite_test name)
  if(NOT SUITE_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;PROGRAMS;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE suite_warnings suite_testsupport ${T_LIBS} GTest::gtest_main)
  # g++ 12 optimising sees overlapping copies in `"text" + std::string` that can't happen
  # (its -Wrestrict false positive); the tests build such strings throughout.
  target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(T_PROGRAMS)
    add_dependencies(${name} ${T_PROGRAMS})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES TIMEOUT 300 LABELS ${name})
endfunction()

# add_suite_fuzz(NAME DRIVER SOURCE LIBS DEFINES) builds fuzz_NAME: the program's own source,
# with main renamed to program_main, behind a driver that feeds it one input file (see
# fuzz/driver.h). Under the fuzz preset AFL++ runs it (fuzz/run); in the test build every
# stored input in fuzz/corpus/NAME and fuzz/crashes/NAME is replayed under the sanitizers.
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
