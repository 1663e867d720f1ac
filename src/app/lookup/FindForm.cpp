// The full-screen list from which the user picks the record of a lookup.

#include "Grids/QorvanStringGrid.h"
#include "app/DataModule.h"
#include "app/lookup/LookupList.h"
#include "app/shared/Keyboard.h"
#include "touch/Touch.h"

namespace {

class TfrmFind : public TQVForm
{
public:
    using Search = std::function<LookupList(const QString&)>;

    TfrmFind(TDataModule1& app, const QString& title, const QString& text, const LookupList& matches,
             const Search& search);

    TFindResults Chosen() const { return FRecords.at(SGrid->CurrRowObj()->ID).Results; }
    void accept() override;

private:
    void AddColumns(const QList<LookupList::Column>& columns);
    void Fill(const LookupList& matches);

    TDataModule1& FApp;
    TQorvanStringGrid* SGrid = Named("SGrid", new TQorvanStringGrid);
    QList<LookupList::Record> FRecords;
};

TfrmFind::TfrmFind(TDataModule1& app, const QString& title, const QString& text, const LookupList& matches,
                   const Search& search)
    : FApp(app)
{
    setObjectName("frmFind");
    auto* bar = new TQVToolBar(title, app.StyleToolBar);
    connect(bar->AddLeadingButton("BtnCancel", "arrow_back"), &TQVButton::OnClick, this, &QDialog::reject);
    AddKeyboardButton(app, *bar);
    connect(bar->AddButton("BtnOk", "check"), &TQVButton::OnClick, this, &TfrmFind::accept);

    auto* edtSearch = Named("edtSearch", new TQVEdit(app.TranslateTag(482_tag), IT_String, app.StyleEdits));
    edtSearch->CommitWhileTyping = true;
    edtSearch->SetText(text);
    connect(edtSearch, &TQVEdit::OnEditChange, this, [this, edtSearch, search] { Fill(search(edtSearch->Text())); });

    SetColor(ThemeColorBG2());
    setLayout(Column({bar, Grow(Padded(Column({edtSearch, Grow(SGrid)})))}, 0));
    AddColumns(matches.Columns);
    Fill(matches);
    SGrid->OnDblClickCell.Add([this](int row, int) {
        if (row >= SGrid->FirstDataRow())
            accept();
    });
    edtSearch->setFocus();
}

void TfrmFind::AddColumns(const QList<LookupList::Column>& columns)
{
    StyleStringGrid(*SGrid, false);
    SGrid->Options.RowSelect = true;
    for (const LookupList::Column& column : columns)
        SGrid->AddCol({.Name = QString("col%1").arg(SGrid->ColCount()),
                       .Title = column.Title,
                       .Width = column.Width * 4,
                       .DataType = column.DataType});
    SGrid->AutoSizeColsToGridWidth();
}

void TfrmFind::Fill(const LookupList& matches)
{
    FRecords = matches.Records;
    GridUpdate update(*SGrid);
    SGrid->ClearData(SGrid->FixedRows() + int(FRecords.size()));
    for (int index = 0; index < FRecords.size(); ++index) {
        const int row = SGrid->FirstDataRow() + index;
        SGrid->GetRowObject(row)->ID = index;
        for (int col = 0; col < SGrid->ColCount(); ++col)
            SGrid->SetCells(col, row, FRecords[index].Cells.value(col));
    }
    SGrid->FirstRow();
}

void TfrmFind::accept()
{
    if (FRecords.isEmpty())
        ShowErrorDialog(FApp.TranslateTag(5692_tag));
    else
        TQVForm::accept();
}

}  // namespace

std::optional<TFindResults> ShowFindForm(TDataModule1& app, int searchTag, const QString& text,
                                         const TFindParams& params)
{
    const auto search = [&](const QString& typed) { return SearchRecords(app, searchTag, typed, params); };
    const LookupList matches = search(text);
    if (matches.Records.size() == 1)
        return matches.Records.first().Results;
    TfrmFind form(app, LookupTitle(app.Session, searchTag), text, matches, search);
    return form.ShowModal() ? std::optional(form.Chosen()) : std::nullopt;
}
