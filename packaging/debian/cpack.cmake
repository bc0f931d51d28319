# The Debian packages, one per component, made by `cpack` in a build folder configured with
# -DCMAKE_INSTALL_PREFIX=/usr (for the multiarch library folder). Dependencies on other packages
# come from dpkg-shlibdeps; those between our own packages from the components' dependencies.

set(deb_runtime liborvex-ctp${PROJECT_VERSION_MAJOR})
set(deb_names runtime=${deb_runtime} dev=liborvex-ctp-dev simfront=orvex-simfront python=python3-orvex)
if(TARGET orvex_demo)
  list(APPEND deb_names client=orvex-demo)
endif()

execute_process(COMMAND date -u -R -d ${ORVEX_RELEASE_DAY}
                OUTPUT_VARIABLE ORVEX_RELEASE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(ORVEX_MAINTAINER "${ORVEX_PACKAGE_MAINTAINER}")
set(deb_doc ${CMAKE_CURRENT_BINARY_DIR}/deb-doc)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${deb_doc}/changelog @ONLY)
execute_process(COMMAND gzip -9nf ${deb_doc}/changelog COMMAND_ERROR_IS_FATAL ANY)

# Each package has its copyright and changelog in /usr/share/doc/<package>; `cmake --install`
# leaves them out (EXCLUDE_FROM_ALL), CPack installs them with their component.
set(components "")
foreach(pair IN LISTS deb_names)
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 component)
  list(GET pair 1 package)
  string(TOUPPER ${component} C)
  list(APPEND components ${component})
  set(CPACK_DEBIAN_${C}_PACKAGE_NAME ${package})
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${deb_doc}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package}
          COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvex)
set(CPACK_PACKAGE_VENDOR "Orvex CTP")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${ORVEX_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL ${components})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
# Depends between our own packages, with the exact version: they are built together.
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "CTP trading library with one flat service object
liborvex_ctp drives one CTP trading session for a host in any language through
an operation table and one notification callback, delivering every answer as
a text record or a packed byte record. It keeps a trade log, the reference
data, the host's orders and fills and the settlement statements in files.

The package holds the library and libthosttraderapi_se, the CTP trader SDK
stand-in it uses, which speaks to the simulated front (orvex-simfront).")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/liborvex-ctp/triggers)

set(CPACK_COMPONENT_DEV_DESCRIPTION "CTP trading library with one flat service object - development files
The C header orvex_ctp.h (slots of the operation table, notification codes,
the callback type), the pkg-config file orvex_ctp.pc, the CMake package
orvex_ctp (target orvex::ctp), the CTP SDK stand-in's headers and library
link, and example hosts in C and Python.")
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEV_DEPENDS runtime)

set(CPACK_COMPONENT_SIMFRONT_DESCRIPTION "Simulated CTP trading front
orvex_simfront serves CTP sessions on one machine: accounts, reference data, a
simulated market, matching, positions, funds and daily settlement, kept in an
SQLite store. It comes with a systemd unit (orvex-simfront.service, not
started on installation) and its settings in /etc/orvex/simfront.conf.")
set(CPACK_DEBIAN_SIMFRONT_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SIMFRONT_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/orvex-simfront/conffiles)

set(CPACK_COMPONENT_CLIENT_DESCRIPTION "Desktop client for futures trading on CTP
orvex_demo is a Qt client for the orvex_ctp library: login window with front
latency test and saved accounts, quote board, account panel, order entry with
six price types, position management, and pages for orders, trades, cached
reference data, settlement statements and password changes.")
set(CPACK_DEBIAN_CLIENT_PACKAGE_SECTION misc)
set(CPACK_COMPONENT_CLIENT_DEPENDS runtime)
# The client draws its Chinese texts with these fonts and keeps passwords in a secret service.
set(CPACK_DEBIAN_CLIENT_PACKAGE_RECOMMENDS "fonts-noto-cjk, gnome-keyring | keepassxc")

set(CPACK_COMPONENT_PYTHON_DESCRIPTION "Python interface to the orvex_ctp trading library
Trading sessions from Python through liborvex_ctp with ctypes only: typed
records and events, blocking calls and asyncio.")
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS python3)
set(CPACK_COMPONENT_PYTHON_DEPENDS runtime)
set(CPACK_DEBIAN_PYTHON_PACKAGE_CONTROL_EXTRA
    ${CMAKE_CURRENT_LIST_DIR}/python3-orvex/postinst ${CMAKE_CURRENT_LIST_DIR}/python3-orvex/prerm)

include(CPack)
