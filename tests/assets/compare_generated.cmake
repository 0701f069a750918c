# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the asset generator into a fresh folder and compares the result with resources/:
# the same file names, and every file the same bytes.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${GENERATOR} --out ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the generator failed: ${status}")
endif()

set(_patterns *.rle *.bmp *.wav *.png)
list(TRANSFORM _patterns PREPEND ${OUT}/ OUTPUT_VARIABLE _generated_globs)
list(TRANSFORM _patterns PREPEND ${RESOURCES}/ OUTPUT_VARIABLE _committed_globs)
file(GLOB _generated RELATIVE ${OUT} ${_generated_globs})
file(GLOB _committed RELATIVE ${RESOURCES} ${_committed_globs})
list(SORT _generated)
list(SORT _committed)
if(NOT _generated STREQUAL _committed)
  message(FATAL_ERROR "resources/ holds\n  ${_committed}\nbut the generator writes\n  ${_generated}")
endif()

set(_differing "")
foreach(_name IN LISTS _generated)
  file(SHA256 ${OUT}/${_name} _new)
  file(SHA256 ${RESOURCES}/${_name} _old)
  if(NOT _new STREQUAL _old)
    list(APPEND _differing ${_name})
  endif()
endforeach()
if(_differing)
  message(FATAL_ERROR "generated files differ from resources/: ${_differing}\n"
                      "run: tankrusch-assetgen --out resources")
endif()
message(STATUS "${OUT}: all files match resources/")
