# Draws one README picture with selfdoc render, or with CHECK set, fails when
# the committed picture is not what selfdoc draws now.
#   cmake -DSELFDOC=... -DDOCUMENT=... -DKEYS=... -DPICTURE=... [-DCHECK=1] -P readme_picture.cmake
set(drawn ${PICTURE})
if(CHECK)
  string(RANDOM LENGTH 8 tag)
  set(drawn ${CMAKE_CURRENT_BINARY_DIR}/readme-check-${tag}.png)
endif()
execute_process(COMMAND ${SELFDOC} render ${DOCUMENT} --keys "${KEYS}" -o ${drawn}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "selfdoc render failed for ${PICTURE}")
endif()
if(CHECK)
  file(SHA256 ${drawn} now)
  file(SHA256 ${PICTURE} committed)
  file(REMOVE ${drawn})
  if(NOT now STREQUAL committed)
    message(FATAL_ERROR "${PICTURE} is out of date: cmake --build build --target readme_pictures")
  endif()
endif()
