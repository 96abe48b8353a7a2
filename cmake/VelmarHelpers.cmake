# Warnings every target of ours is built with.
# Code generated for QML (the ahead-of-time compiled bindings) shadows names
# by design, so a target with a QML module passes QML_MODULE and gets -Wshadow
# on its own sources only.
function(velmar_set_warnings target)
    cmake_parse_arguments(W "QML_MODULE" "" "OWN_SOURCES" ${ARGN})
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
        -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual -Wno-missing-field-initializers)
    if(W_QML_MODULE)
        set_source_files_properties(${W_OWN_SOURCES} TARGET_DIRECTORY ${target}
            PROPERTIES COMPILE_OPTIONS -Wshadow)
    else()
        target_compile_options(${target} PRIVATE -Wshadow)
    endif()
    if(VELMAR_WARNINGS_AS_ERRORS)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# A QtTest executable registered with CTest. Tests run headless, with a fixed
# time zone and locale, and with a watchdog on every test function.
#   velmar_add_test(NAME tst_x SOURCES a.cpp [LIBS ...] [LABELS ...] [TIMEOUT s]
#                   [ENV VAR=value...] [XVFB])
# XVFB runs the test in a real X server (xvfb-run) instead of offscreen, for
# pictures that must be what a user sees.
function(velmar_add_test)
    cmake_parse_arguments(T "XVFB" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    qt_add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
    target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    velmar_set_warnings(${T_NAME})
    set(platform offscreen)
    if(T_XVFB)
        set(platform xcb)
        add_test(NAME ${T_NAME}
            COMMAND xvfb-run -a -s "-screen 0 1600x900x24" $<TARGET_FILE:${T_NAME}>)
    else()
        add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    endif()
    set_tests_properties(${T_NAME} PROPERTIES
        TIMEOUT ${T_TIMEOUT}
        LABELS "${T_LABELS}"
        ENVIRONMENT "QT_QPA_PLATFORM=${platform};TZ=America/Sao_Paulo;LANG=C.UTF-8;QTEST_FUNCTION_TIMEOUT=120000;QML_IMPORT_PATH=${CMAKE_BINARY_DIR}/qml;${T_ENV}")
endfunction()
