# What the install puts where, and the packages cpack makes of it: a zip on
# Windows, a Debian package elsewhere. packaging/installed-files lists what
# the install must give; CI and the install test check against it.
include(GNUInstallDirs)
set(CPACK_PACKAGE_NAME avltree)
set(CPACK_PACKAGE_VENDOR "avltree developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "balanced binary search tree of integers, driven by text commands")
if(WIN32)
    # cpack -G ZIP: the three programs, the licence and how to use them at
    # the top of one folder, and the example scripts in examples\. The text
    # files get Windows line endings on their way in; the sources keep Unix
    # ones.
    install(TARGETS avltree avltree-dot avltree-diff RUNTIME DESTINATION .)
    function(install_windows_text source destination)
        file(READ ${PROJECT_SOURCE_DIR}/${source} text)
        string(REPLACE "\r\n" "\n" text "${text}")
        string(REPLACE "\n" "\r\n" text "${text}")
        file(WRITE ${CMAKE_BINARY_DIR}/package/${destination} "${text}")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${source})
        get_filename_component(folder ${destination} DIRECTORY)
        install(FILES ${CMAKE_BINARY_DIR}/package/${destination} DESTINATION ./${folder})
    endfunction()
    install_windows_text(LICENSE LICENSE.txt)
    install_windows_text(packaging/README-windows.txt README.txt)
    install_windows_text(examples/session.txt examples/session.txt)
    install_windows_text(examples/picture.txt examples/picture.txt)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME avltree-${PROJECT_VERSION}-win64)
else()
    # The manual pages and the changelog go in compressed, as Debian's
    # policy has them; -n keeps the archives the same from build to build.
    set(compressed_docs)
    foreach(file man/avltree.1 man/avltree-dot.1 man/avltree-diff.1 packaging/debian/changelog)
        get_filename_component(name ${file} NAME)
        set(archive ${CMAKE_BINARY_DIR}/docs/${name}.gz)
        add_custom_command(OUTPUT ${archive}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/docs
            COMMAND sh -c "gzip -9n < ${PROJECT_SOURCE_DIR}/${file} > ${archive}"
            DEPENDS ${file} VERBATIM)
        list(APPEND compressed_docs ${archive})
    endforeach()
    add_custom_target(compressed_docs ALL DEPENDS ${compressed_docs})

    install(TARGETS avltree avltree-dot avltree-diff RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${CMAKE_BINARY_DIR}/docs/avltree.1.gz ${CMAKE_BINARY_DIR}/docs/avltree-dot.1.gz
                  ${CMAKE_BINARY_DIR}/docs/avltree-diff.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${CMAKE_BINARY_DIR}/docs/changelog.gz packaging/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

    # cpack -G DEB: the three programs, their manual pages, the changelog and
    # the copyright file; lintian finds nothing to say about it.
    set(CPACK_PACKAGE_CONTACT "avltree developers <maintainers@avltree.invalid>")
    set(CPACK_PACKAGE_DESCRIPTION "avltree keeps an AVL tree of 32-bit integers in memory, changed and listed
by insert, delete and list commands on standard input. avltree-dot draws its
listings as Graphviz graphs. avltree-diff runs a tree program of one's own
beside it on a script and finds the first command after which they part.")
    set(CPACK_GENERATOR DEB)
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_SUGGESTS graphviz)
endif()
# The web page as one file, avltree.html, which the wasm build makes: in the
# package when the build is told where it is (-DAVLTREE_PAGE=path), at the
# top of the zip, and in /usr/share/avltree.
set(AVLTREE_PAGE "" CACHE FILEPATH "The one-file web page to package (the wasm build's avltree.html), if any")
if(AVLTREE_PAGE)
    if(WIN32)
        install(FILES ${AVLTREE_PAGE} DESTINATION .)
    else()
        install(FILES ${AVLTREE_PAGE} DESTINATION ${CMAKE_INSTALL_DATADIR}/avltree)
    endif()
endif()
set(CPACK_STRIP_FILES ON)
include(CPack)
