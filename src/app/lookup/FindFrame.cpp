#include "app/lookup/FindFrame.h"

#include "app/DataModule.h"
#include "app/lookup/LookupList.h"

TFFind::TFFind(TDataModule1& app, int searchTag, const QString& caption)
    : TQVEdit({}, IT_String, app.StyleEdits), FApp(app)
{
    SetFindTag(searchTag);
    if (!caption.isEmpty())
        SetCaption(caption);
    CommitWhileTyping = true;
    SetButtonIcon("close");

    connect(AddButton("btnFind", "search"), &TQVButton::OnClick, this, [this] {
        if (!ReadOnly())
            DoFind();
    });
    connect(this, &TQVEdit::OnEditKeyPress, this, [this](int key) {
        if (key == Qt::Key_Return && !ReadOnly())
            DoFind();
    });
    connect(this, &TQVEdit::OnButtonClick, this, [this] {
        if (!ReadOnly())
            Take(TFindResults());
    });
    connect(this, &TQVEdit::OnEditChange, this, [this] {
        if (Text().trimmed() != FFindResults.StrVal.trimmed())
            FFindResults.ClearResults();
    });
}

void TFFind::SetFindTag(int searchTag)
{
    FFindTag = searchTag;
    if (const QString caption = LookupCaption(FApp.Session, searchTag); !caption.isEmpty())
        SetCaption(caption);
}

void TFFind::SetId(int id)
{
    if (id != Id() && !Take(FindById(FApp.Session, FFindTag, id)))
        emit OnFind();
}

void TFFind::SetResults(const TFindResults& results)
{
    FFindResults = results;
    SetText(results.StrVal);
}

bool TFFind::DoFind()
{
    return Take(ShowFindForm(FApp, FFindTag, Text().trimmed(), FindParams));
}

void TFFind::FillDefault()
{
    Take(FindDefault(FApp.Session, FFindTag, Id()));
}

bool TFFind::Take(const std::optional<TFindResults>& found)
{
    if (!found)
        return false;
    SetResults(*found);
    emit OnFind();
    return true;
}
