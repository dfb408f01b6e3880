# The capture program's shell: its settings, the one copy per user, the
# start at log-on, the global hot key, the tray and menus, the outputs and
# the command bar (toliva_pirnel, over the capture window of toliva_capture),
# and the program "Pirnel" beside the editor in bin/.
find_package(X11 REQUIRED)
add_library(toliva_pirnel STATIC
  ${CMAKE_CURRENT_LIST_DIR}/CaptureOutputs.cpp ${CMAKE_CURRENT_LIST_DIR}/CaptureOutputs.h
  ${CMAKE_CURRENT_LIST_DIR}/CommandBar.cpp ${CMAKE_CURRENT_LIST_DIR}/CommandBar.h
  ${CMAKE_CURRENT_LIST_DIR}/PirnelApp.cpp ${CMAKE_CURRENT_LIST_DIR}/PirnelApp.h
  ${CMAKE_CURRENT_LIST_DIR}/PirnelDlg.cpp ${CMAKE_CURRENT_LIST_DIR}/PirnelDlg.h
  ${CMAKE_CURRENT_LIST_DIR}/PirnelMessages.cpp ${CMAKE_CURRENT_LIST_DIR}/PirnelMessages.h
  ${CMAKE_CURRENT_LIST_DIR}/PirnelHotKey.cpp ${CMAKE_CURRENT_LIST_DIR}/PirnelHotKey.h
  ${CMAKE_CURRENT_LIST_DIR}/PirnelSession.cpp ${CMAKE_CURRENT_LIST_DIR}/PirnelSession.h
  ${CMAKE_CURRENT_LIST_DIR}/PirnelSettings.cpp ${CMAKE_CURRENT_LIST_DIR}/PirnelSettings.h
  ${CMAKE_CURRENT_LIST_DIR}/X11Stacking.cpp ${CMAKE_CURRENT_LIST_DIR}/X11Stacking.h)
target_include_directories(toliva_pirnel PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(toliva_pirnel PUBLIC toliva_capture toliva_uikit toliva_platform Qt6::Widgets Qt6::Network
                      PRIVATE X11::X11 X11::xcb)

# The program, named as the editor starts it.
add_executable(pirnel ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
set_target_properties(pirnel PROPERTIES OUTPUT_NAME Pirnel)
target_link_libraries(pirnel PRIVATE toliva_pirnel)
add_dependencies(pirnel toliva_data)
