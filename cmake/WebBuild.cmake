# SPDX-License-Identifier: GPL-3.0-or-later
# The WebAssembly build inside the native one, when Debian's Emscripten is installed: the
# browser game that the portal serves at /spela and the simulation the cross-build test runs
# under Node, built in build/wasm by the web preset's settings. Without Emscripten everything
# else builds as before; the cross-build test then fails and says what is missing.
set(TANKRUSCH_EMSCRIPTEN_TOOLCHAIN "/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake"
    CACHE FILEPATH "Emscripten's CMake toolchain file, for the WebAssembly build")
find_program(TANKRUSCH_EMCC em++)
if(TANKRUSCH_EMCC AND EXISTS "${TANKRUSCH_EMSCRIPTEN_TOOLCHAIN}")
  set(TANKRUSCH_WEB_FOUND ON)
else()
  set(TANKRUSCH_WEB_FOUND OFF)
  message(STATUS "Emscripten not found: no WebAssembly build (scripts/install-deps web)")
  return()
endif()

# Its own jobs: a build inside the build cannot share the outer one's.
set(TANKRUSCH_WEB_JOBS 3 CACHE STRING "Parallel jobs of the WebAssembly build inside this one")

include(ExternalProject)
set(TANKRUSCH_WEB_DIR "${PROJECT_BINARY_DIR}/wasm")
# Emscripten's optimizer looks for its JavaScript modules where Debian puts them, also when
# another Node comes first on PATH. The native compiler's flags from the environment (a
# package build's hardening: a stack protector, relro) are not the WebAssembly compiler's.
set(_web_env ${CMAKE_COMMAND} -E env --unset=CFLAGS --unset=CXXFLAGS --unset=CPPFLAGS
             --unset=LDFLAGS NODE_PATH=/usr/share/nodejs)
ExternalProject_Add(tankrusch-wasm
  SOURCE_DIR "${PROJECT_SOURCE_DIR}"
  BINARY_DIR "${TANKRUSCH_WEB_DIR}"
  CMAKE_COMMAND ${_web_env} ${CMAKE_COMMAND}
  CMAKE_GENERATOR Ninja
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${TANKRUSCH_EMSCRIPTEN_TOOLCHAIN}
    -DCMAKE_BUILD_TYPE=Release
    -DTANKRUSCH_WERROR=${TANKRUSCH_WERROR}
    -DBUILD_TESTING=OFF -DTANKRUSCH_BUILD_DESKTOP=OFF -DTANKRUSCH_BUILD_PORTAL=OFF
    -DTANKRUSCH_BUILD_BENCHMARKS=OFF
    -DTANKRUSCH_PORTAL_URL=${TANKRUSCH_PORTAL_URL}
    -DTANKRUSCH_PORTAL_SCHEME=${TANKRUSCH_PORTAL_SCHEME}
    -DTANKRUSCH_PORTAL_HOST=${TANKRUSCH_PORTAL_HOST}
    -DTANKRUSCH_PORTAL_PORT=${TANKRUSCH_PORTAL_PORT}
    -DTANKRUSCH_SPONSOR_HOST=${TANKRUSCH_SPONSOR_HOST}
    -DTANKRUSCH_FIELD_KEY=${TANKRUSCH_FIELD_KEY}
  BUILD_COMMAND ${_web_env} ${CMAKE_COMMAND} --build "${TANKRUSCH_WEB_DIR}" --target tankrusch-sim tankrusch-web tankrusch-watch
                --parallel ${TANKRUSCH_WEB_JOBS}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS "${TANKRUSCH_WEB_DIR}/bin/tankrusch-sim.js" "${TANKRUSCH_WEB_DIR}/bin/tankrusch-sim.wasm"
                   "${TANKRUSCH_WEB_DIR}/bin/tankrusch-web.js" "${TANKRUSCH_WEB_DIR}/bin/tankrusch-web.wasm"
                   "${TANKRUSCH_WEB_DIR}/bin/tankrusch-watch.js" "${TANKRUSCH_WEB_DIR}/bin/tankrusch-watch.wasm"
  USES_TERMINAL_BUILD ON)
set(TANKRUSCH_WEB_SIM "${TANKRUSCH_WEB_DIR}/bin/tankrusch-sim.js")
