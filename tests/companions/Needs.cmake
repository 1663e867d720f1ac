# The sealing of backups is a part of the backup program, tested on its own.
target_sources(SealedFileTest PRIVATE ${CMAKE_SOURCE_DIR}/companions/backup/SealedFile.cpp)
target_include_directories(SealedFileTest PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(SealedFileTest PRIVATE PkgConfig::Sodium)
