# Result export: CSV and JSON encoders, row sources and DBService's export operations.
list(APPEND PELLORY_EXTRA_SOURCES
  ${CMAKE_SOURCE_DIR}/src/service/transfer/csv_format.cpp
  ${CMAKE_SOURCE_DIR}/src/service/transfer/export_value.cpp
  ${CMAKE_SOURCE_DIR}/src/service/transfer/json_format.cpp
  ${CMAKE_SOURCE_DIR}/src/service/transfer/result_file.cpp
  ${CMAKE_SOURCE_DIR}/src/service/transfer/result_rows.cpp
  ${CMAKE_SOURCE_DIR}/src/service/transfer/db_result_export.cpp)
