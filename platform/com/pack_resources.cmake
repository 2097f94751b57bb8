# Writes OUTPUT, a C++ source holding the resources that LIST names as one
# array in the section ".com_resources" (format: platform/com/resources.h),
# and com::ThisModuleResources, which gives that array as the module's loaded
# image holds it. The array is outside any namespace: g++ repeats the bytes
# of a constant in a namespace in the debugging information.
file(STRINGS ${LIST} lines ENCODING UTF-8)
get_filename_component(list_dir ${LIST} DIRECTORY)
string(HEX "COMRES 1\n" hex)
foreach(line IN LISTS lines)
  if(line MATCHES "^[ \t]*#" OR line MATCHES "^[ \t]*$")
    continue()
  endif()
  if(line MATCHES "^([A-Z]+)[ \t]+([0-9]+)[ \t]+\"([^\"]*)\"[ \t]*$")
    string(HEX "${CMAKE_MATCH_3}" data)
  elseif(line MATCHES "^([A-Z]+)[ \t]+([0-9]+)[ \t]+([^ \t].*)$")
    string(STRIP "${CMAKE_MATCH_3}" file)
    cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${list_dir})
    file(READ ${file} data HEX)
  else()
    message(FATAL_ERROR "${LIST}: not a resource line: ${line}")
  endif()
  string(LENGTH "${data}" digits)
  math(EXPR size "${digits} / 2")
  string(HEX "${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${size}\n" header)
  string(APPEND hex "${header}${data}")
endforeach()
string(HEX "END\n" end)
string(APPEND hex "${end}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
file(WRITE ${OUTPUT}.new
  "// Generated from ${LIST}; do not edit.\n"
  "#include <string_view>\n"
  "\n"
  "__attribute__((visibility(\"hidden\"))) extern const unsigned char com_module_resources[]\n"
  "    __attribute__((section(\".com_resources\"), used)) = {\n"
  "    ${bytes}};\n"
  "\n"
  "namespace com {\n"
  "\n"
  "__attribute__((visibility(\"hidden\"))) std::string_view ThisModuleResources() {\n"
  "  return {reinterpret_cast<const char*>(com_module_resources), sizeof(com_module_resources)};\n"
  "}\n"
  "\n"
  "}  // namespace com\n")
file(RENAME ${OUTPUT}.new ${OUTPUT})
