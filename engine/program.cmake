# The slot table, its globals and the session routines. The Mix* calls they
# make are resolved at the final link: by `mixer` in the program, by the
# recording mixer in tests.
add_library(engine STATIC
  ${CMAKE_CURRENT_LIST_DIR}/SlotTable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MixerSession.cpp)
target_include_directories(engine PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(engine PRIVATE jingler_warnings)
