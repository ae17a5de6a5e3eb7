# Where an installation puts its files (Debian's layout under /usr), and what the
# programs need to know of it: the version, and the folders of an installation seen
# from the folder of the programs, so that an installation can be moved as a whole
# (cmake --install --prefix, a package unpacked into a throwaway root).
include(GNUInstallDirs)

# The programs link against system libraries only: an installed program carries no
# search path of its own (Qt's project set-up would give it $ORIGIN/../lib).
set(CMAKE_SKIP_INSTALL_RPATH ON)

set(RWN3460_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/rwn3460)
# The TFTP service is started by the module, not by users: a helper's place.
set(RWN3460_INSTALL_LIBEXECDIR ${CMAKE_INSTALL_LIBEXECDIR}/rwn3460)

file(RELATIVE_PATH RWN3460_DATA_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${RWN3460_INSTALL_DATADIR})
file(RELATIVE_PATH RWN3460_LIBEXEC_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${RWN3460_INSTALL_LIBEXECDIR})

configure_file(${CMAKE_CURRENT_LIST_DIR}/KxBuildInfo.h.in ${PROJECT_BINARY_DIR}/include/KxBuildInfo.h @ONLY)
include_directories(${PROJECT_BINARY_DIR}/include)
