# SPDX-License-Identifier: GPL-3.0-or-later
# Every file of resources/ becomes part of the program: one byte array per file and a table
# that finds them by type and numeric id. Names: <id>.rle, <id>.bmp, <id>.wav, <id>-<px>.png.
file(GLOB _resource_files CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/resources/*.rle ${PROJECT_SOURCE_DIR}/resources/*.bmp
     ${PROJECT_SOURCE_DIR}/resources/*.wav ${PROJECT_SOURCE_DIR}/resources/*.png)
list(SORT _resource_files)

set(_generated_sources "")
set(_declarations "")
set(_entries "")
foreach(_file IN LISTS _resource_files)
  get_filename_component(_name ${_file} NAME)
  if(_name MATCHES "^([0-9]+)\\.rle$")
    set(_type RcData)
    set(_id ${CMAKE_MATCH_1})
    set(_variant 0)
  elseif(_name MATCHES "^([0-9]+)\\.bmp$")
    set(_type Bitmap)
    set(_id ${CMAKE_MATCH_1})
    set(_variant 0)
  elseif(_name MATCHES "^([0-9]+)\\.wav$")
    set(_type Wave)
    set(_id ${CMAKE_MATCH_1})
    set(_variant 0)
  elseif(_name MATCHES "^([0-9]+)-([0-9]+)\\.png$")
    set(_type Icon)
    set(_id ${CMAKE_MATCH_1})
    set(_variant ${CMAKE_MATCH_2})
  else()
    message(FATAL_ERROR "resources/${_name}: not a resource file name")
  endif()
  string(MAKE_C_IDENTIFIER "resource_${_name}" _symbol)
  set(_out ${PROJECT_BINARY_DIR}/resources/${_symbol}.cpp)
  add_custom_command(OUTPUT ${_out}
    COMMAND tankrusch-embed ${_file} ${_out} ${_symbol}
    DEPENDS tankrusch-embed ${_file}
    COMMENT "Embedding resource ${_name}" VERBATIM)
  list(APPEND _generated_sources ${_out})
  string(APPEND _declarations "extern const unsigned char ${_symbol}[];\nextern const std::size_t ${_symbol}_size;\n")
  string(APPEND _entries "    {ResourceType::${_type}, ${_id}, ${_variant}, ${_symbol}, ${_symbol}_size},\n")
endforeach()

configure_file(${PROJECT_SOURCE_DIR}/cmake/resource_table.cpp.in ${PROJECT_BINARY_DIR}/resources/resource_table.cpp @ONLY)

add_library(tankrusch_resources STATIC ${_generated_sources} ${PROJECT_BINARY_DIR}/resources/resource_table.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/embedded_resources.cpp)
target_link_libraries(tankrusch_resources PUBLIC tankrusch_platform PRIVATE tankrusch_warnings)
