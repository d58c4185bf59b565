# Loopback host: page message routing, page security headers.
list(APPEND PELLORY_EXTRA_SOURCES
  ${CMAKE_SOURCE_DIR}/src/host/message_router.cpp
  ${CMAKE_SOURCE_DIR}/src/host/page_policy.cpp)
