# Keeps the contributors' map true: every repository path and every
# `File.cpp:Name` reference in the given documents must still exist.
#
#   cmake -DSOURCE=<tree> -DDOCS=docs/architecture.md,CONTRIBUTING.md -P CheckDocs.cmake
#
# What is checked, inside `backticks`:
#   src/..., tools/..., tests/..., bench/..., fuzz/..., demo/..., docs/...,
#   scripts/..., app/..., cmake/..., .ci/... and the root files below: the
#                       path exists (a trailing "/" names a folder);
#   Name.cpp, Name.h    a file of that name exists under the code folders;
#   File.cpp:Name       (also File.h:Name, or a path:Name) the file exists and
#                       contains Name verbatim, e.g. `Form1.cpp:TForm1::Run`.
# Anything else in backticks (commands, settings, script text) is left alone,
# and so are names with a placeholder part (NAME, FRAME, CHAPTER, FILE,
# KIND, GAME), as in fuzz/NAME.cpp.
cmake_minimum_required(VERSION 3.20)
if(NOT SOURCE OR NOT DOCS)
    message(FATAL_ERROR "usage: cmake -DSOURCE=DIR -DDOCS=FILE,... -P CheckDocs.cmake")
endif()
string(REPLACE "," ";" DOCS "${DOCS}")

set(_code_dirs src tools tests bench fuzz app)
set(_root_files CMakeLists.txt Makefile README.md CONTRIBUTING.md .clang-format)
set(_problems "")
set(_checked 0)

# Files named NAME anywhere below the code folders.
function(find_by_name name out)
    set(_found "")
    foreach(_dir ${_code_dirs})
        file(GLOB_RECURSE _hits "${SOURCE}/${_dir}/${name}")
        list(APPEND _found ${_hits})
    endforeach()
    set(${out} "${_found}" PARENT_SCOPE)
endfunction()

# The files a reference's file part names: a path from the root, or a bare
# file name searched for.
function(files_for ref out)
    if(ref MATCHES "/")
        if(EXISTS "${SOURCE}/${ref}")
            set(${out} "${SOURCE}/${ref}" PARENT_SCOPE)
        else()
            set(${out} "" PARENT_SCOPE)
        endif()
    else()
        find_by_name("${ref}" _files)
        set(${out} "${_files}" PARENT_SCOPE)
    endif()
endfunction()

foreach(_doc ${DOCS})
    if(NOT EXISTS "${SOURCE}/${_doc}")
        list(APPEND _problems "${_doc}: the document is missing")
        continue()
    endif()
    file(READ "${SOURCE}/${_doc}" _text)
    # Semicolons would split CMake lists.
    string(REPLACE ";" " " _text "${_text}")
    string(REGEX MATCHALL "`[^`\n]+`" _tokens "${_text}")
    foreach(_token ${_tokens})
        string(REGEX REPLACE "^`(.*)`$" "\\1" _ref "${_token}")
        if(_ref MATCHES "(^|/|-)(NAME|FRAME|CHAPTER|FILE|KIND|GAME)(/|\\.|-|:|$)")
            continue()
        endif()
        if(_ref MATCHES "^([A-Za-z0-9_./-]+\\.(cpp|h|inc)):([A-Za-z_~][A-Za-z0-9_:~]*)$")
            set(_file "${CMAKE_MATCH_1}")
            set(_name "${CMAKE_MATCH_3}")
            math(EXPR _checked "${_checked} + 1")
            files_for("${_file}" _files)
            if(NOT _files)
                list(APPEND _problems "${_doc}: `${_ref}`: no file ${_file}")
                continue()
            endif()
            set(_seen FALSE)
            foreach(_f ${_files})
                file(READ "${_f}" _body)
                string(FIND "${_body}" "${_name}" _at)
                if(_at GREATER -1)
                    set(_seen TRUE)
                endif()
            endforeach()
            if(NOT _seen)
                list(APPEND _problems "${_doc}: `${_ref}`: ${_file} has no ${_name}")
            endif()
        elseif(_ref MATCHES "^(src|tools|tests|bench|fuzz|demo|docs|scripts|app|cmake|\\.ci)(/[A-Za-z0-9_.-]+)*/?$")
            math(EXPR _checked "${_checked} + 1")
            if(NOT EXISTS "${SOURCE}/${_ref}")
                list(APPEND _problems "${_doc}: `${_ref}` does not exist")
            endif()
        elseif(_ref IN_LIST _root_files)
            math(EXPR _checked "${_checked} + 1")
            if(NOT EXISTS "${SOURCE}/${_ref}")
                list(APPEND _problems "${_doc}: `${_ref}` does not exist")
            endif()
        elseif(_ref MATCHES "^[A-Za-z0-9_]+\\.(cpp|h)$")
            math(EXPR _checked "${_checked} + 1")
            find_by_name("${_ref}" _files)
            if(NOT _files)
                list(APPEND _problems "${_doc}: no file `${_ref}` in the tree")
            endif()
        endif()
    endforeach()
endforeach()

if(_problems)
    list(JOIN _problems "\n  " _report)
    message(FATAL_ERROR "The contributors' documents name things that are gone:\n  ${_report}")
endif()
if(_checked EQUAL 0)
    message(FATAL_ERROR "No paths or functions found to check in: ${DOCS}")
endif()
message(STATUS "${_checked} references checked in: ${DOCS}")
