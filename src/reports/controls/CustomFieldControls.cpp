#include "reports/controls/CustomFieldControls.h"

#include "reports/controls/Filters.h"
#include "reports/controls/Lists.h"
#include "reports/form/ReportValues.h"

namespace {

const QString OperatorSuffix = QStringLiteral("combo");

QList<CustomFielsRec> FieldsOf(Tu_session& session, int cardKind)
{
    TCustomField fields(session);
    fields.GetCustomFieldForCard(cardKind);
    return fields.FieldsArr;
}

QString TableColumn(int cardKind, const CustomFielsRec& field)
{
    return GetCustomFieldsTableName(cardKind) + u'.' + field.FieldNAme;
}

TControlItems ChoicesOf(const CustomFielsRec& field)
{
    TControlItems items{{QString(), 0, true}};
    for (const QString& choice : field.Choices())
        items.append({choice, int(items.size())});
    return items;
}

void AddComparedValue(ReportForm& form, const QString& name, CustomFieldType type, const QString& column)
{
    const ControlOptions options{.Enabled = false, .TableName = column};
    switch (type) {
    case CustomFieldType::Integer:
        return form.Integer(name, {}, 0, options);
    case CustomFieldType::Date:
        return form.Date(name, {}, Today(), options);
    case CustomFieldType::Time:
        return form.Time(name, {}, Now().Time(), options);
    default:
        return form.Number(name, {}, 0, options);
    }
}

// A form may come from outside, and must not make a report filter by a column of its own choosing.
bool IsCustomField(Tu_session& session, const QString& tableColumn)
{
    for (int kind = CustomCard::Material; kind <= CustomCard::PaperNote; ++kind) {
        if (tableColumn.section(u'.', 0, 0) == GetCustomFieldsTableName(kind))
            return std::ranges::any_of(FieldsOf(session, kind), [&](const CustomFielsRec& field) {
                return TableColumn(kind, field) == tableColumn;
            });
    }
    return false;
}

// Empty when the control has no value.
Sql ValueOf(const TJsonControl& control)
{
    const QVariant value = control.value();
    const auto text = [](const QString& text) { return SqlIf(!text.isEmpty(), QuotedSqlStr(text)); };
    const DateTime moment = value.value<DateTime>();
    switch (control.ControlType) {
    case ControlKind::Combo: {
        const TControlItem* item = control.itembyval(value.toInt());
        return item ? text(item->ItemName) : Sql();
    }
    case ControlKind::Text:
        return text(value.toString());
    case ControlKind::Float:
    case ControlKind::Integer:
        return SqlIf(value.toDouble() != 0, Sql("{}", FromDouble(value.toDouble())));
    case ControlKind::Date:
        return SqlIf(!moment.IsZero(), DateToSql(moment));
    case ControlKind::Time:
        return SqlIf(!moment.IsZero(), TimeToSql(moment));
    default:
        return {};
    }
}

}  // namespace

void AddCustomFieldFilters(ReportForm& form, int cardKind, const QString& prefix)
{
    const QList<CustomFielsRec> fields = FieldsOf(form.Session, cardKind);
    for (int index = 0; index < fields.size(); ++index) {
        const CustomFielsRec& field = fields[index];
        const QString name = prefix + field.FieldNAme;
        const QString column = TableColumn(cardKind, field);
        switch (field.FieldType) {
        case CustomFieldType::Integer:
        case CustomFieldType::Date:
        case CustomFieldType::Time:
        case CustomFieldType::Decimal:
            form.OpenGroup(prefix + "panel_filters_cust" + QString::number(index), GroupLayout::ListAndEdit);
            form.List(name + OperatorSuffix, field.FieldCap, FillAmountConditionList(form));
            AddComparedValue(form, name, field.FieldType, column);
            form.CloseGroup();
            break;
        case CustomFieldType::Text:
            form.Text(name, field.FieldCap, {}, {.TableName = column});
            break;
        case CustomFieldType::MultiChoice:
        case CustomFieldType::Choice:
            form.List(name, field.FieldCap, ChoicesOf(field), {.TableName = column});
            break;
        case CustomFieldType::NoColumn:
            break;
        }
    }
}

Sql GetCustomFieldsConditionByCat(const ReportValues& values, const QString& page)
{
    const TControlsCat* category = page.isEmpty() ? nullptr : values.Json.CategorieByName(page);
    if (!page.isEmpty() && !category)
        return {};
    Sql conditions;
    for (const TJsonControl* control : values.Json.GetCustomFieldControls(category)) {
        const Sql value = ValueOf(*control);
        if (value.IsEmpty() || !IsCustomField(values.Session, control->TableName))
            continue;
        const Identifier column(control->TableName.section(u'.', 0, 0), control->TableName.section(u'.', 1));
        // Only some kinds of field have a list of operators beside them.
        const QString operators = control->Controlname + OperatorSuffix;
        const Sql chosen = values.Json.GetControl(operators) ? ChosenOperator(values, operators) : Sql("=");
        conditions += Sql("and {} {} {}", column, chosen, value);
    }
    return conditions;
}

ReportColumns CustomFieldColumns(Tu_session& session, int cardKind, bool canShow)
{
    return CustomFieldColumns(FieldsOf(session, cardKind), canShow);
}

ReportColumns CustomFieldColumns(const QList<CustomFielsRec>& fields, bool canShow)
{
    ReportColumns columns;
    for (const CustomFielsRec& field : fields)
        columns << TextColumn(field.FieldQueryNAme, field.FieldCap).Hidden().ShowIf(canShow).NoFilter();
    return columns;
}
