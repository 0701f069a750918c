# SPDX-License-Identifier: GPL-3.0-or-later
cmake_minimum_required(VERSION 3.25)
# Configures the project with portal settings that cannot work, each of which must fail with
# a message naming the setting; then reads the port that valid settings give, and checks that
# the default preset goes back to the default settings.
set(_failures "")

# name | scheme | host | port | the setting the message must name
set(_bad
  "ftp scheme|ftp|portal.example||TANKRUSCH_PORTAL_SCHEME"
  "upper-case scheme|HTTP|portal.example||TANKRUSCH_PORTAL_SCHEME"
  "host with a port|http|portal.example:8080||TANKRUSCH_PORTAL_HOST"
  "host with a path|http|portal.example/scores||TANKRUSCH_PORTAL_HOST"
  "host with a user|http|user@portal.example||TANKRUSCH_PORTAL_HOST"
  "empty host|http|||TANKRUSCH_PORTAL_HOST"
  "port 0|http|portal.example|0|TANKRUSCH_PORTAL_PORT"
  "port 65536|https|portal.example|65536|TANKRUSCH_PORTAL_PORT"
  "port with letters|http|portal.example|80a|TANKRUSCH_PORTAL_PORT"
  "package for another machine over http|http|portal.example||TANKRUSCH_PORTAL_SCHEME")
set(_index 0)
foreach(_case IN LISTS _bad)
  string(REPLACE "|" ";" _fields "${_case}")
  list(GET _fields 0 _name)
  list(GET _fields 1 _scheme)
  list(GET _fields 2 _host)
  list(GET _fields 3 _port)
  list(GET _fields 4 _setting)
  math(EXPR _index "${_index} + 1")
  file(REMOVE_RECURSE "${WORK}/${_index}")
  set(_package OFF)
  if(_name MATCHES "^package")
    set(_package ON)
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/${_index} -G ${GENERATOR}
            -DTANKRUSCH_PORTAL_SCHEME=${_scheme} -DTANKRUSCH_PORTAL_HOST=${_host}
            -DTANKRUSCH_PORTAL_PORT=${_port} -DTANKRUSCH_PORTAL_REQUIRE_HTTPS=${_package}
    RESULT_VARIABLE _result OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
  if(_result EQUAL 0)
    list(APPEND _failures "${_name}: the configure succeeded")
  elseif(NOT _err MATCHES "${_setting} is")
    list(APPEND _failures "${_name}: the message does not name ${_setting}: ${_err}")
  endif()
  file(REMOVE_RECURSE "${WORK}/${_index}")
endforeach()

# scheme | host | port | the port the program is built with | a package build
set(_good
  "http|portal.example||80|OFF"
  "https|portal.example||443|OFF"
  "https|127.0.0.1|8443|8443|OFF"
  "http|a-b.example|08080|8080|OFF"
  "https|portal.example||443|ON"
  "http|127.0.0.1|8080|8080|ON"
  "http|localhost||80|ON")
foreach(_case IN LISTS _good)
  string(REPLACE "|" ";" _fields "${_case}")
  list(GET _fields 0 TANKRUSCH_PORTAL_SCHEME)
  list(GET _fields 1 TANKRUSCH_PORTAL_HOST)
  list(GET _fields 2 TANKRUSCH_PORTAL_PORT)
  list(GET _fields 3 _expected)
  list(GET _fields 4 TANKRUSCH_PORTAL_REQUIRE_HTTPS)
  unset(TANKRUSCH_PORTAL_PORT_NUMBER)
  include(${SOURCE}/cmake/PortalSettings.cmake)
  if(NOT "${TANKRUSCH_PORTAL_PORT_NUMBER}" STREQUAL "${_expected}")
    list(APPEND _failures
         "${_case}: port ${TANKRUSCH_PORTAL_PORT_NUMBER}, expected ${_expected}")
  endif()
endforeach()

# After a build for a portal on this machine, configuring with the default preset again goes
# back to the settings a fresh configure has: the preset must name every one of them.
set(_settings TANKRUSCH_PORTAL_URL TANKRUSCH_PORTAL_SCHEME TANKRUSCH_PORTAL_HOST TANKRUSCH_PORTAL_PORT
              TANKRUSCH_SPONSOR_HOST TANKRUSCH_FIELD_KEY)
function(_cached_settings dir out)
  load_cache(${dir} READ_WITH_PREFIX _c_ ${_settings})
  set(_values "")
  foreach(_name IN LISTS _settings)
    list(APPEND _values "${_name}=${_c_${_name}}")
  endforeach()
  set(${out} "${_values}" PARENT_SCOPE)
endfunction()
set(_fresh "${WORK}/fresh")
set(_back "${WORK}/back")
file(REMOVE_RECURSE "${_fresh}" "${_back}")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${_fresh} -G ${GENERATOR}
                        -DBUILD_TESTING=OFF -DTANKRUSCH_BUILD_BENCHMARKS=OFF
                RESULT_VARIABLE _result OUTPUT_QUIET ERROR_VARIABLE _err)
if(NOT _result EQUAL 0)
  list(APPEND _failures "a fresh configure failed: ${_err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --preset default -S ${SOURCE} -B ${_back}
                        -DTANKRUSCH_PORTAL_URL=https://127.0.0.1:8443
                        -DTANKRUSCH_PORTAL_SCHEME=https -DTANKRUSCH_PORTAL_HOST=127.0.0.1
                        -DTANKRUSCH_PORTAL_PORT=8443 -DTANKRUSCH_SPONSOR_HOST=127.0.0.1
                        -DTANKRUSCH_FIELD_KEY=0102030405060708
                WORKING_DIRECTORY ${SOURCE} RESULT_VARIABLE _result OUTPUT_QUIET
                ERROR_VARIABLE _err)
if(NOT _result EQUAL 0)
  list(APPEND _failures "the configure for a local portal failed: ${_err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --preset default -S ${SOURCE} -B ${_back}
                WORKING_DIRECTORY ${SOURCE} RESULT_VARIABLE _result OUTPUT_QUIET
                ERROR_VARIABLE _err)
if(NOT _result EQUAL 0)
  list(APPEND _failures "the configure back with the preset failed: ${_err}")
endif()
_cached_settings(${_fresh} _fresh_values)
_cached_settings(${_back} _back_values)
if(NOT _fresh_values STREQUAL _back_values)
  list(APPEND _failures
       "the default preset keeps another portal: ${_back_values}, fresh: ${_fresh_values}")
endif()
file(REMOVE_RECURSE "${_fresh}" "${_back}")

if(_failures)
  list(JOIN _failures "\n  " _text)
  message(FATAL_ERROR "portal settings:\n  ${_text}")
endif()
