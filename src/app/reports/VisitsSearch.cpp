#include "app/reports/VisitsSearch.h"

#include "Grids/QorvanStringGrid.h"
#include "app/DataModule.h"
#include "app/documents/bills/BillEditor.h"
#include "app/lookup/FindFrame.h"
#include "app/reports/VisitHistory.h"
#include "app/shared/Figures.h"
#include "app/shared/Keyboard.h"
#include "app/shared/Printing.h"
#include "app/visits/DelegateVisit.h"
#include "platform/Pictures.h"
#include "session/Dc_Functions.h"
#include "touch/Touch.h"

namespace {

constexpr int ClientHistoryMonths = 6;
const QString DayPicture = QStringLiteral("dddd dd-MM-yyyy");

// What happened in one visit.
class VisitDetails : public TQVPanel
{
public:
    explicit VisitDetails(TDataModule1& app);

    void ShowVisit(const PastVisit& visit);

private:
    void OpenBill();

    TDataModule1& FApp;
    IdList BillsIds;
    QStringList BillsTexts;
    QStringList BillsTypes;  // what the list to open one from shows
    TQVPanel* lblHint = new TQVPanel(FApp.TranslateTag(9880_tag), Styles::Hint());
    TQVPanel* lblNotSallingReasons = Named("lblNotSallingReasons", new TQVPanel);
    TQVButton* lblBills = Named("lblBills", new TQVButton({}, "receipt_long", FApp.StyleActionBtns));
    TQVPanel* lblBonds = Named("lblBonds", new TQVPanel);
    TQVPanel* lblActivities = Named("lblActivities", new TQVPanel);
};

VisitDetails::VisitDetails(TDataModule1& app) : TQVPanel({}, Styles::Card()), FApp(app)
{
    auto* list = new TQVScrollBox(nullptr, 12);
    list->Add(lblHint)->SetWordWrap(true);
    for (TQVPanel* label : QList<TQVPanel*>{lblNotSallingReasons, lblBills, lblBonds, lblActivities}) {
        list->Add(label)->SetWordWrap(true);
        label->hide();
    }
    setLayout(Padded(Column({new TQVPanel(app.TranslateTag(1693_tag), Styles::Title()), Grow(list)})));
    connect(lblBills, &TQVButton::OnClick, this, &VisitDetails::OpenBill);
}

void VisitDetails::ShowVisit(const PastVisit& visit)
{
    BillsIds.clear();
    BillsTexts.clear();
    BillsTypes.clear();
    QStringList bonds;
    QString activities;
    const bool cancelled = visit.Status == VisitStatus::ClosedWithoutEvents;
    for (const VisitEventText& event : cancelled ? QList<VisitEventText>() : VisitEventTexts(FApp.Session, visit.Id)) {
        const QString amount = FApp.Session.Functions->Format_price_thousand(event.RunningAmount);
        if (event.Type == VisitEvent::Bill) {
            BillsIds << event.OriginId;
            BillsTypes << event.TypeName;
            BillsTexts << "\r   " + FApp.Session.Labelled(event.TypeName, "\r       - " + FApp.TranslateTag(364_tag) +
                                                                              " = " + amount + '\r');
        } else if (event.Type == VisitEvent::Bond) {
            bonds << "\r   " +
                         FApp.Session.Labelled(event.TypeName, FApp.TranslateTag(529_tag) + " = " + amount + '\r');
        } else if (event.Type == VisitEvent::Activity) {
            activities = FApp.TranslateTag(9077_tag);
            for (const QString& caption : event.Activities.Captions)
                activities += "\r       " + caption;
            if (!event.Activities.Note.trimmed().isEmpty())
                activities += "\r - " + FApp.Session.Labelled(242_tag, "\r    " + event.Activities.Note);
        }
    }

    const auto show = [](TQVPanel* label, const QString& text) {
        label->SetCaption(text);
        label->setHidden(text.isEmpty());
    };
    const QString& reasons = visit.NotSellingReasons;
    lblHint->hide();
    show(lblNotSallingReasons, reasons.isEmpty() ? reasons : FApp.Session.Labelled(4544_tag, '\r' + reasons));
    show(lblBills, BillsTexts.join(QString()));
    show(lblBonds, bonds.join(QString()));
    show(lblActivities, activities);
}

void VisitDetails::OpenBill()
{
    if (const std::optional<int> chosen = BillsIds.size() == 1 ? 0 : PickFromList({}, BillsTypes))
        ShowBillEditor(FApp, {.BillId = BillsIds.at(*chosen), .ViewOnly = true});
}

class TfrmSearch : public TQVForm
{
public:
    TfrmSearch(TDataModule1& app, int clientId);

private:
    void SetCell(const char* column, int row, const QString& text);
    TFFind* Lookup(const QString& name, int searchTag, Tag caption) const;
    TQVDateTimePicker* DatePicker(const QString& name, Tag caption);
    TQVButton* StatusButton(const QString& name, Tag caption, std::optional<int> status);
    QWidget* CreateFilters();
    void CreateGrid();
    void OrientationChanged(bool landscape) override;

    void Search();
    void PrintVisits();

    TDataModule1& FApp;
    std::optional<int> FStatus;
    VisitFilter FSearched;
    QList<PastVisit> FVisits;
    TFFind* FindClient = Lookup("FindClient", SearchTag::Clients, 134_tag);
    TFFind* findCity = Lookup("findCity", SearchTag::Cities, 628_tag);
    TFFind* findRegion = Lookup("findRegion", SearchTag::Regions, 625_tag);
    TFFind* findStreet = Lookup("findStreet", SearchTag::Streets, 627_tag);
    TQVDateTimePicker* dtpFromDate = DatePicker("dtpFromDate", 226_tag);
    TQVDateTimePicker* dtpToDate = DatePicker("dtpToDate", 227_tag);
    TQorvanStringGrid* SGrid = Named("SGrid", new TQorvanStringGrid);
    VisitDetails* pnlVisitDetails = Named("pnlVisitDetails", new VisitDetails(FApp));
    TQVPanel* lblResults = Named("lblResults", new TQVPanel({}, Styles::Hint()));
    QBoxLayout* FResults = Row({Grow(Column({Grow(SGrid), lblResults}), 5), Grow(pnlVisitDetails, 2)}, 12);
};

TfrmSearch::TfrmSearch(TDataModule1& app, int clientId) : FApp(app)
{
    setObjectName("frmSearch");
    auto* bar = new TQVToolBar(app.TranslateTag(8644_tag), app.StyleToolBar);
    connect(bar->AddLeadingButton("BtnCancel", "close"), &TQVButton::OnClick, this, &QDialog::reject);
    AddKeyboardButton(app, *bar);
    connect(bar->AddButton("BtnPrint", "print"), &TQVButton::OnClick, this, &TfrmSearch::PrintVisits);
    CreateGrid();
    setLayout(Column({bar, Grow(Padded(Column({CreateFilters(), Grow(FResults)}, 12), 12))}, 0));

    if (clientId > 0) {
        FindClient->SetId(clientId);
        dtpFromDate->SetdtDate(Today().AddMonths(-ClientHistoryMonths));
    }
    connect(FindClient, &TFFind::OnFind, this, &TfrmSearch::Search);
    Search();
}

TFFind* TfrmSearch::Lookup(const QString& name, int searchTag, Tag caption) const
{
    return Named(name, new TFFind(FApp, searchTag, FApp.TranslateTag(caption)));
}

TQVDateTimePicker* TfrmSearch::DatePicker(const QString& name, Tag caption)
{
    auto* picker = Named(name, new TQVDateTimePicker(FApp.TranslateTag(caption), dtkDate, FApp.StyleEdits));
    picker->SetMaskDateFormat(DayPicture);
    picker->SetButtonVisible(false);
    connect(picker, &TQVDateTimePicker::OndtChange, this, &TfrmSearch::Search);
    return picker;
}

TQVButton* TfrmSearch::StatusButton(const QString& name, Tag caption, std::optional<int> status)
{
    auto* button = Named(name, new TQVButton(FApp.TranslateTag(caption), Styles::Segment()));
    button->setMinimumWidth(110);
    connect(button, &TQVButton::OnClick, this, [this, status] {
        if (std::exchange(FStatus, status) != status)
            Search();
    });
    return button;
}

QWidget* TfrmSearch::CreateFilters()
{
    auto* search = Named("BtnSearch", new TQVButton(FApp.TranslateTag(482_tag), "search", Styles::PrimaryButton()));
    search->setMinimumWidth(160);
    connect(search, &TQVButton::OnClick, this, &TfrmSearch::Search);
    TQVButton* all = StatusButton("btnAll", 23_tag, {});
    QLayout* actions = Row({all, StatusButton("btnClosed", 6471_tag, VisitStatus::Closed),
                            StatusButton("btnCanceled", 7167_tag, VisitStatus::ClosedWithoutEvents), Spacer(), search});
    QLayout* inputs = EvenColumns(3, {FindClient, dtpFromDate, dtpToDate, findCity, findRegion, findStreet});
    auto* filters = new TQVPanel(Padded(Column({inputs, actions}), 12), Styles::Card());
    all->SetChecked(true);
    return filters;
}

void TfrmSearch::CreateGrid()
{
    StyleStringGrid(*SGrid, false);
    SGrid->Options.RowSelect = SGrid->ReadOnly = true;
    SGrid->AddCol({.Name = "position", .DataType = dtInteger, .Hidden = true});
    for (const auto& [name, title] : {std::pair{"Client_Name", 134_tag}, std::pair{"vst_date", 24_tag},
                                      std::pair{"period", 130_tag}, std::pair{"vst_note", 105_tag}})
        SGrid->AddCol({.Name = name, .Title = FApp.TranslateTag(title), .Width = 25});
    SGrid->AutoSizeColsToGridWidth();
    SGrid->OnClickCell.Add([this](int row, int) {
        if (row >= SGrid->FirstDataRow() && !FVisits.isEmpty())
            pnlVisitDetails->ShowVisit(
                FVisits.at(SGrid->GetCells(SGrid->ColByName("position")->ColIndex(), row).toInt()));
    });
}

void TfrmSearch::OrientationChanged(bool landscape)
{
    FResults->setDirection(landscape ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void TfrmSearch::SetCell(const char* column, int row, const QString& text)
{
    SGrid->SetCells(SGrid->ColByName(column)->ColIndex(), row, text);
}

void TfrmSearch::Search()
{
    FSearched = {dtpFromDate->dtDate(), dtpToDate->dtDate(), FindClient->Id(),  FStatus,
                 findCity->Text(),      findRegion->Text(),  findStreet->Text()};
    FVisits = FindVisits(FApp.Session, FSearched);

    const GridUpdate update(*SGrid);
    SGrid->ClearData(int(FVisits.size()) + SGrid->FixedRows());
    for (int position = 0; position < FVisits.size(); ++position) {
        const PastVisit& visit = FVisits.at(position);
        const int row = SGrid->FirstDataRow() + position;
        // A visit still open has no end yet, and says so.
        const TBc_Functions& functions = *FApp.Session.Functions;
        const QString period = visit.Status == VisitStatus::Open
                                   ? functions.Time2Str(visit.Start) + " (" + FApp.TranslateTag(8349_tag) + u')'
                                   : functions.Time2Str(visit.Start) + u' ' + FApp.TranslateTag(1195_tag) + u' ' +
                                         functions.Time2Str(visit.End);
        SetCell("position", row, QString::number(position));
        SetCell("Client_Name", row, visit.ClientName);
        SetCell("vst_date", row, FormatDateTime(DayPicture, visit.Start));
        SetCell("period", row, period);
        SetCell("vst_note", row, visit.Note);
    }
    lblResults->SetCaption(FApp.Session.Labelled(209_tag, QString::number(FVisits.size())));
}

void TfrmSearch::PrintVisits()
{
    const auto line = [this](Tag caption, const QString& value) {
        return PrintLine(FApp.TranslateTag(caption), value);
    };
    PrintJob job;
    job.RepName = "TfrmSearch";
    job.RepCaption = FApp.TranslateTag(8644_tag);
    job.Variables = {PrintHeading(job.RepCaption),
                     line(25_tag, FormatDateTime(DayPicture, FSearched.From)),
                     line(26_tag, FormatDateTime(DayPicture, FSearched.To)),
                     line(628_tag, FSearched.City),
                     line(625_tag, FSearched.Region),
                     line(627_tag, FSearched.Street)};
    if (FSearched.ClientId > 0)
        FillClientBalanceLines(FApp.Session, FSearched.ClientId, job.Variables);
    PrintList(FApp.Session, *SGrid, FSearched.ClientId, job);
}

}  // namespace

void ShowVisitsSearch(TDataModule1& app, int clientId)
{
    TfrmSearch(app, clientId).ShowModal();
}
