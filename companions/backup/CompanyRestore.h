// Replaces a company's database by a dump, whole or not at all.
#pragma once

#include "core/QorvanConnection.h"
#include "core/dump/Dump.h"

// The dump is first restored beside the company. Only when that has worked do the tables change places, in one step.
void RestoreCompany(const ConnectionSettings& company, const QString& dumpFile, const TDumpProgress& onProgress);
