# What `cmake --install` (and `make install PREFIX=...`) puts in the prefix:
# the engine and the authoring tools in bin/, a man page for each made from
# its --help by help2man in share/man/man1/, and the README with the
# author's documents in share/doc/tsukimi/.
include(GNUInstallDirs)

# Each program with the one line its man page gives as its name.
set(_tsukimi_programs
    "tsukimi|run a visual novel written in Tsukimi scripts"
    "tsukimi-pack|build, list and unpack Tsukimi pack archives, and start a new game"
    "tsukimi-anim|build Tsukimi animations from JSON and dump them back"
    "tsukimi-font|build and dump Tsukimi bitmap fonts"
    "tsukimi-rule|write the rule images of Tsukimi screen wipes"
    "tsukimi-model|build and dump Tsukimi 3D models"
    "tsukimi-motion|build and dump Tsukimi motion movies")

find_program(HELP2MAN help2man)
if(NOT HELP2MAN)
    message(WARNING "help2man was not found: no man pages are made (scripts/install-deps.sh installs it)")
endif()

set(_tsukimi_man_pages "")
foreach(_entry ${_tsukimi_programs})
    string(REPLACE "|" ";" _parts "${_entry}")
    list(GET _parts 0 _program)
    list(GET _parts 1 _summary)
    install(TARGETS ${_program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    if(HELP2MAN)
        set(_page ${CMAKE_BINARY_DIR}/man/${_program}.1)
        add_custom_command(OUTPUT ${_page}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
            # A sanitizer build's leak report at exit would fail the run.
            COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
                    ${HELP2MAN} --no-info --name=${_summary} --output=${_page} $<TARGET_FILE:${_program}>
            DEPENDS ${_program}
            COMMENT "Making the man page of ${_program}"
            VERBATIM)
        list(APPEND _tsukimi_man_pages ${_page})
    endif()
endforeach()
if(_tsukimi_man_pages)
    add_custom_target(man_pages ALL DEPENDS ${_tsukimi_man_pages})
    install(FILES ${_tsukimi_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(_tsukimi_docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/tsukimi)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${_tsukimi_docdir})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${_tsukimi_docdir}/docs FILES_MATCHING PATTERN "*.md")
