# tc_add_resources(<target> <files...>)  (once per target, with all its files)
# Compiles resource text files (format in tools/rescomp/ResourceParser.h) into
# a table that is linked into <target> and registers itself at start-up.

if(NOT TARGET tc_rescomp)
  add_executable(tc_rescomp
    ${CMAKE_CURRENT_LIST_DIR}/../tools/rescomp/main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../tools/rescomp/ResourceParser.cpp)
  set_target_properties(tc_rescomp PROPERTIES
    OUTPUT_NAME rescomp RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
endif()

function(tc_add_resources target)
  set(inputs)
  foreach(file ${ARGN})
    get_filename_component(path ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND inputs ${path})
  endforeach()
  set(table ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  add_custom_command(OUTPUT ${table}
    COMMAND tc_rescomp -o ${table} ${inputs}
    DEPENDS tc_rescomp ${inputs}
    COMMENT "Compiling the resources of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${table})
endfunction()
