# Update checks, installer downloads and their signature check (src/service/update/).
list(APPEND PELLORY_EXTRA_SOURCES
  ${CMAKE_SOURCE_DIR}/src/service/update/download_transfer.cpp
  ${CMAKE_SOURCE_DIR}/src/service/update/file_launcher.cpp
  ${CMAKE_SOURCE_DIR}/src/service/update/installer_signature.cpp
  ${CMAKE_SOURCE_DIR}/src/service/update/manifest.cpp
  ${CMAKE_SOURCE_DIR}/src/service/update/update_service_bindings.cpp
  ${CMAKE_SOURCE_DIR}/src/service/update/update_folder.cpp
  ${CMAKE_SOURCE_DIR}/src/service/update/update_types.cpp
  ${CMAKE_SOURCE_DIR}/src/service/update/version_compare.cpp)
