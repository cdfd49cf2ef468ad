# What every build's tests need: GoogleTest, and the harness build whose black-box tests
# run against this build's programs.

if(CMAKE_CROSSCOMPILING)
  # Another machine's tests link a GoogleTest built by the same cross compiler, from the
  # sources Debian's googletest package ships.
  set(SUITE_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  # Its targets come with the names find_package(GTest) gives.
  add_subdirectory(${SUITE_GOOGLETEST_SOURCE} googletest EXCLUDE_FROM_ALL SYSTEM)
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# A sanitizer build's programs refuse what its allocator can't give, which a few cases
# check.
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=[a-z,]*address")
  set(SUITE_SANITIZED address)
else()
  set(SUITE_SANITIZED "")
endif()

# Every other build brings the harness build up to date first: it is configured once from
# its preset and then only rebuilt, natively whatever machine this build is for.
if(NOT SUITE_HARNESS)
  add_custom_target(harness ALL
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR} -DBINARY=${SUITE_HARNESS_DIR}
      -P ${CMAKE_SOURCE_DIR}/cmake/build-harness.cmake
    COMMENT "Building the test harness in ${SUITE_HARNESS_DIR}"
    USES_TERMINAL
    VERBATIM)
endif()
