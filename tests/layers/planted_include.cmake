# SPDX-License-Identifier: GPL-3.0-or-later
# Copies src/ and plants one include per kind of fault; the checker must reject each and name
# the file and line.
function(expect_rejected file line include expected)
  file(REMOVE_RECURSE ${WORK})
  file(COPY ${SOURCE}/ DESTINATION ${WORK})
  file(READ ${WORK}/${file} _text)
  string(REPEAT "\n" ${line} _padding)
  # The planted include sits on line `line` + 1, after `line` empty lines.
  file(WRITE ${WORK}/${file} "${_padding}#include ${include}\n${_text}")
  math(EXPR _at "${line} + 1")
  execute_process(COMMAND ${CHECKER} ${WORK} ${DESIGN} RESULT_VARIABLE _rc OUTPUT_VARIABLE _out)
  if(_rc EQUAL 0)
    message(FATAL_ERROR "${include} in ${file} was accepted:\n${_out}")
  endif()
  if(NOT _out MATCHES "src/${file}:${_at}: .*${expected}")
    message(FATAL_ERROR "${include} in ${file}: the report does not name src/${file}:${_at}:\n${_out}")
  endif()
  message(STATUS "rejected as expected: ${_out}")
endfunction()

expect_rejected(gfx/image.h 3 "\"playfield/playfield.h\"" "may not include layer playfield")
expect_rejected(protocol/submission.cpp 0 "\"gfx/screen.h\"" "may not include layer gfx")
expect_rejected(backends/qt/qt_game_window.cpp 7 "\"app/menu.h\"" "may not include layer app")
expect_rejected(engine/sprite.h 1 "<QWidget>" "only the qt layers")
expect_rejected(audio/wave_data.cpp 4 "\"backends/qt/qt_sound_player.h\"" "may not include layer backends/qt")
expect_rejected(app/main_loop.cpp 2 "\"backends/headless/virtual_clock.h\"" "backends/headless")
file(REMOVE_RECURSE ${WORK})
