# Only get_plugins leaves an add-on, not even the linker's own section markers.
set(TC_ADDON_VERSION_SCRIPT ${CMAKE_BINARY_DIR}/cmake/get_plugins.map)
file(WRITE ${TC_ADDON_VERSION_SCRIPT} "{ global: get_plugins; local: *; };\n")

# tc_add_addon(<target> OUTPUT_DIR <dir> [FILE_NAME <name>] SOURCES <files...>)
# An add-on is a loadable module that exports only get_plugins.
function(tc_add_addon target)
  cmake_parse_arguments(A "" "OUTPUT_DIR;FILE_NAME" "SOURCES" ${ARGN})
  if(NOT A_OUTPUT_DIR)
    set(A_OUTPUT_DIR ${TC_ADDONS_DIR})
  endif()
  if(NOT A_FILE_NAME)
    set(A_FILE_NAME ${target})
  endif()
  add_library(${target} MODULE ${A_SOURCES})
  target_link_libraries(${target} PRIVATE kit tc_contract)
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX "" OUTPUT_NAME ${A_FILE_NAME}
    LIBRARY_OUTPUT_DIRECTORY ${A_OUTPUT_DIR}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${target} PRIVATE -Wl,--version-script=${TC_ADDON_VERSION_SCRIPT})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${TC_ADDON_VERSION_SCRIPT})
  # The program's own add-ons are installed; test add-ons live elsewhere.
  if(A_OUTPUT_DIR STREQUAL TC_ADDONS_DIR)
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/..")
    install(TARGETS ${target} LIBRARY DESTINATION ${TC_INSTALL_ADDONS_DIR})
  endif()
endfunction()

# tc_install_program(<target>): into bin/, finding libkit where it is installed.
function(tc_install_program target)
  file(RELATIVE_PATH kit_from_bin /${CMAKE_INSTALL_BINDIR} /${TC_INSTALL_LIBDIR})
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/${kit_from_bin}")
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()

# The test properties that give a test the sanitizers' suppressions; tests
# that run the program or a tool (add_test) take them with tc_sanitize_test.
function(tc_sanitizer_properties out)
  set(properties "")
  if(TC_TSAN)
    # Appended, so that the caller's own TSAN_OPTIONS still apply.
    set(properties ENVIRONMENT_MODIFICATION
      "TSAN_OPTIONS=string_append::history_size=7:suppressions=${CMAKE_SOURCE_DIR}/tests/tsan.supp")
  endif()
  set(${out} ${properties} PARENT_SCOPE)
endfunction()

function(tc_sanitize_test)
  tc_sanitizer_properties(properties)
  if(properties)
    set_tests_properties(${ARGN} PROPERTIES ${properties})
  endif()
endfunction()

# tc_add_test(<target> SOURCES <files...> [LIBS <libs...>] [LABELS <labels...>]
#             [ENVIRONMENT <VAR=value...>])
function(tc_add_test target)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${target} ${A_SOURCES})
  target_link_libraries(${target} PRIVATE kit tc_contract GTest::gtest GTest::gtest_main GTest::gmock ${A_LIBS})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  tc_sanitizer_properties(sanitizer_properties)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
    PROPERTIES ${sanitizer_properties} TIMEOUT 300 LABELS "${A_LABELS}" ENVIRONMENT "${A_ENVIRONMENT}"
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endfunction()
include(${CMAKE_CURRENT_LIST_DIR}/Resources.cmake)
