# Writes the source file of the keyboard library's build settings: the bank's
# public key from its key file, the DES key of the input buffer and the
# built-in client number. Run as
#   cmake -DKEY_FILE=... -DDES_KEY=... -DCLIENT_NO=... -DOUTPUT=... -P build_settings.cmake
file(SIZE "${KEY_FILE}" size)
file(READ "${KEY_FILE}" hex HEX)
# A 1024-bit key with exponent 65537 as DER PKCS #1 RSAPublicKey is exactly
# this shape; anything else would not give the bank's 172-character result.
if(NOT size EQUAL 140 OR NOT hex MATCHES "^3081890281810[0-9a-f]+0203010001$")
  message(FATAL_ERROR "${KEY_FILE}: not the 140-byte DER RSAPublicKey of a 1024-bit key "
                      "with exponent 65537")
endif()
if(NOT DES_KEY MATCHES "^[A-Za-z][A-Za-z][A-Za-z][A-Za-z][A-Za-z][A-Za-z][A-Za-z][A-Za-z]$")
  message(FATAL_ERROR "the DES key must be 8 ASCII letters, not \"${DES_KEY}\"")
endif()
string(LENGTH "${CLIENT_NO}" client_length)
if(NOT client_length EQUAL 26 OR NOT CLIENT_NO MATCHES "^[a-z]+$")
  message(FATAL_ERROR "the built-in client number must be 26 lowercase ASCII letters, "
                      "not \"${CLIENT_NO}\"")
endif()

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
