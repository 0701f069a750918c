# SPDX-License-Identifier: GPL-3.0-or-later
# The WebAssembly build's settings. Programs built here that run at build time or in tests
# (the resource embedder, the simulation) run under Node; the Emscripten of Debian 12 loads its
# .wasm with fetch() wherever fetch exists, which a newer Node has but cannot use on a file
# name, so Node runs without it.
if(NOT EMSCRIPTEN)
  return()
endif()
find_program(NODE_JS_EXECUTABLE NAMES nodejs node REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${NODE_JS_EXECUTABLE} --no-experimental-fetch)

# tankrusch_node_program(target): a program for Node with the host's files.
function(tankrusch_node_program target)
  target_link_options(${target} PRIVATE -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)
endfunction()
