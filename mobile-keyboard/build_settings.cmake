# Writes the source file of the keyboard library's build settings: the bank's
# public key from its key file, the DES key of the input buffer and the
# built-in client number. Run as
#   cmake -DKEY_FILE=... -DDES_KEY=... -DCLIENT_NO=... -DOUTPUT=... -P build_settings.cmake
# The key file may have changed since configuring; check everything again.
include(${CMAKE_CURRENT_LIST_DIR}/build_settings_checks.cmake)
tastra_bank_key_problem("${KEY_FILE}" problem)
if(problem)
  message(FATAL_ERROR "the bank's public key setting ${problem}")
endif()
tastra_des_key_problem("${DES_KEY}" problem)
if(problem)
  message(FATAL_ERROR "the DES key ${problem}")
endif()
tastra_client_no_problem("${CLIENT_NO}" problem)
if(problem)
  message(FATAL_ERROR "the built-in client number ${problem}")
endif()
file(READ "${KEY_FILE}" hex HEX)

string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REPEAT "0x..," 12 twelve)
string(REGEX REPLACE "(${twelve})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
"// Generated from the build settings of the keyboard library; do not edit.
#include \"SKeyboard/Common/build_settings.h\"

namespace tastra {

const unsigned char mypubkey[kMypubkeySize] = {
    ${bytes}
};
const char kDesKeyText[] = \"${DES_KEY}\";
const char kBuiltInClientNo[] = \"${CLIENT_NO}\";

}  // namespace tastra
")
# Keep the file's time when nothing changed, so nothing rebuilds.
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
