# The shapes of the keyboard library's build settings, checked when
# configuring and again when the settings' source is written. Each function
# sets OUT to what is wrong with its setting, or to "" when it is right.

# The bank's public key: a 1024-bit key with exponent 65537 as DER PKCS #1
# RSAPublicKey is exactly this shape; anything else would not give the bank's
# 172-character result.
function(tastra_bank_key_problem key_file out)
  set(problem "")
  if(key_file STREQUAL "")
    set(problem "is empty, it names the bank's public key file")
  elseif(NOT EXISTS "${key_file}" OR IS_DIRECTORY "${key_file}")
    set(problem "names ${key_file}, which is no file")
  else()
    # Only a file with something in it is read (a FIFO or device shows none),
    # and only its beginning.
    file(SIZE "${key_file}" size)
    set(hex "")
    if(size GREATER 0)
      file(READ "${key_file}" hex HEX LIMIT 160)
    endif()
    if(NOT size EQUAL 140 OR NOT hex MATCHES "^3081890281810[0-9a-f]+0203010001$")
      set(problem "names ${key_file}, which is not the 140-byte DER RSAPublicKey (PKCS #1) of a "
                  "1024-bit key with exponent 65537")
      # "-----BEGIN"
      if(hex MATCHES "^2d2d2d2d2d424547494e")
        string(APPEND problem " but PEM text (convert it with `openssl rsa -pubin -in KEY.pem "
                              "-RSAPublicKey_out -outform DER -out KEY.der`)")
      endif()
    endif()
  endif()
  set(${out} "${problem}" PARENT_SCOPE)
endfunction()

function(tastra_des_key_problem des_key out)
  set(problem "")
  if(NOT des_key MATCHES "^[A-Za-z][A-Za-z][A-Za-z][A-Za-z][A-Za-z][A-Za-z][A-Za-z][A-Za-z]$")
    set(problem "must be 8 ASCII letters, not \"${des_key}\"")
  endif()
  set(${out} "${problem}" PARENT_SCOPE)
endfunction()

function(tastra_client_no_problem client_no out)
  set(problem "")
  string(LENGTH "${client_no}" length)
  if(NOT length EQUAL 26 OR NOT client_no MATCHES "^[a-z]+$")
    set(problem "must be 26 lowercase ASCII letters, not \"${client_no}\"")
  endif()
  set(${out} "${problem}" PARENT_SCOPE)
endfunction()
