# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the portal's build settings, so that a build cannot produce a program whose
# submissions could never reach a portal, and sets TANKRUSCH_PORTAL_PORT_NUMBER: the port
# given, or the scheme's own (80 for http, 443 for https) when none is.
# TANKRUSCH_PORTAL_URL, when set, is the portal as one address (scheme://host[:port], a
# trailing slash allowed) and gives the three settings below: that is how the Debian package
# is built for a portal.
set(TANKRUSCH_PORTAL_URL "" CACHE STRING
    "The portal as http(s)://HOST[:PORT]; when set it gives the scheme, host and port")
if(NOT TANKRUSCH_PORTAL_URL STREQUAL "")
  if(NOT TANKRUSCH_PORTAL_URL MATCHES "^(https?)://([^:/]+)(:([0-9]+))?/?$")
    message(FATAL_ERROR
      "TANKRUSCH_PORTAL_URL is \"${TANKRUSCH_PORTAL_URL}\": it must be http://HOST[:PORT] or "
      "https://HOST[:PORT], without a path")
  endif()
  set(TANKRUSCH_PORTAL_SCHEME "${CMAKE_MATCH_1}")
  set(TANKRUSCH_PORTAL_HOST "${CMAKE_MATCH_2}")
  set(TANKRUSCH_PORTAL_PORT "${CMAKE_MATCH_4}")
endif()

set(_scheme "${TANKRUSCH_PORTAL_SCHEME}")
if(NOT _scheme STREQUAL "http" AND NOT _scheme STREQUAL "https")
  message(FATAL_ERROR
    "TANKRUSCH_PORTAL_SCHEME is \"${_scheme}\": it must be http or https")
endif()

# A host name (letters, digits and hyphens in dot-separated labels) or an IPv4 address:
# no port, path, user name or blank, which belong elsewhere or nowhere.
set(_label "[A-Za-z0-9]([-A-Za-z0-9]*[A-Za-z0-9])?")
string(LENGTH "${TANKRUSCH_PORTAL_HOST}" _host_length)
if(NOT TANKRUSCH_PORTAL_HOST MATCHES "^${_label}(\\.${_label})*$" OR _host_length GREATER 253)
  message(FATAL_ERROR
    "TANKRUSCH_PORTAL_HOST is \"${TANKRUSCH_PORTAL_HOST}\": it must be a plain host name or "
    "address, without a scheme, port or path (set the port with TANKRUSCH_PORTAL_PORT)")
endif()

# A build for players (the Debian package sets TANKRUSCH_PORTAL_REQUIRE_HTTPS) reaches a portal
# on another machine only over https: the game scrambles the password with a key that every
# copy of it holds, so anyone who can read a plain-HTTP submission on the way can read the
# password. A portal on the player's own machine (a loopback address) is the one exception.
set(TANKRUSCH_PORTAL_REQUIRE_HTTPS OFF CACHE BOOL
    "Refuse http for a portal that is not on a loopback address (package builds)")
if(TANKRUSCH_PORTAL_REQUIRE_HTTPS AND _scheme STREQUAL "http"
   AND NOT TANKRUSCH_PORTAL_HOST MATCHES "^(127\\.[0-9]+\\.[0-9]+\\.[0-9]+|localhost)$")
  message(FATAL_ERROR
    "TANKRUSCH_PORTAL_SCHEME is http for ${TANKRUSCH_PORTAL_HOST}: a package for a portal on "
    "another machine must use https, since the password crosses plain HTTP readable to anyone "
    "on the way (only a loopback address may use http)")
endif()

if(TANKRUSCH_PORTAL_PORT STREQUAL "")
  if(_scheme STREQUAL "https")
    set(TANKRUSCH_PORTAL_PORT_NUMBER 443)
  else()
    set(TANKRUSCH_PORTAL_PORT_NUMBER 80)
  endif()
elseif(TANKRUSCH_PORTAL_PORT MATCHES "^[0-9]+$" AND TANKRUSCH_PORTAL_PORT GREATER_EQUAL 1
       AND TANKRUSCH_PORTAL_PORT LESS_EQUAL 65535)
  # Leading zeros go: the number is written into the program as it is.
  math(EXPR TANKRUSCH_PORTAL_PORT_NUMBER "${TANKRUSCH_PORTAL_PORT}")
else()
  message(FATAL_ERROR
    "TANKRUSCH_PORTAL_PORT is \"${TANKRUSCH_PORTAL_PORT}\": it must be a number from 1 to "
    "65535, or empty for the scheme's own port")
endif()
