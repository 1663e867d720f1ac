#include "Grids/GridObjects.h"

#include "Grids/GridLayout.h"
#include "Grids/QorvanStringGrid.h"

#include <QMetaProperty>

namespace {

QList<QMetaProperty> OwnProperties(const QObject& object)
{
    QList<QMetaProperty> properties;
    for (int index = QObject::staticMetaObject.propertyCount(); index < object.metaObject()->propertyCount(); ++index)
        properties << object.metaObject()->property(index);
    return properties;
}

QJsonValue StoredValue(const QMetaProperty& property, const QVariant& value)
{
    if (property.isEnumType())
        return property.enumerator().valueToKey(value.toInt());
    if (property.typeId() == QMetaType::Bool)
        return value.toBool() ? "True" : "False";
    return QJsonValue::fromVariant(value);
}

}  // namespace

TQorvanGridObject::TQorvanGridObject(TQorvanStringGrid& grid) : QObject(&grid), Grid(grid) {}

TQorvanGridSaveElement::TQorvanGridSaveElement(TQorvanStringGrid& grid, const QString& keyName)
    : TQorvanGridObject(grid), FKeyName(keyName)
{
}

void TQorvanGridSaveElement::Load()
{
    const QJsonObject element = Grid.Layout().Element(FKeyName);
    BeginLoad();
    for (const QMetaProperty& property : OwnProperties(*this))
        if (const QJsonValue value = element[property.name()]; !value.isUndefined())
            property.write(this, value.isObject() ? QVariant(value.toObject()) : value.toVariant());
    EndLoad();
}

void TQorvanGridSaveElement::Save()
{
    QJsonObject element = Grid.Layout().Element(FKeyName);
    for (const QMetaProperty& property : OwnProperties(*this))
        element[property.name()] = StoredValue(property, property.read(this));
    Grid.Layout().SetElement(FKeyName, element);
}
