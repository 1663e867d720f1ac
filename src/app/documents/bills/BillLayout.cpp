#include "Grids/QorvanStringGrid.h"
#include "app/DataModule.h"
#include "app/clients/CustomFieldsFrame.h"
#include "app/documents/bills/BillColumns.h"
#include "app/documents/bills/BillForm.h"
#include "app/documents/bills/FigureTitle.h"
#include "app/documents/bills/PictureBrowser.h"
#include "app/lookup/FindFrame.h"
#include "app/shared/Figures.h"
#include "app/shared/Keyboard.h"
#include "app/shared/Rights.h"
#include "catalogue/stock/StorFunctions.h"
#include "core/IniOption.h"
#include "documents/BillType.h"
#include "documents/finder/MaterialFinder.h"
#include "documents/lines/BillDetail.h"
#include "session/options/Options.h"
#include "session/records/CustomFields.h"
#include "touch/Touch.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>

namespace {

constexpr int SumsWidth = 300;
constexpr int CollapsedSumsWidth = Look::TouchTarget;
// A long figure is drawn smaller down to this share of its size; past it the summary widens, as long as the lines
// keep most of the page.
constexpr qreal SmallestFigureScale = 0.75;
constexpr qreal WidestSumsShare = 0.4;

}  // namespace

void TFBill::BuildToolBar()
{
    ToolBar = Named("ToolBar", new TQVToolBar({}, FApp.StyleToolBar));
    BtnCancel = ToolBar->AddLeadingButton("BtnCancel", "close");
    btnKeyboard = AddKeyboardButton(FApp, *ToolBar);
    BtnDelBill = Named("BtnDelBill", new TQVButton(FApp.TranslateTag(87_tag), "delete", Styles::DangerButton()));
    BtnPrint = Named("BtnPrint", new TQVButton(FApp.TranslateTag(9301_tag), "print", FApp.StyleActionBtns));
    BtnSaveBill = Named("BtnSaveBill", new TQVButton(FApp.TranslateTag(9982_tag), "check", Styles::PrimaryButton()));
    BtnSaveBill->setMinimumWidth(140);
    for (TQVButton* button : {BtnDelBill, BtnPrint, BtnSaveBill})
        ToolBar->Add(button);
    BtnDelBill->hide();
    connect(BtnCancel, &TQVButton::OnClick, this, &TFBill::reject);
    connect(BtnSaveBill, &TQVButton::OnClick, this, &TFBill::BtnSaveBillClick);
    connect(BtnPrint, &TQVButton::OnClick, this, &TFBill::BtnPrintClick);
    connect(BtnDelBill, &TQVButton::OnClick, this, &TFBill::BtnDelBillClick);
}

QWidget* TFBill::BuildBillPage()
{
    FindRefrense = Named("FindRefrense", new TFFind(FApp, SearchTag::Bills, FApp.TranslateTag(354_tag)));
    dtpBillDate = Named("dtpBillDate", new TQVDateTimePicker(FApp.TranslateTag(24_tag), dtkDate, FApp.StyleEdits));
    dtpBillDate->SetMaskDateFormat("dddd dd-MM-yyyy");
    FindClient = Named("FindClient", new TFFind(FApp, SearchTag::Clients, FApp.TranslateTag(134_tag)));
    pnl_BillTool = Named("pnl_BillTool", new TQVPanel(Row({dtpBillDate, Grow(FindClient, 2)})));
    pnl_BillTool->hide();
    FindCostCenter = Named("FindCostCenter", new TFFind(FApp, SearchTag::CostCentres, FApp.TranslateTag(43_tag)));

    edtBarcode = Named("edtBarcode", new TQVEdit(FApp.TranslateTag(275_tag), IT_Code, FApp.StyleEdits));
    edtBarcode->SetButtonIcon("qr_code_scanner");
    edtRid = Named("edtRid", new TQVEdit(FApp.TranslateTag(107_tag), IT_Code, FApp.StyleEdits));
    edtRid->SetButtonIcon("search");
    BtnAddMats =
        Named("BtnAddMats", new TQVButton(FApp.TranslateTag(9980_tag), "add_shopping_cart", FApp.StyleActionBtns));
    BtnAddMats->SetColor(PrimaryShade(7));
    pnlAddMat = Named("pnlAddMat", new TQVPanel(Row({Grow(edtBarcode, 2), Grow(edtRid), BtnAddMats})));

    SGBill = Named("SGBill", new TQorvanStringGrid);
    pnl_AmountSum = Named("pnl_AmountSum", new TQVPanel({}, Styles::Hint()));
    lblNetTotal = Named("lblNetTotal", new TQVPanel({}, Styles::Title()));
    lblNetTotal->SetFont(FontLook(3, PrimaryShade(2), true));
    pnlBillDetails = Named("pnlBillDetails", new TQVPanel(Column({Grow(SGBill)}, 0), Styles::Card()));
    pnlBillDetails->SetColor(ThemeColorBG1());
    auto* footer = new TQVPanel(Padded(Row({pnl_AmountSum, Spacer(), lblNetTotal}), Look::Gap));

    QLayout* inputs = Column({FindRefrense, pnl_BillTool, FindCostCenter, pnlAddMat, Grow(pnlBillDetails), footer});
    FBillRow = Row({Grow(inputs), BuildTotals()}, Look::Margin);
    auto* page = new TQVPanel(Padded(FBillRow), FApp.StyleBG1);
    page->SetColor(ThemeColorBG2());

    connect(FindClient, &TFFind::OnFind, this, &TFBill::ClientFound);
    connect(FindRefrense, &TFFind::OnFind, this, [this] { LoadRefrense(FindRefrense->Id()); });
    connect(dtpBillDate, &TQVDateTimePicker::OndtChange, this,
            [this] { Bill().SetMovement_Date(dtpBillDate->dtDate()); });
    connect(BtnAddMats, &TQVButton::OnClick, this, [this] { ShowMatsPage({}); });
    connect(edtBarcode, &TQVEdit::OnButtonClick, this, [this] { AddByBarcode(edtBarcode->Text(), true); });
    connect(edtRid, &TQVEdit::OnButtonClick, this, [this] { AddByBarcode(edtBarcode->Text(), true); });
    // Enter after a code asks the amount on the keypad, which starts at 1: a second Enter takes it, and the focus
    // comes back here for the next scan.
    connect(edtBarcode, &TQVEdit::OnEditKeyPress, this, [this](int key) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            AddByBarcode(edtBarcode->Text(), true);
    });
    return page;
}

QWidget* TFBill::BuildTotals()
{
    const auto figure = [this](const QString& name, Tag caption) {
        auto* edit = Named(name, new TQVEdit(FApp.TranslateTag(caption), IT_Float, FApp.StyleEdits));
        edit->SetEditAlignment(Qt::AlignRight);
        edit->SetShrinkToFit(true);
        return edit;
    };
    edtTotal = figure("edtTotal", 3037_tag);
    edtMatsDisc = figure("edtMatsDisc", 361_tag);
    edtBillVat = figure("edtBillVat", 578_tag);
    cbBill_vatstat = Named("cbBill_vatstat", new TQVComboBox({},
                                                             {FApp.TranslateTag(3754_tag), FApp.TranslateTag(3755_tag),
                                                              FApp.TranslateTag(3756_tag), FApp.TranslateTag(431_tag)},
                                                             FApp.StyleEdits));
    cbBill_vatstat->SetItemIndex(0);
    cbBill_vatstat->SetCaptionVisible(false);
    edtDisc = figure("edtDisc", 361_tag);
    edtDiscPercent = figure("edtDiscPercent", 544_tag);
    lblDiscBase = Named("lblDiscBase", new TFigureTitle(FApp.TranslateTag(1779_tag)));
    pnlDisc =
        Named("pnlDisc", new TQVPanel(Column({lblDiscBase, Row({Grow(edtDisc, 3), Grow(edtDiscPercent, 2)})}, 4)));
    edtAdds = figure("edtAdds", 2201_tag);
    edtClear = figure("edtClear", 7676_tag);
    edtClear->SetEditFont(FontLook(4, PrimaryShade(2), true));
    for (TQVEdit* edit : {edtTotal, edtMatsDisc, edtClear}) {
        edit->SetReadOnly(true);
        edit->setEnabled(false);
    }
    edtBillVat->SetReadOnly(true);

    // Three choices share the narrow panel.
    auto* payStyle = new TQVStyle(static_cast<const TQVCustomStyle&>(Styles::Segment()));
    payStyle->setParent(this);
    payStyle->Padding = 6;
    BtnPayCash = Named("BtnPayCash", new TQVButton(FApp.TranslateTag(351_tag), *payStyle));
    BtnPayLater = Named("BtnPayLater", new TQVButton(FApp.TranslateTag(2135_tag), *payStyle));
    btnPayPaperNote = Named("btnPayPaperNote", new TQVButton(FApp.TranslateTag(8399_tag), *payStyle));
    auto* payTitle = new TQVPanel(FApp.TranslateTag(177_tag), Styles::Hint());
    pnlPayMethod =
        Named("pnlPayMethod", new TQVPanel(Row({Grow(BtnPayCash), Grow(BtnPayLater), Grow(btnPayPaperNote)}, 4)));
    BtnPayCash->SetChecked(true);
    edtPaymentVal = figure("edtPaymentVal", 6354_tag);
    edtRemaining = figure("edtRemaining", 6355_tag);
    edtRemaining->SetReadOnly(true);
    edtRemaining->setEnabled(false);
    mem_Notes = Named("mem_Notes", new TQVMemo(FApp.TranslateTag(242_tag), FApp.StyleEdits));
    mem_Notes->setMinimumHeight(56);

    // Two figures to a row, so that the payment and the notes stay on a landscape screen of 720 points.
    tshBillSums =
        new TQVScrollBox(Column({Row({Grow(edtTotal), Grow(edtMatsDisc)}), Row({Grow(edtBillVat), cbBill_vatstat}),
                                 pnlDisc, Row({Grow(edtAdds), Grow(edtClear)}), payTitle, pnlPayMethod,
                                 Row({Grow(edtPaymentVal), Grow(edtRemaining)}), mem_Notes, Spacer()}));
    tshBillSums->setObjectName("tshBillSums");
    FFigureRows = {{edtTotal, edtMatsDisc},
                   {edtBillVat},
                   {edtDisc, edtDiscPercent},
                   {edtAdds, edtClear},
                   {edtPaymentVal, edtRemaining}};
    fraCustomFields = new TfraCustomFields(FApp, false);
    tshCustomFields = new TQVScrollBox(Column({fraCustomFields, Spacer()}));
    tshCustomFields->setObjectName("tshCustomFields");
    PCSums = Named("PCSums", new QTabWidget);
    PCSums->addTab(tshBillSums, FApp.TranslateTag(6518_tag));
    PCSums->addTab(tshCustomFields, FApp.TranslateTag(194_tag));

    auto* title = FSumsTitle = new TQVPanel(FApp.TranslateTag(6518_tag), Styles::Title());
    btnCloseSumsPanel = Named("btnCloseSumsPanel", IconButton(FApp.IsRightToLeft() ? "chevron_left" : "chevron_right"));
    btnCloseSumsPanel->HoldsData = false;
    pnlBillSumsTitle = Named("pnlBillSumsTitle", new TQVPanel(Row({Grow(title), btnCloseSumsPanel})));
    lblBillSumsTitle = Named("lblBillSumsTitle", IconButton("receipt_long"));
    lblBillSumsTitle->HoldsData = false;
    pnlSpace = Named("pnlSpace", new TQVPanel(Column({lblBillSumsTitle, Spacer()}, 0)));
    pnlSpace->hide();

    auto* sums = new TQVPanel(Column({pnlBillSumsTitle, Grow(PCSums)}, Look::Gap));
    sums->setObjectName("pnl_BillSums");
    pnlBillResults =
        Named("pnlBillResults", new TQVPanel(Padded(Column({Grow(sums), pnlSpace}, 0), Look::Gap), Styles::Card()));
    pnlBillResults->SetColor(ThemeColorBG1());
    pnlBillResults->setFixedWidth(FSumsWidth = SumsWidth);

    connect(btnCloseSumsPanel, &TQVButton::OnClick, this, [this] { SetSumsOpen(false); });
    connect(lblBillSumsTitle, &TQVButton::OnClick, this, [this] { SetSumsOpen(true); });
    ConnectHeaderInputs();
    return pnlBillResults;
}

QWidget* TFBill::BuildMaterialsPage()
{
    PnlMatsToolBar = Named("PnlMatsToolBar", new TQVToolBar(FApp.TranslateTag(502_tag), FApp.StyleToolBar));
    BtnMatsCancel =
        PnlMatsToolBar->AddLeadingButton("BtnMatsCancel", FApp.IsRightToLeft() ? "arrow_forward" : "arrow_back");
    btnReArrange = Named("btnReArrange", new TQVButton(FApp.TranslateTag(7333_tag), "open_with", FApp.StyleCheckBtns));
    btnReArrange->SetButtonType(btCheckBox);
    btnReArrange->HoldsData = false;
    bntImageViewMode = PnlMatsToolBar->AddButton("bntImageViewMode", "photo_library");
    PnlMatsToolBar->Add(btnReArrange);
    AddKeyboardButton(FApp, *PnlMatsToolBar);
    BtnAddMatsToBill =
        Named("BtnAddMatsToBill", new TQVButton(FApp.TranslateTag(9981_tag), "playlist_add", Styles::PrimaryButton()));
    PnlMatsToolBar->Add(BtnAddMatsToBill);

    // The cell templates, which the tile grids paint from. They stand outside the screen, so each grid owns its own
    // from the start: an editor refused its bill's lock, which it learns once the screen is built, frees them too.
    TSGMats = Named("TSGMats", new TTochStringGrid);
    TSGClasses = Named("TSGClasses", new TTochStringGrid);
    imgMatPict = Named("imgMatPict", new TQVImage);
    imgMatPict->SetICon("image");
    lblMatName = Named("lblMatName", new TQVPanel);
    lblMatName->SetWordWrap(true);
    lblMatName->SetAlignment(Qt::AlignHCenter);
    lblMatName->SetFont(FontLook(0, Look::Text, true));
    btnPrice = Named("btnPrice", new TQVPanel({}, Styles::Badge()));
    btnPrice->SetColor(PrimaryShade(8));
    btnBalance = Named("btnBalance", new TQVPanel({}, Styles::Hint()));
    btnBalance->SetICon("inventory_2");
    btnBalance->SetIconSize(16);
    pnlMatAmount = Named("pnlMatAmount", new TQVPanel({}, Styles::Badge()));
    pnlMatAmount->SetColor(AccentShade(6));
    // The amount of a chosen material stands by its name, so that the price and the balance keep their whole width.
    pnlMatDetails = Named("pnlMatDetails", new TQVPanel(Row({btnPrice, Spacer(), btnBalance}, 4)));
    QBoxLayout* nameRow = Row({Grow(lblMatName), pnlMatAmount}, 4);
    nameRow->setAlignment(pnlMatAmount, Qt::AlignTop);
    pnlMatCell = Named("pnlMatCell", new TQVPanel(Padded(Column({Grow(imgMatPict), nameRow, pnlMatDetails}, 2), 6)));
    TSGMats->SetCellPanel(pnlMatCell);
    btnClassCell = Named("btnClassCell", new TQVPanel);
    btnClassCell->SetWordWrap(true);
    btnClassCell->SetAlignment(Qt::AlignHCenter);
    btnClassCell->SetFont(FontLook(1, Look::Text, true));
    pnlClassCell = Named("pnlClassCell", new TQVPanel(Padded(Column({Spacer(), btnClassCell, Spacer()}, 0), 4)));
    TSGClasses->SetCellPanel(pnlClassCell);

    edtMatSearch = Named("edtMatSearch", new TQVEdit(FApp.TranslateTag(482_tag), IT_String, FApp.StyleEdits));
    edtMatSearch->SetButtonIcon("search");
    edtMatSearch->SetPlaceholder(FApp.TranslateTag(9972_tag));
    pnlMats = Named("pnlMats", new TQVPanel(Column({edtMatSearch, Grow(TSGMats)})));

    btnClassesHome = Named("btnClassesHome", IconButton("home"));
    btnClassesUp = Named("btnClassesUp", IconButton("arrow_upward"));
    for (TQVButton* button : {btnClassesHome, btnClassesUp}) {
        button->setEnabled(false);
        button->HoldsData = false;
    }
    pnlClassesTool = Named("pnlClassesTool", new TQVPanel(Row({btnClassesHome, btnClassesUp, Spacer()})));
    btnAllMats = Named("btnAllMats", new TQVButton(FApp.TranslateTag(2188_tag), "apps", FApp.StyleCheckBtns));
    btnAllMats->SetButtonType(btCheckBox);
    btnAllMats->HoldsData = false;
    pnlClasses = Named("pnlClasses", new TQVPanel(Padded(Column({pnlClassesTool, btnAllMats, Grow(TSGClasses)}), 4)));
    pnlClasses->setFixedWidth(FApp.Settings.ClassCellWidth + 12);

    FMaterialsRow = Row({pnlClasses, Grow(pnlMats)}, Look::Margin);
    auto* page = new TQVPanel(Column({PnlMatsToolBar, Grow(Padded(FMaterialsRow))}, 0));
    page->SetColor(ThemeColorBG2());

    connect(BtnMatsCancel, &TQVButton::OnClick, this, &TFBill::ShowBillPage);
    connect(BtnAddMatsToBill, &TQVButton::OnClick, this, [this] {
        if (BillMatListTemp->Count() > 0)
            AddMatsToBill(nullptr, nullptr, true);
        ShowBillPage();
    });
    connect(btnAllMats, &TQVButton::OnClick, this, [this] { LoadMats(0); });
    connect(btnClassesHome, &TQVButton::OnClick, this, [this] {
        CurrClassId = SelectedClassId = 0;
        LoadSubClasses();
    });
    connect(btnClassesUp, &TQVButton::OnClick, this, [this] {
        if (CurrClassId <= 0)
            return;
        SelectedClassId = CurrClassId;
        CurrClassId = GetClassFather(CurrClassId);
        if (CurrClassId > 0)
            SelectedClassId = CurrClassId;
        LoadSubClasses();
    });
    connect(btnReArrange, &TQVButton::OnCheckChange, this, &TFBill::SetRearranging);
    connect(bntImageViewMode, &TQVButton::OnClick, this, [this] {
        if (!FindBillMatList_Temp || FindBillMatList_Temp->IsEmpty())
            return;
        ShowMatImageView(FApp, Bill(), *FindBillMatList_Temp, *BillMatListTemp);
        TSGMats->ReInit();
    });
    connect(edtMatSearch, &TQVEdit::OnButtonClick, this, &TFBill::SearchMats);
    connect(edtMatSearch, &TQVEdit::OnEditKeyPress, this, [this](int key) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            SearchMats();
    });
    connect(TSGClasses, &TTochStringGrid::InitCellPanel, this, &TFBill::InitClassCell);
    connect(TSGClasses, &TTochStringGrid::CellClick, this, &TFBill::ClassCellClick);
    connect(TSGMats, &TTochStringGrid::InitCellPanel, this, &TFBill::InitMatCell);
    connect(TSGMats, &TTochStringGrid::CellClick, this, &TFBill::MatCellClick);
    connect(TSGMats, &TTochStringGrid::OnMoveCell, this, &TFBill::MatsMoveCell);
    connect(TSGMats, &TTochStringGrid::OnInitGrid, this, &TFBill::MatsInitGrid);
    return page;
}

void TFBill::InitBillGrid()
{
    const TBC_bill& bill = Bill();
    const TDC_bill_type& type = *bill.bill_type;
    const TBC_Options& options = *FApp.Session.Options;
    const UserSettings& user = FApp.Settings;
    const bool prices = bill.Permission_AllowPriceShow() && !isOrder4Car;

    SGBill->SetRowClass<TBillRow>();
    SGBill->AllowSort = false;
    SGBill->SaveOptions = {.AutoLoad = false, .AutoSave = false};
    StyleStringGrid(*SGBill, true);
    SGBill->ReadOnly = true;
    SGBill->Options.RowSelect = false;
    SGBill->ShowBlankValue = true;
    FColumns.clear();
    FGridCols.clear();
    for (const LineColumn& column : LineColumns()) {
        bool created = true;
        bool visible = true;
        switch (column.Kind) {
        case LineColumn::Name:
            break;
        case LineColumn::Code:
            visible = user.Bill_ColMatCode;
            break;
        case LineColumn::Barcode:
            visible = user.Bill_ColMatBarcode;
            break;
        case LineColumn::Unit:
            visible = user.Bill_ColMatUnit;
            break;
        case LineColumn::Amount:
            visible = user.Bill_ColMatAmount;
            break;
        case LineColumn::Count:
            created = options.ISThereMeasurementUnit;
            visible = user.Bill_ColMatCount;
            break;
        case LineColumn::Price:
            visible = prices && user.Bill_ColMatPrice;
            break;
        case LineColumn::Vat:
            created = type.btype_usevat || type.btype_usettc;
            visible = prices;
            break;
        case LineColumn::Total:
            visible = prices && user.Bill_ColTotalPrice;
            break;
        case LineColumn::Gift:
            visible = user.Bill_ColMatGift && !isOrder4Car;
            break;
        case LineColumn::Discount:
            visible = prices && user.Bill_ColMatDiscount;
            break;
        case LineColumn::DiscountPercent:
            visible = prices && user.Bill_ColMatDisPercent;
            break;
        case LineColumn::Length:
            created = options.ISThereMeasurementUnit;
            visible = user.Bill_ColMatLength;
            break;
        case LineColumn::Width:
            created = options.ISThereMeasurementUnit;
            visible = user.Bill_ColMatWidth;
            break;
        case LineColumn::Height:
            created = options.ISThereMeasurementUnit;
            visible = user.Bill_ColMatHeight;
            break;
        case LineColumn::Color:
            created = options.ThereISColor;
            visible = user.Bill_ColMatColor;
            break;
        case LineColumn::Size:
            created = options.ThereISSize;
            visible = user.Bill_ColMatSize;
            break;
        case LineColumn::Source:
            created = options.ThereISSource;
            visible = user.Bill_ColMatSource;
            break;
        case LineColumn::Caliber:
            created = options.ThereISPercent;
            visible = user.Bill_ColMatCaliber;
            break;
        case LineColumn::Sn:
            created = FApp.Session.StorFunctions->CheckIfThereSn();
            visible = user.Bill_ColMatSn;
            break;
        }
        if (!created)
            continue;
        TQorvanGridCol* col = SGBill->AddCol({.Name = column.Id,
                                              .Title = FApp.TranslateTag(column.Title),
                                              .Width = column.Share,
                                              .DataType = column.Text ? dtString : dtFloat,
                                              .ReadOnly = true});
        col->WrapText = column.Kind == LineColumn::Name;
        if (column.IsMoney())
            col->DisplayFormat = AmountPicture(FApp.Session);
        col->SetVisible(visible);
        FColumns << &column;
        FGridCols << col;
    }
    SGBill->AutoSizeColsToGridWidth();
    SGBill->ClearData();
    SGBill->OnClickCell.Add([this](int row, int col) { BillGridClickCell(row, col); });
}

// What the bill's type, the user's rights and the settings make of the screen.
void TFBill::ApplyLayout()
{
    const TBC_bill& bill = Bill();
    const TDC_bill_type& type = *bill.bill_type;
    ToolBar->SetCaption(FApp.Session.StorFunctions->GetBtypeName(bill.Bill_Type_ID()));
    if (type.BType_enforce_cc)
        FindCostCenter->SetResults(
            FindById(FApp.Session, SearchTag::CostCentres, bill.CC_ID()).value_or(TFindResults()));
    FindRefrense->setVisible(type.BType_ref_show && Mode != mView);
    BtnDelBill->setVisible(Mode == mEdit);
    if (type.BType_ref_show)
        InitRefrenseFind();
    pnl_BillTool->setVisible(!is4Visit && !isOrder4Car);
    SetPayKind(bill.pay_type() ? BillPayKind::Cash : BillPayKind::Later);
    dtpBillDate->SetdtDateTime(bill.Movement_Date());
    FBillDate.Known(bill.Movement_Date());
    dtpBillDate->setVisible(bill.Permission_AllowDateChange());
    pnlPayMethod->setEnabled(bill.Permission_AllowPayTypechange() && Mode != mView);
    pnlBillResults->setVisible(bill.Permission_AllowPriceShow());
    lblNetTotal->setVisible(bill.Permission_AllowPriceShow() && !isOrder4Car);
    edtRid->setVisible(type.BType_enforce_Rid);
    edtBillVat->setVisible(type.btype_usevat);
    cbBill_vatstat->setVisible(type.btype_showvatstat);
    FindCostCenter->setVisible(type.BType_enforce_cc);

    const bool hasFields = bill.BillCustomField->Count > 0;
    fraCustomFields->SetFields(*bill.BillCustomField, bill.BillCustomFieldsVal);
    PCSums->setTabVisible(1, hasFields);
    PCSums->tabBar()->setVisible(hasFields);
    PCSums->setCurrentIndex(0);
    if (isOrder4Car) {
        PCSums->setTabVisible(1, true);
        PCSums->setTabVisible(0, false);
        PCSums->setCurrentIndex(1);
        // An order without prices has nothing else to show there.
        PCSums->tabBar()->hide();
        FSumsTitle->SetCaption(FApp.TranslateTag(194_tag));
        pnlBillResults->setVisible(hasFields && bill.Permission_AllowPriceShow());
    }

    const ComputerSettings& settings = FApp.Settings;
    const int cellWidth = settings.MatCellWidth;
    const int cellHeight = settings.MatCellHieght;
    imgMatPict->setVisible(settings.ShowMatPicts);
    imgMatPict->setMaximumHeight(std::max(0, cellHeight - 80));
    pnlMatCell->resize(cellWidth, cellHeight);
    TSGMats->Init(
        pnlMatCell,
        {.CellWidth = cellWidth, .CellHeight = cellHeight, .LineWidth = 3, .BorderColor = FApp.StyleBG3.Color});
    TSGClasses->Init(pnlClassCell, {.CellWidth = settings.ClassCellWidth,
                                    .CellHeight = settings.ClassCellHieght,
                                    .LineWidth = 3,
                                    .BorderColor = ThemeColorBG2()});
    pnlClassesTool->setVisible(settings.ClassesTreeMode);
    const bool mayPrint = HasBillRight(DocumentRight::Print, false);
    // Where the settings print every saved bill, the save button says so.
    const bool savePrints = !isViewMode && !isOrder4Car && mayPrint && FApp.Session.ini_option->AutoPrintBill() == "1";
    BtnSaveBill->SetCaption(FApp.TranslateTag(savePrints ? 9585_tag : 9982_tag));
    // There the print button would be a second "Save and print": one button for each action.
    BtnPrint->setVisible(mayPrint && !savePrints);
    // Printing a bill that may still change saves it first, and the button says so.
    BtnPrint->SetCaption(FApp.TranslateTag(isViewMode ? 9301_tag : 9585_tag));
    bntImageViewMode->setVisible(settings.ShowMatPicts);
}

void TFBill::SetViewMode(bool on)
{
    isViewMode = on;
    if (!on)
        return;
    Mode = mView;
    BtnAddMats->hide();
    pnlAddMat->hide();
    SetReadOnlyMode(true);
    BtnSaveBill->hide();
    BtnPrint->hide();
}

void TFBill::SetSumsOpen(bool open)
{
    findChild<QWidget*>("pnl_BillSums")->setVisible(open);
    pnlSpace->setVisible(!open);
    pnlBillResults->setFixedWidth(open ? FSumsWidth : CollapsedSumsWidth + 2 * 4);
    pnlBillResults->layout()->setContentsMargins(QMargins(4, 4, 4, 4) * (open ? 2 : 1));
    FitSumsLater();
}

void TFBill::FitSumsLater()
{
    if (std::exchange(FFitPending, true))
        return;
    QMetaObject::invokeMethod(this, &TFBill::FitSums, Qt::QueuedConnection);
}

// What a figure lacks at the smallest size it may take grows its row, and so the panel, by as much again as its
// share of the row.
void TFBill::FitSums()
{
    FFitPending = false;
    if (!pnlBillResults->isVisible() || pnlSpace->isVisible() || !tshBillSums->isVisible())
        return;
    int lack = std::numeric_limits<int>::min();
    for (const QList<TQVEdit*>& row : FFigureRows) {
        int rowWidth = 0;
        for (const TQVEdit* figure : row)
            rowWidth += figure->isVisible() ? figure->width() : 0;
        for (const TQVEdit* figure : row)
            if (figure->isVisible() && figure->width() > 0)
                lack = std::max(lack, (figure->WidthToShow(SmallestFigureScale) - figure->width()) * rowWidth /
                                          figure->width());
    }
    if (lack == std::numeric_limits<int>::min())
        return;
    // Nor does it take the room that the lines need to show every column whole, however small their figures (with a
    // margin for the rounding of the layout).
    const int linesSpare = SGBill->width() - SGBill->LeastFittedWidth() - 2 * Look::Gap;
    const int widest =
        std::max(SumsWidth, std::min(int(width() * WidestSumsShare), pnlBillResults->width() + linesSpare));
    const int wanted = std::clamp(pnlBillResults->width() + lack, SumsWidth, widest);
    if (std::abs(wanted - FSumsWidth) <= 1)
        return;
    pnlBillResults->setFixedWidth(FSumsWidth = wanted);
}

void TFBill::OrientationChanged(bool landscape)
{
    SetSumsOpen(landscape);
    if (SGBill)
        SGBill->AutoSizeColsToGridWidth();
}

void TFBill::showEvent(QShowEvent* event)
{
    TQVForm::showEvent(event);
    edtBarcode->setFocus();
    FitSumsLater();
}

void TFBill::resizeEvent(QResizeEvent* event)
{
    TQVForm::resizeEvent(event);
    FitSumsLater();
}

void TFBill::InitStyle()
{
    SetColor(ThemeColorBG2());
}
