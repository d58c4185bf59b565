# Database sessions: the libmariadb layer, metadata drivers and DBService.
pkg_check_modules(MARIADB REQUIRED IMPORTED_TARGET libmariadb)

set(PELLORY_DB_SOURCES
  ${CMAKE_SOURCE_DIR}/src/mysql/cancel.cpp
  ${CMAKE_SOURCE_DIR}/src/mysql/connection.cpp
  ${CMAKE_SOURCE_DIR}/src/mysql/pool.cpp
  ${CMAKE_SOURCE_DIR}/src/mysql/query_rows.cpp
  ${CMAKE_SOURCE_DIR}/src/mysql/result_stream.cpp
  ${CMAKE_SOURCE_DIR}/src/driver/go_quote.cpp
  ${CMAKE_SOURCE_DIR}/src/driver/mysql_driver.cpp
  ${CMAKE_SOURCE_DIR}/src/driver/registry.cpp
  ${CMAKE_SOURCE_DIR}/src/values/cell_value.cpp
  ${CMAKE_SOURCE_DIR}/src/values/raw_value.cpp
  ${CMAKE_SOURCE_DIR}/src/service/db/db_service.cpp
  ${CMAKE_SOURCE_DIR}/src/service/db/db_service_bindings.cpp
  ${CMAKE_SOURCE_DIR}/src/service/db/exec_statement.cpp
  ${CMAKE_SOURCE_DIR}/src/service/db/execute_query.cpp
  ${CMAKE_SOURCE_DIR}/src/service/db/read_query.cpp
  ${CMAKE_SOURCE_DIR}/src/service/db/session_route.cpp
  ${CMAKE_SOURCE_DIR}/src/service/db/ssh_route.cpp)

# Data transfer: the atomic export writer, dumps, imports, their records and DBService's dump and
# import methods.
list(APPEND PELLORY_DB_SOURCES
  ${CMAKE_SOURCE_DIR}/src/service/transfer/db_export.cpp
  ${CMAKE_SOURCE_DIR}/src/service/transfer/db_import.cpp
  ${CMAKE_SOURCE_DIR}/src/service/transfer/dump_script.cpp
  ${CMAKE_SOURCE_DIR}/src/service/transfer/export_file.cpp
  ${CMAKE_SOURCE_DIR}/src/service/transfer/import_channel.cpp
  ${CMAKE_SOURCE_DIR}/src/service/transfer/page_path.cpp
  ${CMAKE_SOURCE_DIR}/src/service/transfer/read_file.cpp)

list(APPEND PELLORY_EXTRA_SOURCES ${PELLORY_DB_SOURCES})
list(APPEND PELLORY_EXTRA_LIBRARIES PkgConfig::MARIADB)
