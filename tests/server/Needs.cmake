tarvo_program(second-client FOLDERS server/client LINK business)
set_target_properties(second-client PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
add_dependencies(ServerChannelTest tarvo-server second-client)
add_dependencies(WireTest tarvo-server)
add_dependencies(ServerLimitsTest tarvo-server)
add_dependencies(ServerUnderAttackTest tarvo-server)
# The server's memory of wrong passwords, tested on its own.
target_sources(LoginThrottleTest PRIVATE ${CMAKE_SOURCE_DIR}/companions/server/Limits.cpp
                                         ${CMAKE_SOURCE_DIR}/companions/server/DeviceTokens.cpp
                                         ${CMAKE_SOURCE_DIR}/companions/server/Service.cpp)
target_include_directories(LoginThrottleTest PRIVATE ${CMAKE_SOURCE_DIR}/companions/server)
add_dependencies(ServerAvailabilityTest tarvo-server)
add_dependencies(TrackingSharesTest tarvo-server)
add_dependencies(ReportSessionsTest tarvo-server)
# The network thread's event loop, tested on its own.
target_sources(NetworkEventsTest PRIVATE ${CMAKE_SOURCE_DIR}/companions/server/NetworkEvents.cpp)
target_include_directories(NetworkEventsTest PRIVATE ${CMAKE_SOURCE_DIR}/companions/server)
# The closings of connections, tested on their own, and the tracking lists beside them.
target_sources(ConnectionClosingsTest PRIVATE ${CMAKE_SOURCE_DIR}/companions/server/Connection.cpp
                                              ${CMAKE_SOURCE_DIR}/companions/server/Limits.cpp
                                              ${CMAKE_SOURCE_DIR}/companions/server/Tracking.cpp
                                              ${CMAKE_SOURCE_DIR}/companions/server/DeviceTokens.cpp
                                              ${CMAKE_SOURCE_DIR}/companions/server/Service.cpp)
target_include_directories(ConnectionClosingsTest PRIVATE ${CMAKE_SOURCE_DIR}/companions/server)
