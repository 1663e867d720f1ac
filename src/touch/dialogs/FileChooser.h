#pragma once

// Choosing a folder or a file by finger: Qt's own file dialog on a touch screen, with a title bar, rows and buttons of
// finger size, and lists that scroll under the finger. Each answers the path chosen, or nothing when cancelled.

#include <QString>

#include <optional>

std::optional<QString> ChooseFolder(const QString& title, const QString& start);
// `filter` is in the file dialog's form, such as "Backup files (*.cfk)".
std::optional<QString> ChooseFile(const QString& title, const QString& start, const QString& filter);
