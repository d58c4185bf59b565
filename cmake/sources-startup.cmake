# Start-up: the stage trace of the start benchmark, the session bus guard.
list(APPEND PELLORY_EXTRA_SOURCES
  ${CMAKE_SOURCE_DIR}/src/util/session_bus.cpp
  ${CMAKE_SOURCE_DIR}/src/util/startup_trace.cpp)
