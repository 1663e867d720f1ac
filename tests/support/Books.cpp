#include "support/Books.h"

namespace {

// Every row that the select finds is a fault.
struct Rule
{
    const char* Fault;
    Sql Select;
};

Sql Orphans(const Sql& table, const Sql& column, const Sql& owner, const Sql& ownerKey, const Sql& limit = "true")
{
    return Sql("select {} from {} where {} and {} not in (select {} from {})", column, table, limit, column, ownerKey,
               owner);
}

QList<Rule> Rules()
{
    return {
        {"voucher does not sum to zero",
         R"(select MM_Bn_Id, sum(MM_Val * Cur_Equal) as excess
            from acc_moneymoves
            group by MM_Bn_Id
            having abs(excess) > 1e-6)"},

        {"stored balance differs from the postings",
         R"(with recursive below (top_id, account_id) as (
                select Acc_Id, Acc_Id from acc_account
                union
                select top_id, Acc_Id from below join acc_account on Acc_FatherAcc = account_id),
            shares as (
                select top_id, acc_PostingValueIn(top.Cur_Id, MM_Val, line.Cur_Id, line.Cur_Equal, mm_date,
                                                  mm_curdiff = 'Y') as amount
                from below
                join acc_account as top on top.Acc_Id = top_id
                join acc_moneymoves as line on MM_Acc_Id = account_id
                join acc_bonds on Bn_Id = MM_Bn_Id and bn_isposted = 'Y' and acc_bonds.per_level != 1000)
            select Acc_Id, acc_madeanBal, acc_daenBal, ifnull(Acc_Balance, 0) as balance, ifnull(debits, 0) as debit,
                   ifnull(credits, 0) as credit
            from acc_account
            left join (select top_id, sum(greatest(amount, 0)) as debits, sum(least(amount, 0)) as credits
                       from shares
                       group by top_id) as totals on top_id = Acc_Id
            having greatest(abs(acc_madeanBal - debit), abs(acc_daenBal - credit), abs(balance - debit - credit)) > 1e-6)"},

        // In the account's currency. A settlement takes no more than the postings leave open, reckoned to the places
        // of a rate (six, at two places of price) and stored to ten; each may stand half a unit of the last above. A
        // voucher in another currency is worth, to a settlement in its own currency, its postings there, and to one in
        // the basic currency what it booked there at the cent: the settled may reach either.
        {"voucher is settled beyond its value",
         R"(select Bn_Id, Acc_Id, count(*) as relations,
                   sum(acc_PostingValueIn(account.Cur_Id, br_value, br_Cur_id, br_Cur_equal, Bn_Date, 0)) as settled,
                   (select greatest(ifnull(abs(sum(acc_PostingValueIn(account.Cur_Id, MM_Val, line.Cur_Id,
                                                                      line.Cur_Equal, mm_date, 0))), 0),
                                    ifnull(abs(sum(if(mm_curdiff = 'Y' and line.Cur_Id <> acc_bonds.Cur_Id, 0,
                                                      acc_PostingValueIn(account.Cur_Id, MM_Val, line.Cur_Id,
                                                                         line.Cur_Equal, mm_date, 0)))), 0))
                    from acc_moneymoves as line
                    where MM_Bn_Id = Bn_Id and MM_Acc_Id = account.Acc_Id) as worth
            from bond_relations
            join acc_bonds on Bn_Id in (br_fbn_id, br_sbn_id)
            join acc_account as account on Acc_Id = br_accid
            group by Bn_Id, Acc_Id
            having settled > worth + 1e-6 * relations)"},

        {"remaining value of a note differs from its operations",
         R"(select pn_id, pn_remainVal,
                   if(pn_iscache = 'Y', 0,
                      pn_value + (select ifnull(sum(abs(MM_Val) * Pnop_direction
                                                    * if(line.Cur_Id = pn_curid, 1, line.Cur_Equal / own.Cur_Equal)), 0)
                                  from acc_moneymoves as line
                                  join acc_bonds on Bn_Id = MM_Bn_Id and Bn_Orgin2 = 75
                                  join paper_operationtype on Pnop_id = bn_extref1
                                  where MM_BD_ID = pn_id)) as expected
            from paper_note
            join currency as own on own.Cur_id = pn_curid
            having abs(pn_remainVal - expected) > 0.005)"},

        // The papers lines of a note's own voucher, against the notes that name it.
        {"voucher of notes books other than they are worth",
         R"(select Bn_Id, worth, ifnull(booked, 0) as booked
            from (select pb_bnid, sum(pn_value * pn_curequal * if(pn_InOut = 0, 1, -1)) as worth
                  from paper_note
                  where pb_bnid > 0
                  group by pb_bnid) as notes
            join acc_bonds on Bn_Id = pb_bnid and Bn_Orgin2 = 57
            left join (select MM_Bn_Id, sum(MM_Val * Cur_Equal) as booked
                       from acc_moneymoves
                       where MM_BD_ID = -1
                       group by MM_Bn_Id) as papers on MM_Bn_Id = Bn_Id
            having abs(worth - booked) > 0.005)"},

        // Under manufacturing, which the stored value 1 turns off, the components of a recipe are not posted.
        {"stock balance differs from the bill lines",
         R"(select material, store, sum(held) as balance, sum(moved) as lines_moved
            from (select mat_id as material, storage_id as store, mat_amount as held,
                         0 as moved
                  from mat_balancing
                  union all
                  select Process_Material_ID, Storage_ID, 0,
                         (Amount + Mat_Gift) * ((Storage_ID = Store_To_ID) - (Storage_ID = Store_From_ID))
                  from bill_detail join storage on Storage_ID in (Store_From_ID, Store_To_ID)
                  where Process_Id = 0
                     or exists (select 1 from a_options where OP_Var = 'DEF_HASManf' and OP_Value = '1')) as both_sides
            group by material, store
            having abs(balance - lines_moved) > 1e-6)"},

        // What the party, the insurer and the means of payment bear together.
        {"total of a bill differs from its voucher",
         R"(select Bill_ID, Total * bill.Cur_Equal as total, 0.03 * bill.Cur_Equal as tolerance,
                   sum(if(MM_BD_ID in (-51, -52, -54, -55)
                              or MM_BD_ID = -2 and MM_Acc_Id = if(BType_iO = 1, Bill_Dean_Acc, Bill_Madeen_Acc),
                          MM_Val * line.Cur_Equal * if(BType_iO = 1, -1, 1), 0)) as booked
            from bill
            join bill_type on BType_ID = Bill_Type_ID and BType_Has_Bond = 'Y'
            join acc_moneymoves as line on MM_Bn_Id = Bill_Bonds_ID
            where Bill_Orgin != 13 and exists (select 1 from bill_detail where bill_detail.Bill_ID = bill.Bill_ID)
            group by Bill_ID
            having abs(total - booked) > tolerance)"},

        {"serial is used twice",
         "select bn_series from acc_bonds where bn_series != 0 group by bn_series having count(*) > 1"},

        {"postings without their voucher", Orphans("acc_moneymoves", "MM_Bn_Id", "acc_bonds", "Bn_Id")},
        {"postings without their account", Orphans("acc_moneymoves", "MM_Acc_Id", "acc_account", "Acc_Id")},
        {"due dates without their posting", Orphans("acc_mmdet", "mmdet_mm_id", "acc_moneymoves", "MM_Id")},
        {"balance shares without their voucher", Orphans("acc_balance_shares", "share_bn_id", "acc_bonds", "Bn_Id")},
        {"settlement without its first voucher", Orphans("bond_relations", "br_fbn_id", "acc_bonds", "Bn_Id")},
        {"settlement without its second voucher", Orphans("bond_relations", "br_sbn_id", "acc_bonds", "Bn_Id")},
        {"discount without its voucher", Orphans("acc_bonds", "Bn_OrginId", "acc_bonds", "Bn_Id", "Bn_Orgin2 = 63")},
        {"voucher without its bill", Orphans("acc_bonds", "Bn_OrginId", "bill", "Bill_ID", "Bn_Orgin2 = 65")},
        {"bill without its voucher", Orphans("bill", "Bill_Bonds_ID", "acc_bonds", "Bn_Id", "Bill_Bonds_ID > 0")},
        {"voucher that its bill does not name",
         R"(select Bn_Id from acc_bonds join bill on Bill_ID = Bn_OrginId
            where Bn_Orgin2 = 65 and Bill_Bonds_ID not in (0, Bn_Id))"},
        {"lines without their bill", Orphans("bill_detail", "Bill_ID", "bill", "Bill_ID")},
        {"payments without their bill", Orphans("bill_paymentsdet", "bp_bill_id", "bill", "Bill_ID")},
        {"reference without its origin", Orphans("bill_references", "billref_orginbillid", "bill", "Bill_ID")},
        {"reference without its bill", Orphans("bill_references", "billref_subbillid", "bill", "Bill_ID")},
        {"voucher without its note",
         Orphans("acc_bonds", "Bn_OrginId", "paper_note", "pn_id", "Bn_Orgin2 in (57, 75)")},
        {"note without its own voucher", Orphans("paper_note", "pb_bnid", "acc_bonds", "Bn_Id", "pb_bnid > 0")},
        {"note without the voucher it is in",
         Orphans("paper_note", "pn_orginid", "acc_bonds", "Bn_Id", "pn_orgin = 4")},
        {"terms without their voucher", Orphans("payment_conditions", "pc_Bnid", "acc_bonds", "Bn_Id", "pc_Bnid > 0")},
    };
}

}  // namespace

QStringList BookFaults(Tconnection& connection)
{
    QStringList faults;
    for (const Rule& rule : Rules()) {
        const TQuery rows = connection.Query(rule.Select);
        for (const Row& row : rows) {
            QString fault = rule.Fault + QString(":");
            for (const TField& field : rows.Fields)
                fault += u' ' + field.FieldName + u'=' + row[field.FieldName].AsString();
            faults << fault;
        }
    }
    return faults;
}

void ExpectSoundBooks(Tconnection& connection)
{
    for (const QString& fault : BookFaults(connection))
        ADD_FAILURE() << "The books are not sound: " << fault.toStdString();
}

QList<TestPosting> TestCompany::Postings(int bondId)
{
    QList<TestPosting> postings;
    // In the voucher's currency: what brings a voucher in another currency to the cent in the basic one counts there
    // alone, and every reader in the voucher's currency leaves it out.
    for (const Row& row : Db.Query(Sql(R"(select * from acc_moneymoves
                                          where MM_Bn_Id = {}
                                            and not (mm_curdiff = 'Y' and Cur_Id <> (select Cur_Id from acc_bonds
                                                                                      where Bn_Id = MM_Bn_Id))
                                          order by MM_Id)",
                                       bondId))) {
        postings.append({row["MM_Acc_Id"].AsInteger(), row["MM_Val"].AsFloat(), row["mm_cc"].AsInteger(),
                         row["MM_RAcc_Id"].AsInteger(), row["MM_BD_ID"].AsInteger(), row["Client_accid"].AsInteger(),
                         row["Cur_Id"].AsInteger()});
    }
    return postings;
}

testing::Matcher<TestPosting> Debit(int account, Extended amount, std::optional<int> costCentre)
{
    using testing::Field;
    const testing::Matcher<int> centre = costCentre ? testing::Matcher<int>(*costCentre) : testing::A<int>();
    return testing::AllOf(Field("account", &TestPosting::Account, account),
                          Field("value", &TestPosting::Value, IsAmount(amount)),
                          Field("cost centre", &TestPosting::CostCentre, centre));
}

testing::Matcher<TestPosting> Credit(int account, Extended amount, std::optional<int> costCentre)
{
    return Debit(account, -amount, costCentre);
}

void PrintTo(const TestPosting& posting, std::ostream* out)
{
    *out << FloatToStr(posting.Value).toStdString() << " on account " << posting.Account << ", cost centre "
         << posting.CostCentre;
}
