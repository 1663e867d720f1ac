// Options of the whole installation, kept in the master database. Keys are not case-sensitive.
#pragma once

#include <QString>

class Tconnection;

// A key that is not stored yet is stored with the default.
QString GetCompanyOption(Tconnection& connection, const QString& key, const QString& defaultValue);
void SetCompanyOption(Tconnection& connection, const QString& key, const QString& value);
