# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the game with --help and --version and no display at all: each must exit 0 with its
# text on standard output and nothing on standard error.
set(ENV{DISPLAY} "")
set(ENV{WAYLAND_DISPLAY} "")
unset(ENV{QT_QPA_PLATFORM})
foreach(row "--help;^Usage: tankrusch" "--version;^tankrusch [0-9]+\\.[0-9]+\\.[0-9]+\n$")
  list(GET row 0 option)
  list(GET row 1 expected)
  execute_process(COMMAND ${PROGRAM} ${option} RESULT_VARIABLE status
                  OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 10)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "tankrusch ${option} exited with '${status}': ${err}")
  endif()
  if(NOT out MATCHES "${expected}")
    message(FATAL_ERROR "tankrusch ${option} printed '${out}', not '${expected}'")
  endif()
  if(NOT err STREQUAL "")
    message(FATAL_ERROR "tankrusch ${option} wrote to standard error: ${err}")
  endif()
endforeach()
