#include "app/clients/CustomFieldsFrame.h"

#include "app/DataModule.h"
#include "platform/Pictures.h"
#include "session/Dc_Functions.h"
#include "touch/Touch.h"

namespace {

struct FieldInput
{
    QWidget* Widget = nullptr;
    std::function<QString()> Read = {};
};

FieldInput EditFor(TDataModule1& app, const CustomFielsRec& field, TInputType type, const QString& value)
{
    auto* edit = new TQVEdit(field.FieldCap, type, app.StyleEdits);
    edit->SetText(value);
    return {edit, [edit, type] {
                if (type == IT_String)
                    return edit->Text();
                return FloatToStr(type == IT_Integer ? std::trunc(edit->FloatValue()) : edit->FloatValue());
            }};
}

FieldInput PickerFor(TDataModule1& app, const CustomFielsRec& field, TDateTimeKind kind, const QString& value)
{
    const TBc_Functions* functions = app.Session.Functions.get();
    auto* picker = new TQVDateTimePicker(field.FieldCap, kind, app.StyleEdits);
    picker->SetButtonVisible(false);
    picker->SetdtShowCheckBox(true);
    picker->SetdtChecked(true);
    if (kind == dtkTime) {
        picker->SetdtFormat("t");
        picker->SetdtTime(TryStrToTime(value).value_or(Now().Time()));
        return {picker, [picker] { return TimeToStr(picker->dtTime()); }};
    }
    picker->SetdtFormat("dd-MM-yyyy");
    picker->SetMaskDateFormat("dddd dd-MM-yyyy");
    picker->SetdtDate(functions->Str2Date(value, Today()));
    return {picker, [picker, functions] { return functions->Date2Str(picker->dtDate()); }};
}

FieldInput ListFor(TDataModule1& app, const CustomFielsRec& field, const QString& value)
{
    auto* list = new TQVComboBox(field.FieldCap, field.Choices(), app.StyleEdits);
    list->SetItemIndex(StrToIntDef(value, 0));
    return {list, [list] { return QString::number(list->ItemIndex()); }};
}

FieldInput InputFor(TDataModule1& app, const CustomFielsRec& field, const std::optional<QString>& value)
{
    switch (field.FieldType) {
    case CustomFieldType::Integer:
        return EditFor(app, field, IT_Integer, value.value_or(field.DefVal));
    case CustomFieldType::Text:
        return EditFor(app, field, IT_String, value.value_or(field.DefVal));
    case CustomFieldType::Decimal:
        return EditFor(app, field, IT_Float, value.value_or(field.DefVal));
    case CustomFieldType::Date:
        return PickerFor(app, field, dtkDate, value.value_or(QString()));
    case CustomFieldType::Time:
        return PickerFor(app, field, dtkTime, value.value_or(QString()));
    case CustomFieldType::Choice:
        return ListFor(app, field, value.value_or(QString()));
    default:
        return {};
    }
}

}  // namespace

TfraCustomFields::TfraCustomFields(TDataModule1& app, bool withTitle) : FApp(app), ScrollBox(new TQVScrollBox)
{
    auto* pnlTitle = new TQVPanel(app.TranslateTag(194_tag), Styles::Title());
    setLayout(Column({pnlTitle, Grow(ScrollBox)}));
    pnlTitle->setHidden(!withTitle);
}

void TfraCustomFields::SetFields(const TCustomField& fields, const StrArray& values)
{
    ScrollBox->Clear();
    FReaders.clear();
    for (const CustomFielsRec& field : fields.FieldsArr) {
        const qsizetype index = FReaders.size();
        const FieldInput input =
            InputFor(FApp, field, index < values.size() ? std::optional(values[index]) : std::nullopt);
        if (input.Widget)
            ScrollBox->Add(Named(field.FieldNAme, input.Widget));
        FReaders << input.Read;
    }
}

void TfraCustomFields::GetValues(StrArray& values) const
{
    values.resize(FReaders.size());
    for (qsizetype index = 0; index < FReaders.size(); ++index)
        if (FReaders[index])
            values[index] = FReaders[index]();
}
