// The outer layer of a backup file: its content encrypted under a password, so that any change to it shows.
#pragma once

#include <QString>

// The sealed file is replaced only once the new one is whole and on disk.
void SealFile(const QString& plainFile, const QString& sealedFile, const QString& password);

// Raises for a wrong password and for a file that is damaged, cut short or of another kind.
void UnsealFile(const QString& sealedFile, const QString& plainFile, const QString& password);
