# The web build's programs (the `web` preset): the game for a browser page and the headless runner for
# node, from the same objects as the native build. The optimising link runs Debian's acorn under node,
# which the preset finds through NODE_PATH.
#
# Both are built with C++ exceptions (the web preset's flags): the program ends by one,
# ProgramTerminated, thrown by DOS's terminate and caught by the main loop and by main.
#
# The page's key waits suspend the game with Asyncify until the browser has an event for it; node's
# headless runner never waits for real and goes without it.
set(web_common_link_options -fexceptions -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)

add_executable(morvantis-node src/programs/morvantis/main.cpp)
target_link_libraries(morvantis-node PRIVATE morvantis_program morvantis_host_window morvantis_warnings)
target_link_options(morvantis-node PRIVATE ${web_common_link_options} -sENVIRONMENT=node -sNODERAWFS=1)

add_executable(morvantis src/programs/morvantis/main.cpp)
target_link_libraries(morvantis PRIVATE morvantis_program morvantis_host_web morvantis_warnings)
target_link_options(
  morvantis PRIVATE
  ${web_common_link_options}
  -sENVIRONMENT=web
  -sASYNCIFY=1
  -sMODULARIZE=1
  -sEXPORT_NAME=createMorvantis
  -sINVOKE_RUN=0
  -sFORCE_FILESYSTEM=1
  "-sEXPORTED_RUNTIME_METHODS=[callMain,FS]")

# The page around the game, beside it in the build folder: `morvantis-tool publish` takes all four from
# there (README, "Play in a browser").
configure_file(src/host/web/page.html ${CMAKE_BINARY_DIR}/page.html COPYONLY)
configure_file(src/host/web/page.js ${CMAKE_BINARY_DIR}/page.js COPYONLY)
