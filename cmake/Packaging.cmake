# The Debian packages, built by CPack (scripts/package):
#   rwn3460      the management module, its catalogs, and the TFTP service, which the
#                package's postinst gives cap_net_bind_service (no other program has it)
#   rwn3460-sim  the simulated device and its data, for tests and training; it is not
#                wanted where real devices are managed
# The programs' own folders install the module and the simulator; the service, the
# manual pages and the Debian files are installed here.

install(TARGETS rwn3460-tftpd RUNTIME DESTINATION ${RWN3460_INSTALL_LIBEXECDIR} COMPONENT module)
# The device fetches files from UDP port 69, which only a privileged program may open:
# the small TFTP service gets that privilege, the module (a GUI) none, also where an
# earlier installation had given it one. The package's postinst does the same on the
# target machine, since a .deb keeps no capability. (The script's variables must not be
# named like a component: the component checks after it compare against quoted names.)
install(CODE "set(_kx_service \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${RWN3460_INSTALL_LIBEXECDIR}/rwn3460-tftpd\")
  set(_kx_module \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/rwn3460\")
  execute_process(COMMAND setcap cap_net_bind_service=+ep \"\${_kx_service}\" RESULT_VARIABLE rc ERROR_QUIET)
  if(NOT rc EQUAL 0)
    message(WARNING \"setcap failed: grant cap_net_bind_service to \${_kx_service} by hand, or set RWN3460_TFTP_PORT\")
  endif()
  execute_process(COMMAND getcap \"\${_kx_module}\" OUTPUT_VARIABLE held ERROR_QUIET)
  if(NOT held STREQUAL \"\")
    execute_process(COMMAND setcap -r \"\${_kx_module}\")
  endif()" COMPONENT module)

# A release names its version in the project, the Debian changelog and the manual
# pages alike; a version changed in one place only stops the configuration.
set(_pkg ${PROJECT_SOURCE_DIR}/packaging)
file(STRINGS ${_pkg}/changelog _top LIMIT_COUNT 1)
if(NOT _top MATCHES "^rwn3460 \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog does not begin with version ${PROJECT_VERSION}: add an entry")
endif()

# Manual pages: one roff source each, installed compressed as Debian wants them.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(_man_pages rwn3460.1:module rwn3460-tftpd.8:module rwn3460-sim.1:sim)
set(_man_gz "")
foreach(_entry ${_man_pages})
  string(REPLACE ":" ";" _entry ${_entry})
  list(GET _entry 0 _page)
  list(GET _entry 1 _component)
  file(STRINGS ${PROJECT_SOURCE_DIR}/docs/man/${_page} _th REGEX "^\\.TH " LIMIT_COUNT 1)
  if(NOT _th MATCHES "\"rwn3460 ${PROJECT_VERSION}\"")
    message(FATAL_ERROR "docs/man/${_page} does not name rwn3460 ${PROJECT_VERSION} in its .TH line")
  endif()
  string(REGEX REPLACE ".*\\." "" _section ${_page})
  set(_gz ${PROJECT_BINARY_DIR}/man/${_page}.gz)
  # -n: no name or time stamp in the archive, so that a rebuilt package is the same.
  add_custom_command(OUTPUT ${_gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND ${GZIP_PROGRAM} -9n -c ${PROJECT_SOURCE_DIR}/docs/man/${_page} > ${_gz}
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/${_page}
    VERBATIM)
  list(APPEND _man_gz ${_gz})
  install(FILES ${_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${_section} COMPONENT ${_component})
endforeach()
add_custom_target(manpages ALL DEPENDS ${_man_gz})

# Every Debian package carries its copyright and changelog; a native package's
# changelog is changelog.gz.
set(_changelog_gz ${PROJECT_BINARY_DIR}/debian/changelog.gz)
add_custom_command(OUTPUT ${_changelog_gz}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/debian
  COMMAND ${GZIP_PROGRAM} -9n -c ${_pkg}/changelog > ${_changelog_gz}
  DEPENDS ${_pkg}/changelog
  VERBATIM)
add_custom_target(debian-changelog ALL DEPENDS ${_changelog_gz})
foreach(_component module sim)
  set(_name rwn3460)
  if(_component STREQUAL "sim")
    set(_name rwn3460-sim)
  endif()
  install(FILES ${_pkg}/copyright ${_changelog_gz}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${_name} COMPONENT ${_component})
endforeach()

# What the packages hold; CPack installs it, but does not build it.
add_custom_target(package-contents)
add_dependencies(package-contents rwn3460 rwn3460-tftpd rwn3460-sim manpages debian-changelog)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rwn3460)
set(CPACK_PACKAGE_VENDOR "RWN-3460 maintainers")
set(CPACK_PACKAGE_CONTACT "RWN-3460 maintainers <maintainers@users.noreply.c-seed-fa6686e9.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL module sim)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SOURCE rwn3460)
# Dependencies come from the binaries; only what the maintainer script runs is named.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_MODULE_PACKAGE_NAME rwn3460)
set(CPACK_DEBIAN_MODULE_PACKAGE_DEPENDS "libcap2-bin")
set(CPACK_DEBIAN_MODULE_PACKAGE_CONTROL_EXTRA ${_pkg}/postinst)
set(CPACK_DEBIAN_MODULE_DESCRIPTION [=[management module for the RWN-3460 wireless access point
A Qt desktop program that manages one RWN-3460 access point over SNMP v1, v2c
or v3. A network-management system starts it with the device's address and SNMP
credentials; its main window shows the device's front panel with live status
lamps, and its screens read, check and write the device's settings.

Firmware, certificates and configuration files move through a small TFTP
service, rwn3460-tftpd, the only program of the package that holds a privilege
(cap_net_bind_service, to open UDP port 69). The module holds none.]=])

set(CPACK_DEBIAN_SIM_PACKAGE_NAME rwn3460-sim)
set(CPACK_DEBIAN_SIM_DESCRIPTION [=[simulated RWN-3460 wireless access point
A real SNMP agent (net-snmp) that behaves like the RWN-3460 access point, with
its settings, restarts, gathered lists, log and TFTP transfers, for tests,
training and demonstrations of the rwn3460 management module. It keeps a
journal of every write it receives.

It is not needed to manage real devices.]=])

include(CPack)
