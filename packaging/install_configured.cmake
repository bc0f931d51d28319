# Run at install time (install(CODE)): fills ORVEX_TEMPLATE with the folders of the prefix being
# installed to, which `cmake --install --prefix` may choose after the configuration, and installs
# the result as ORVEX_DESTINATION/ORVEX_NAME (a relative ORVEX_DESTINATION is below the prefix;
# it may begin with a folder, as %SYSCONFDIR%/orvex).
#   ORVEX_DIRS: the GNU folder names (BINDIR, LIBDIR, ...) as configured, relative or absolute.
cmake_policy(VERSION 3.25)
set(ORVEX_PREFIX "${CMAKE_INSTALL_PREFIX}")
foreach(pair IN LISTS ORVEX_DIRS)
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 name)
  list(GET pair 1 dir)
  if(IS_ABSOLUTE "${dir}")
    set(ORVEX_FULL_${name} "${dir}")
  elseif(name STREQUAL "SYSCONFDIR" AND ORVEX_PREFIX STREQUAL "/usr")
    set(ORVEX_FULL_${name} "/${dir}")  # /etc, as GNUInstallDirs has it for /usr
  else()
    set(ORVEX_FULL_${name} "${ORVEX_PREFIX}/${dir}")
  endif()
endforeach()
foreach(pair IN LISTS ORVEX_DIRS)
  string(REGEX REPLACE "=.*" "" name "${pair}")
  string(REPLACE "%${name}%" "${ORVEX_FULL_${name}}" ORVEX_DESTINATION "${ORVEX_DESTINATION}")
endforeach()
if(NOT IS_ABSOLUTE "${ORVEX_DESTINATION}")
  set(ORVEX_DESTINATION "${ORVEX_PREFIX}/${ORVEX_DESTINATION}")
endif()
# One scratch file per destination: tests install the same build to several prefixes at once.
string(MD5 scratch "$ENV{DESTDIR}${ORVEX_DESTINATION}")
set(scratch "${ORVEX_SCRATCH}/${scratch}/${ORVEX_NAME}")
configure_file("${ORVEX_TEMPLATE}" "${scratch}" @ONLY)
file(INSTALL DESTINATION "${ORVEX_DESTINATION}" TYPE FILE FILES "${scratch}" ${ORVEX_PERMISSIONS})
