// What choosing a client does to a bill: the checks, the defaults, the payment condition and the cash account.
#include "core/QorvanGlobalProcs.h"
#include "documents/header/BillParts.h"
#include "documents/queries/PaymentConditionQuery.h"

int TBC_bill::Client_ID() const
{
    return FClient->clientId;
}

QString TBC_bill::ClientName() const
{
    return FClient->ClientName;
}

int TBC_bill::ClientAccId() const
{
    return FClient->ClientAccId;
}

int TBC_bill::ClientManipulateId() const
{
    return FClient->ClientManipulateId;
}

bool TBC_bill::ClientHaveDisAcc() const
{
    return FClient->HaveDisAcc;
}

bool TBC_bill::ShowJustClientItems() const
{
    return FClient->ShowJustClientItems;
}

Extended TBC_bill::ClientOrginalPoints() const
{
    return FClient->CurClientpoints;
}

Extended TBC_bill::ClientDiscountPercent() const
{
    return FClient->ClientDisAcc_Acc;
}

void TBC_bill::SetClient(int clientId, int manipulateId, ClientChoice choice)
{
    const CalcBracket bracket(*this);
    const BillClientRecord old = *FClient;
    FClient->SetClient(clientId, manipulateId);
    if (choice.CheckCLientValidation && !ClientValidation(false))
        static_cast<BillClientRecord&>(*FClient) = old;
    else if (choice.LoadClientDefaults)
        TakeClientDefaults(old);
    FireBillEvent(BillEvent::Client);
    if (!Fpay_type)
        SetCashAcc(ClientAccId());
}

void TBC_bill::TakeClientDefaults(const BillClientRecord& old)
{
    const TBillClient& client = *FClient;
    if (client.cur_id != 0)
        Setcur_id(client.cur_id);
    LoadClientDiscountByClasses();
    if (client.Client_cc_id != 0)
        SetCC_ID(client.Client_cc_id);
    if (client.client_StorId != 0)
        SetStorId(client.client_StorId);

    int delegate = client.salesman_id;
    if (delegate == 0 && client.ID_GROUP != 0)
        delegate = Connection().RunSelect(Sql("select cg_delid from cust_group where id = {}", client.ID_GROUP), 0);
    if (delegate != 0)
        SetDel_id(delegate);

    RepriceForNewClient(old.clientId, old.ClientDisAcc_Acc);
    LoadPaymentConditionDefaults();
    if (client.ClientGroupList != old.ClientGroupList)
        ReLoadOffers();
    if (old.client_StorId != 0 && client.client_StorId == 0) {
        SetStorId(bill_type->BType_Def_Store);
        SetDefaultsForBransh({.SetAllItems = true});
    }
    Setbill_vatstat(client.client_vatstat);
}

void TBC_bill::LoadClientDiscountByClasses()
{
    const bool selling = bill_type->IsOutBill() || (bill_type->IsInBill() && bill_type->WorkasResturn);
    if (selling && Client_ID() != 0 && ClientDiscountPercent() == 0)
        FClient->ClientDisAcc_Acc = FSession.AccFunctions->GetClientDisCountByClasses({.Client_id = Client_ID(),
                                                                                       .Acc_id = ClientAccId(),
                                                                                       .CurDate = FMovement_Date,
                                                                                       .CurBond = Bill_Bonds_ID,
                                                                                       .CurBill = IdElsewhere()});
}

bool TBC_bill::ClientValidation(bool raise)
{
    const auto fail = [&](Tag text, int code) {
        if (raise)
            return ShowException(FSession.Text(text), code);
        ShowErrorMsg(FSession.Text(text));
        return false;
    };
    if (Client_ID() == 0 || !bill_type->IsOutBill())
        return true;
    if (IsOverCreditLimit())
        return fail(4656_tag, 1323);
    if (HasOverduePayments())
        return fail(4716_tag, 1324);
    return true;
}

bool TBC_bill::IsOverCreditLimit() const
{
    const TDC_bill_type& type = *bill_type;
    if (!Options().AuditClientMax || Fpay_type || !(type.BType_Has_Store || type.BType_Has_Bond))
        return false;
    // The delivery of a bill that has already been charged adds nothing to the debt.
    if (!type.BType_Has_Bond && BillOriginList->Count() > 0 &&
        Connection().CheckIfQueryHaveResult(Sql(R"(select Bill_ID from {} b join bill_type on Bill_Type_ID = BType_ID
                   where Bill_ID in {} and b.Client_ID = {} and BType_Has_Bond = 1 and BType_iO = {})",
                                                GetBillTb(Bill_Orgin == BillOrigin::PosBill),
                                                BillOriginList->BillOriginList, Client_ID(), type.BType_iO)))
        return false;

    const auto exceeds = [&](Extended limit, bool onlyCollectedNotes) {
        if (limit <= 0)
            return false;
        const Extended balance = FSession.AccFunctions->Teacher_BookF({.Acc_ID = ClientAccId(),
                                                                       .DTo = Connection().NowServer(),
                                                                       .Pr_Id = FClient->cur_id,
                                                                       .Pr_equal = FClient->Cur_Equal,
                                                                       .withoutbondid = Bill_Bonds_ID,
                                                                       .JustGetCollectedPn = onlyCollectedNotes,
                                                                       .GetPostedBn = true});
        return limit < RoundExt(balance + FBillTotal * FCur_Equal / SafeDivisor(FClient->Cur_Equal));
    };
    return exceeds(FClient->Client_MaxVal, false) || exceeds(FClient->client_CreditLimit, true);
}

bool TBC_bill::HasOverduePayments() const
{
    const TBC_Options& options = Options();
    if (!options.PreventBillWhenthereMatu ||
        (options.AuditonlyCreditBills && (Fpay_type || bill_type->WorkasResturn)) ||
        (options.AuditonlyFinanBills && !bill_type->BType_Has_Bond))
        return false;
    return !GetPaymentConditionReport(FSession, {.Maturity = {{}, Connection().NowServer()},
                                                 .CurId = FCur_Id,
                                                 .BranchId = FSession.Branch->br_id,
                                                 .AccountId = ClientAccId(),
                                                 .ValueSign = PaymentConditionFilter::Receivable,
                                                 .PaidState = PaymentConditionFilter::Unpaid,
                                                 .OnlyWithCondition = true,
                                                 .WithinRights = false})
                .IsEmpty();
}

bool TBC_bill::checkIfThereISPc(bool checkLatermode)
{
    const bool applies = bill_type->BType_pc_enable && !(checkLatermode && Fpay_type);
    if (!applies)
        bill_type->BType_enforce_pc = false;
    return applies;
}

void TBC_bill::LoadPaymentConditionDefaults()
{
    if (!checkIfThereISPc(false))
        return PaymentCondition->Clear();

    PaymentTerms own;
    for (const Row& client :
         Connection().Query(Sql(R"(select client_pc_type, client_pc_count, client_pc_datetype, client_pc_disdayscount,
                           client_pc_disper, client_pc_disval
                    from client where Client_ID = {})",
                                Client_ID())))
        own = {.pc_type = client[0].As<int>(),
               .pc_count = client[1].As<int>(),
               .pc_datetype = client[2].As<int>(),
               .pc_daycount = client[3].As<QString>(),
               .pc_disper = client[4].As<QString>(),
               .pc_disval = client[5].As<QString>()};
    if (own.pc_count != 0 || own.pc_type != PaymentRule::Terms)
        PaymentCondition->SetPaymentConditionVal(own);
    else
        PaymentCondition->Assgin(bill_type->PaymentCondition);
    CalcMaturityDate();
}

void TBC_bill::CalcMaturityDate()
{
    TDC_PaymentCondition& terms = *PaymentCondition;
    DateTime date;
    if (terms.pc_count != 0 && terms.pc_type != PaymentRule::CashOnly && !Fpay_type) {
        switch (terms.pc_datetype) {
        case 0:
            date = FMovement_Date.AddDays(terms.pc_count);
            break;
        case 1:
            date = FMovement_Date.AddDays(7 * terms.pc_count);
            break;
        case 2:
            date = FMovement_Date.AddMonths(terms.pc_count);
            break;
        default:
            date = FMovement_Date;
        }
    }
    Change(terms.MaturityDate, date, BillEvent::MaturityDate);
}

void TBC_bill::SetBillCashAcc()
{
    const TDC_bill_type& type = *bill_type;
    SetCashAcc(Fpay_type
                   ? GetBillCashAcc(FSession, type.BType_iO, type.BType_Madeen_Acc, type.BType_Daen_Acc, Fbill_brid)
                   : ClientAccId());
    CalcMaturityDate();
}

int TBC_bill::GetBillCashAcc(Tu_session& session, int direction, int madeanAcc, int daenAcc, int branchId)
{
    if (const int ofPointOfSale = session.Functions->GetspecialCashID(0))
        return ofPointOfSale;
    return session.Branch->GetDefaultCashAccForBranch(branchId, direction == BillDirection::Out ? madeanAcc : daenAcc);
}

int TBC_bill::GetBillMadeanAcc(Tu_session& session, int direction, int madeanAcc, int branchId)
{
    return direction == BillDirection::Out ? GetBillCashAcc(session, direction, madeanAcc, 0, branchId) : madeanAcc;
}

int TBC_bill::GetBillDaenAcc(Tu_session& session, int direction, int daenAcc, int branchId)
{
    return direction == BillDirection::Out ? daenAcc : GetBillCashAcc(session, direction, 0, daenAcc, branchId);
}

void TBC_bill::CorrectCashPtArrPayment()
{
    banklpayinfo->SetCur(FCur_Id, FCur_Equal);
    if (!Fpay_type && FBillTotal != 0 && Round(Remain_Val()) == 0)
        Setpay_type(true);
    if (!Fpay_type || banklpayinfo->Count() != 1)
        return;
    if (const TPaymentType& only = banklpayinfo->GetItem(0);
        only.Curid == FCur_Id && only.pay_type == PaymentKind::Cash)
        banklpayinfo->Clear();
}
