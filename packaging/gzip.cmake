# Compresses INPUT into OUTPUT as Debian keeps its pages and changelogs:
# gzip -9n, the best compression and no name or time in the header, so the
# same text always gives the same bytes.
#   cmake -DGZIP=gzip -DINPUT=FILE -DOUTPUT=FILE.gz -P gzip.cmake
foreach(variable GZIP INPUT OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "gzip.cmake: ${variable} is not set")
  endif()
endforeach()
execute_process(COMMAND ${GZIP} -9n -c ${INPUT}
                OUTPUT_FILE ${OUTPUT}.part
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT}.part)
  message(FATAL_ERROR "gzip -9n ${INPUT} failed: ${status}")
endif()
# A half-written file never stands at the name the build looks for.
file(RENAME ${OUTPUT}.part ${OUTPUT})
