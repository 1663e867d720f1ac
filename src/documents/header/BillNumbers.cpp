// The numbers of bills, and the header row that takes them.
#include "accounts/vouchers/Undo.h"
#include "core/sql/Fields.h"
#include "documents/header/BillParts.h"
#include "documents/header/BillRowFields.h"
#include "session/records/DocSignIn.h"

namespace {

constexpr int UnnumberedLevel = 1000;

Sql WithinPeriod(const Sql& column, const BillRenumbering& scope)
{
    return SqlIf(!scope.Frmdate.IsZero(), Sql("and {} >= {}", column, DateToSql(scope.Frmdate))) +
           SqlIf(!scope.Todate.IsZero(), Sql("and {} <= {}", column, DateToSql(scope.Todate)));
}

Sql OfChosenTypes(const Sql& column, const BillRenumbering& scope)
{
    return scope.BillTypes ? Sql("and {} in {}", column, *scope.BillTypes) : Sql();
}

void RenumberTillPeriods(Tconnection& connection, const BillRenumbering& scope)
{
    for (const Row& period :
         connection.Query(Sql("select start_billid, end_billid from tb_close where start_billid > -1 {}",
                              WithinPeriod("close_date", scope))))
        connection.Execute(Sql(R"(update bill join (select Bill_ID, row_number() over (order by Bill_ID) as position
                                                    from bill where Bill_ID between {} and {} {}) numbered using (Bill_ID)
                                  set bill_tid = numbered.position)",
                               period[0].As<int>(), period[1].As<int>(), OfChosenTypes("Bill_Type_ID", scope)));
}

void RenumberSeries(Tu_session& session, const BillRenumbering& scope)
{
    Tconnection& connection = *session.Connection;
    const Sql period = WithinPeriod("Movement_Date", scope);
    IdList types;
    for (const Row& type :
         connection.Query(Sql("select BType_ID, btype_billnumberingtype from bill_type where BType_ID > 0 {}",
                              OfChosenTypes("BType_ID", scope)))) {
        types.Add(type[0].As<int>());
        types.Add(IdList::Parse(type[1].As<QString>()));
    }
    // Types that share a series are numbered together, in one run by date.
    connection.Execute(Sql("update bill set bill_tid = null where Bill_Type_ID in {} {}", types, period));
    for (const Row& bill :
         connection.Query(Sql(R"(select Bill_ID, Bill_Type_ID, Movement_Date, bill_brid, per_level from bill
                                                   where Bill_Type_ID in {} {} order by Movement_Date, Bill_ID)",
                              types, period))) {
        const qint64 number = bill["per_level"].As<int>() == UnnumberedLevel
                                  ? 0
                                  : TBC_bill::GetBillNewID(session, {.Btypeid = bill["Bill_Type_ID"].As<int>(),
                                                                     .BillDate = bill["Movement_Date"].As<DateTime>(),
                                                                     .brid = bill["bill_brid"].As<int>(),
                                                                     .UptoDate = scope.Todate})
                                        .toLongLong();
        connection.Execute(Sql("update bill set bill_tid = {} where Bill_ID = {}", number, bill["Bill_ID"].As<int>()));
    }
}

}  // namespace

FormattedNumber TBC_bill::BillIDFormat(Tu_session& session, int typeId, DateTime date)
{
    const TDC_bill_type* type = GetCashBillType(session, typeId);
    return type ? TBc_Functions::GetIdForamt(type->BType_idformat, type->BType_startbillid, date)
                : FormattedNumber{1, 0};
}

QString TBC_bill::GetBillNewID(Tu_session& session, const BillNumberRequest& request)
{
    const FormattedNumber start =
        request.Is_billid ? FormattedNumber() : BillIDFormat(session, request.Btypeid, request.BillDate);
    if (request.AUsePos_bill) {
        const qint64 next = session.StorFunctions->GetNewPOsBillTId(request.Btypeid, request.brid);
        return QString::number(next == 1 && start.Id != 0 ? start.Id : next);
    }
    const TBC_Options& options = *session.Options;
    return session.Connection->RunSelect(
        Sql("set @res = ''; call acc_GetBillNewID({}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, @res); select @res",
            request.Btypeid, start.Id, request.brid, session.Branch->br_id, session.Branch->br_subbr.ToText(),
            int(request.Is_billid), int(request.GetNewRid),
            request.UptoDate.IsZero() ? Sql("NULL") : DateToSql(request.UptoDate), int(options.UseBillId),
            int(request.BillSeriPerBranch || options.BillSeriPerBranch), start.FormatedDate),
        "");
}

void TBC_bill::TakeNewBillTid()
{
    Setbill_tid(GetBillNewID(FSession, {.Btypeid = Bill_Type_ID(),
                                        .BillDate = FMovement_Date,
                                        .BillSeriPerBranch = bill_type->BType_BillSeriPerBranch,
                                        .brid = Fbill_brid,
                                        .AUsePos_bill = FUsePos_bill})
                    .toLongLong());
}

bool TBC_bill::checkIfBillTIdAvilable(Tconnection& connection, int typeId, qint64 number, int branchId, int billId)
{
    return !connection.CheckIfQueryHaveResult(
        Sql("select Bill_ID from bill where Bill_Type_ID = {} and bill_tid = {} and bill_brid = {} and Bill_ID != {}",
            typeId, number, branchId, billId));
}

WrittenBillRow TBC_bill::insert_bill(Tu_session& session, const BillRow& row, const BillRowWriting& writing)
{
    const TBC_Options& options = *session.Options;
    const FormattedNumber start = BillIDFormat(session, row.Bill_Type_ID, row.Movement_Date);
    const Sql numbering("{}, {}, {}, {}, {}, {}, {}, {}, {}, {}", int(writing.GenerateNewBillTid),
                        int(options.ReleaseBillIds), session.Branch->br_id, session.Branch->br_subbr.ToText(),
                        int(options.UseBillId), int(options.BillSeriPerBranch), int(writing.UseSameBillTid), start.Id,
                        start.FormatedDate, int(writing.GenerateNewRid));

    BooksTransaction transaction(*session.Connection);
    // The routine sets its answers itself, whatever the variables held before.
    const TQuery answer =
        session.Connection->Query(Sql(R"(call acc_insup_bill({}, {}, {}, @resbillid, @resbilltid, @resrid);
               select @resbillid, @resbilltid, @resrid)",
                                      int(writing.Pmode == MyInsert), FieldValues(row, BillRowColumns), numbering));
    const WrittenBillRow written{answer[0].As<int>(), answer[1].As<qint64>(), answer[2].As<QString>()};
    if (writing.Pmode == MyInsert || writing.AddSignIn)
        TDC_DocSignIn::CheckDocSignIn(session, row.bill_brid,
                                      {.Document = {SignKind::Bill, row.Bill_Type_ID, written.bill_id},
                                       .Number = written.bill_tid,
                                       .Date = row.Movement_Date,
                                       .Time = row.Create_Time,
                                       .PreLevel = row.pr_level});
    transaction.Commit();
    return written;
}

void TBC_bill::ResortBills(Tu_session& session, BillRenumbering renumbering)
{
    if (renumbering.BillTypes && renumbering.BillTypes->isEmpty())
        return;
    if (session.Options->LockDataB4StartAccDate)
        renumbering.Frmdate = std::max(renumbering.Frmdate, session.Options->AccFileLockDate);

    BooksTransaction transaction(*session.Connection);
    if (renumbering.ReSortRid)
        RenumberTillPeriods(*session.Connection, renumbering);
    else
        RenumberSeries(session, renumbering);
    transaction.Commit();
}

void TBC_bill::Set_Bill_Variables(const BillRow& row)
{
    CopyRowToBill(row, *this, *this);
    // What the bill loads but never writes back as it stands.
    bill_id = row.Bill_ID;
    Bill_No = row.Bill_No;
    Bill_Bonds_ID = row.Bill_Bonds_ID;
    Total = row.Total;
    User_ID = row.User_ID;
    Is_Active = row.Is_Active;
    Bill_Man_ID = row.Bill_Man_ID;
    FDel_Pers = row.Del_Per;
    bill_prepaidsn = row.bill_prepaidsn;
    cashtype = row.cashtype;
    cashper = row.cashper;
    bill_cdatetime = row.bill_cdatetime;
    alteruid = row.alteruid;
    alterdatetime = row.alterdatetime;
    bill_status = row.bill_status;
    bill_inscomp_id = row.bill_inscomp_id;
    bill_insCardno = row.bill_insCardno;
    bill_insclass_id = row.bill_insclass_id;
    bill_insval = row.bill_insval;
    bill_printcount = row.bill_printcount;

    FClient->SetClient(row.Client_ID, row.Client_AccId);
    Setbill_tid(row.bill_tid);
    Setbill_disc(row.bill_disc);
    Change(FBillVat, row.bill_vatval, BillEvent::Vat);
}
