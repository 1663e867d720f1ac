tarvo_program(second-client FOLDERS server/client LINK business)
set_target_properties(second-client PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
add_dependencies(ServerChannelTest tarvo-server second-client)
add_dependencies(WireTest tarvo-server)
