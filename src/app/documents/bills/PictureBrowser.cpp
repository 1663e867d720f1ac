#include "app/documents/bills/PictureBrowser.h"

#include "app/DataModule.h"
#include "app/shared/Figures.h"
#include "core/QorvanGlobalProcs.h"
#include "documents/Bill.h"
#include "documents/finder/MaterialFinder.h"
#include "session/options/Options.h"
#include "touch/Touch.h"

#include <QMouseEvent>

namespace {

constexpr int CellWidth = 150;
constexpr int CellPictureHeight = 100;
constexpr int SwipeDistance = 50;

// A balance of the store, at two places.
QString Rounded(Extended value)
{
    return FloatToStr(RoundToDigits(value, -2));
}

bool CountsPieces(const TFindBillMat& material)
{
    return material.FCalcUt_id != 0;
}

// What the amount badge and button show: the count of a material that is counted in pieces of a calculation unit.
QString WantedText(const TFindBillMat& material)
{
    return FloatToStr(CountsPieces(material) ? material.Fm_count : material.WantedAmt());
}

class TfrmMatImageView : public TQVForm
{
public:
    TfrmMatImageView(TDataModule1& app, TBC_bill& bill, TFindBillMatList& found, TBillMatList& selection);

protected:
    void InitStyle() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void InitView();
    void BuildIndexes();
    TFindBillMat* MaterialAt(int position) const;
    TFindBillMat* Current() const { return MaterialAt(Index4IndexesArr); }
    void ShowMat(int position);
    void NextMat();
    void PriorMat();
    void MatCellClick(int position);
    void InitMatCell(int position);
    void ToggleMat();
    bool AskFirstAmount(TFindBillMat& material);
    void ShowState();
    void ShowWanted();
    void EditWantedAmount();
    void EditWantedUnit();
    std::optional<TBillMatUnit> PickUnit(const TFindBillMat& material);
    int UnitCount(const TFindBillMat& material);
    void Swiped(QPoint from, QPoint to);
    void UpdateSelectedCopy(const TFindBillMat& material);

    TDataModule1& FApp;
    TBC_bill& Bill;
    TFindBillMatList& FindBillMatList;
    TBillMatList& BillMatList;
    QList<int> IndexesArr;  // browse position to index in the finder
    int Index4IndexesArr = -1;
    int Index4MatList = -1;
    QPoint MousDown;
    QHash<const TFindBillMat*, int> FUnitCounts;

    TQVToolBar* ToolBar;
    TTochStringGrid* TSGMats = Named("TSGMats", new TTochStringGrid);
    TQVImage* MatCell_imgMatPict = Named("MatCell_imgMatPict", new TQVImage);
    TQVPanel* MatCell_lblMatName = Named("MatCell_lblMatName", new TQVPanel);
    TQVPanel* MatCell_btnPrice = Named("MatCell_btnPrice", new TQVPanel);
    TQVPanel* MatCell_btnBalance = Named("MatCell_btnBalance", new TQVPanel);
    TQVPanel* MatCell_pnlMatAmount = Named("MatCell_pnlMatAmount", new TQVPanel({}, Styles::Badge()));
    TQVPanel* MatCell_pnlMain = nullptr;

    TQVImage* imgMat = Named("imgMat", new TQVImage);
    TQVPanel* lblMatName = Named("lblMatName", new TQVPanel({}, Styles::Title()));
    TQVPanel* lblMatIndex = Named("lblMatIndex", new TQVPanel({}, Styles::Badge()));
    TQVButton* btnPrice;
    TQVButton* btnBalance;
    TQVButton* btnAddMat;
    TQVButton* btnDelMat;
    TQVButton* QVButton1;
    TQVButton* btnWantedUnit;
    TQVButton* btnWantedAmount;
    TQVPanel* pnlWantedAmounts = nullptr;
};

TfrmMatImageView::TfrmMatImageView(TDataModule1& app, TBC_bill& bill, TFindBillMatList& found, TBillMatList& selection)
    : FApp(app), Bill(bill), FindBillMatList(found), BillMatList(selection),
      ToolBar(Named("ToolBar", new TQVToolBar({}, app.StyleToolBar))),
      btnPrice(Named("btnPrice", new TQVButton({}, "sell", app.StyleActionBtns))),
      btnBalance(Named("btnBalance", new TQVButton({}, "inventory", app.StyleActionBtns))),
      btnAddMat(
          Named("btnAddMat", new TQVButton(app.TranslateTag(9988_tag), "add_shopping_cart", Styles::PrimaryButton()))),
      btnDelMat(Named("btnDelMat",
                      new TQVButton(app.TranslateTag(9989_tag), "remove_shopping_cart", Styles::DangerButton()))),
      QVButton1(Named("QVButton1", new TQVButton(app.TranslateTag(9303_tag), "close"))),
      btnWantedUnit(Named("btnWantedUnit", new TQVButton({}, "straighten", app.StyleActionBtns))),
      btnWantedAmount(Named("btnWantedAmount", new TQVButton({}, "edit", app.StyleActionBtns)))
{
    setObjectName("frmMatImageView");
    SetColor(ThemeColorBG3());
    connect(ToolBar->AddLeadingButton("btnClose", "close"), &TQVButton::OnClick, this, &QDialog::accept);
    connect(QVButton1, &TQVButton::OnClick, this, &QDialog::accept);
    ToolBar->Add(lblMatIndex);
    lblMatIndex->SetAlignment(Qt::AlignCenter);

    for (TQVPanel* label : {MatCell_btnPrice, MatCell_btnBalance, MatCell_pnlMatAmount})
        label->SetAlignment(Qt::AlignCenter);
    MatCell_imgMatPict->setFixedHeight(CellPictureHeight);
    MatCell_pnlMain = Named(
        "MatCell_pnlMain",
        new TQVPanel(Padded(Column({MatCell_imgMatPict, MatCell_lblMatName,
                                    Row({Grow(MatCell_btnPrice), Grow(MatCell_btnBalance), MatCell_pnlMatAmount}, 2)},
                                   2),
                            3)));
    MatCell_pnlMain->SetRound(Look::Radius);

    auto* pnlMats = Named("pnlMats", new TQVPanel(Column({TSGMats}, 0)));
    pnlMats->setFixedWidth(CellWidth + 10);

    imgMat->SetIconSize(160);
    imgMat->installEventFilter(this);
    lblMatName->SetWordWrap(true);
    pnlWantedAmounts = Named("pnlWantedAmounts", new TQVPanel(Row({btnWantedUnit, btnWantedAmount}, Look::Gap)));
    auto* pnlMat =
        Named("pnlMat", new TQVPanel(Padded(Column({Grow(imgMat), lblMatName, Row({btnPrice, btnBalance, Spacer()}),
                                                    Row({btnAddMat, btnDelMat, pnlWantedAmounts, Spacer(), QVButton1})},
                                                   Look::Gap)),
                                     app.StyleBG2));
    setLayout(Column({ToolBar, Grow(Padded(Row({pnlMats, Grow(pnlMat)}, Look::Gap), Look::Gap))}, 0));

    connect(btnAddMat, &TQVButton::OnClick, this, &TfrmMatImageView::ToggleMat);
    connect(btnDelMat, &TQVButton::OnClick, this, &TfrmMatImageView::ToggleMat);
    connect(btnWantedAmount, &TQVButton::OnClick, this, &TfrmMatImageView::EditWantedAmount);
    connect(btnWantedUnit, &TQVButton::OnClick, this, &TfrmMatImageView::EditWantedUnit);
    InitView();
}

void TfrmMatImageView::InitStyle()
{
    MatCell_pnlMain->SetColor(PrimaryShade(6));
    MatCell_pnlMatAmount->SetColor(AccentShade(6));
    MatCell_lblMatName->SetFont(FontLook(-1));
    for (TQVPanel* label : {MatCell_btnPrice, MatCell_btnBalance, MatCell_pnlMatAmount})
        label->SetFont(FontLook(-2));
    lblMatName->SetFont(FontLook(4, Look::Text, true));
}

void TfrmMatImageView::InitView()
{
    BuildIndexes();
    Index4IndexesArr = Index4MatList = -1;
    EnsureStyle();
    const int textHeight = QFontMetrics(FontLook(-1).AppliedTo(font())).height();
    TSGMats->Init(MatCell_pnlMain, {.CellWidth = CellWidth,
                                    .CellHeight = std::max(140, CellPictureHeight + 2 * textHeight + 16),
                                    .LineWidth = 3,
                                    .BorderColor = {}});
    connect(TSGMats, &TTochStringGrid::InitCellPanel, this, &TfrmMatImageView::InitMatCell);
    connect(TSGMats, &TTochStringGrid::CellClick, this, &TfrmMatImageView::MatCellClick);
    TSGMats->InitGrid(int(IndexesArr.size()));
    pnlWantedAmounts->hide();
    if (!IndexesArr.isEmpty())
        ShowMat(0);
    else
        ShowState();
}

// The order of the cells on the materials page. Materials without a cell follow those with one, and materials that
// share a cell keep the finder's order, so that each is browsed once.
void TfrmMatImageView::BuildIndexes()
{
    IndexesArr.clear();
    for (int index = 0; index < FindBillMatList.Count(); ++index)
        IndexesArr << index;
    const auto cell = [this](int index) {
        const int position = FindBillMatList.GetItem(index).mat_index;
        return position < 0 ? std::numeric_limits<int>::max() : position;
    };
    std::ranges::stable_sort(IndexesArr, {}, cell);
}

TFindBillMat* TfrmMatImageView::MaterialAt(int position) const
{
    if (position < 0 || position >= IndexesArr.size())
        return nullptr;
    return &FindBillMatList.GetItem(IndexesArr.at(position));
}

void TfrmMatImageView::ShowMat(int position)
{
    TFindBillMat* material = MaterialAt(position);
    if (!material)
        return;
    Index4IndexesArr = position;
    if (TSGMats->selectedIndex() != position)
        TSGMats->select(position);
    Index4MatList = IndexesArr.at(position);
    lblMatIndex->SetCaption(QString::number(position + 1) + u' ' + FApp.TranslateTag(7503_tag) + u' ' +
                            QString::number(IndexesArr.size()));
    imgMat->SetPicture(QPixmap::fromImage(material->Material_Pic));
    lblMatName->SetCaption("  " + material->Material_AName);
    ShowState();
}

void TfrmMatImageView::NextMat()
{
    if (Index4IndexesArr < IndexesArr.size() - 1)
        ShowMat(Index4IndexesArr + 1);
}

void TfrmMatImageView::PriorMat()
{
    if (Index4IndexesArr > 0)
        ShowMat(Index4IndexesArr - 1);
}

void TfrmMatImageView::MatCellClick(int position)
{
    if (MaterialAt(position))
        ShowMat(position);
}

void TfrmMatImageView::InitMatCell(int position)
{
    const TFindBillMat* material = MaterialAt(position);
    if (!material)
        return;
    MatCell_lblMatName->SetCaption(material->Material_AName);
    MatCell_imgMatPict->SetPicture(QPixmap::fromImage(material->Material_Pic));
    MatCell_btnPrice->SetCaption(AmountText(FApp.Session, material->Ut_Sell_Price));
    MatCell_btnBalance->SetCaption(Rounded(material->StrBal));
    MatCell_pnlMatAmount->SetCaption(WantedText(*material));
    MatCell_pnlMatAmount->setVisible(material->Selected());
}

bool TfrmMatImageView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == imgMat && event->type() == QEvent::MouseButtonPress)
        MousDown = static_cast<QMouseEvent*>(event)->position().toPoint();
    else if (watched == imgMat && event->type() == QEvent::MouseButtonRelease)
        Swiped(MousDown, static_cast<QMouseEvent*>(event)->position().toPoint());
    return TQVForm::eventFilter(watched, event);
}

// The next material lies where reading goes on, so the finger pulls the picture away against the reading direction.
void TfrmMatImageView::Swiped(QPoint from, QPoint to)
{
    const int across = to.x() - from.x();
    if (std::abs(across) <= SwipeDistance || std::abs(to.y() - from.y()) >= std::abs(across))
        return;
    const bool towardsReadingEnd = isRightToLeft() ? across < 0 : across > 0;
    towardsReadingEnd ? PriorMat() : NextMat();
}

void TfrmMatImageView::ToggleMat()
{
    TFindBillMat* material = Current();
    if (!material)
        return;
    if (material->Selected()) {
        material->UnSelect();
        QList<const TBillMat*> dropped;
        for (const auto& held : BillMatList)
            if (held->Material_ID == material->Material_ID)
                dropped << held.get();
        for (const TBillMat* held : dropped)
            BillMatList.Delete(*held);
    } else {
        material->Select();
        if (AskFirstAmount(*material))
            BillMatList.Add(*material).Mat_WantedAmt = material->WantedAmt();
        else
            material->UnSelect();
    }
    ShowState();
}

// False when the delegate cancelled.
bool TfrmMatImageView::AskFirstAmount(TFindBillMat& material)
{
    if (CountsPieces(material)) {
        const auto count = EditFloatByKeypad(FApp.TranslateTag(278_tag), 1, {.Signed = false});
        if (count && *count > 0)
            material.Fm_count = *count;
        return count.has_value();
    }
    if (FApp.Session.Options->showtbunit) {
        if (UnitCount(material) > 1) {
            const auto unit = PickUnit(material);
            if (!unit)
                return false;
            material.AssginUnit(*unit);
        }
    }
    const auto amount = EditFloatByKeypad(FApp.TranslateTag(128_tag), 1, {.Signed = false});
    if (amount && *amount > 0)
        material.SetWantedAmt(*amount);
    return amount.has_value();
}

// An error while listing the units leaves the material with the unit it has.
int TfrmMatImageView::UnitCount(const TFindBillMat& material)
{
    if (!FUnitCounts.contains(&material)) {
        try {
            FUnitCounts.insert(&material, int(TBillMatUnitList(Bill, material).size()));
        } catch (const Exception& error) {
            ShowErrorDialog(error.Message());
            FUnitCounts.insert(&material, 0);
        }
    }
    return FUnitCounts.value(&material);
}

std::optional<TBillMatUnit> TfrmMatImageView::PickUnit(const TFindBillMat& material)
{
    const TBillMatUnitList units(Bill, material);
    if (units.size() < 2)
        return std::nullopt;
    QStringList names;
    int current = -1;
    for (const TBillMatUnit& unit : units) {
        if (unit.Ut_Id == material.FUnit_ID)
            current = int(names.size());
        names << unit.Ut_Name;
    }
    const auto chosen = PickFromList(material.Material_AName + " (" + FApp.TranslateTag(501_tag) + ")", names, current);
    return chosen ? std::optional(units.at(*chosen)) : std::nullopt;
}

void TfrmMatImageView::ShowState()
{
    const TFindBillMat* material = Current();
    const bool selected = material && material->Selected();
    btnAddMat->setVisible(!selected);
    btnDelMat->setVisible(selected);
    btnAddMat->setEnabled(material != nullptr);
    pnlWantedAmounts->setVisible(selected);
    btnPrice->SetCaption(material ? AmountText(FApp.Session, material->Ut_Sell_Price) : QString());
    btnBalance->SetCaption(material ? Rounded(material->StrBal) : QString());
    btnPrice->setVisible(material != nullptr);
    btnBalance->setVisible(material != nullptr);
    btnWantedUnit->setEnabled(selected && !CountsPieces(*material) && UnitCount(*material) > 1);
    ShowWanted();
}

void TfrmMatImageView::ShowWanted()
{
    const TFindBillMat* material = Current();
    const bool selected = material && material->Selected();
    btnWantedAmount->SetCaption(selected ? WantedText(*material) : QString());
    btnWantedUnit->SetCaption(selected && !CountsPieces(*material) ? material->FUt_Name : QString());
    btnWantedUnit->setVisible(selected && !CountsPieces(*material));
    TSGMats->ReDraw();
}

void TfrmMatImageView::EditWantedAmount()
{
    TFindBillMat* material = Current();
    if (!material || !material->Selected())
        return;
    const bool pieces = CountsPieces(*material);
    const Extended now = pieces ? material->Fm_count : material->WantedAmt();
    const auto value = EditFloatByKeypad(FApp.TranslateTag(pieces ? 278_tag : 128_tag), now, {.Signed = false});
    if (value && *value > 0 && *value != now) {
        pieces ? void(material->Fm_count = *value) : material->SetWantedAmt(*value);
        UpdateSelectedCopy(*material);
    }
    ShowWanted();
}

void TfrmMatImageView::EditWantedUnit()
{
    TFindBillMat* material = Current();
    if (!material || !material->Selected() || CountsPieces(*material))
        return;
    const auto unit = PickUnit(*material);
    if (!unit || unit->Ut_Id == material->FUnit_ID)
        return;
    material->AssginUnit(*unit);
    UpdateSelectedCopy(*material);
    btnPrice->SetCaption(AmountText(FApp.Session, material->Ut_Sell_Price));
    ShowWanted();
}

// The bill is made from the selection, which holds a copy of each material taken when it was selected.
void TfrmMatImageView::UpdateSelectedCopy(const TFindBillMat& material)
{
    for (const auto& held : BillMatList)
        if (held->Material_ID == material.Material_ID) {
            static_cast<TBillMat&>(*held) = material;
            held->Mat_WantedAmt = material.WantedAmt();
            return;
        }
}

}  // namespace

void ShowMatImageView(TDataModule1& app, TBC_bill& bill, TFindBillMatList& found, TBillMatList& selection)
{
    TfrmMatImageView(app, bill, found, selection).ShowModal();
}
