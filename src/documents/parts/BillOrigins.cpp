#include "documents/parts/BillOrigins.h"

#include "catalogue/stock/StorFunctions.h"
#include "core/sql/WorkTables.h"
#include "documents/header/BillHeader.h"
#include "documents/queries/ReferenceQuery.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/options/Options.h"

#include <QJsonArray>
#include <QScopeGuard>

void TDC_BillOriginList::Add(int billId)
{
    if (billId != 0)
        BillOriginList.Add(billId);
}

void TDC_BillOriginList::clearAll()
{
    clearOrgins();
    clearOldOrgins();
    clearSubs();
}

bool TDC_BillOriginList::CheckIfOriginMatchList(const IdList& ids) const
{
    return std::ranges::is_permutation(ids, BillOriginList);
}

QString TDC_BillOriginList::GetBillOriginAsString(bool withQuoted) const
{
    return withQuoted ? BillOriginList.ToQuotedText() : BillOriginList.ToText();
}

QString TDC_BillOriginList::GetBillOldOriginAsString(bool withQuoted) const
{
    return withQuoted ? BillOldOriginList.ToQuotedText() : BillOldOriginList.ToText();
}

QString TDC_BillOriginList::GetBillOriginAsCap() const
{
    QStringList lines;
    for (const int id : BillOriginList)
        lines << FSession->Connection->RunSelect(Sql(R"(select concat({}, ': ', bill_tid)
                                                        from bill join bill_type on BType_ID = Bill_Type_ID
                                                        where Bill_ID = {})",
                                                     FSession->NameColumn("BType_Name", "BType_EName"), id),
                                                 "");
    return lines.join(u'\n');
}

Sql TDC_BillOriginList::GetRefTableName(bool usePosReference) const
{
    return FUsePos_bill ? Sql("pos_bill_references")
                        : FSession->StorFunctions->GetPOsReferenceDettblName(usePosReference);
}

void TDC_BillOriginList::Fillbill_origins(int billId, bool usePosReference)
{
    BillOriginList = BillOldOriginList = FSession->Connection->SelectIds(
        Sql("select billref_orginbillid from {} where billref_subbillid = {} order by billref_id",
            GetRefTableName(usePosReference), billId));
}

void TDC_BillOriginList::Fillbill_Subs(int billId)
{
    BillSubList = FSession->Connection->SelectIds(Sql(
        "select billref_subbillid from bill_references where billref_orginbillid = {} order by billref_id", billId));
}

void TDC_BillOriginList::FillForbill(int billId)
{
    Fillbill_origins(billId);
    Fillbill_Subs(billId);
}

void TDC_BillOriginList::CorrectOrigins(int billId)
{
    if (!FBringRefSeries || BillOriginList.isEmpty())
        return;
    for (const int id : FSession->Connection->SelectIds(
             Sql(R"(select distinct sibling.billref_orginbillid
                    from bill_references as own
                    join bill_references as sibling on sibling.billref_subbillid = own.billref_subbillid
                    where own.billref_orginbillid in {} {}
                    order by sibling.billref_orginbillid)",
                 BillOriginList, SqlIf(OldOriginCount() > 0, Sql("and own.billref_subbillid <> {}", billId)))))
        Add(id);
}

void TDC_BillOriginList::AddTODB(int billId, bool makeDelete) const
{
    if (!makeDelete && BillOriginList.isEmpty())
        return;
    Transaction transaction(*FSession->Connection);
    if (makeDelete)
        DeleteFrmDb(billId);
    for (const int origin : BillOriginList)
        FSession->Connection->Execute(
            Sql("insert into bill_references set billref_orginbillid = {}, billref_subbillid = {}", origin, billId));
    transaction.Commit();
}

void TDC_BillOriginList::DeleteFrmDb(int billId) const
{
    FSession->Connection->Execute(Sql("delete from {} where billref_subbillid = {}", GetRefTableName(), billId));
}

void TDC_BillOriginList::DeleteRealtedBillToBillID(int billId) const
{
    FSession->Connection->Execute(Sql("delete from {} where billref_orginbillid = {}", GetRefTableName(), billId));
}

void TDC_BillOriginList::ReDirectRealtedBillToBillID(int fromBillId, int toBillId) const
{
    if (fromBillId == toBillId)
        return;
    Tconnection& connection = *FSession->Connection;
    Transaction transaction(connection);
    const IdList linked = connection.SelectIds(
        Sql("select billref_subbillid from {} where billref_orginbillid = {}", GetRefTableName(), toBillId));
    connection.Execute(Sql("update {} set billref_orginbillid = {} where billref_orginbillid = {} and {}",
                           GetRefTableName(), toBillId, fromBillId, NotIn("billref_subbillid", linked)));
    DeleteRealtedBillToBillID(fromBillId);
    transaction.Commit();
}

bool TDC_BillOriginList::IsOriginClosed(const IdList& origins, OPerationMode mode) const
{
    WorkTables tables(*FSession->Connection);
    RefSqlRequest request{.OrgBillList = origins,
                          .ShowUnused = true,
                          .MatchPrice = FSession->Options->GroupRefPrice,
                          .MatchSpec = true,
                          .MatchDelvStore = true};
    // Where the points of sale post their bills at once, their bills are ordinary ones, and a bill made of one as of a
    // point-of-sale bill names it in its header alone: it takes of it as much as one that names it in the references.
    if (FSession->Options->AutoPostPosBills) {
        const Sql namedInHeader = Sql("select Bill_OrginId as billref_orginbillid, Bill_ID as billref_subbillid "
                                      "from bill where Bill_Orgin = {} and Bill_OrginId in {}",
                                      BillOrigin::PosBill, origins);
        if (FSession->Connection->CheckIfQueryHaveResult(namedInHeader)) {
            request.RefTable = "closing_references";
            tables.Create(request.RefTable, Sql(R"(select billref_orginbillid, billref_subbillid from bill_references
                                                   where billref_orginbillid in {}
                                                   union {})",
                                                origins, namedInHeader));
        }
    }
    const TQuery open = GetRefReportSql(tables, *FSession, request);
    return open.IsEmpty() &&
           (mode != MyDel || FSession->Connection->CheckIfQueryHaveResult("select 1 from tblsubbills limit 1"));
}

void TDC_BillOriginList::UpdateStatus(const IdList& origins, OPerationMode mode) const
{
    const auto update = [&](const IdList& together) {
        FSession->Connection->Execute(Sql("update bill set bill_status = {} where Bill_ID in {}",
                                          IsOriginClosed(together, mode) ? Closed : Open, together));
    };
    if (FBringRefSeries && !origins.isEmpty())
        return update(origins);
    for (const int origin : origins)
        update({origin});
}

void TDC_BillOriginList::CheckRefrenceifClosed(bool withUpdate, OPerationMode mode) const
{
    if (!withUpdate)
        return;
    if (mode == MyDel || (mode == Myedit && BillOldOriginList != BillOriginList))
        UpdateStatus(BillOldOriginList, mode);
    if (mode == MyInsert || mode == Myedit)
        UpdateStatus(BillOriginList, mode);
}

void TDC_BillOriginList::CheckRefrenceifClosedForBillTypes(const OriginRecheck& scope) const
{
    Sql sql(
        "select distinct billref_subbillid from bill_references join bill on Bill_ID = billref_orginbillid where true");
    if (scope.Btype)
        sql += Sql("and Bill_Type_ID in {}", *scope.Btype);
    sql += SqlIf(scope.Sdate > DateTime(), Sql("and Movement_Date >= {}", DateToSql(scope.Sdate)));
    sql += SqlIf(scope.EDate > DateTime(), Sql("and Movement_Date <= {}", DateToSql(scope.EDate)));
    sql += SqlIf(scope.bill_id != 0, Sql("and Bill_ID = {}", scope.bill_id));
    sql += SqlIf(scope.JustClosed, Sql("and bill_status <> {}", ClosedByHand));
    const IdList subBills = FSession->Connection->SelectIds(sql + "order by billref_subbillid");

    if (scope.Withprogress)
        FSession->ShowProgress(FSession->Text(1199_tag), int(subBills.size()));
    const auto closeProgress = qScopeGuard([&] {
        if (scope.Withprogress)
            FSession->CloseProgress();
    });
    TDC_BillOriginList links(*FSession);
    links.FBringRefSeries = FBringRefSeries;
    for (const int subBill : subBills) {
        links.Fillbill_origins(subBill);
        links.CheckRefrenceifClosed(true, Myedit);
        if (scope.Withprogress)
            FSession->IncProgress(false);
    }
}

QJsonObject TDC_BillOriginList::ToJson() const
{
    const auto ids = [](const IdList& list) {
        QJsonArray json;
        for (const int id : list)
            json << id;
        return json;
    };
    return {{"FBringRefSeries", FBringRefSeries},
            {"FUsePos_bill", FUsePos_bill},
            {"BillOriginList", ids(BillOriginList)},
            {"BillSubList", ids(BillSubList)},
            {"BillOldOriginList", ids(BillOldOriginList)}};
}
