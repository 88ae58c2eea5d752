# Runs pframe once on a model and turns the bytes it wrote into the source
# of the floor program.
#
#   cmake -DPFRAME=... -DMODEL=.../FRAME40.DAT -DTYPED=.../FRAME40.stdin
#         -DRESULT_NAME=FRAME40.OUT -DWORK=dir -DOUTPUT=floor_data.cpp
#         -P reference.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${MODEL} DESTINATION ${WORK})
execute_process(COMMAND ${PFRAME}
                WORKING_DIRECTORY ${WORK}
                INPUT_FILE ${TYPED}
                OUTPUT_FILE ${WORK}/console
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the reference run of pframe ended with status ${status}")
endif()

function(byte_array variable file)
  file(READ ${file} hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  set(${variable}
      "extern const unsigned char k${variable}[] = {${bytes}};\nextern const std::size_t k${variable}Size = ${size};\n"
      PARENT_SCOPE)
endfunction()

byte_array(FloorConsole ${WORK}/console)
byte_array(FloorResult ${WORK}/${RESULT_NAME})
file(WRITE ${OUTPUT}.new
     "// Generated from a reference run of pframe on ${MODEL}.\n#include <cstddef>\n${FloorConsole}${FloorResult}")
file(RENAME ${OUTPUT}.new ${OUTPUT})
