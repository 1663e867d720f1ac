#include "core/QorvanGlobalTypes.h"

#include "platform/CommaText.h"

#include <QSet>

namespace {

template <class T>
bool Add(const T& value, QList<T>& array, bool unique)
{
    if (unique && array.contains(value))
        return false;
    array.append(value);
    return true;
}

}  // namespace

bool AddToIntArray(int value, IntArray& array, bool unique)
{
    return Add(value, array, unique);
}

bool AddToFloatArray(Extended value, FloatArray& array, bool unique)
{
    return Add(value, array, unique);
}

bool AddToStrArray(const QString& value, StrArray& array, bool unique)
{
    return Add(value, array, unique);
}

bool AddToBoolArray(bool value, BoolArray& array, bool unique)
{
    return Add(value, array, unique);
}

void RemoveIntArrayDuplicates(IntArray& array)
{
    QSet<int> seen;
    IntArray kept;
    for (const int value : std::as_const(array)) {
        if (!seen.contains(value))
            kept << value;
        seen << value;
    }
    array = kept;
}

QString IntsToCommaText(const IntArray& values)
{
    return IntArrayToText(values, ",");
}

QString IntArrayToText(const IntArray& values, const QString& delimiter)
{
    StrArray texts;
    for (const int value : values)
        texts << QString::number(value);
    return texts.join(delimiter);
}

QString StrArrayToText(const StrArray& values, const QString& delimiter)
{
    return values.join(delimiter);
}

IntArray CommaTextToIntArray(const QString& text)
{
    IntArray values;
    for (const QString& item : SplitCommaText(text))
        values << item.toInt();
    return values;
}
