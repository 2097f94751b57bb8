# com_add_resources(TARGET LIST): packs the resources that LIST names into the
# section ".com_resources" of TARGET, where the runtime finds them, and gives
# TARGET's code com::ThisModuleResources (platform/com/resources.h). Each line of LIST is "TYPE ID FILE" (a path,
# relative to LIST's folder or absolute) or TYPE ID "TEXT"; lines starting
# with "#" are comments.
set(COM_PACK_RESOURCES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/pack_resources.cmake
    CACHE INTERNAL "The script that packs a component's resources")

function(com_add_resources target list)
  get_filename_component(list_path ${list} ABSOLUTE)
  get_filename_component(list_dir ${list_path} DIRECTORY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list_path})
  file(STRINGS ${list_path} lines ENCODING UTF-8)
  set(depends ${list_path} ${COM_PACK_RESOURCES_SCRIPT})
  foreach(line IN LISTS lines)
    if(line MATCHES "^[A-Z]+[ \t]+[0-9]+[ \t]+([^\" \t#].*)$")
      string(STRIP "${CMAKE_MATCH_1}" file)
      cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${list_dir})
      list(APPEND depends ${file})
    endif()
  endforeach()
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cc)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DLIST=${list_path} -DOUTPUT=${output}
            -P ${COM_PACK_RESOURCES_SCRIPT}
    DEPENDS ${depends}
    COMMENT "Packing the resources of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
