// What a report describes its parameter form with: the form builder, taking tags for captions.
#pragma once

#include "core/sql/IdList.h"
#include "reports/form/JsonHelper.h"

struct ReportChoice
{
    Caption Text;
    int Value = 0;
};

class ReportForm
{
public:
    ReportForm(Tu_session& session, TJsonHelper& json, bool oneValue = false)
        : Session(session), Json(json), OneValue(oneValue)
    {
    }

    void Page(const QString& name, const Caption& caption);
    // `style` is a GroupLayout. A group shows when one of its members does.
    void OpenGroup(const QString& name, int style, const Caption& caption = {});
    void CloseGroup() { Json.CloseGroup(); }

    using Options = ControlOptions;
    void Frame(const QString& name, const Caption& caption, int searchTag, const Options& options = {});
    void MultiFrame(const QString& name, const Caption& caption, int searchTag, const Options& options = {});
    void List(const QString& name, const Caption& caption, const TControlItems& items, const Options& options = {});
    void CheckList(const QString& name, const Caption& caption, const TControlItems& items,
                   const Options& options = {});
    void Text(const QString& name, const Caption& caption, const QString& value = {}, const Options& options = {});
    void Number(const QString& name, const Caption& caption, double value = 0, const Options& options = {});
    void Integer(const QString& name, const Caption& caption, int value = 0, const Options& options = {});
    void CheckBox(const QString& name, const Caption& caption, bool value = false, const Options& options = {});
    void Date(const QString& name, const Caption& caption, DateTime value, const Options& options = {});
    void Time(const QString& name, const Caption& caption, DateTime value, const Options& options = {});

    // Controls that the plan shared with another form reads, and that this form leaves out: they read the values that
    // stand for a missing control.
    void Lacks(const QStringList& names);

    // The items of a list: Items({{181_tag, 0}, {351_tag, 1}}, {0}). A list with nothing selected reads 0.
    TControlItems Items(const QList<ReportChoice>& choices, const IdList& selected = {}) const;

    Tu_session& Session;
    TJsonHelper& Json;
    const bool OneValue;  // the form of a tile, which shows only the filters
};
