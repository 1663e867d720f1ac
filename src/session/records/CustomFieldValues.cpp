// The values of custom fields: defaults, checks, and their way between rows, texts and grids.
#include "session/records/CustomFields.h"

#include "core/QorvanGlobalProcs.h"
#include "platform/Pictures.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"

using enum CustomFieldType;

QString TCustomField::DefaultValue(const CustomFielsRec& field, bool forSearch) const
{
    const TBc_Functions& functions = *FSession->Functions;
    if (field.FieldType == Date && field.IsRequired)
        return functions.Date2Str(DateTime::FromDate(1900, 1, 1));
    if (forSearch)
        return {};

    const int whole = StrToIntDefEx(field.DefVal, 0);
    switch (field.FieldType) {
    case Integer:
        return whole > 0 ? QString::number(whole) : QString();
    case Date:
        return functions.Date2Str(FSession->Connection->NowServer().AddDays(whole));
    case Time:
        return whole > 0 ? TimeToStr(FSession->Connection->NowServer().AddMinutes(whole)) : QString();
    case Decimal: {
        const Extended number = functions.MyFloat(field.DefVal);
        return number > 0 ? FloatToStr(number) : QString();
    }
    default:
        return field.DefVal;
    }
}

void TCustomField::SetCustomFieldsDefaluts(StrArray& values, bool setForSearch) const
{
    if (!HasCustomFields)
        return;
    values.clear();
    for (const CustomFielsRec& field : FieldsArr)
        values << DefaultValue(field, setForSearch);
}

QString TCustomField::GetCustomFieldsStirngVal(const DbValue& value, int index) const
{
    if (value.Raw().empty())
        return {};
    switch (FieldsArr.at(index).FieldType) {
    case Date:
        return FSession->Functions->Date2Str(value.AsDateTime());
    case Time:
        return TimeToStr(SqlToTime(QString::fromLatin1(value.AsBytes())));
    default:
        return value.AsString();
    }
}

void TCustomField::FillCustomFieldsArrayFrmQry(StrArray& values, const Row& row, bool useQueryNames) const
{
    values.resize(Count);
    for (int i = 0; i < Count; ++i)
        values[i] =
            GetCustomFieldsStirngVal(row[useQueryNames ? FieldsArr[i].FieldQueryNAme : FieldsArr[i].FieldNAme], i);
}

Sql TCustomField::GetCustomFieldsSQlVal(int index, const StrArray& values) const
{
    const QString text = values.value(index);
    switch (FieldsArr.at(index).FieldType) {
    case Integer:
        return Sql("{}", StrToInt64DefEx(text, 0));
    case Date:
        return DateToSql(FSession->Functions->Str2Date(text));
    case Time:
        return TimeToSql(TryStrToTime(text).value_or(DateTime()));
    case Decimal:
        return Sql("{}", FSession->Functions->MyFloat(text));
    default:
        return QuotedSqlStr(text);
    }
}

Sql TCustomField::GetColsSaveSqlString(const StrArray& values, const CustomFieldAssignments& form) const
{
    Sql list;
    for (int i = 0; i < Count; ++i) {
        const Identifier column(form.AddTbName ? Tbname : QString(),
                                form.AUserQuesyName ? FieldsArr[i].FieldQueryNAme : FieldsArr[i].FieldNAme);
        list += Sql("{} {}{}", SqlIf(i > 0 || form.AddComma, form.ASperator),
                    SqlIf(form.AddFieldName, Sql("{} = ", column)), GetCustomFieldsSQlVal(i, values));
    }
    return list;
}

bool TCustomField::CheckCustomFieldsData(int id, const StrArray& values, const CustomFieldCheck& check) const
{
    for (int i = 0; i < Count; ++i) {
        const CustomFielsRec& field = FieldsArr[i];
        const bool isEmpty = values.value(i).trimmed().isEmpty();
        if (isEmpty && field.IsRequired)
            throw EAccountException(FSession->Text(4415_tag), 1410, check.SubObject, field.FieldNAme);
        if (isEmpty || !field.IsUniqe)
            continue;

        const Sql key = check.AltenatKeyField.IsEmpty() ? Sql("{}", Identifier(KeyField)) : check.AltenatKeyField;
        const Sql others("select 1 from {} where {} = {} and {} != {} limit 1", Identifier(Tbname),
                         Identifier(field.FieldNAme), GetCustomFieldsSQlVal(i, values), key, id);
        if (FSession->Connection->CheckIfQueryHaveResult(others))
            throw EAccountException(FSession->Text(2899_tag), 1411, check.SubObject, field.FieldNAme);
    }
    return true;
}

void TCustomField::SaveRecord(int id, const StrArray& values) const
{
    if (HasCustomFields)
        FSession->Connection->Execute(Sql("update {} set {} where {} = {}", Identifier(Tbname),
                                          GetColsSaveSqlString(values), Identifier(KeyField), id));
}

void TCustomField::CustomFieldToSGrid(CustomFieldGrid& grid, const CustomFieldGridLayout& layout)
{
    for (int i = 0; i < Count; ++i) {
        CustomFielsRec& field = FieldsArr[i];
        const bool isList = field.FieldType == Choice || field.FieldType == MultiChoice;
        grid.AddFieldColumn({.Name = field.FieldQueryNAme,
                             .Title = field.FieldCap,
                             .DataType = GetCustomFieldGridDataType(field.FieldType),
                             .Width = layout.DefColWidth,
                             .Position = layout.AddAfterCol == -1 ? -1 : layout.AddAfterCol + i + 1,
                             .PickList = isList ? field.Choices() : QStringList(),
                             .ReadOnly = layout.AISReadOnly});
        field.ColObj = field.FieldQueryNAme;
    }
}

StrArray TCustomField::FillCustomFieldsArrayFrmGrid(const CustomFieldGrid& grid, int row) const
{
    StrArray values;
    for (const CustomFielsRec& field : FieldsArr)
        values << (field.ColObj.isEmpty() ? QString() : grid.CellText(field.ColObj, row));
    return values;
}

void TCustomField::FillGridFrmCustomFieldsArray(CustomFieldGrid& grid, int row, const StrArray& values) const
{
    for (int i = 0; i < Count; ++i) {
        if (!FieldsArr[i].ColObj.isEmpty())
            grid.SetCellText(FieldsArr[i].ColObj, row, values.value(i));
    }
}

void TCustomField::FillGridCustomFieldsFrmQry(CustomFieldGrid& grid, int row, const Row& source,
                                              bool useQueryNames) const
{
    StrArray values;
    FillCustomFieldsArrayFrmQry(values, source, useQueryNames);
    FillGridFrmCustomFieldsArray(grid, row, values);
}

void TCustomField::SetCustomFieldForSgRow(CustomFieldGrid& grid, int row, int id) const
{
    if (!HasCustomFields)
        return;
    for (const Row& record : FSession->Connection->Query(
             Sql("select {} from {} where {} = {}", Fields, Identifier(Tbname), Identifier(KeyField), id)))
        FillGridCustomFieldsFrmQry(grid, row, record, false);
}

bool TCustomField::CheckGridCustomFieldsData(const CustomFieldGrid& grid, int row, int id,
                                             const CustomFieldCheck& check) const
{
    return CheckCustomFieldsData(id, FillCustomFieldsArrayFrmGrid(grid, row), check);
}

void TCustomField::SaveRecord(int id, const CustomFieldGrid& grid, int row) const
{
    SaveRecord(id, FillCustomFieldsArrayFrmGrid(grid, row));
}
