# SPDX-License-Identifier: GPL-3.0-or-later
# The pages' templates and stylesheet become part of the portal program: one byte array per
# file of web/assets/ and a table that finds them by name. The template engine and the JSON
# library come with them. The game's icon is the site's icon too.
file(GLOB _site_assets CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/assets/*)
list(SORT _site_assets)
list(APPEND _site_assets ${PROJECT_SOURCE_DIR}/resources/140-32.png)
set(_site_sources "")
set(ASSET_DECLARATIONS "")
set(ASSET_ENTRIES "")
foreach(_file IN LISTS _site_assets)
  get_filename_component(_name ${_file} NAME)
  string(MAKE_C_IDENTIFIER "site_asset_${_name}" _symbol)
  tankrusch_embed_file(${_file} ${_symbol} ${PROJECT_BINARY_DIR}/portal-assets
                       _site_sources ASSET_DECLARATIONS)
  string(APPEND ASSET_ENTRIES "    {\"${_name}\", ${_symbol}, &${_symbol}_size},\n")
endforeach()
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/web/site_assets_table.cpp.in
  ${PROJECT_BINARY_DIR}/portal-assets/site_assets_table.cpp @ONLY)
target_sources(tankrusch_portal PRIVATE ${_site_sources}
  ${PROJECT_BINARY_DIR}/portal-assets/site_assets_table.cpp)

pkg_check_modules(CTEMPLATE REQUIRED IMPORTED_TARGET libctemplate)
find_package(nlohmann_json REQUIRED)
target_link_libraries(tankrusch_portal PUBLIC PkgConfig::CTEMPLATE nlohmann_json::nlohmann_json)
