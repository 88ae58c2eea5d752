# The envelope drawing's own tests: the frame drawn as pframe-plot draws it
# (the example portal, 2 clamped feet; a portal of two bays, 3; the office
# frame of 5 bays and 9 storeys, 6, written by plot/tests/data/make_large.py),
# and the
# values that govern continuous beams of four and five spans under patterned
# load, against their closed forms.
if(Python3_FOUND)
  set(COMBINE_FRAMES
    portal ${CMAKE_SOURCE_DIR}/examples/portal.combo 2
    two_bay ${CMAKE_CURRENT_SOURCE_DIR}/data/two_bay/two_bay.combo 3
    office ${CMAKE_CURRENT_SOURCE_DIR}/data/office/office.combo 6)
  while(COMBINE_FRAMES)
    list(POP_FRONT COMBINE_FRAMES name file supports)
    add_test(NAME combine_frame_${name}
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/check_envelope_frame.py
              $<TARGET_FILE:pframe-combine> ${file} ${CMAKE_CURRENT_BINARY_DIR}/frame_${name}
              ${supports})
    add_test(NAME combine_frame_browser_${name}
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/check_envelope_frame.py --browser
              $<TARGET_FILE:pframe-combine> ${file}
              ${CMAKE_CURRENT_BINARY_DIR}/frame_browser_${name} ${supports})
    set_tests_properties(combine_frame_browser_${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
  endwhile()
  add_test(NAME combine_beam_envelopes
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/check_beam_envelope.py
            $<TARGET_FILE:pframe-combine> ${CMAKE_CURRENT_BINARY_DIR}/beams)
  add_test(NAME combine_beam_envelopes_browser
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/check_beam_envelope.py
            $<TARGET_FILE:pframe-combine> ${CMAKE_CURRENT_BINARY_DIR}/beams_browser --browser)
  set_tests_properties(combine_beam_envelopes_browser PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()
