// What comes before any screen: the language, the database server and the master database.
#pragma once

#include "app/DataModule.h"

// Null when the program is to end: the user has given up, or has been told of an error.
std::unique_ptr<TDataModule1> StartProgram(const SessionSetup& setup = {});
