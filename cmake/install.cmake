# `make install`: the programs in bin/; what they read (fonts, help files, the sample
# collection, pointers, printer descriptions) in share/melodiar/, where an installed program
# looks when a file is neither in the current folder nor beside it; the int60 client library
# with its header and pkg-config file; a man page for every program.
include(GNUInstallDirs)
set(MELODIAR_SHARE ${CMAKE_INSTALL_DATADIR}/melodiar)

install(TARGETS melkonv esacconv pfeilwerk konfigurator mpu60 int60_cmd
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${MELODIAR_RUNTIME_DIR}/NORM8X16.FNT ${MELODIAR_RUNTIME_DIR}/NORM6X12.FNT
              ${MELODIAR_RUNTIME_DIR}/NORM8X8.FNT ${PROJECT_SOURCE_DIR}/melkonv/main/MELKONV.HLP
        DESTINATION ${MELODIAR_SHARE})
file(GLOB MELODIAR_DATA CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/data/*)
install(FILES ${MELODIAR_DATA} DESTINATION ${MELODIAR_SHARE})

install(TARGETS int60 ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/int60/int60.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/int60)
# The pkg-config file finds the installation from its own place, as the programs do.
file(RELATIVE_PATH MELODIAR_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
configure_file(${PROJECT_SOURCE_DIR}/int60/int60.pc.in ${CMAKE_BINARY_DIR}/int60.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/int60.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

foreach(page melkonv esacconv pfeilwerk konfigurator mpu60 int60)
  configure_file(${PROJECT_SOURCE_DIR}/docs/man/${page}.1 ${CMAKE_BINARY_DIR}/man/${page}.1 @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/man/${page}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
# The web edition's assets, which esacconv html copies into every site it writes.
install(DIRECTORY ${MELODIAR_RUNTIME_DIR}/site/ DESTINATION ${MELODIAR_SHARE}/site)
