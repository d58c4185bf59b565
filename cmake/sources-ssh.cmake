# SSH client and tunnel (src/ssh/).
pkg_check_modules(LIBSSH REQUIRED IMPORTED_TARGET libssh)
set(PELLORY_SSH_SOURCES
  ${CMAKE_SOURCE_DIR}/src/ssh/channel_relay.cpp
  ${CMAKE_SOURCE_DIR}/src/ssh/known_hosts.cpp
  ${CMAKE_SOURCE_DIR}/src/ssh/private_key.cpp
  ${CMAKE_SOURCE_DIR}/src/ssh/private_socket.cpp
  ${CMAKE_SOURCE_DIR}/src/ssh/ssh_client.cpp
  ${CMAKE_SOURCE_DIR}/src/ssh/ssh_tunnel.cpp)
list(APPEND PELLORY_EXTRA_SOURCES ${PELLORY_SSH_SOURCES})
list(APPEND PELLORY_EXTRA_LIBRARIES PkgConfig::LIBSSH)
