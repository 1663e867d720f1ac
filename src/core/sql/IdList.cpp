#include "core/sql/IdList.h"

#include "platform/Exception.h"

namespace {

QStringView Unwrap(QStringView text, QChar open, QChar close)
{
    text = text.trimmed();
    if (text.size() >= 2 && text.front() == open && text.back() == close)
        return text.sliced(1, text.size() - 2).trimmed();
    return text;
}

QString JoinIds(const QList<int>& ids, QStringView quote)
{
    QString text;
    for (const int id : ids) {
        if (!text.isEmpty())
            text += ',';
        text.append(quote).append(QString::number(id)).append(quote);
    }
    return text;
}

}  // namespace

std::optional<IdList> IdList::TryParse(QStringView text)
{
    IdList ids;
    for (QStringView item : Unwrap(text, '(', ')').split(',')) {
        item = Unwrap(Unwrap(item, '"', '"'), '\'', '\'');
        if (item.isEmpty())
            continue;
        bool isNumber = false;
        ids << item.toInt(&isNumber);
        if (!isNumber)
            return std::nullopt;
    }
    return ids;
}

IdList IdList::Parse(QStringView text)
{
    if (const auto ids = TryParse(text))
        return *ids;
    throw EConvertError(QString("\"%1\" is not a list of ids").arg(text.left(80)));
}

void IdList::Add(int id)
{
    if (!contains(id))
        append(id);
}

void IdList::Add(const QList<int>& ids)
{
    QSet<int> present(cbegin(), cend());
    for (const int id : QList<int>(ids)) {
        if (!present.contains(id)) {
            present.insert(id);
            append(id);
        }
    }
}

QString IdList::ToText() const
{
    return JoinIds(*this, u"");
}

QString IdList::ToQuotedText() const
{
    return JoinIds(*this, u"\"");
}
