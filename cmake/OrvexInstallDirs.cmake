# Where `cmake --install` puts things, below the prefix (GNU layout; lib/<multiarch> with /usr).
include(GNUInstallDirs)
# The SDK's headers carry the vendor's names: a folder of their own keeps them apart from a real SDK's.
set(ORVEX_INSTALL_SDK_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/orvex_ctp/sdk)
# The client loads liborvex_ctp.so from its own folder: it lives in a private one with a link to it.
set(ORVEX_INSTALL_CLIENTDIR ${CMAKE_INSTALL_LIBDIR}/orvex_demo)
set(ORVEX_INSTALL_PYTHONDIR lib/python3/dist-packages CACHE STRING
    "Folder of the Python package below the prefix (on the path of Debian's python3 with the prefix /usr)")
set(ORVEX_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/orvex_ctp)
