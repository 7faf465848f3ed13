# `make package`: Debian packages of the server (tavrel-server) and the desktop program (tavrel-desktop),
# built by CPack from the install rules below. Dependencies come from the libraries the programs link
# (dpkg-shlibdeps); the server's maintainer scripts add the system user, the settings file with this
# machine's secrets, the store and log folders, and migrate the store on an upgrade.
set(TAVREL_PACKAGE_RELEASE "1" CACHE STRING "Debian revision of the packages (the part after the dash)")
set(debian_dir ${CMAKE_CURRENT_LIST_DIR})
set(package_out ${CMAKE_BINARY_DIR}/package-files)
file(MAKE_DIRECTORY ${package_out})
# Dates follow SOURCE_DATE_EPOCH when set, so two builds of one tree give the same files.
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
string(TIMESTAMP RELEASE_DATE "%Y-%m-%d" UTC)
set(package_version "${PROJECT_VERSION}-${TAVREL_PACKAGE_RELEASE}")

# A changelog and the copyright file in each package's documentation folder, as Debian asks.
function(tavrel_package_docs component package)
  set(PACKAGE ${package})
  set(VERSION ${package_version})
  set(DATE ${changelog_date})
  configure_file(${debian_dir}/changelog.in ${package_out}/${package}/changelog.Debian @ONLY)
  execute_process(COMMAND gzip -9nf ${package_out}/${package}/changelog.Debian COMMAND_ERROR_IS_FATAL ANY)
  install(FILES ${package_out}/${package}/changelog.Debian.gz ${debian_dir}/copyright
          DESTINATION share/doc/${package} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
          COMPONENT ${component})
endfunction()

set(doc_mode PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# --- tavrel-server
install(TARGETS tavrel-server RUNTIME DESTINATION bin COMPONENT server)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/web/dist/ DESTINATION share/tavrel/web COMPONENT server
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
        DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                              WORLD_EXECUTE)
install(FILES ${debian_dir}/tavrel.env.in DESTINATION share/tavrel ${doc_mode} COMPONENT server)
# The unit of the deployment folder, with the packaged program's place.
file(READ ${PROJECT_SOURCE_DIR}/deploy/systemd/tavrel-server@.service unit_text)
string(REPLACE "/opt/tavrel/bin/" "/usr/bin/" unit_text "${unit_text}")
string(REPLACE "file:///opt/tavrel/README.md" "file:///usr/share/doc/tavrel-server/README.md" unit_text "${unit_text}")
file(WRITE ${package_out}/tavrel-server@.service "${unit_text}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/deploy/systemd/tavrel-server@.service)
install(FILES ${package_out}/tavrel-server@.service DESTINATION /lib/systemd/system ${doc_mode} COMPONENT server)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION share/doc/tavrel-server ${doc_mode} COMPONENT server)
install(FILES ${PROJECT_SOURCE_DIR}/deploy/nginx/tavrel.conf DESTINATION share/doc/tavrel-server/examples
        RENAME nginx-tavrel.conf ${doc_mode} COMPONENT server)
tavrel_package_docs(server tavrel-server)

# --- tavrel-desktop
if(TARGET tavrel-desktop)
  install(TARGETS tavrel-desktop RUNTIME DESTINATION bin COMPONENT desktop)
  install(FILES ${debian_dir}/tavrel-desktop.desktop DESTINATION share/applications ${doc_mode} COMPONENT desktop)
  configure_file(${debian_dir}/tavrel-desktop.metainfo.xml ${package_out}/tavrel-desktop.metainfo.xml @ONLY)
  install(FILES ${package_out}/tavrel-desktop.metainfo.xml DESTINATION share/metainfo ${doc_mode} COMPONENT desktop)
  # The portal's logo in the hicolor theme: the SVG itself and a PNG of each common size.
  set(logo ${PROJECT_SOURCE_DIR}/web/public/favicon.svg)
  set(icon_sizes 16 24 32 48 64 128 256)
  set(icon_dir ${package_out}/icons)
  set(icon_pngs)
  foreach(size IN LISTS icon_sizes)
    list(APPEND icon_pngs ${icon_dir}/${size}x${size}.png)
    install(FILES ${icon_dir}/${size}x${size}.png DESTINATION share/icons/hicolor/${size}x${size}/apps
            RENAME tavrel-desktop.png ${doc_mode} COMPONENT desktop)
  endforeach()
  add_custom_command(OUTPUT ${icon_pngs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_dir}
    COMMAND tavrel-icon-render ${logo} ${icon_dir} ${icon_sizes}
    DEPENDS tavrel-icon-render ${logo}
    COMMENT "Rendering the desktop icons"
    VERBATIM)
  add_custom_target(tavrel-desktop-icons ALL DEPENDS ${icon_pngs})
  install(FILES ${logo} DESTINATION share/icons/hicolor/scalable/apps RENAME tavrel-desktop.svg ${doc_mode}
          COMPONENT desktop)
  tavrel_package_docs(desktop tavrel-desktop)
endif()

# --- CPack
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavrel)
set(CPACK_PACKAGE_VENDOR "Tavrel maintainers")
set(CPACK_PACKAGE_CONTACT "Tavrel maintainers <maintainers@tavrel.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
if(TARGET tavrel-desktop)
  set(CPACK_COMPONENTS_ALL server desktop)
else()
  set(CPACK_COMPONENTS_ALL server)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TAVREL_PACKAGE_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME tavrel-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION web)
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser")
set(CPACK_COMPONENT_SERVER_DESCRIPTION "learning portal server\nTavrel is a learning portal for students, teachers, parents and school\nadministrators. This package holds the server and the web client it serves,\nrun by systemd as one process per port (tavrel-server@PORT), with its store\nunder /var/lib/tavrel.")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    ${debian_dir}/server/postinst ${debian_dir}/server/prerm ${debian_dir}/server/postrm)
set(CPACK_DEBIAN_DESKTOP_PACKAGE_NAME tavrel-desktop)
set(CPACK_COMPONENT_DESKTOP_DESCRIPTION "learning portal desktop program\nTavrel is a learning portal for students, teachers, parents and school\nadministrators. This package holds the desktop program: the whole portal on\nthis computer, or the portal of a school, in its own window.")
include(CPack)
