#include "Grids/GridStringBuilder.h"

#include "Grids/QorvanStringGrid.h"

namespace {

QString TitleReference(const TQorvanGridCol& col)
{
    return u'<' + col.Title() + u'>';
}
QString NameReference(const TQorvanGridCol& col)
{
    return u'{' + col.Name() + u'}';
}

QString Convert(const TQorvanStringGrid& grid, QString text, QString from(const TQorvanGridCol&),
                QString to(const TQorvanGridCol&))
{
    for (const TQorvanGridCol* col : grid.Cols())
        if (!col->Title().isEmpty() && !col->Name().isEmpty())
            text.replace(from(*col), to(*col), Qt::CaseInsensitive);
    return text;
}

}  // namespace

QString TQorvanGridStringBuilder::AddColTitleToString(const QString& text, const TQorvanGridCol& col)
{
    return text + TitleReference(col);
}

QString TQorvanGridStringBuilder::ConvertColTitleToName(const TQorvanStringGrid& grid, QString text)
{
    return Convert(grid, std::move(text), TitleReference, NameReference);
}

QString TQorvanGridStringBuilder::ConvertColNameToTitle(const TQorvanStringGrid& grid, QString text)
{
    return Convert(grid, std::move(text), NameReference, TitleReference);
}

QString TQorvanGridStringBuilder::GenerateColNameFromString(const QString& text)
{
    QString name = text.trimmed();
    for (QChar& c : name)
        if (!c.isLetterOrNumber())
            c = u'_';
    return name.isEmpty() || name.front().isDigit() ? u'_' + name : name;
}
