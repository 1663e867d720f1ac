// What a program file says about itself. Linux files have no version resource, so only the running program answers.
#pragma once

#include <QString>

// Four numbers joined by "."; empty when the file has no version.
QString GetFileVersionStr(const QString& fileName);

// "ProductName", "CompanyName", "FileVersion" or "ProductVersion"; empty when unknown.
QString GetFileVersionInfoValue(const QString& fileName, const QString& key);
