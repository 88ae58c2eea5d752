# Writes the Debian copyright file (in the machine-readable format) from the
# licence at the top of the tree, so that the package carries the one text.
#   cmake -DLICENSE=LICENSE -DPACKAGE=pframe -DCONTACT="Name <address>"
#         -DOUTPUT=copyright -P copyright.cmake
foreach(variable LICENSE PACKAGE CONTACT OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "copyright.cmake: ${variable} is not set")
  endif()
endforeach()

file(READ ${LICENSE} text)
if(NOT text MATCHES "^MIT License\n")
  message(FATAL_ERROR "${LICENSE}: not the MIT licence, whose Debian name "
                      "Expat the copyright file gives")
endif()
if(NOT text MATCHES "\nCopyright \\(c\\) ([^\n]+)\n")
  message(FATAL_ERROR "${LICENSE}: no line 'Copyright (c) YEAR HOLDER'")
endif()
set(holder ${CMAKE_MATCH_1})
string(FIND "${text}" "Permission is hereby granted" start)
if(start LESS 0)
  message(FATAL_ERROR "${LICENSE}: no permission notice")
endif()
string(SUBSTRING "${text}" ${start} -1 notice)
string(STRIP "${notice}" notice)

# A paragraph's lines are indented by one blank, an empty line is " .".
string(REPLACE "\n\n" "\n.\n" notice "${notice}")
string(REPLACE "\n" "\n " notice "${notice}")

file(WRITE ${OUTPUT}
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PACKAGE}
Upstream-Contact: ${CONTACT}

Files: *
Copyright: ${holder}
License: Expat

License: Expat
 ${notice}
")
