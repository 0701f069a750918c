# SPDX-License-Identifier: GPL-3.0-or-later
# The schema's steps (store/schema/*.sql) become part of the portal program: one byte array
# per file and a table that finds them by name, in the order of their names.
file(GLOB _schema_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/store/schema/*.sql)
list(SORT _schema_files)
set(_schema_sources "")
set(SCHEMA_DECLARATIONS "")
set(SCHEMA_ENTRIES "")
foreach(_file IN LISTS _schema_files)
  get_filename_component(_name ${_file} NAME)
  string(MAKE_C_IDENTIFIER "schema_step_${_name}" _symbol)
  tankrusch_embed_file(${_file} ${_symbol} ${PROJECT_BINARY_DIR}/portal-schema
                       _schema_sources SCHEMA_DECLARATIONS)
  string(APPEND SCHEMA_ENTRIES "    {\"${_name}\", ${_symbol}, &${_symbol}_size},\n")
endforeach()
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/store/schema_file_table.cpp.in
  ${PROJECT_BINARY_DIR}/portal-schema/schema_file_table.cpp @ONLY)
target_sources(tankrusch_portal PRIVATE ${_schema_sources}
  ${PROJECT_BINARY_DIR}/portal-schema/schema_file_table.cpp)
