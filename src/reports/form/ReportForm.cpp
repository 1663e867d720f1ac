#include "reports/form/ReportForm.h"

void ReportForm::Page(const QString& name, const Caption& caption)
{
    Json.AddCategorie(name, caption.In(Session));
}

void ReportForm::OpenGroup(const QString& name, int style, const Caption& caption)
{
    Json.OpenGroup(name, caption.In(Session), style);
}

void ReportForm::Frame(const QString& name, const Caption& caption, int searchTag, const Options& options)
{
    Json.AddFrame(name, caption.In(Session), searchTag, options);
}

void ReportForm::MultiFrame(const QString& name, const Caption& caption, int searchTag, const Options& options)
{
    Json.AddFrameMultiSelect(name, caption.In(Session), searchTag, {}, options);
}

void ReportForm::Lacks(const QStringList& names)
{
    for (const QString& name : names)
        Json.Declare(name);
}

void ReportForm::List(const QString& name, const Caption& caption, const TControlItems& items, const Options& options)
{
    Json.AddCombo(name, caption.In(Session), items, options);
}

void ReportForm::CheckList(const QString& name, const Caption& caption, const TControlItems& items,
                           const Options& options)
{
    Json.AddMultiSelectCombo(name, caption.In(Session), items, options);
}

void ReportForm::Text(const QString& name, const Caption& caption, const QString& value, const Options& options)
{
    Json.AddEditText(name, caption.In(Session), value, options);
}

void ReportForm::Number(const QString& name, const Caption& caption, double value, const Options& options)
{
    Json.AddEditFloat(name, caption.In(Session), value, options);
}

void ReportForm::Integer(const QString& name, const Caption& caption, int value, const Options& options)
{
    Json.AddEditInteger(name, caption.In(Session), value, options);
}

void ReportForm::CheckBox(const QString& name, const Caption& caption, bool value, const Options& options)
{
    Json.AddCheckBox(name, caption.In(Session), value, options);
}

void ReportForm::Date(const QString& name, const Caption& caption, DateTime value, const Options& options)
{
    Json.AddType_Date(name, caption.In(Session), value, options);
}

void ReportForm::Time(const QString& name, const Caption& caption, DateTime value, const Options& options)
{
    Json.AddType_Time(name, caption.In(Session), value, options);
}

TControlItems ReportForm::Items(const QList<ReportChoice>& choices, const IdList& selected) const
{
    TControlItems items;
    for (const ReportChoice& choice : choices)
        items.append({choice.Text.In(Session), choice.Value, selected.contains(choice.Value)});
    return items;
}
