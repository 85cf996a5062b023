# The web build's programs (the `web` preset): the game for a browser page and the headless runner for
# node, from the same sources as the native build. The optimising link runs Debian's acorn under node,
# which the preset finds through NODE_PATH.
#
# Both are built with C++ exceptions: the program ends by one, ProgramTerminated, thrown by DOS's
# terminate and caught by the main loop and by main.
#
# The page's key waits suspend the game with Asyncify until the browser has an event for it, and its
# layers are built with the toolchain's JavaScript exceptions (the web preset's flags), which Asyncify
# works with. Node's headless runner never waits for real and goes without Asyncify; it has its own copy
# of every layer, built with WebAssembly's own exception handling, which node runs natively. With the
# JavaScript ones every call that may unwind through a frame with destructors leaves the WebAssembly
# through a JavaScript trampoline.
set(web_common_link_options -fexceptions -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)

get_property(web_layers GLOBAL PROPERTY MORVANTIS_LAYERS)
foreach(layer IN LISTS web_layers)
  get_target_property(layer_sources ${layer} SOURCES)
  get_target_property(layer_uses ${layer} INTERFACE_LINK_LIBRARIES)
  list(FILTER layer_uses EXCLUDE REGEX "^\\$<LINK_ONLY:")
  list(TRANSFORM layer_uses APPEND _node REGEX "^morvantis_")
  add_library(${layer}_node STATIC EXCLUDE_FROM_ALL ${layer_sources})
  target_include_directories(${layer}_node PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${layer}_node PRIVATE -fwasm-exceptions)
  target_link_libraries(${layer}_node PUBLIC ${layer_uses} PRIVATE morvantis_warnings)
endforeach()
add_library(morvantis_game_node INTERFACE)
target_link_libraries(morvantis_game_node INTERFACE morvantis_game_driver_node)

add_executable(morvantis-node src/programs/morvantis/main.cpp)
target_compile_options(morvantis-node PRIVATE -fwasm-exceptions)
target_link_libraries(morvantis-node PRIVATE morvantis_program_node morvantis_host_window_node morvantis_warnings)
# -fwasm-exceptions takes the place of the common options' -fexceptions.
target_link_options(morvantis-node PRIVATE ${web_common_link_options} -fwasm-exceptions -sENVIRONMENT=node
                    -sNODERAWFS=1 --js-library ${CMAKE_SOURCE_DIR}/cmake/node-runner-library.js
                    --pre-js ${CMAKE_SOURCE_DIR}/cmake/node-runner-pre.js)
set_property(TARGET morvantis-node APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/node-runner-library.js
                                                             ${CMAKE_SOURCE_DIR}/cmake/node-runner-pre.js)

# The page's game. Asyncify instruments only the functions that can be on the stack when the game
# sleeps in the window's key wait: scripts/asyncify-list reads them off the same program linked
# without Asyncify and with its function names (morvantis-page-names), so the list follows the code.
# Instrumenting everything Asyncify cannot rule out (any indirect call or exception's invoke) would
# add about 50 KB gzipped, a third of the engine (docs/performance.md). -Oz and emmalloc, which act at
# the link, make it smaller still.
set(page_link_options
    -sENVIRONMENT=web
    -sMODULARIZE=1
    -sEXPORT_NAME=createMorvantis
    -sINVOKE_RUN=0
    -sFORCE_FILESYSTEM=1
    "-sEXPORTED_RUNTIME_METHODS=[callMain,FS,stackSave,stackAlloc,stackRestore,stringToUTF8,lengthBytesUTF8,UTF8ToString]"
    -Oz
    -sMALLOC=emmalloc)
set(asyncify_list ${CMAKE_BINARY_DIR}/asyncify-only.txt)
set(page_asyncify_options -sASYNCIFY=1 -sASYNCIFY_ONLY=@${asyncify_list})

add_executable(morvantis-page-names src/programs/morvantis/main.cpp)
target_link_libraries(morvantis-page-names PRIVATE morvantis_program morvantis_host_web morvantis_warnings)
target_link_options(morvantis-page-names PRIVATE ${web_common_link_options} ${page_link_options} --profiling-funcs)
add_custom_command(
  OUTPUT ${asyncify_list}
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/asyncify-list $<TARGET_FILE_DIR:morvantis-page-names>/morvantis-page-names.wasm
          ${asyncify_list}
  DEPENDS morvantis-page-names ${CMAKE_SOURCE_DIR}/scripts/asyncify-list
  VERBATIM)
add_custom_target(morvantis-asyncify-list DEPENDS ${asyncify_list})

add_executable(morvantis src/programs/morvantis/main.cpp)
target_link_libraries(morvantis PRIVATE morvantis_program morvantis_host_web morvantis_warnings)
target_link_options(morvantis PRIVATE ${web_common_link_options} ${page_link_options} ${page_asyncify_options})
add_dependencies(morvantis morvantis-asyncify-list)
set_property(TARGET morvantis APPEND PROPERTY LINK_DEPENDS ${asyncify_list})

# The same page's game with Asyncify's assertions, in check/ beside its page files: when the game
# sleeps with a function on the stack that the list left out, it traps there (the page reports the
# error) instead of resuming wrongly. tests/web/run plays the whole walkthrough in it.
add_executable(morvantis-check src/programs/morvantis/main.cpp)
target_link_libraries(morvantis-check PRIVATE morvantis_program morvantis_host_web morvantis_warnings)
target_link_options(morvantis-check PRIVATE ${web_common_link_options} ${page_link_options} ${page_asyncify_options}
                    -sASSERTIONS=1)
set_target_properties(morvantis-check PROPERTIES OUTPUT_NAME morvantis RUNTIME_OUTPUT_DIRECTORY
                                                                       ${CMAKE_BINARY_DIR}/check)
add_dependencies(morvantis-check morvantis-asyncify-list)
set_property(TARGET morvantis-check APPEND PROPERTY LINK_DEPENDS ${asyncify_list})

# The page around the game, beside it in the build folder: `morvantis-tool publish` takes all four from
# there (README, "Play in a browser").
configure_file(src/host/web/page.html ${CMAKE_BINARY_DIR}/page.html COPYONLY)
configure_file(src/host/web/page.js ${CMAKE_BINARY_DIR}/page.js COPYONLY)
configure_file(src/host/web/page.html ${CMAKE_BINARY_DIR}/check/page.html COPYONLY)
configure_file(src/host/web/page.js ${CMAKE_BINARY_DIR}/check/page.js COPYONLY)
