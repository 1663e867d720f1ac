#include "app/documents/OfferBrowser.h"

#include "Grids/QorvanStringGrid.h"
#include "app/DataModule.h"
#include "documents/offers/PosOffers.h"
#include "find/Find.h"
#include "platform/Pictures.h"
#include "touch/Touch.h"

#include <QKeyEvent>

namespace {

template <class Line>
struct OfferColumn
{
    QString Title;
    std::variant<QString Line::*, Extended Line::*> Member;
    int Width = 10;
};

template <class Line>
void FillGrid(TQorvanStringGrid& grid, const QList<OfferColumn<Line>>& columns, const QList<Line>& lines)
{
    grid.ClearData(int(lines.size()) + grid.FixedRows());
    for (const OfferColumn<Line>& column : columns) {
        const auto* text = std::get_if<0>(&column.Member);
        TQorvanGridCol* col = grid.AddCol({.Name = QString("col%1").arg(grid.ColCount()),
                                           .Title = column.Title,
                                           .Width = column.Width,
                                           .DataType = text ? dtString : dtFloat,
                                           .ReadOnly = true});
        col->WrapText = text != nullptr;
        for (int row = grid.FirstDataRow(); const Line& line : lines)
            grid.SetCells(col->ColIndex(), row++, text ? line.**text : FloatToStr(line.*std::get<1>(column.Member)));
    }
}

void FillRanges(const Tu_session& session, TQorvanStringGrid& grid, const QList<OfferRange>& ranges)
{
    FillGrid<OfferRange>(grid,
                         {{session.Text(179_tag), &OfferRange::FromVal},
                          {session.Text(180_tag), &OfferRange::ToVal},
                          {session.Text(135_tag), &OfferRange::Cur_Name},
                          {session.Text(544_tag), &OfferRange::Percent},
                          {session.Text(529_tag), &OfferRange::Value}},
                         ranges);
}

void FillConditions(const Tu_session& session, TQorvanStringGrid& grid, const TDC_pos_offers& offer)
{
    using Line = TDC_pos_conditiondiscount;
    constexpr int NameWidth = 22;
    QList<OfferColumn<Line>> columns{{session.Text(251_tag), &Line::rec_TypeCap},
                                     {session.Text(535_tag), &Line::mg_Name, NameWidth},
                                     {session.Text(3046_tag), &Line::ut_name},
                                     {session.Text(128_tag), &Line::mat_count}};
    if (offer.poffer_typeid == otValueDisc)
        columns += {{session.Text(135_tag), &Line::Cur_Name},
                    {session.Text(544_tag), &Line::discountper},
                    {session.Text(373_tag), &Line::discountval},
                    {session.Text(4121_tag), &Line::TotalVal}};
    else
        columns += {{session.Text(544_tag), &Line::discountper},
                    {session.Text(3497_tag), &Line::discountval},
                    {session.Text(3497_tag) + " - " + session.Text(502_tag), &Line::pcd_gift_matlistCap, NameWidth},
                    {session.Text(3046_tag), &Line::discount_unitname}};
    columns += {{session.Text(3987_tag), &Line::allowedamount}, {session.Text(8557_tag), &Line::pcd_poffer_amount}};

    QList<Line> lines = offer.pos_conditiondiscountList;
    for (Line& line : lines)
        line.pcd_gift_matlistCap.replace(u',', u'\n');
    FillGrid(grid, columns, lines);
}

// Empty when both ends are open.
QString BoundsText(const Tu_session& session, Tag title, const QString& picture, DateTime from, DateTime to)
{
    if (from.IsZero() && to.IsZero())
        return {};
    const auto bound = [&](Tag label, DateTime value) {
        return u'\n' + session.Labelled(label, value.IsZero() ? QString() : FormatDateTime(picture, value));
    };
    return session.Labelled(title, bound(226_tag, from) + bound(9875_tag, to));
}

class TfrmPosDiscount : public TQVForm
{
public:
    TfrmPosDiscount(TDataModule1& app, const IdList& offers);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TQVButton* StepButton(const QString& name, const QString& icon, int step);
    // False for a key that does not turn a page.
    bool TurnPage(const QKeyEvent& event);
    void GoToOffer(int position);
    void ShowOffer(int id);

    TDataModule1& FApp;
    const IdList OffersIds;
    int OfferIndex = 0;
    QList<TQVButton*> FSteps;
    TQorvanStringGrid* SGrid = Named("SGrid", new TQorvanStringGrid);
    TQVPanel* pnlOfferNo1 = Named("pnlOfferNo1", new TQVPanel({}, Styles::Badge()));
    TQVPanel* btnOfferName = Named("btnOfferName", new TQVPanel({}, Styles::Title()));
    TQVPanel* lblDate = Named("lblDate", new TQVPanel);
    TQVPanel* lblTime = Named("lblTime", new TQVPanel);
    TQVPanel* pnlOfferIndex = Named("pnlOfferIndex", new TQVPanel({}, Styles::Title()));
};

TfrmPosDiscount::TfrmPosDiscount(TDataModule1& app, const IdList& offers) : FApp(app), OffersIds(offers)
{
    setObjectName("frmPosDiscount");
    auto* bar = new TQVToolBar(app.TranslateTag(602_tag), app.StyleToolBar);
    connect(bar->AddLeadingButton("BtnCancel", "close"), &TQVButton::OnClick, this, &QDialog::reject);

    StyleStringGrid(*SGrid, false);
    SGrid->ShowBlankValue = false;
    SGrid->SaveOptions = {.AutoLoad = false, .AutoSave = false};
    pnlOfferNo1->SetColor(PrimaryShade(7));
    pnlOfferNo1->setMinimumSize(40, 40);
    btnOfferName->SetWordWrap(true);
    pnlOfferIndex->SetAlignment(Qt::AlignHCenter);
    pnlOfferIndex->setMinimumWidth(140);
    auto* heading = new TQVPanel(
        Padded(Column({Row({pnlOfferNo1, Grow(btnOfferName)}), Row({Grow(lblDate), Grow(lblTime)})})), Styles::Card());

    const int all = int(offers.size());
    const bool mirrored = app.IsRightToLeft();
    QLayout* steps = Row({Spacer(), StepButton("btnFirst", mirrored ? "last_page" : "first_page", -all),
                          StepButton("btnPrev", mirrored ? "navigate_next" : "navigate_before", -1), pnlOfferIndex,
                          StepButton("btnNext", mirrored ? "navigate_before" : "navigate_next", 1),
                          StepButton("btnLast", mirrored ? "first_page" : "last_page", all), Spacer()});
    setLayout(Column({bar, Grow(Padded(Column({heading, Grow(SGrid)}, Look::Margin))),
                      new TQVPanel(Padded(steps, Look::Gap), app.StyleActionBar)},
                     0));
    // The grid keeps Up and Down for its lines; the keys that turn pages are the form's.
    SGrid->OnKeyDown.Add([this](QKeyEvent& event) { return !TurnPage(event); }, this);
    GoToOffer(0);
}

// Only reading, the browser may close on Escape.
void TfrmPosDiscount::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        reject();
    else if (!TurnPage(*event))
        TQVForm::keyPressEvent(event);
}

// The next page lies where the next button is: to the left in a right-to-left language.
bool TfrmPosDiscount::TurnPage(const QKeyEvent& event)
{
    const int forwards = isRightToLeft() ? -1 : 1;
    int step = 0;
    switch (event.key()) {
    case Qt::Key_PageDown:
        step = 1;
        break;
    case Qt::Key_PageUp:
        step = -1;
        break;
    case Qt::Key_Right:
        step = forwards;
        break;
    case Qt::Key_Left:
        step = -forwards;
        break;
    default:
        return false;
    }
    GoToOffer(OfferIndex + step);
    return true;
}

TQVButton* TfrmPosDiscount::StepButton(const QString& name, const QString& icon, int step)
{
    TQVButton* button = Named(name, IconButton(icon));
    button->Tag = step;
    connect(button, &TQVButton::OnClick, this, [this, step] { GoToOffer(OfferIndex + step); });
    return FSteps.emplace_back(button);
}

void TfrmPosDiscount::GoToOffer(int position)
{
    const int last = int(OffersIds.size()) - 1;
    OfferIndex = std::clamp(position, 0, last);
    ShowOffer(OffersIds.at(OfferIndex));
    const QString number = QString::number(OfferIndex + 1);
    pnlOfferNo1->SetCaption(number);
    pnlOfferIndex->SetCaption(number + u' ' + FApp.TranslateTag(7503_tag) + u' ' + QString::number(last + 1));
    for (TQVButton* button : std::as_const(FSteps))
        button->setEnabled(button->Tag < 0 ? OfferIndex > 0 : OfferIndex < last);
}

void TfrmPosDiscount::ShowOffer(int id)
{
    Tu_session& session = FApp.Session;
    TDC_pos_offers offer(session);
    offer.LoadPffer(id);
    btnOfferName->SetCaption(offer.poffer_name);
    lblDate->SetCaption(BoundsText(session, 9874_tag, "dddd , dd MMMM yyyy", offer.poffer_sdate, offer.poffer_edate));
    lblTime->SetCaption(BoundsText(session, 130_tag, "t", offer.poffer_stime, offer.poffer_etime));

    const GridUpdate update(*SGrid);
    SGrid->ClearData();
    SGrid->SetColCount(0);
    if (offer.poffer_typeid == otTotalDisc)
        FillRanges(session, *SGrid, offer.posdiscountlist);
    else if (offer.poffer_typeid == otPurchaseCoupon)
        FillRanges(session, *SGrid, offer.pos_voucherdiscountList);
    else if (offer.poffer_typeid == otValueDisc || offer.poffer_typeid == otAmountDisc)
        FillConditions(session, *SGrid, offer);
    SGrid->AutoSizeColsToGridWidth();
}

IdList RunningOffers(Tu_session& session)
{
    TBC_Find finder(session, SearchTag::PosOffers);
    finder.TryToMath = true;
    finder.Set_STag_PosOffers(true);
    finder.find({});
    IdList ids;
    for (const auto& row : finder.QFind)
        ids << row["poffer_id"].AsInteger();
    return ids;
}

}  // namespace

void ShowPosDiscount(TDataModule1& app)
{
    if (const IdList offers = RunningOffers(app.Session); offers.isEmpty())
        ShowToast(app.TranslateTag(9873_tag), 4);
    else
        TfrmPosDiscount(app, offers).ShowModal();
}
