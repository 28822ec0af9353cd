# tsukimi_library(NAME DEPS...)
# One static library per subsystem folder of src/. Sources are every .cpp in
# the folder and its subfolders (the platform's device folders); a library
# links only the libraries it may use, so the direction of dependencies is
# visible here and enforced by the linker.
function(tsukimi_library name)
    file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
    if(NOT _sources)
        set(_sources ${PROJECT_SOURCE_DIR}/cmake/Empty.cpp)
    endif()
    add_library(tsukimi_${name} STATIC ${_sources})
    target_include_directories(tsukimi_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src
                                                      ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(tsukimi_${name} PUBLIC ${ARGN})
endfunction()

# tsukimi_test_suite(NAME LIBS... [OWN_CTESTS FILTER]): tests/NAME/*.cpp and
# its subfolders' as one gtest program, each test a ctest of its own; the
# tests FILTER matches (a gtest filter) are registered elsewhere, with the
# fixture they need, and left out here.
function(tsukimi_test_suite name)
    cmake_parse_arguments(PARSE_ARGV 1 _suite "" "OWN_CTESTS" "")
    file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
    if(NOT _sources)
        return()
    endif()
    add_executable(test_${name} ${_sources})
    target_include_directories(test_${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(test_${name} PRIVATE ${_suite_UNPARSED_ARGUMENTS} tsukimi_testsupport GTest::gtest
                                               GTest::gtest_main GTest::gmock)
    set_target_properties(test_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    set(_filter "")
    if(_suite_OWN_CTESTS)
        set(_filter TEST_FILTER "-${_suite_OWN_CTESTS}")
    endif()
    gtest_discover_tests(test_${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
                         PROPERTIES ENVIRONMENT "TSUKIMI_BIN=${CMAKE_BINARY_DIR}/bin;TSUKIMI_SOURCE=${PROJECT_SOURCE_DIR}"
                         DISCOVERY_TIMEOUT 60 ${_filter})
endfunction()
