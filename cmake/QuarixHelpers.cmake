# quarix_gtest(NAME SOURCES ... LIBS ... [LABELS ...])
# One GoogleTest program registered with ctest as one test. A test labelled "link" also runs
# under ThreadSanitizer: add its target to the tsan build preset in CMakePresets.json.
function(quarix_gtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        LABELS "${ARG_LABELS}"
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QUARIX_BUILD_DIR=${PROJECT_BINARY_DIR};QUARIX_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
        TIMEOUT 240)
endfunction()

# quarix_qtest(NAME SOURCES ... LIBS ... [LABELS ...])
# One QtTest program (GUI tests) run offscreen.
function(quarix_qtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        LABELS "${ARG_LABELS}"
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QUARIX_BUILD_DIR=${PROJECT_BINARY_DIR};QUARIX_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
        TIMEOUT 240)
endfunction()

# quarix_require(NAME "DEBIAN PACKAGES" find_package arguments...)
# find_package with a message that names the Debian packages to install when it fails.
macro(quarix_require name packages)
    find_package(${ARGN} QUIET)
    if(NOT ${name}_FOUND)
        message(FATAL_ERROR "${name} not found: install the Debian packages ${packages} "
                            "(scripts/install-deps.sh does).")
    endif()
endmacro()
