#include "app/documents/bills/BillEditor.h"

#include "Grids/QorvanStringGrid.h"
#include "app/DataModule.h"
#include "app/clients/CustomFieldsFrame.h"
#include "app/documents/bills/BillForm.h"
#include "app/lookup/FindFrame.h"
#include "app/shared/Rights.h"
#include "app/visits/DelegateVisit.h"
#include "catalogue/Client.h"
#include "catalogue/MaterialClass.h"
#include "catalogue/stock/StorFunctions.h"
#include "core/QorvanConnection.h"
#include "documents/BillType.h"
#include "documents/finder/MaterialFinder.h"
#include "documents/lines/BillDetail.h"
#include "documents/parts/BillOrigins.h"
#include "session/Branch.h"
#include "session/DC_user_Unit.h"
#include "session/records/CustomFields.h"
#include "touch/Touch.h"

#include <QStackedWidget>
#include <QTabWidget>

namespace {

IdList DeviceList(const QString& list)
{
    return list.trimmed().compare("all", Qt::CaseInsensitive) == 0 ? IdList() : IdList::Parse(list);
}

}  // namespace

BillOutcome ShowBillEditor(TDataModule1& app, const BillRequest& request)
{
    // Rights, columns and layout follow the stored bill's own type, whatever type the caller knew of.
    BillRequest opened = request;
    if (request.BillId > 0) {
        opened.TypeId = app.Session.StorFunctions->GetBillBillTypeId(request.BillId);
        if (opened.TypeId == 0) {
            ShowToast(app.TranslateTag(9879_tag));
            return {.Saved = false, .BillId = request.BillId};
        }
    }
    if (opened.ViewOnly && !CheckUserPrivilege(app.Session, DocumentKind::Bill, opened.TypeId, DocumentRight::Use))
        return {.Saved = false, .BillId = request.BillId};
    // An order of goods to load stays open to editing, unless printing has locked it.
    if (request.BillId > 0 && OrderForCarTypes(app).contains(opened.TypeId)) {
        opened.OrderForCar = true;
        opened.ViewOnly = false;
    }
    // A bill that another is editing, or that printing has locked, does not open for a change.
    std::optional<TFBill> form;
    try {
        form.emplace(app, opened);
    } catch (const EAccountException& refusal) {
        ShowErrorDialog(refusal.Message());
        return {.Saved = false, .BillId = request.BillId};
    }
    form->ShowModal();
    return form->Outcome();
}

QList<int> OrderForCarTypes(const TDataModule1& app)
{
    QList<int> types;
    for (const int type : IdList::Parse(app.Settings.OrderForCarTypes))
        if (type > 0 && !types.contains(type))
            types << type;
    return types;
}

BillOutcome ShowOrderForCar(TDataModule1& app)
{
    const QList<int> types = OrderForCarTypes(app);
    std::optional<int> chosen = types.size() == 1 ? std::optional(0) : std::nullopt;
    if (types.size() > 1) {
        QStringList names;
        for (const int type : types)
            names << app.Session.StorFunctions->GetBtypeName(type);
        chosen = PickFromList(app.TranslateTag(9986_tag), names);
    }
    if (!chosen)
        return {};
    return ShowBillEditor(app, {.BillId = 0, .TypeId = types.at(*chosen), .OrderForCar = true});
}

TFBill::TFBill(TDataModule1& app, const BillRequest& request)
    : FApp(app),
      FDocument(std::make_unique<BillDocument>(app, request.TypeId, request.ForVisit)), FOutcome{.Saved = false,
                                                                                                 .BillId =
                                                                                                     request.BillId}
{
    setObjectName("FBill");
    isViewMode = request.ViewOnly;
    isOrder4Car = request.OrderForCar;
    is4Visit = request.ForVisit;
    // Only a bill that may be edited is held to the lock of printed bills; looking at it stays allowed.
    if (request.BillId == 0)
        Mode = mInsert;
    else if (isViewMode || TBC_bill::CheckEditAfterPrintPer(app.Session, request.BillId, 0))
        Mode = mEdit;

    BuildToolBar();
    PageControl = Named("PageControl", new QStackedWidget);
    PageControl->addWidget(tshBill = BuildBillPage());
    PageControl->addWidget(tshMaterials = BuildMaterialsPage());
    setLayout(Column({ToolBar, Grow(PageControl)}, 0));
    InitBill(request);
}

TFBill::~TFBill()
{
    Bill().SetClassExternalEvents({});
}

void TFBill::InitBill(const BillRequest& request)
{
    Tu_session& session = FApp.Session;
    CheckOffers = false;
    PocketMatList = DeviceList(FApp.Pocket.mat_list);
    PocketClassList = DeviceList(FApp.Pocket.Mat_groups);

    TBC_bill& bill = Bill();
    bill.SetClassExternalEvents({.ErrorMsg = [](const QString& message) { ShowErrorDialog(message); },
                                 .DialogMsg = [](const QString& question, bool) { return ShowConfirmDialog(question); },
                                 .BillEvent = [this](void* sender, int eventId) { BillEvent(sender, eventId); }});
    bill.Clear({.SetDefaults = true, .JustReload = false, .FillForRefrence = false, .AClearBillDetails = true});
    bill.User_ID = session.user->UserID;
    bill.DisableGroupOfferGiftAmtCalc = true;
    InitBillGrid();

    if (request.BillId < 1) {
        if (is4Visit && !isOrder4Car)
            bill.SetClient(FApp.Visit->FClient->Client_ID, FApp.Visit->FClient_acc_id,
                           {.CheckCLientValidation = true, .LoadClientDefaults = true});
        bill.SetDel_id(FApp.DelegateId);
        if (!isOrder4Car)
            bill.SetStorId(FApp.Pocket.stor_id);
        bill.Setbill_brid(session.Branch->br_id);
    } else {
        LoadStoredBill(request);
    }
    SetViewMode(isViewMode);
    ApplyLayout();
    ShowSums();
    PageControl->setCurrentWidget(tshBill);
    InitClasses();
    BillMatListTemp = std::make_unique<TBillMatList>(session);
    BillMatListOffers = std::make_unique<TBillMatList>(session);
    FShown = Contents();
}

void TFBill::LoadStoredBill(const BillRequest& request)
{
    TBC_bill& bill = Bill();
    if (bill.LoadBill(request.BillId, {.JustReload = false,
                                       .FillNewBuyPrice = false,
                                       .FillBillOtherAccs = true,
                                       .FillForRefrence = false,
                                       .FillBillDetails = true,
                                       .AClearBillDetail = true,
                                       .FillFromPOsBill = false}))
        FillBillGrid();
    // Held until the editor closes, and told to whoever opens the bill meanwhile.
    if (!isViewMode) {
        bill.LockOnEdit = true;
        bill.SetEditMode(true);
    }
    edtRid->SetText(bill.R_ID());
    mem_Notes->SetText(bill.Notes());
    if (!is4Visit && !isOrder4Car && bill.Client_ID() > 0)
        FindClient->SetResults(FindById(FApp.Session, SearchTag::Clients, bill.Client_ID()).value_or(TFindResults()));
}

void TFBill::FillBillGrid()
{
    const GridUpdate update(*SGBill);
    SGBill->ClearData();
    for (const auto& line : *Bill().bill_detailsList)
        AddBillRow(*line);
}

void TFBill::ClientFound()
{
    if (FindClient->Id() > 0)
        Bill().SetClient(FindClient->Id(), FindClient->FindResults().IntVal1,
                         {.CheckCLientValidation = true, .LoadClientDefaults = true});
}

void TFBill::InitRefrenseFind()
{
    const TDC_bill_type& type = *Bill().bill_type;
    FindRefrense->FindParams.STagAllBill_Params = {.SpeicalBtype = type.RefBillTypes(),
                                                   .HideClosedBills = type.btype_hiderefclosedbills,
                                                   .ShowClientName = true,
                                                   .ShowBillNote = true,
                                                   .SortDesc = true,
                                                   .GetRefBillType = true,
                                                   .ExceptBranshCondition = !type.BType_refShowBranchBills,
                                                   .ToBranchId = FApp.Session.Branch->br_id,
                                                   .SpecialCondition = FDocument->ReferenceCondition(Mode == mEdit)};
}

void TFBill::LoadRefrense(int billId)
{
    if (billId <= 0 || Mode == mView)
        return;
    TBC_bill& bill = Bill();
    if (!bill.bill_type->BType_refmultiref)
        RefrensesIds.clear();
    RefrensesIds << billId;
    try {
        IntArray kept;
        bill.LoadRef(RefrensesIds, kept,
                     {.ALoadRefBill = true,
                      .AClearBillDetails = true,
                      .JustCheckRef = false,
                      .AGetAllOrginBills = false,
                      .ALoadFromPOsBill = false});
    } catch (const Exception& failure) {
        // A bill refused before it was taken leaves the others as they were.
        if (!bill.BillOriginList->BillOriginList.contains(billId))
            RefrensesIds.removeAll(billId);
        ShowErrorDialog(failure.Message());
    }
    if (!RefrensesIds.isEmpty() && bill.BillOriginList->Count() > 0)
        FillBillGrid();
}
