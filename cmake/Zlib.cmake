# SPDX-License-Identifier: GPL-3.0-or-later
# ZLIB::ZLIB for the game's libraries. Natively it is the system's zlib. For WebAssembly there
# is no system zlib and Emscripten's own port is a download, so zlib is built from the copy in
# Debian's binutils-source (the same 1.2 deflate as Debian's zlib1g: the record's bytes come
# out the same, which the cross-build determinism test checks).
if(NOT EMSCRIPTEN)
  find_package(ZLIB REQUIRED)
  return()
endif()

set(TANKRUSCH_ZLIB_ARCHIVE "/usr/src/binutils/binutils-2.40.tar.xz" CACHE FILEPATH
    "A source archive with a zlib/ folder, for the WebAssembly build (binutils-source)")
set(TANKRUSCH_ZLIB_FOLDER "binutils-2.40/zlib" CACHE STRING
    "The zlib folder inside TANKRUSCH_ZLIB_ARCHIVE")
if(NOT EXISTS "${TANKRUSCH_ZLIB_ARCHIVE}")
  message(FATAL_ERROR "The WebAssembly build needs zlib's sources: ${TANKRUSCH_ZLIB_ARCHIVE} "
                      "is missing (scripts/install-deps web installs binutils-source)")
endif()

enable_language(C)
set(_zlib_files adler32.c compress.c crc32.c deflate.c inffast.c inflate.c inftrees.c trees.c
    uncompr.c zutil.c crc32.h deflate.h gzguts.h inffast.h inffixed.h inflate.h inftrees.h
    trees.h zconf.h zlib.h zutil.h)
set(_zlib_dir "${CMAKE_BINARY_DIR}/zlib-source")
set(_zlib_members "")
foreach(_file IN LISTS _zlib_files)
  list(APPEND _zlib_members "${TANKRUSCH_ZLIB_FOLDER}/${_file}")
endforeach()
if(NOT EXISTS "${_zlib_dir}/${TANKRUSCH_ZLIB_FOLDER}/zlib.h")
  file(MAKE_DIRECTORY "${_zlib_dir}")
  # GNU tar, as CMake's own refuses the archive's self-referring hard link of zconf.h.
  find_program(TANKRUSCH_TAR tar REQUIRED)
  execute_process(COMMAND ${TANKRUSCH_TAR} -xJf "${TANKRUSCH_ZLIB_ARCHIVE}" ${_zlib_members}
                  WORKING_DIRECTORY "${_zlib_dir}" RESULT_VARIABLE _zlib_untar)
  if(NOT _zlib_untar EQUAL 0)
    message(FATAL_ERROR "Cannot unpack zlib from ${TANKRUSCH_ZLIB_ARCHIVE}")
  endif()
endif()

set(_zlib_sources "")
foreach(_file IN LISTS _zlib_files)
  if(_file MATCHES "\\.c$")
    list(APPEND _zlib_sources "${_zlib_dir}/${TANKRUSCH_ZLIB_FOLDER}/${_file}")
  endif()
endforeach()
add_library(tankrusch_zlib STATIC ${_zlib_sources})
target_include_directories(tankrusch_zlib SYSTEM PUBLIC "${_zlib_dir}/${TANKRUSCH_ZLIB_FOLDER}")
# zlib's own C: no warnings of ours, its own unistd use.
target_compile_definitions(tankrusch_zlib PRIVATE HAVE_UNISTD_H HAVE_STDARG_H)
add_library(ZLIB::ZLIB ALIAS tankrusch_zlib)
