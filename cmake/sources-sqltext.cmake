list(APPEND PELLORY_EXTRA_SOURCES ${CMAKE_SOURCE_DIR}/src/service/sql_text/write_sql.cpp ${CMAKE_SOURCE_DIR}/src/service/sql_text/sql_split.cpp)
