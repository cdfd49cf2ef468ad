# cmake -DSOURCE=DIR -DBINARY=DIR -P build-harness.cmake: configures the harness build in
# BINARY from the harness preset when it has not been, then builds it.
if(NOT EXISTS ${BINARY}/build.ninja)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} --preset harness
    COMMAND_ERROR_IS_FATAL ANY)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} COMMAND_ERROR_IS_FATAL ANY)
