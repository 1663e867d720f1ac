// Column references in expressions: the user writes <Title>, and {Name} is what is kept.
#pragma once

#include "Grids/GridTypes.h"

class TQorvanGridStringBuilder
{
public:
    static QString AddColTitleToString(const QString& text, const TQorvanGridCol& col);
    static QString ConvertColTitleToName(const TQorvanStringGrid& grid, QString text);
    static QString ConvertColNameToTitle(const TQorvanStringGrid& grid, QString text);
    /// Letters and digits stay, anything else becomes "_", and a name never begins with a digit.
    static QString GenerateColNameFromString(const QString& text);
};
