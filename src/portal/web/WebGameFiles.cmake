# SPDX-License-Identifier: GPL-3.0-or-later
# The game for the browser inside the portal, served at /spela: the WebAssembly build's
# files, when this build makes them (cmake/WebBuild.cmake finds Emscripten). Without it the
# portal builds all the same and its /spela says that the browser version is missing.
set(WEB_GAME_DECLARATIONS "")
set(WEB_GAME_ENTRIES "")
set(_web_game_sources "")
if(TANKRUSCH_WEB_FOUND)
  foreach(_name tankrusch-web.js tankrusch-web.wasm tankrusch-watch.js tankrusch-watch.wasm)
    string(MAKE_C_IDENTIFIER "web_game_${_name}" _symbol)
    tankrusch_embed_file(${TANKRUSCH_WEB_DIR}/bin/${_name} ${_symbol}
                         ${PROJECT_BINARY_DIR}/portal-web-game _web_game_sources
                         WEB_GAME_DECLARATIONS)
    string(APPEND WEB_GAME_ENTRIES "    {\"${_name}\", ${_symbol}, &${_symbol}_size},\n")
  endforeach()
endif()
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/web/web_game_files.cpp.in
  ${PROJECT_BINARY_DIR}/portal-web-game/web_game_files.cpp @ONLY)
target_sources(tankrusch_portal PRIVATE ${_web_game_sources}
  ${PROJECT_BINARY_DIR}/portal-web-game/web_game_files.cpp)
