// The bills that a bill is made from and those made from it, and the state of a stored bill.
#include "core/sql/Flags.h"
#include "documents/header/BillParts.h"
#include "documents/queries/FindReferenceQuery.h"
#include "server/sync/Ptp.h"

#include <QScopeGuard>

namespace {

void AppendSubBills(QList<SubBill>& bills, const TQuery& rows)
{
    for (const Row& row : rows)
        bills << SubBill{row["Bill_ID"].As<int>(), row["bill_tid"].As<qint64>(), row["BType_Name"].As<QString>()};
}

}  // namespace

// The lines keep their origins' prices as they stand, and the bill has one insurer: bills in two currencies, or of two
// insurers' covers, cannot be taken as one. The text that says why, or none where they can.
Tag TBC_bill::OriginsNotTakenTogether(const IntArray& references, bool fromPointOfSale) const
{
    if (references.size() < 2)
        return Tag();
    const TQuery kinds = Connection().Query(
        Sql(R"(select count(distinct Cur_Id), count(distinct ifnull(bill_inscomp_id, 0), ifnull(bill_insclass_id, 0))
                   from {}
                   where Bill_ID in {})",
            GetBillTb(fromPointOfSale), IdList(references)));
    if (kinds[0].AsInteger() > 1)
        return 7306_tag;
    if (bill_type->BType_ThereIsINsurance && kinds[1].AsInteger() > 1)
        return 7307_tag;
    return Tag();
}

// A return gives back to the insurer of its sales what they charged him, and to no one else: under another insurer, or
// under none, it would leave him holding his part while the client or the other took it back. Insurers are told apart
// by their ids, two of them on one account too. A stored return kept under the insurer it was stored with is saved as
// it stands, whatever its sales were put under since.
bool TBC_bill::ReturnsUnderAnotherInsurer() const
{
    if (!bill_type->WorkasResturn || !bill_type->BType_ThereIsINsurance || BillOriginList->Count() == 0)
        return false;
    const Sql insurerOf = "if(ifnull(bill_insclass_id, 0) = 0, 0, ifnull(bill_inscomp_id, 0))";
    const int insurer = InsuranceInfo->ic_ID == 0 ? 0 : InsuranceInfo->inscomp_id;
    if (bill_id != 0 &&
        Connection().RunSelect(Sql("select {} from {} where Bill_ID = {}", insurerOf, GetBillTb(), bill_id), -1) ==
            insurer)
        return false;
    return Connection().CheckIfQueryHaveResult(Sql("select 1 from {} where Bill_ID in {} and {} != {} limit 1",
                                                   GetBillTb(Bill_Orgin == BillOrigin::PosBill),
                                                   IdList(BillOriginList->BillOriginList), insurerOf, insurer));
}

bool TBC_bill::LoadRef(IntArray references, IntArray& keptBills, const ReferenceLoading& loading)
{
    if (BillOriginList->CheckIfOriginMatchList(references))
        return false;
    if (const Tag refused = OriginsNotTakenTogether(references, loading.ALoadFromPOsBill); refused != Tag())
        FSession.Refuse(refused == 7306_tag ? 1389 : 1390, refused);
    BillOriginList->clearOrgins();
    for (int id : references)
        BillOriginList->Add(id);
    const bool hasOrigins = BillOriginList->Count() > 0;
    if (loading.ALoadFromPOsBill)
        Bill_Orgin = hasOrigins ? BillOrigin::PosBill : BillOrigin::None;
    if (!hasOrigins)
        return true;

    // The origins' lines loaded whole are the origins' own, which the rounding that their returns before took does not
    // touch: counted on them, a half cent returned before moved the base of their percents by a cent.
    OriginAdjustments whole;
    const bool loadedWhole = loading.ALoadRefBill && loading.AClearBillDetails;
    {
        FOriginLinesAsTheyWere = loadedWhole;
        const auto returned = qScopeGuard([this] { FOriginLinesAsTheyWere = false; });
        if (loading.ALoadRefBill)
            LoadBill(0, {.JustReload = true,
                         .FillForRefrence = true,
                         .FillBillDetails = loading.AClearBillDetails,
                         .AClearBillDetail = loading.AClearBillDetails,
                         .FillFromPOsBill = loading.ALoadFromPOsBill});
        if (CorrectExpirDate)
            CorrectExpdate();
        whole = KeepOriginAdjustments();
    }
    if (loadedWhole && TakesRoundingOfOrigins())
        CalcBill();
    CheckReturnedAmmounts(keptBills, {.JustForCheck = loading.JustCheckRef,
                                      .withmsg = false,
                                      .CheckForRef = true,
                                      .AGetAllOrginBills = loading.AGetAllOrginBills});
    if (loading.ALoadRefBill && !loading.JustCheckRef) {
        TakeOwnAdjustmentsLeftOfOrigins();
        if (loading.AClearBillDetails && BillOriginList->Count() == 1)
            whole.Taken = TakenOfOrigin(whole);
        // Loaded with all their lines, each origin holds what the bills made from it before left of them.
        for (OriginPart& part : whole.Parts)
            if (loading.AClearBillDetails)
                TakeWhatWasTakenOf(part);
        if (!loading.AClearBillDetails)
            whole.Rates.clear();
        TakeShareOfOrigins(whole);
    }
    if (loading.ALoadRefBill && !loading.JustCheckRef)
        SettleVatOfOrigins();
    return true;
}

// A sale's lines of one item at one price are open together: a return takes their quantity as one, and what is left of
// them loads on whichever of the lines the quantity falls. Where those lines have discounts or additions of their own
// at other figures a unit, what loads carries what the returns before left of them, a unit as much as another: so that
// the returns of the item give back what it was sold for, and no more.
void TBC_bill::TakeOwnAdjustmentsLeftOfOrigins()
{
    if (!bill_type->WorkasResturn || Bill_Orgin == BillOrigin::PosBill)
        return;
    struct Group
    {
        QList<TDc_bill_detail*> Lines;
        Extended Amount = 0;
    };
    std::map<QString, Group> groups;
    for (TDc_bill_detail* line : bill_detailsList->Items()) {
        if (line->bd_Ref_uuid().isEmpty() || line->Material_ID == 0 || line->ProcessParent || line->Amount() <= 0)
            continue;
        Group& group = groups[QStringLiteral("%1|%2|%3|%4")
                                  .arg(line->bd_Ref_uuid())
                                  .arg(line->Material_ID)
                                  .arg(line->Unit_ID())
                                  .arg(double(line->Price()), 0, 'f', 6)];
        group.Lines << line;
        group.Amount += line->Amount();
    }
    constexpr Extended leeway = 1e-9L;
    // The second discount counts only where the bills carry one.
    const Sql discount2 = Sql::Trusted(Options().EnableBillDbDiscount ? "d.MatDiscount2" : "0");
    for (const auto& [key, group] : groups) {
        const TDc_bill_detail& first = *group.Lines.first();
        const Sql same = Sql(R"(d.Process_Material_ID = {} and d.Process_Id = 0 and d.Unit_ID = {}
                                and abs(d.Price - {}) < 0.0000005)",
                             first.Material_ID, first.Unit_ID(), first.Price());
        const TQuery sold = Connection().Query(
            Sql(R"(select count(*) as sale_lines, sum(d.Amount) as sold, sum(d.MatDiscount) as discount,
                          sum({}) as discount2, sum(d.MatAdd) as addition,
                          ifnull(max((d.MatDiscount + {} - d.MatAdd) / d.Amount)
                                 - min((d.MatDiscount + {} - d.MatAdd) / d.Amount), 0) as spread
                   from {} d join {} b on b.Bill_ID = d.Bill_ID
                   where b.bill_uuid = {} and d.Amount > 0 and {})",
                discount2, discount2, discount2, GetBillDetTb(), GetBillTb(), first.bd_Ref_uuid(), same));
        // The lines load their sale's figures as they stand whatever the currency that the return then takes, and an
        // earlier return in another currency took them so too: what is left of them is left at those figures, as the
        // price that they are matched by is.
        if (sold.IsEmpty() || sold["sale_lines"].AsInteger() < 2 || sold["spread"].AsFloat() < leeway)
            continue;
        // A return that typed other prices for these lines, in another currency most often, took of them still: where
        // the sale has the item in that unit at this price alone, its lines are these, and what they carry counts at
        // this price, as its discount and addition followed its price.
        const Sql ofItem = Sql("d.Process_Material_ID = {} and d.Process_Id = 0 and d.Unit_ID = {}", first.Material_ID,
                               first.Unit_ID());
        const bool alone =
            Connection().RunSelect(Sql(R"(select count(*) from {} d join {} b on b.Bill_ID = d.Bill_ID
                                                         where b.bill_uuid = {} and d.Amount > 0 and {}
                                                               and abs(d.Price - {}) >= 0.0000005)",
                                       GetBillDetTb(), GetBillTb(), first.bd_Ref_uuid(), ofItem, first.Price()),
                                   0) == 0;
        const Sql atThisPrice = alone ? Sql("if(abs(d.Price - {}) < 0.0000005 or d.Price = 0, 1, {} / d.Price)",
                                            first.Price(), first.Price())
                                      : Sql("1");
        const TQuery taken = Connection().Query(
            Sql(R"(select ifnull(sum(d.Amount), 0) as taken, ifnull(sum(d.MatDiscount * {}), 0) as discount,
                          ifnull(sum({} * {}), 0) as discount2, ifnull(sum(d.MatAdd * {}), 0) as addition
                   from {} d join {} b on b.Bill_ID = d.Bill_ID join bill_type t on t.BType_ID = b.Bill_Type_ID
                   where d.bd_Ref_uuid = {} and t.WorkasResturn = 'Y' and b.Bill_ID != {} and {})",
                atThisPrice, discount2, atThisPrice, atThisPrice, GetBillDetTb(), GetBillTb(), first.bd_Ref_uuid(),
                bill_id, alone ? ofItem : same));
        // Nothing taken before, each line loads with its own.
        if (taken["taken"].AsFloat() < leeway)
            continue;
        const Extended left = sold["sold"].AsFloat() - taken["taken"].AsFloat();
        if (left < leeway || group.Amount > left + leeway)
            continue;
        const Extended discount = sold["discount"].AsFloat() - taken["discount"].AsFloat();
        const Extended secondDiscount = sold["discount2"].AsFloat() - taken["discount2"].AsFloat();
        const Extended addition = sold["addition"].AsFloat() - taken["addition"].AsFloat();
        // The sale's figures, not the user's: no right to change them is asked. The first discount goes first, as the
        // second follows it.
        for (TDc_bill_detail* line : group.Lines) {
            const Extended share = line->Amount() / left;
            if (std::abs(line->MatDiscount() - discount * share) > leeway)
                line->DoSetMatDiscount(std::max(discount * share, Extended(0)));
            if (Options().EnableBillDbDiscount && std::abs(line->MatDiscount2() - secondDiscount * share) > leeway)
                line->DoSetMatDiscount2(std::max(secondDiscount * share, Extended(0)));
            if (std::abs(line->MatAdd() - addition * share) > leeway)
                line->DoSetMatAdd(std::max(addition * share, Extended(0)));
        }
    }
}

void TBC_bill::LoadReturn(int billId)
{
    Clear();
    BillOriginList->Add(billId);
    LoadBill(billId, {.JustReload = true});
    // Of a taxed bill it gives back its share of the tax, as a return made from the bill on the screen does, rather
    // than charge a tax of its own on its lines.
    if (bill_type->WorkasResturn)
        for (const Row& header :
             Connection().Query(Sql("select Bill_ID, bill_uuid from {} where Bill_ID = {}", GetBillTb(), billId)))
            TakeTableTaxOfOrigin(header, false);
    OriginAdjustments whole = KeepOriginAdjustments();
    IntArray drawnOn;
    CheckReturnedAmmounts(drawnOn,
                          {.JustForCheck = false, .withmsg = false, .CheckForRef = false, .AGetAllOrginBills = false});
    whole.Taken = TakenOfOrigin(whole);
    TakeShareOfOrigins(whole);
}

// The discount and the addition that the other returns of this bill's origins carry, as their postings hold them, all
// read in one query beside what their lines carry of the origins' at the rates. Not known where one of them was made
// of another bill as well, or is in another currency or posts in another; nor where a bill of another kind took priced
// lines of theirs. One that carries a value that no share of the origins at the rates stands beside typed it, and of
// one stored before its lines kept their shares it is not known whether it did: either is summed with the others, as
// its postings hold it, and they are marked as carrying figures of their own. Returns that took nothing at a price
// carry nothing of them.
std::optional<TBC_bill::OtherReturns> TBC_bill::PostedByOtherReturns() const
{
    const IdList origins(BillOriginList->BillOriginList);
    const Sql returns = Sql("(select billref_subbillid from {} where billref_orginbillid in {})",
                            BillOriginList->GetRefTableName(), origins);
    // The origins count what a bill of another kind made of them took as taken, but it carries nothing of their
    // discount and addition back as a return does: what the returns carry is then no share of all that was taken.
    if (Connection().RunSelect(Sql(R"(select count(*) from {} b join bill_type t on t.BType_ID = b.Bill_Type_ID
                        join {} d on d.Bill_ID = b.Bill_ID
                   where b.Bill_ID in {} and b.Bill_ID != {} and coalesce(t.WorkasResturn, 'N') != 'Y'
                         and d.Price != 0 and d.Process_Material_ID != 0 and d.Process_Id = 0)",
                                   GetBillTb(), GetBillDetTb(), returns, bill_id),
                               0) != 0)
        return std::nullopt;
    // A posting of the voucher, or of the side table where the bill has none in its voucher; one of the side table
    // with a counter account stands on both sides, as the bill loads it.
    const Sql sides = Sql(R"(coalesce(sum(greatest(e.value, 0) + if(e.mirrored, greatest(-e.value, 0), 0)), 0) as debit,
                             coalesce(sum(greatest(-e.value, 0) + if(e.mirrored, greatest(e.value, 0), 0)), 0) as credit,
                             coalesce(sum(e.cur != e.bill_cur or e.rate != e.bill_rate), 0) as foreign_postings,
                             count(*) as postings)");
    const Sql voucher = Sql(R"(select e.id, {} from (
                                   select b.Bill_ID as id, m.MM_Val as value, 0 as mirrored, m.Cur_Id as cur,
                                          m.Cur_Equal as rate, b.Cur_Id as bill_cur, b.Cur_Equal as bill_rate
                                   from {} b join acc_moneymoves m on m.MM_Bn_Id = b.Bill_Bonds_ID
                                        join acc_account a on a.Acc_Id = m.MM_Acc_Id
                                   where b.Bill_ID in {} and b.Bill_Bonds_ID != 0 and m.MM_BD_ID in ({}, {})) e
                               group by e.id)",
                            sides, GetBillTb(), returns, ExtraLink::ChangesCost, ExtraLink::KeepsCost);
    const Sql side = Sql(R"(select e.id, {} from (
                                select b.Bill_ID as id, s.bamm_val as value, s.bamm_racc_id != 0 as mirrored,
                                       s.bamm_cur_id as cur, s.bamm_cur_Equal as rate, b.Cur_Id as bill_cur,
                                       b.Cur_Equal as bill_rate
                                from {} b join {} s on s.bamm_bill_id = b.Bill_ID
                                     join acc_account a on a.Acc_Id = s.bamm_acc_id
                                where b.Bill_ID in {} and s.bamm_origin != {}) e
                            group by e.id)",
                         sides, GetBillTb(), GetBillMMdetailsTb(), returns, ExtraLink::Rounding);
    const TQuery others = Connection().Query(Sql(
        R"(select b.Bill_ID, t.BType_iO, b.Cur_Id != {} as elsewhere,
                  (select max(o.billref_orginbillid not in {}) from {} o where o.billref_subbillid = b.Bill_ID)
                      as other_origin,
                  if(b.Bill_Bonds_ID != 0 and v.postings > 0, v.debit, coalesce(s.debit, 0)) as debit,
                  if(b.Bill_Bonds_ID != 0 and v.postings > 0, v.credit, coalesce(s.credit, 0)) as credit,
                  if(b.Bill_Bonds_ID != 0 and v.postings > 0, v.foreign_postings, coalesce(s.foreign_postings, 0))
                      as foreign_postings,
                  (select coalesce(sum(x.bill_taxVal + x.section_taxval + x.orcst_tb), 0) from {} x
                   where x.Bill_id = b.Bill_ID) as charges,
                  l.priced, l.sales, l.discount, l.addition, l.unknown, l.of_no_sale, l.sales_discount,
                  l.sales_addition
           from {} b join bill_type t on t.BType_ID = b.Bill_Type_ID
                join (select d.Bill_ID, sum(d.Price != 0) as priced,
                             group_concat(distinct if(d.Price != 0, d.bd_Ref_uuid, null)) as sales,
                             coalesce(sum(d.bd_backdisc), 0) as discount, coalesce(sum(d.bd_backadd), 0) as addition,
                             sum(d.Price != 0 and (d.bd_backdisc is null or d.bd_backadd is null)) as unknown,
                             sum(d.Price != 0 and coalesce(d.bd_Ref_uuid, '') = '') as of_no_sale,
                             coalesce(sum(if(coalesce(d.bd_Ref_uuid, '') = '', 0, d.bd_backdisc)), 0)
                                 as sales_discount,
                             coalesce(sum(if(coalesce(d.bd_Ref_uuid, '') = '', 0, d.bd_backadd)), 0)
                                 as sales_addition
                      from {} d
                      where d.Bill_ID in {} and d.Process_Material_ID != 0 and d.Process_Id = 0
                      group by d.Bill_ID) l on l.Bill_ID = b.Bill_ID
                left join ({}) v on v.id = b.Bill_ID
                left join ({}) s on s.id = b.Bill_ID
           where t.WorkasResturn = 'Y' and b.Bill_ID != {} and b.Bill_ID in {})",
        FCur_Id, origins, BillOriginList->GetRefTableName(), GetAddTbTb(), GetBillTb(), GetBillDetTb(), returns,
        voucher, side, bill_id, returns));
    OtherReturns carried;
    const Extended cent = std::pow(10.0L, -FSession.Functions->GetRoundPriceDigits());
    // Whether the origins that a return's priced lines are of give a discount, or an addition.
    const auto gives = [&](const QStringList& sales, bool discount) {
        const auto of = [&](const std::pair<Extended, Extended>& percents) {
            return (discount ? percents.first : percents.second) != 0;
        };
        if (FOriginParts.empty())
            return of(FOriginPercents);
        return std::ranges::any_of(
            FOriginParts, [&](const OriginPart& part) { return sales.contains(part.Uuid) && of(part.Percents); });
    };
    for (const Row& row : others) {
        if (row["priced"].AsInteger() == 0)
            continue;
        if (row["elsewhere"].AsInteger() != 0 || row["other_origin"].AsInteger() != 0 ||
            row["foreign_postings"].AsInteger() != 0)
            return std::nullopt;
        Extended discount = row["credit"].AsFloat(), addition = row["debit"].AsFloat();
        if (row["BType_iO"].AsInteger() == BillDirection::Out)
            std::swap(discount, addition);
        // The table's charges that a return of taxed sales gives back stand beside its addition.
        if (!FOriginTaxes.empty())
            addition -= row["charges"].AsFloat();
        // Beside lines that name no origin, what those keep of its discount and addition is its own: it carries of
        // the origins what the lines of them keep.
        if (row["of_no_sale"].AsInteger() != 0 && row["unknown"].AsInteger() == 0) {
            discount = row["sales_discount"].AsFloat();
            addition = row["sales_addition"].AsFloat();
        }
        // So is nothing where the origins give one: a return that follows them carries their share on its lines. Not
        // where their percents give less than a half cent on its lines, as on a bag at a cent: that nothing is their
        // share.
        const QStringList sales = row["sales"].AsString().split(',', Qt::SkipEmptyParts);
        const auto typed = [&](Extended value, Extended atRates, bool discount) {
            if (std::abs(atRates) >= cent / 2)
                return false;
            if (std::abs(value) >= cent / 2)
                return true;
            return gives(sales, discount) && !OriginsGiveNothingOn(row["Bill_ID"].As<int>(), discount);
        };
        if (row["unknown"].AsInteger() != 0 || typed(discount, row["discount"].AsFloat(), true) ||
            typed(addition, row["addition"].AsFloat(), false))
            carried.OwnFigures = true;
        carried.Carried.first += discount;
        carried.Carried.second += addition;
        carried.Each[row["Bill_ID"].As<int>()] = {RoundExt(discount), RoundExt(addition)};
        ++carried.Count;
    }
    carried.Carried = {RoundExt(carried.Carried.first), RoundExt(carried.Carried.second)};
    return carried;
}

// Whether the origins' percents give less than a half cent on the priced lines of another return of them, each
// origin's on the lines taken from it, and nothing beside what the other returns of it took: before that return, as
// it was first stored, or all of them, as it is stored again after them. The nothing that return carries of them is
// then their share of it; where they give it a cent beside what was taken before, that nothing was typed.
bool TBC_bill::OriginsGiveNothingOn(int other, bool discount) const
{
    // A priced line's weight in the base of the percents, of the lines named so and their units.
    const auto baseOf = [&](const QString& line, const QString& unit) {
        const Sql own =
            PercentsOfLinesAfterOwn()
                ? Sql("- {} + {} - {}", Sql::Trusted(line + ".MatDiscount"), Sql::Trusted(line + ".MatAdd"),
                      Sql::Trusted(Options().EnableBillDbDiscount ? line + ".MatDiscount2" : QStringLiteral("0")))
                : Sql("");
        return Sql("{} * {} / if(ifnull({}, 0) = 0, 1, {}) {}", Sql::Trusted(line + ".Price"),
                   Sql::Trusted(line + ".Amount"), Sql::Trusted(unit + ".Ut_Equal"), Sql::Trusted(unit + ".Ut_Equal"),
                   own);
    };
    const Sql returns = Sql(R"(select r.billref_subbillid from {} r join {} b on b.Bill_ID = r.billref_subbillid
                                   join bill_type t on t.BType_ID = b.Bill_Type_ID
                               where r.billref_orginbillid in {} and t.WorkasResturn = 'Y')",
                            BillOriginList->GetRefTableName(), GetBillTb(), IdList(BillOriginList->BillOriginList));
    const Extended cent = std::pow(10.0L, -FSession.Functions->GetRoundPriceDigits());
    const auto percentOf = [&](const std::pair<Extended, Extended>& percents) {
        return discount ? percents.first : percents.second;
    };
    for (const Row& row :
         Connection().Query(Sql(R"(select coalesce(d.bd_Ref_uuid, '') as sale,
                                      coalesce(sum({}), 0) as base,
                                      (select coalesce(sum({}), 0) from {} e left join units w on w.Ut_Id = e.Unit_ID
                                       where coalesce(e.bd_Ref_uuid, '') = coalesce(d.bd_Ref_uuid, '')
                                             and e.Bill_ID in ({}) and e.Bill_ID not in ({}, {})
                                             and e.Process_Material_ID != 0 and e.Process_Id = 0 and e.Price != 0)
                                          as taken,
                                      (select coalesce(sum({}), 0) from {} e left join units w on w.Ut_Id = e.Unit_ID
                                       where coalesce(e.bd_Ref_uuid, '') = coalesce(d.bd_Ref_uuid, '')
                                             and e.Bill_ID in ({}) and e.Bill_ID < {} and e.Bill_ID != {}
                                             and e.Process_Material_ID != 0 and e.Process_Id = 0 and e.Price != 0)
                                          as taken_before
               from {} d left join units u on u.Ut_Id = d.Unit_ID
               where d.Bill_ID = {} and d.Process_Material_ID != 0 and d.Process_Id = 0 and d.Price != 0
               group by coalesce(d.bd_Ref_uuid, ''))",
                                baseOf("d", "u"), baseOf("e", "w"), GetBillDetTb(), returns, other, bill_id,
                                baseOf("e", "w"), GetBillDetTb(), returns, other, bill_id, GetBillDetTb(), other))) {
        Extended percent = percentOf(FOriginPercents);
        if (!FOriginParts.empty()) {
            const auto part = std::ranges::find(FOriginParts, row["sale"].AsString(), &OriginPart::Uuid);
            if (part == FOriginParts.end())
                return false;
            percent = percentOf(part->Percents);
        }
        const Extended lines = row["base"].AsFloat();
        if (std::abs(percent * lines / 100) >= cent / 2)
            return false;
        const auto besideTaken = [&](Extended taken) {
            return Round(percent * Round(taken + lines) / 100) - Round(percent * Round(taken) / 100);
        };
        if (std::abs(besideTaken(row["taken"].AsFloat())) >= cent / 2 &&
            std::abs(besideTaken(row["taken_before"].AsFloat())) >= cent / 2)
            return false;
    }
    return true;
}

// Loaded with all the lines of its origins, what the bills made from one of them before took: its lines less what is
// left of them, each at the cent. The two may stand a cent apart from what was taken: a bag at a cent taken back beside
// a cake at a half cent then counts as two, and at a large percent that cent is cents of what the next return takes.
// What the returns' own lines took, at the cent, is what they took where with what is left it makes the origin's lines
// at the cent, and the origin's percents on it give what those lines keep of its discount and addition nearer than
// on the other figure: a return opened again that gave up a line leaves the others what the lines less what is left
// give, and that is what they carry.
void TBC_bill::TakeWhatWasTakenOf(OriginPart& part) const
{
    part.Left = LinesBaseOf(part.Uuid);
    part.Taken = TakenOfPart(part);
    part.TakenAsReturned = RoundExt(part.Taken - (part.Base - part.Left)) != 0;
}

Extended TBC_bill::TakenOfPart(const OriginPart& part) const
{
    const Extended taken = RoundExt(part.Base - part.Left);
    if (!bill_type->WorkasResturn || taken == 0 || part.Base == 0)
        return taken;
    // What the others' own lines took, at the cent, where it stands a cent apart, as a stored return opened counts it.
    const Extended returned = TakenAsOtherReturnsStoredIt(taken, 0, &part.Uuid);
    Extended left = 0;
    for (const auto& line : *bill_detailsList)
        if (line->bd_Ref_uuid() == part.Uuid)
            left += LineBase(*line);
    if (RoundExt(returned - taken) == 0 || RoundExt(Round(left + BaseOfOtherReturns(part.Uuid)) - part.Base) != 0)
        return taken;
    const Extended cent = std::pow(10.0L, -FSession.Functions->GetRoundPriceDigits());
    const TQuery carried = Connection().Query(Sql(R"(select coalesce(sum(d.bd_backdisc), 0) as discount,
                                                          coalesce(sum(d.bd_backadd), 0) as addition,
                                                          coalesce(sum(d.bd_backdisc is null or d.bd_backadd is null
                                                                       or b.Cur_Id != {}), 0) as unknown
                                                   from {} d join {} b on b.Bill_ID = d.Bill_ID
                                                        join bill_type t on t.BType_ID = b.Bill_Type_ID
                                                   where d.bd_Ref_uuid = {} and t.WorkasResturn = 'Y'
                                                         and d.Process_Material_ID != 0 and d.Process_Id = 0
                                                         and d.Price != 0 and b.Bill_ID != {})",
                                                  FCur_Id, GetBillDetTb(), GetBillTb(), part.Uuid, bill_id));
    if (carried.IsEmpty() || carried["unknown"].AsInteger() != 0)
        return taken;
    const auto off = [&](Extended base) {
        return std::abs(Round(part.Discount * base / part.Base) - carried["discount"].AsFloat()) +
               std::abs(Round(part.Addition * base / part.Base) - carried["addition"].AsFloat());
    };
    return off(returned) < off(taken) - cent / 2 ? returned : taken;
}

// Loaded with all its origin's lines, the bill holds what is left of them: the bills made from it before took the rest.
Extended TBC_bill::TakenOfOrigin(const OriginAdjustments& whole) const
{
    return RoundExt(whole.Base - AdjustmentBase());
}

TBC_bill::OriginAdjustments TBC_bill::KeepOriginAdjustments() const
{
    // The table's charges of a taxed origin come back on their own, beside the addition.
    OriginAdjustments whole{.Base = AdjustmentBase(),
                            .Discount = FBillDiscount,
                            .Addition = RoundExt(FBillAdd - TableChargesBackHere()),
                            .StoredPercents = FStoredPercents};
    whole.Parts = FLoadedOrigins;
    for (OriginPart& part : whole.Parts)
        part.Base = LinesBaseOf(part.Uuid);
    whole.Rates = RatesOfOrigins(whole.Parts);
    return whole;
}

// Loaded with all their lines, the origins of a return, as each shared its discount and addition over its rates;
// where the VAT is added on top, with what each booked of it at each rate. On a type without VAT each is one part,
// at no rate.
std::vector<TBC_bill::OriginRates> TBC_bill::RatesOfOrigins(const std::vector<OriginPart>& parts) const
{
    std::vector<OriginRates> rates;
    if (!bill_type->WorkasResturn || Bill_Orgin == BillOrigin::PosBill)
        return rates;
    if (!parts.empty())
        for (const OriginPart& part : parts)
            rates.push_back({.Uuid = part.Uuid, .Discount = part.Discount, .Addition = part.Addition});
    else if (BillOriginList->Count() == 1)
        rates.push_back({.Bill = BillOriginList->GetBillorigin(0),
                         .Discount = FBillDiscount,
                         .Addition = RoundExt(FBillAdd - TableChargesBackHere())});
    for (OriginRates& origin : rates) {
        // Lines of a sale that added the VAT on top, which carry it in their prices here, weigh as the sale's net with
        // its VAT, without the rounding of their prices: its values' shares over the rates then come with their VAT.
        const bool withVatPutIn =
            bill_type->btype_usettc && SoldWithVatOnTopOnly(origin) && LinesStateSaleWithVat(origin);
        for (const auto& line : *bill_detailsList) {
            if (line->Material_ID == 0 || line->ProcessParent || line->TotalPrice() == 0 ||
                (!origin.Uuid.isEmpty() && line->bd_Ref_uuid() != origin.Uuid))
                continue;
            Extended weight = PartPriceOf(*line);
            if (withVatPutIn && line->Mat_VatUsePercent && line->bd_vatper() > 0) {
                const Extended factor = 1 + line->bd_vatper() / 100;
                weight *= Round(line->Price() / factor) * factor / line->Price();
            }
            origin.Prices[TypeHasVat() ? line->bd_vatper() : 0] += weight;
            origin.Gross += weight;
        }
        if (bill_type->btype_usettc) {
            origin.VatInLines = SoldWithVatOnTopOnly(origin) && !withVatPutIn;
            origin.VatOnTop = !origin.VatInLines && StoredWithVatOnTop(origin);
        } else if (bill_type->btype_usevat)
            origin.Vat = BookedVatOf(origin);
    }
    return rates;
}

// The VAT that an origin with the VAT on top booked, at the cent, at each rate as its lines booked it in its currency
// after its discount and addition; where one of them was stored without its share, or their shares do not come to
// the whole, shared over its rates as its lines carried it before those, the last rate taking what the rounding
// leaves.
std::map<Extended, Extended> TBC_bill::BookedVatOf(const OriginRates& origin) const
{
    const Sql bill = origin.Uuid.isEmpty() ? Sql("b.Bill_ID = {}", origin.Bill) : Sql("b.bill_uuid = {}", origin.Uuid);
    // The VAT of a restaurant's tax comes back with the tax, not with the lines.
    const TQuery charged = Connection().Query(
        Sql(R"(select coalesce(max(b.bill_vatval), 0) as vat, coalesce(max(if(t.havetax = 'Y', t.bill_taxvatval, 0)), 0)
                      as tax
               from {} b left join {} t on t.Bill_id = b.Bill_ID
               where {})",
            GetBillTb(), GetAddTbTb(), bill));
    const Extended whole =
        charged.IsEmpty()
            ? Extended(0)
            : RoundExt(charged["vat"].AsFloat() - (FOriginTaxes.empty() ? 0 : Round(charged["tax"].AsFloat())));
    const TQuery lines = Connection().Query(Sql(R"(select d.bd_vatper, sum(d.bd_vatval) as vat,
                                                         sum(d.bd_curvat) as booked,
                                                         sum(d.bd_curvat is null) as unknown
                                                  from {} d join {} b on b.Bill_ID = d.Bill_ID
                                                  where {} and d.Process_Material_ID != 0 and d.Process_Id = 0
                                                        and d.Price != 0
                                                  group by d.bd_vatper order by d.bd_vatper)",
                                                GetBillDetTb(), GetBillTb(), bill));
    std::map<Extended, Extended> raw, booked;
    Extended sum = 0, shared = 0;
    bool known = true;
    for (const Row& row : lines) {
        raw[row["bd_vatper"].AsFloat()] = row["vat"].AsFloat();
        booked[row["bd_vatper"].AsFloat()] = RoundExt(row["booked"].AsFloat());
        sum += row["vat"].AsFloat();
        shared += row["booked"].AsFloat();
        known = known && row["unknown"].AsInteger() == 0;
    }
    if (known && !booked.empty() && RoundExt(shared - whole) == 0 &&
        std::ranges::all_of(booked,
                            [this](const auto& rate) { return RoundExt(rate.second - Round(rate.second)) == 0; }))
        return booked;
    booked.clear();
    Extended left = whole;
    for (auto rate = raw.begin(); rate != raw.end(); ++rate) {
        const Extended part = std::next(rate) == raw.end() ? left : sum == 0 ? 0 : Round(whole * rate->second / sum);
        left = RoundExt(left - part);
        booked[rate->first] = part;
    }
    return booked;
}

// What the returns of each origin before this one took of its lines at each rate, at their prices after their own
// discounts and additions: all of them, for a return not yet stored.
void TBC_bill::TakeRatesOfOrigins(std::vector<OriginRates> rates, TakenFrom from)
{
    const auto at = [](const std::map<Extended, Extended>& values, Extended rate) {
        const auto found = values.find(rate);
        return found == values.end() ? Extended(0) : found->second;
    };
    for (OriginRates& origin : rates) {
        const std::map<Extended, Extended> takenByAll = std::move(origin.Taken);
        origin.Taken.clear();
        origin.Sale = origin.Uuid.isEmpty()
                          ? Connection().RunSelect(
                                Sql("select bill_uuid from {} where Bill_ID = {}", GetBillTb(), origin.Bill), QString())
                          : origin.Uuid;
        const Sql uuid = Sql("{}", origin.Sale);
        // On a type without VAT its lines stand at no rate, whatever their items carry, at the prices that the sale's
        // percents are of.
        const Sql rateColumn = Sql::Trusted(TypeHasVat() ? "d.bd_vatper" : "0");
        const Sql own = TypeHasVat() ? Sql("- d.MatDiscount + d.MatAdd - {}",
                                           Sql::Trusted(Options().EnableBillDbDiscount ? "d.MatDiscount2" : "0"))
                                     : Sql();
        // A return of a sale whose prices include the VAT, on a type that adds it on top, holds the sale's lines at
        // their prices without it, and its shares of the discount and the addition so, their VAT in its lines' VAT.
        // Each return counts what the others of the other kind took and carry in the form of its own type.
        const bool soldIncluded = TypeHasVat() && SoldWithVatIncluded(origin);
        const bool withVatAgain = bill_type->btype_usettc && soldIncluded;
        const bool withoutVat = !bill_type->btype_usettc && soldIncluded;
        const Sql otherKind = withVatAgain
                                  ? Sql("({} and not {})", FlagIsSet("t.btype_usevat"), FlagIsSet("t.btype_usettc"))
                              : withoutVat ? FlagIsSet("t.btype_usettc")
                                           : Sql::Trusted("false");
        const Sql gross = Sql::Trusted(withVatAgain ? "1 + d.bd_vatper / 100" : "1 / (1 + d.bd_vatper / 100)");
        // A share with its VAT again is the share and its VAT, each at the cent, as a return of this kind books them.
        // The VAT that such a line booked on top of all three is its own and theirs: the addition's, or where there
        // is none the discount's, takes what the rounding of the whole leaves beside the others.
        const int cents = FSession.Functions->GetRoundPriceDigits();
        const auto partVat = [&](const char* share) {
            return Sql("round(d.{} * d.bd_vatper / 100, {})", Sql::Trusted(share), cents);
        };
        const Sql lineVat = Sql(
            "round((d.Price * d.Amount / if(ifnull(u.Ut_Equal, 0) = 0, 1, u.Ut_Equal) + (0 {})) * d.bd_vatper / 100, {})",
            own, cents);
        const auto vatAsHere = [&](const char* share) {
            if (!withVatAgain)
                return Sql("if({}, 0, d.{}vat)", otherKind, Sql::Trusted(share));
            const bool addition = std::string_view(share) == "bd_backadd";
            return Sql("if({}, if(coalesce(d.bd_backadd, 0) != 0, {}, {}), d.{}vat)", otherKind,
                       addition ? Sql("d.bd_vatval - {} + {}", lineVat, partVat("bd_backdisc")) : partVat(share),
                       addition ? Sql("0") : Sql("{} - d.bd_vatval", lineVat), Sql::Trusted(share));
        };
        const auto asHere = [&](const char* share) {
            return withVatAgain ? Sql("d.{} + if({}, {}, 0)", Sql::Trusted(share), otherKind, partVat(share))
                                : Sql("d.{} - if({}, d.{}vat, 0)", Sql::Trusted(share), otherKind, Sql::Trusted(share));
        };
        const Sql priceAsHere = Sql("if({}, {}, 1)", otherKind, gross);
        // A unit's price is at the price decimals, as a return of this kind took it.
        const Sql priceHere = withoutVat     ? Sql("if({}, round(d.Price / (1 + d.bd_vatper / 100), {}), d.Price)",
                                                   otherKind, FSession.Functions->GetRoundDigit({}))
                              : withVatAgain ? Sql("if({}, round(d.Price * (1 + d.bd_vatper / 100), {}), d.Price)",
                                                   otherKind, FSession.Functions->GetRoundDigit({}))
                                             : Sql("d.Price");
        const Sql vatCarried = Sql("d.bd_vatval + if({}, d.bd_backaddvat - d.bd_backdiscvat, 0)",
                                   withoutVat ? otherKind : Sql::Trusted("false"));
        // What the returns of the sale among `which` took at each rate, and whether any of them is in another
        // currency.
        struct Took
        {
            std::map<Extended, Extended> Taken, AtThisRate;
            bool Elsewhere = false;
        };
        const auto tookOf = [&](const Sql& which) {
            Took took;
            for (const Row& row : Connection().Query(Sql(
                     R"(select {} as bd_vatper,
                               sum(({} * d.Amount / if(ifnull(u.Ut_Equal, 0) = 0, 1, u.Ut_Equal) + (0 {}) * {}))
                                   as taken,
                               sum(({} * d.Amount / if(ifnull(u.Ut_Equal, 0) = 0, 1, u.Ut_Equal) + (0 {}) * {})
                                   * if(b.Cur_Id = {}, 1, b.Cur_Equal / {})) as at_this_rate,
                               sum(b.Cur_Id != {}) as elsewhere
                        from {} d join {} b on b.Bill_ID = d.Bill_ID
                             join bill_type t on t.BType_ID = b.Bill_Type_ID
                             left join units u on u.Ut_Id = d.Unit_ID
                        where d.bd_Ref_uuid = {} and t.WorkasResturn = 'Y' and d.Process_Material_ID != 0
                              and d.Process_Id = 0 and d.Price != 0 and {}
                        group by 1)",
                     rateColumn, priceHere, own, priceAsHere, priceHere, own, priceAsHere, FCur_Id,
                     FCur_Equal == 0 ? Extended(1) : FCur_Equal, FCur_Id, GetBillDetTb(), GetBillTb(), uuid, which))) {
                took.Taken[row["bd_vatper"].AsFloat()] = row["taken"].AsFloat();
                took.AtThisRate[row["bd_vatper"].AsFloat()] = row["at_this_rate"].AsFloat();
                took.Elsewhere = took.Elsewhere || row["elsewhere"].AsInteger() != 0;
            }
            return took;
        };
        Took before =
            tookOf(Sql("b.Bill_ID != {} {}", bill_id, SqlIf(bill_id != 0, Sql("and b.Bill_ID < {}", bill_id))));
        origin.Taken = std::move(before.Taken);
        const bool elsewhere = before.Elsewhere;
        // A return in another currency took the sale's lines at its own prices, not at those of a sale changed into
        // this currency since: at its figures it may seem to have taken all there is at a rate, and the lines of this
        // one would keep none of the discount and addition that it books. What it took is then what the sale's lines
        // hold beyond what is left of them here, as the return's values count it.
        if (from == TakenFrom::LinesLeft && elsewhere && TypeHasVat()) {
            const std::map<Extended, Extended> left = PricesOfOrigin(origin);
            origin.Taken.clear();
            for (const auto& [rate, whole] : origin.Prices)
                if (const Extended before = RoundExt(whole - at(left, rate)); before > 0)
                    origin.Taken[rate] = before;
        }
        // Stored and opened again, it took its own lines beside those before it, and those after it took theirs: what
        // came before is what all of them took less these and those. Else an unchanged save would keep other shares
        // than the save that made it. The ones after in another currency count at their rates in this one, as the
        // sale's lines stand in this currency again: at their own figures they would not be what they took of them,
        // and the figures of those before, in another currency too, are none either.
        if (from == TakenFrom::AllReturns && elsewhere && TypeHasVat() && bill_id != 0) {
            const Took after = tookOf(Sql("b.Bill_ID > {}", bill_id));
            const std::map<Extended, Extended>& later = after.Elsewhere ? after.AtThisRate : after.Taken;
            const bool saleHere =
                Connection().RunSelect(Sql("select Cur_Id from {} where bill_uuid = {}", GetBillTb(), uuid), 0) ==
                FCur_Id;
            if (!after.Elsewhere || saleHere) {
                const std::map<Extended, Extended> mine = PricesOfOrigin(origin);
                origin.Taken.clear();
                for (const auto& [rate, all] : takenByAll)
                    if (const Extended before = RoundExt(all - at(mine, rate) - at(later, rate)); before > 0)
                        origin.Taken[rate] = before;
            }
        }
        origin.TakenByOthers.clear();
        origin.VatCarried.clear();
        origin.SharesCarried.clear();
        const TQuery others = Connection().Query(Sql(
            R"(select {} as bd_vatper,
                      sum(({} * d.Amount / if(ifnull(u.Ut_Equal, 0) = 0, 1, u.Ut_Equal) + (0 {}) * {})) as taken,
                      sum({}) as vat, sum(b.Cur_Id != {}) as elsewhere, sum(d.Amount) as units,
                      sum({}) as discount, sum({}) as discount_vat,
                      sum({}) as addition, sum({}) as addition_vat,
                      sum(d.bd_backdisc is null or d.bd_backdiscvat is null or d.bd_backadd is null
                          or d.bd_backaddvat is null) as unknown,
                      coalesce(sum(d.bd_backround), 0) as rounding,
                      sum(d.bd_backround is null or coalesce(d.bd_backrounddisc, 1) != 0
                          or coalesce(d.bd_backroundadd, 1) != 0) as rounding_unknown
               from {} d join {} b on b.Bill_ID = d.Bill_ID
                    join bill_type t on t.BType_ID = b.Bill_Type_ID
                    left join units u on u.Ut_Id = d.Unit_ID
               where d.bd_Ref_uuid = {} and t.WorkasResturn = 'Y' and d.Process_Material_ID != 0 and d.Process_Id = 0
                     and d.Price != 0 and b.Bill_ID != {}
               group by 1)",
            rateColumn, priceHere, own, priceAsHere, vatCarried, FCur_Id, asHere("bd_backdisc"),
            vatAsHere("bd_backdisc"), asHere("bd_backadd"), vatAsHere("bd_backadd"), GetBillDetTb(), GetBillTb(), uuid,
            bill_id));
        origin.CarriedKnown = origin.SharesKnown = true;
        origin.RoundingByOthers = Extended(0);
        origin.Units =
            Connection().RunSelect(Sql(R"(select coalesce(sum(d.Amount), 0) from {} d join {} b on b.Bill_ID = d.Bill_ID
                   where b.bill_uuid = {} and d.Process_Material_ID != 0 and d.Process_Id = 0 and d.Price != 0)",
                                       GetBillDetTb(), GetBillTb(), uuid),
                                   Extended(0));
        origin.OfOtherVatKinds = false;
        for (const Row& kind : Connection().Query(Sql(R"(select distinct t.btype_usevat, t.btype_usettc
                        from {} d join {} b on b.Bill_ID = d.Bill_ID join bill_type t on t.BType_ID = b.Bill_Type_ID
                        where (d.bd_Ref_uuid = {} and b.Bill_ID != {}) or b.bill_uuid = {})",
                                                      GetBillDetTb(), GetBillTb(), uuid, bill_id, uuid)))
            origin.OfOtherVatKinds |= kind["btype_usevat"].AsBoolean() != bill_type->btype_usevat ||
                                      kind["btype_usettc"].AsBoolean() != bill_type->btype_usettc;
        origin.UnitsByOthers = 0;
        for (const Row& row : others) {
            origin.UnitsByOthers += row["units"].AsFloat();
            const Extended rate = row["bd_vatper"].AsFloat();
            if (row["rounding_unknown"].AsInteger() != 0)
                origin.RoundingByOthers.reset();
            else if (origin.RoundingByOthers)
                *origin.RoundingByOthers += row["rounding"].AsFloat();
            origin.TakenByOthers[rate] = row["taken"].AsFloat();
            origin.VatCarried[rate] = row["vat"].AsFloat();
            if (row["elsewhere"].AsInteger() != 0)
                origin.CarriedKnown = false;
            if (row["unknown"].AsInteger() != 0)
                origin.SharesKnown = false;
            else
                origin.SharesCarried[rate] = {.Discount = row["discount"].AsFloat(),
                                              .DiscountVat = row["discount_vat"].AsFloat(),
                                              .Addition = row["addition"].AsFloat(),
                                              .AdditionVat = row["addition_vat"].AsFloat()};
        }
    }
    (TypeHasVat() ? FOriginRates : FOriginsAtNoRate) = std::move(rates);
    FPostedByOthers.reset();
}

// Whether the lines of a return whose prices include the VAT hold those of its sale, which added the VAT on top, with
// the VAT put in: a line at its sale line's price with it says so. Returns stored before held them at the sale's prices
// without it, its VAT in their lines' VAT; they stand so: a line at a price of its sale's lines, and at no such price
// with the VAT put in, says that the return holds them so, whatever price another of its lines was given. An item sold
// at a price that is another of its prices with the VAT put in, or a price typed at that figure, is no such sign.
bool TBC_bill::LinesStateSaleWithVat(const OriginRates& origin) const
{
    const QString sale =
        origin.Uuid.isEmpty()
            ? Connection().RunSelect(Sql("select bill_uuid from {} where Bill_ID = {}", GetBillTb(), origin.Bill),
                                     QString())
            : origin.Uuid;
    std::multimap<std::pair<int, int>, Extended> soldAt;
    for (const Row& row : Connection().Query(Sql(R"(select d.Process_Material_ID, d.Unit_ID, d.Price
                                                   from {} d join {} b on b.Bill_ID = d.Bill_ID
                                                   where b.bill_uuid = {} and d.Process_Id = 0 and d.Price != 0)",
                                                 GetBillDetTb(), GetBillTb(), sale)))
        soldAt.emplace(std::pair{row[0].AsInteger(), row[1].AsInteger()}, row[2].AsFloat());
    bool withVat = false;
    for (const auto& line : *bill_detailsList) {
        if (line->Material_ID == 0 || line->ProcessParent || line->Price() == 0 ||
            (!origin.Uuid.isEmpty() && line->bd_Ref_uuid() != origin.Uuid))
            continue;
        const auto [from, to] = soldAt.equal_range({line->Material_ID, line->Unit_ID()});
        bool putIn = false, asSold = false;
        // A price that carries no VAT to put in says neither, nor one below nothing: returns stored before kept such a
        // line at its sale's price, whichever way they stated the others.
        for (auto sold = from; sold != to; ++sold)
            if (const Extended price = line->PriceWithVatOnTop(sold->second);
                sold->second > 0 && std::abs(price - sold->second) > 1e-7L) {
                putIn |= std::abs(line->Price() - price) < 1e-7L;
                asSold |= std::abs(line->Price() - sold->second) < 1e-7L;
            }
        if (asSold && !putIn)
            return false;
        withVat |= putIn;
    }
    return withVat;
}

// Whether a sale was of a type whose prices include the VAT, with its VAT charged.
bool TBC_bill::SoldWithVatIncluded(const OriginRates& origin) const
{
    if (!Options().EnableVat || Fbill_vatstat != 0)
        return false;
    const Sql bill = origin.Uuid.isEmpty() ? Sql("b.Bill_ID = {}", origin.Bill) : Sql("b.bill_uuid = {}", origin.Uuid);
    const TQuery sale = Connection().Query(Sql(R"(select b.bill_vatstat, t.btype_usettc
                                                 from {} b join bill_type t on t.BType_ID = b.Bill_Type_ID
                                                 where {})",
                                               GetBillTb(), bill));
    return !sale.IsEmpty() && sale["btype_usettc"].AsBoolean() && sale["bill_vatstat"].AsInteger() == 0;
}

bool TBC_bill::TypeHasVat() const
{
    return bill_type->btype_usettc || bill_type->btype_usevat;
}

// Whether the bill's percents are of its lines after their own discounts and additions: where the prices include the
// VAT, and on a return of sales that add it on top, whose lines carry back the shares that the sales' lines were given
// by those prices. A sale adding the VAT on top, and any bill without VAT, takes them of its lines at their prices.
bool TBC_bill::PercentsOfLinesAfterOwn() const
{
    return bill_type->btype_usettc ||
           (bill_type->btype_usevat && bill_type->WorkasResturn && BillOriginList->Count() > 0);
}

// What a line weighs in its origin's part: its net at its rate, as the origin's values were shared over the rates; on
// a type without VAT, the price that the origin's percents are of.
Extended TBC_bill::PartPriceOf(const TDc_bill_detail& line) const
{
    return TypeHasVat() ? line.NetPrice() : LineBase(line);
}

const std::vector<TBC_bill::OriginRates>& TBC_bill::OriginsAsParts() const
{
    return TypeHasVat() ? FOriginRates : FOriginsAtNoRate;
}

// A line of a return carries back, of its sale's line, what the VAT that the sale booked on it gives on all that the
// returns took of it up to this line, less what it gave on what they took before: so a line taken back in parts
// carries back, one return after the other, the VAT that it was sold with, and the last of them takes the rest. A line
// taken back whole carries its own.
Extended TBC_bill::VatOfReturnedLine(const TDc_bill_detail& line, Extended vat, Extended* saleRate) const
{
    if (!bill_type->WorkasResturn || Bill_Orgin == BillOrigin::PosBill || line.bd_Ref_uuid().isEmpty() ||
        line.Material_ID == 0 || line.ProcessParent || line.Amount() <= 0)
        return vat;
    // Where the prices include the VAT, a part of a line may come to none at the cent though the sale's line booked
    // some: it still takes what the sale's VAT gives on all returned of it, so that the last part takes the rest.
    const bool roundedAway = bill_type->btype_usettc && line.Mat_VatUsePercent && line.bd_vatper() != 0 &&
                             line.NetPrice() != 0 && Options().EnableVat && Fbill_vatstat == 0;
    if (vat == 0 && !roundedAway)
        return vat;
    // Where the VAT is added on top, a line's VAT is of its net after its share of the bill's discount and addition:
    // where the return's are its own, typed, its lines carry the VAT of their own net, not what the sales booked on
    // theirs. Opened, while it stands as it was stored, each keeps what it was stored with.
    if (line.Mat_VatUsePercent && ReturnHasFiguresOfItsOwn()) {
        if (FStoredWithFiguresOfItsOwn && KeepsReturnAsStored())
            if (const std::optional<Extended> kept = StoredVatOfReturnedLine(line))
                return *kept;
        return vat;
    }
    // A VAT of a fixed amount a unit has no rate (where the prices include it, a line shows what it comes to of its
    // price): such a line is its sale's by its item, unit and price, and its parts add up to the sale line's VAT at
    // the cent.
    const bool fixed = !line.Mat_VatUsePercent;
    const auto keyOf = [&](const TDc_bill_detail& other) {
        return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
            .arg(other.bd_Ref_uuid())
            .arg(other.Material_ID)
            .arg(other.Unit_ID())
            .arg(double(other.Price()), 0, 'f', 6)
            .arg(other.Mat_VatUsePercent ? QString::number(double(other.bd_vatper()), 'f', 6) : QStringLiteral("fixed"))
            .arg(bill_id)
            .arg(FCur_Id);
    };
    const QString key = keyOf(line);
    const auto sameAt = [&](Extended price) {
        return Sql(R"(d.Process_Material_ID = {} and d.Process_Id = 0 and d.Unit_ID = {}
                      and abs(d.Price - {}) < 0.0000005 {})",
                   line.Material_ID, line.Unit_ID(), price,
                   SqlIf(!fixed, Sql("and abs(d.bd_vatper - {}) < 0.0000005", line.bd_vatper())));
    };
    const Sql same = sameAt(line.Price());
    auto found = FReturnedLines.find(key);
    if (found == FReturnedLines.end() && bill_type->btype_usettc)
        if (std::optional<ReturnedLine> ofSale = ReturnedLineOfSaleWithVatOnTop(line, sameAt))
            found = FReturnedLines.emplace(key, ofSale).first;
    if (found == FReturnedLines.end()) {
        // Where the VAT is added on top, a fixed amount was charged at what the sale booked of its VAT, the bill's
        // rounding with it; where the prices include it, what the sale booked holds the discount's and the addition's
        // VAT too, which come back with them.
        const TQuery sold =
            Connection().Query(Sql(R"(select sum(d.Amount) as sold, sum(d.bd_vatval) as vat, min(d.bd_vatper) as low,
                          max(d.bd_vatper) as high, max(b.Cur_Id) as cur,
                          sum(d.bd_bookvat / if(b.Cur_Equal = 0, 1, b.Cur_Equal)) as booked,
                          sum(d.Price * d.Amount / if(ifnull(u.Ut_Equal, 0) = 0, 1, u.Ut_Equal) - d.MatDiscount
                              + d.MatAdd - {}) as net
                   from {} d join {} b on b.Bill_ID = d.Bill_ID left join units u on u.Ut_Id = d.Unit_ID
                   where b.bill_uuid = {} and {})",
                                   Sql::Trusted(Options().EnableBillDbDiscount ? "d.MatDiscount2" : "0"),
                                   GetBillDetTb(), GetBillTb(), line.bd_Ref_uuid(), same));
        // All the other returns, those stored after this one too: a return changed after later ones takes what is
        // left of the line's VAT given what they carry.
        const TQuery taken =
            Connection().Query(Sql(R"(select sum(d.Amount) as taken, sum(d.bd_vatval) as carried,
                          ifnull(sum(b.Cur_Id != {}), 0) as elsewhere
                   from {} d join {} b on b.Bill_ID = d.Bill_ID
                        join bill_type t on t.BType_ID = b.Bill_Type_ID
                   where d.bd_Ref_uuid = {} and t.WorkasResturn = 'Y' and b.Bill_ID != {} and {})",
                                   FCur_Id, GetBillDetTb(), GetBillTb(), line.bd_Ref_uuid(), bill_id, same));
        std::optional<ReturnedLine> returned;
        if (!sold.IsEmpty() && sold["sold"].AsFloat() > 0) {
            returned = ReturnedLine{.Sold = sold["sold"].AsFloat(),
                                    .Vat = !fixed                    ? sold["vat"].AsFloat()
                                           : bill_type->btype_usettc ? Round(sold["vat"].AsFloat())
                                                                     : Round(sold["booked"].AsFloat()),
                                    .Taken = taken.IsEmpty() ? Extended(0) : taken["taken"].AsFloat(),
                                    .Net = sold["net"].AsFloat(),
                                    .Carried = taken.IsEmpty() ? Extended(0) : taken["carried"].AsFloat(),
                                    .CarriedKnown = taken.IsEmpty() || taken["elsewhere"].AsInteger() == 0,
                                    .Elsewhere = sold["cur"].AsInteger() != FCur_Id};
            if (sold["low"].AsFloat() == sold["high"].AsFloat())
                returned->Rate = sold["low"].AsFloat();
        }
        found = FReturnedLines.emplace(key, returned).first;
    }
    // A sale changed into another currency since, or repriced so that no line of it stands at this line's price, holds
    // its lines at figures that are not this return's: a line neither stands beside them nor takes a part of their
    // VAT. One stored that keeps its quantity and its price keeps what it was stored with; any other carries the VAT
    // of its own net.
    if (!found->second || found->second->Elsewhere) {
        if (const std::optional<Extended> kept = StoredVatOfReturnedLine(line, true))
            return *kept;
        return vat;
    }
    const ReturnedLine& sale = *found->second;
    if (sale.NetOfSale)
        return VatBesideNetOfSale(line, sale, vat);
    if (saleRate && sale.Rate)
        *saleRate = *sale.Rate;
    // What the lines of this return before this one took of it.
    Extended before = sale.Taken;
    for (const auto& other : *bill_detailsList) {
        if (other.get() == &line)
            break;
        if (!other->ProcessParent && other->Material_ID == line.Material_ID &&
            other->bd_Ref_uuid() == line.bd_Ref_uuid() && keyOf(*other) == key)
            before += other->Amount();
    }
    const Extended mine = line.Amount();
    constexpr Extended leeway = 1e-9L;
    if (before + mine > sale.Sold + leeway)
        return vat;
    const bool whole = before < leeway && mine >= sale.Sold - leeway;
    // Taken back whole, the line carries the VAT that it was sold with where it comes back at what it was sold for, its
    // own discount and addition too, and with its sale's share of the bill's: worked out again, the share at the cent
    // would move its VAT by a fraction of a cent.
    const Extended halfCent = std::pow(10.0L, -FSession.Functions->GetRoundPriceDigits()) / 2;
    if (whole && (std::abs(line.NetPrice() - sale.Net) >= halfCent ||
                  !(FAdjustmentsFollowOrigins || (FBillDiscount == 0 && FBillAdd == 0))))
        return vat;
    // A part of a line given a discount or an addition of its own beyond its part of the sale's line carries the VAT of
    // its own net, stored or not: the sale's VAT was of other figures. Where the sale has several such lines at other
    // nets a unit, a part has no one share of their net to stand beside, and takes its part of their VAT.
    const auto oneNetAUnit = [&] {
        const TQuery units =
            Connection().Query(Sql(R"(select ifnull(max(u.net) - min(u.net), 0) as spread from
                     (select (d.Price * d.Amount / if(ifnull(n.Ut_Equal, 0) = 0, 1, n.Ut_Equal) - d.MatDiscount
                              + d.MatAdd - {}) / d.Amount as net
                      from {} d join {} b on b.Bill_ID = d.Bill_ID left join units n on n.Ut_Id = d.Unit_ID
                      where b.bill_uuid = {} and d.Amount > 0 and {}) u)",
                                   Sql::Trusted(Options().EnableBillDbDiscount ? "d.MatDiscount2" : "0"),
                                   GetBillDetTb(), GetBillTb(), line.bd_Ref_uuid(), same));
        return units.IsEmpty() || std::abs(units["spread"].AsFloat()) * mine < halfCent;
    };
    if (!whole && std::abs(line.NetPrice() - sale.Net * mine / sale.Sold) >= 2 * halfCent - leeway && oneNetAUnit())
        return vat;
    // A stored line that keeps its quantity and its price keeps what it was stored with, as its postings do; where the
    // VAT is added on top, also nothing, once it was stored with its shares at the rates under the same VAT state: its
    // share of the sale's rounding was stored beside it.
    // Stored with figures of its own, a line carries the VAT of its net as it was then: once its figures follow its
    // sales again, it takes what they booked. One opened is taken for such until it is known to follow its sales:
    // found to follow them while it stands as stored, it keeps what it was stored with.
    if (!(FStoredWithFiguresOfItsOwn && line.Mat_VatUsePercent) || FollowsSalesAsStored())
        if (const std::optional<Extended> kept = StoredVatOfReturnedLine(line))
            return *kept;
    if (whole)
        return sale.Vat;
    const auto upTo = [&](Extended taken) {
        if (taken < leeway)
            return Extended(0);
        return taken >= sale.Sold - leeway ? sale.Vat : Round(sale.Vat * taken / sale.Sold);
    };
    // The first of its lines here also takes what the others leave of the VAT that the sale's share gives on all that
    // they took: nothing where each took its part after those before it.
    const Extended left = before == sale.Taken && sale.CarriedKnown ? RoundExt(upTo(sale.Taken) - sale.Carried) : 0;
    return RoundExt(upTo(before + mine) - upTo(before) + left);
}

// A line of a return whose prices include the VAT, taken from a sale that added it on top: the sale's lines of its
// item and unit whose price with the VAT put in is this line's. Nothing where there are none, or where the sale did
// not add the VAT on top, or is in another currency.
std::optional<TBC_bill::ReturnedLine>
TBC_bill::ReturnedLineOfSaleWithVatOnTop(const TDc_bill_detail& line, const std::function<Sql(Extended)>& sameAt) const
{
    if (!Options().EnableVat || Fbill_vatstat != 0 || !SoldWithVatOnTopOnly({.Uuid = line.bd_Ref_uuid()}))
        return std::nullopt;
    const std::optional<Extended> soldAt = SoldAtWithoutVat(line);
    if (!soldAt)
        return std::nullopt;
    const TQuery sold = Connection().Query(Sql(R"(select sum(d.Amount) as sold, sum(d.bd_vatval) as vat,
                          sum(d.Price * d.Amount / if(ifnull(u.Ut_Equal, 0) = 0, 1, u.Ut_Equal) - d.MatDiscount
                              + d.MatAdd - {}) as net
                   from {} d join {} b on b.Bill_ID = d.Bill_ID left join units u on u.Ut_Id = d.Unit_ID
                   where b.bill_uuid = {} and {})",
                                               Sql::Trusted(Options().EnableBillDbDiscount ? "d.MatDiscount2" : "0"),
                                               GetBillDetTb(), GetBillTb(), line.bd_Ref_uuid(), sameAt(*soldAt)));
    const TQuery taken = Connection().Query(
        Sql(R"(select sum(d.Amount) as taken, ifnull(sum(b.Cur_Id != {}), 0) as elsewhere
                   from {} d join {} b on b.Bill_ID = d.Bill_ID join bill_type t on t.BType_ID = b.Bill_Type_ID
                   where d.bd_Ref_uuid = {} and t.WorkasResturn = 'Y' and b.Bill_ID != {} and {})",
            FCur_Id, GetBillDetTb(), GetBillTb(), line.bd_Ref_uuid(), bill_id, sameAt(line.Price())));
    if (sold.IsEmpty() || sold["sold"].AsFloat() <= 0 || (!taken.IsEmpty() && taken["elsewhere"].AsInteger() != 0))
        return std::nullopt;
    return ReturnedLine{.Sold = sold["sold"].AsFloat(),
                        .Vat = sold["vat"].AsFloat(),
                        .Taken = taken.IsEmpty() ? Extended(0) : taken["taken"].AsFloat(),
                        .Net = sold["net"].AsFloat(),
                        .NetOfSale = true};
}

namespace {

// Of a line, the price of its sale's lines of its item and unit that, with the VAT put in on top, is its price; nothing
// where none is.
std::optional<Extended> PriceOfSaleBelow(const TBC_bill& bill, const TDc_bill_detail& line)
{
    std::optional<Extended> soldAt;
    for (const Row& row :
         bill.Connection().Query(Sql(R"(select distinct d.Price from {} d join {} b on b.Bill_ID = d.Bill_ID
                                   where b.bill_uuid = {} and b.Cur_Id = {} and d.Process_Material_ID = {}
                                         and d.Process_Id = 0 and d.Unit_ID = {} and d.Price != 0)",
                                     bill.GetBillDetTb(), bill.GetBillTb(), line.bd_Ref_uuid(), bill.cur_id(),
                                     line.Material_ID, line.Unit_ID())))
        if (const Extended price = row[0].AsFloat();
            std::abs(line.PriceWithVatOnTop(price) - line.Price()) < 1e-7L && std::abs(price - line.Price()) > 1e-7L)
            soldAt = price;
    return soldAt;
}

}  // namespace

// Of a line whose price includes the VAT, the price of its sale's lines of its item and unit that, with the VAT put in
// on top, is its price; nothing where none is.
std::optional<Extended> TBC_bill::SoldAtWithoutVat(const TDc_bill_detail& line) const
{
    // Nor where the return holds its sale's prices as they were sold: that price is then one of its own.
    if (!LinesStateSaleWithVat({.Uuid = line.bd_Ref_uuid()}))
        return std::nullopt;
    return PriceOfSaleBelow(*this, line);
}

// Such a line gives back its part of what its sale's lines were sold for, the last part what is left of it: its VAT
// is what it comes to beyond that, the rounding of its price with it. A line whose own discount or addition take it
// beyond the rounding carries the VAT of its own figures.
Extended TBC_bill::VatBesideNetOfSale(const TDc_bill_detail& line, const ReturnedLine& sale, Extended vat) const
{
    // A stored line that keeps its quantity and its price keeps what it was stored with, as its postings do.
    if (!(FStoredWithFiguresOfItsOwn && line.Mat_VatUsePercent) || FollowsSalesAsStored())
        if (const std::optional<Extended> kept = StoredVatOfReturnedLine(line))
            return *kept;
    constexpr Extended leeway = 1e-9L;
    Extended before = sale.Taken;
    for (const auto& other : *bill_detailsList) {
        if (other.get() == &line)
            break;
        if (!other->ProcessParent && other->Material_ID == line.Material_ID &&
            other->bd_Ref_uuid() == line.bd_Ref_uuid() && other->Unit_ID() == line.Unit_ID() &&
            std::abs(other->Price() - line.Price()) < 1e-7L)
            before += other->Amount();
    }
    const Extended mine = line.Amount();
    if (before + mine > sale.Sold + leeway)
        return vat;
    const auto upTo = [&](Extended taken, Extended whole) {
        if (taken < leeway)
            return Extended(0);
        return taken >= sale.Sold - leeway ? whole : Round(whole * taken / sale.Sold);
    };
    // Of a sale without a discount or an addition, its lines' VAT is their own: the line takes back its part of it, and
    // the last of them the rest of what they booked beside the price's rounding.
    if (OfSalesWithoutAdjustments())
        return RoundExt(upTo(before + mine, sale.Vat) - upTo(before, sale.Vat));
    const Extended net = RoundExt(upTo(before + mine, sale.Net) - upTo(before, sale.Net));
    const Extended given = line.NetPrice();
    const Extended withVat = line.PriceWithVatOnTop(net);
    const Extended cent = std::pow(10.0L, -FSession.Functions->GetRoundPriceDigits());
    if (std::abs(given - withVat) > cent * (mine + 1) || given <= net)
        return vat;
    // At a rate, the VAT of its part of the sale's net, as the sale's lines came to it on their own: the rounding of
    // the price with the VAT is the price's.
    if (line.Mat_VatUsePercent && line.bd_vatper() > 0) {
        const Extended own = Round(sale.Net * line.bd_vatper() / 100);
        return RoundExt(upTo(before + mine, own) - upTo(before, own));
    }
    return RoundExt(given - net);
}

// Whether a return opened again, taken for one stored with figures of its own until its sales were read, was found to
// follow them with both its figures, and stands as it was stored.
bool TBC_bill::FollowsSalesAsStored() const
{
    return FStoredWithFiguresOfItsOwn && FAdjustmentsFollowOrigins && !ReturnHasFiguresOfItsOwn() &&
           KeepsReturnAsStored();
}

// What a stored line of a return was stored with, where it keeps its quantity and its price. A line just loaded still
// names the sale's line that it came from: it keeps that line's VAT only while its own discount and addition stand as
// that line's too.
std::optional<Extended> TBC_bill::StoredVatOfReturnedLine(const TDc_bill_detail& line, bool ownAsStored) const
{
    const Extended discount2 = Options().EnableBillDbDiscount ? line.MatDiscount2() : 0;
    if (line.Bill_Detail_ID == 0)
        return std::nullopt;
    const bool fixed = !line.Mat_VatUsePercent;
    auto stored = FStoredReturnedLines.find(line.Bill_Detail_ID);
    if (stored == FStoredReturnedLines.end()) {
        const TQuery row = Connection().Query(
            Sql("select d.Amount, d.Price, d.bd_vatval, d.bd_backdisc is not null and b.bill_vatstat = {} as known, "
                "d.MatDiscount + {} - d.MatAdd as own, d.Bill_ID = {} as here "
                "from {} d join {} b on b.Bill_ID = d.Bill_ID where d.Bill_Detail_ID = {} and {}",
                Fbill_vatstat, Sql::Trusted(Options().EnableBillDbDiscount ? "d.MatDiscount2" : "0"), bill_id,
                GetBillDetTb(), GetBillTb(), line.Bill_Detail_ID,
                Sql(R"(d.Process_Material_ID = {} and d.Unit_ID = {} {})", line.Material_ID, line.Unit_ID(),
                    SqlIf(!fixed, Sql("and abs(d.bd_vatper - {}) < 0.0000005", line.bd_vatper())))));
        std::optional<StoredReturnedLine> kept;
        if (!row.IsEmpty())
            kept = StoredReturnedLine{.Amount = row["Amount"].AsFloat(),
                                      .Price = row["Price"].AsFloat(),
                                      .Vat = row["bd_vatval"].AsFloat(),
                                      .Own = row["own"].AsFloat(),
                                      .Known = row["known"].AsInteger() != 0,
                                      .Here = row["here"].AsInteger() != 0};
        stored = FStoredReturnedLines.emplace(line.Bill_Detail_ID, kept).first;
    }
    constexpr Extended leeway = 1e-9L;
    if (stored->second && std::abs(stored->second->Amount - line.Amount()) < leeway &&
        std::abs(stored->second->Price - line.Price()) < 0.0000005L &&
        ((!ownAsStored && stored->second->Here) ||
         std::abs(stored->second->Own - (line.MatDiscount() + discount2 - line.MatAdd())) < 0.0000005L) &&
        (stored->second->Vat != 0 || (stored->second->Known && !bill_type->btype_usettc)))
        return stored->second->Vat;
    return std::nullopt;
}

// Neither a figure typed on the return, nor a table's tax of its own, is any share of its sales' lines; nor is one of
// a taxed sale whose lines carry the charges by weight, as they were stored before; nor is what a sale in another
// currency, or a line stored before the lines kept what they booked, gives. Beside lines of no sale, the sales' lines
// keep the shares that the return carries of them.
std::map<const TDc_bill_detail*, std::pair<Extended, Extended>>
TBC_bill::RestBookedOfReturnedLines(bool inBillsCurrency, bool ofSalesWithoutAdjustments) const
{
    std::map<const TDc_bill_detail*, std::pair<Extended, Extended>> rest;
    if (!bill_type->WorkasResturn || Bill_Orgin == BillOrigin::PosBill ||
        (ofSalesWithoutAdjustments ? FAdjustmentsFollowOrigins || !OfSalesWithoutAdjustments()
                                   : !FAdjustmentsFollowOrigins) ||
        ReturnHasFiguresOfItsOwn() ||
        (AddTbInfo.havetax && (FOriginTaxes.empty() || !OriginsCarryChargesByPrice(false))) ||
        (FStoredReturn && !(FStoredReturn->Follows.first && FStoredReturn->Follows.second)))
        return rest;
    // Lines of no sale take what the return books beside its sales' shares: the sales' lines keep those shares. Without
    // VAT the sales are parts at no rate; of sales without a discount or an addition, each line's own sale.
    const std::vector<OriginRates>& sales = OriginsAsParts();
    for (const auto& line : *bill_detailsList)
        if (line->Material_ID != 0 && !line->ProcessParent && line->TotalPrice() != 0 &&
            (ofSalesWithoutAdjustments
                 ? line->bd_Ref_uuid().isEmpty()
                 : std::ranges::find(sales, line->bd_Ref_uuid(), &OriginRates::Sale) == sales.end()) &&
            std::ranges::find(FGoneOrigins, line->bd_Ref_uuid(), &OriginPart::Uuid) == FGoneOrigins.end())
            return rest;
    const Sql discount2 = Sql::Trusted(Options().EnableBillDbDiscount ? "d.MatDiscount2" : "0");
    // The lines here of one sale's lines, as a line's VAT finds them.
    std::map<QString, std::vector<const TDc_bill_detail*>> groups;
    for (const auto& line : *bill_detailsList)
        if (line->Material_ID != 0 && !line->ProcessParent && line->Amount() > 0 && !line->bd_Ref_uuid().isEmpty())
            groups[QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(line->bd_Ref_uuid())
                       .arg(line->Material_ID)
                       .arg(line->Unit_ID())
                       .arg(double(line->Price()), 0, 'f', 6)
                       .arg(line->Mat_VatUsePercent ? QString::number(double(line->bd_vatper()), 'f', 6)
                                                    : QStringLiteral("fixed"))]
                .push_back(line.get());
    const Extended halfCent = std::pow(10.0L, -FSession.Functions->GetRoundPriceDigits()) / 2;
    for (const auto& [key, lines] : groups) {
        const TDc_bill_detail& first = *lines.front();
        const auto sameAt = [&](Extended price) {
            return Sql(R"(d.Process_Material_ID = {} and d.Process_Id = 0 and d.Unit_ID = {}
                          and abs(d.Price - {}) < 0.0000005 {})",
                       first.Material_ID, first.Unit_ID(), price,
                       SqlIf(first.Mat_VatUsePercent, Sql("and abs(d.bd_vatper - {}) < 0.0000005", first.bd_vatper())));
        };
        const Sql same = sameAt(first.Price());
        // Lines of a sale that added the VAT on top hold its prices with the VAT put in. So do those of a return
        // worked out anew, as it states them so, where a line of no VAT at a half cent beside them reads as one held
        // at its sale's price (oil at 2.995 comes to 3.00 with its VAT of nothing put in): a stored one stands as it
        // was read.
        const bool anew = ofSalesWithoutAdjustments && !RoundingsStandAsStored();
        Extended soldAt = 0;
        const bool atSoldPrice = [&] {
            if (!bill_type->btype_usettc || !SoldWithVatOnTopOnly({.Uuid = first.bd_Ref_uuid()}))
                return false;
            std::optional<Extended> at = SoldAtWithoutVat(first);
            if (!at && anew && first.Mat_VatUsePercent && first.bd_vatper() > 0)
                at = PriceOfSaleBelow(*this, first);
            if (at)
                soldAt = *at;
            return at.has_value();
        }();
        // All of them are in the bill's currency: in it, the sales' lines and the other returns' keep what they
        // booked there, whatever their rates.
        const Sql booked =
            Sql::Trusted(inBillsCurrency ? R"(ifnull(sum(d.bd_curnet), 0) as net, ifnull(sum(d.bd_curvat), 0) as vat)"
                                         : R"(ifnull(sum(d.bd_booknet / if(b.Cur_Equal = 0, 1, b.Cur_Equal)), 0) as net,
                                                 ifnull(sum(d.bd_bookvat / if(b.Cur_Equal = 0, 1, b.Cur_Equal)), 0) as vat)");
        const Sql sums = Sql(R"(count(*) as counted, ifnull(sum(d.Amount), 0) as units,
                                ifnull(sum(d.Mat_Gift), 0) as gifts, ifnull(sum(b.Cur_Id != {}), 0) as elsewhere,
                                ifnull(sum(d.bd_booknet is null or d.bd_bookvat is null), 0) as unknown, {},
                                ifnull(sum(d.Price * d.Amount / if(ifnull(u.Ut_Equal, 0) = 0, 1, u.Ut_Equal)
                                           - d.MatDiscount + d.MatAdd - {}), 0) as value)",
                             FCur_Id, booked, discount2);
        const TQuery sold = Connection().Query(Sql(R"(select {} from {} d join {} b on b.Bill_ID = d.Bill_ID
                                                      left join units u on u.Ut_Id = d.Unit_ID
                                                      where b.bill_uuid = {} and {})",
                                                   sums, GetBillDetTb(), GetBillTb(), first.bd_Ref_uuid(),
                                                   atSoldPrice ? sameAt(soldAt) : same));
        // The other returns took back lines of these at this price. Those that add the VAT on top, of a sale that
        // added it so, took them at the sale's price: where with them these lines take back the rest of the sale's
        // lines, they count too, their value with the VAT put in as on these lines (tea 3 x 8.875 and oil 2.995,
        // 33.61, two teas back on top at 10.21 and 10.20: the rest gives back 13.20, not its prices' 13.21). Beside a
        // part of the sale's lines they stay apart, as the part's VAT rounds on its own units.
        const auto takenAt = [&](const Sql& lines) {
            return Connection().Query(Sql(R"(select {} from {} d join {} b on b.Bill_ID = d.Bill_ID
                                                       join bill_type t on t.BType_ID = b.Bill_Type_ID
                                                       left join units u on u.Ut_Id = d.Unit_ID
                                                       where d.bd_Ref_uuid = {} and t.WorkasResturn = 'Y'
                                                             and b.Bill_ID != {} and {})",
                                          sums, GetBillDetTb(), GetBillTb(), first.bd_Ref_uuid(), bill_id, lines));
        };
        // Of a sale whose prices include the VAT, those that add it on top took them back at its price without the
        // VAT, a unit at the cent: with them these lines take back the rest too, at what the sale's lines booked less
        // what all the others booked (tea 3 x 8.875 at 15 %, 26.62, a tea back on top and one on each kind: the last,
        // including it, gave back 8.87 or 8.88, not the 8.86 left).
        const bool onTop = anew && !atSoldPrice && bill_type->btype_usettc && first.Mat_VatUsePercent &&
                           first.bd_vatper() > 0 && SoldWithVatIncluded({.Uuid = first.bd_Ref_uuid()});
        const Extended onTopAt =
            onTop ? FSession.Functions->RoundVal(first.Price() / (1 + first.bd_vatper() / 100)) : Extended(0);
        const TQuery taken = takenAt(same);
        const std::optional<TQuery> takenOnTop =
            (atSoldPrice && anew) || onTop
                ? std::optional(takenAt(Sql("{} and {} and not {}", sameAt(onTop ? onTopAt : soldAt),
                                            FlagIsSet(Sql("t.btype_usevat")), FlagIsSet(Sql("t.btype_usettc")))))
                : std::nullopt;
        if (sold.IsEmpty() || taken.IsEmpty() || sold["counted"].AsInteger() == 0 ||
            sold["elsewhere"].AsInteger() != 0 || taken["elsewhere"].AsInteger() != 0 ||
            sold["unknown"].AsInteger() != 0 || taken["unknown"].AsInteger() != 0 ||
            (takenOnTop && (takenOnTop->IsEmpty() || (*takenOnTop)["elsewhere"].AsInteger() != 0 ||
                            (*takenOnTop)["unknown"].AsInteger() != 0)))
            continue;
        Extended units = 0, gifts = 0, value = 0;
        for (const TDc_bill_detail* line : lines) {
            units += line->Amount();
            gifts += line->Mat_Gift();
            value += line->NetPrice();
        }
        // All that is left of them comes back here, at what they were sold for.
        const Extended soldUnits = sold["units"].AsFloat();
        const auto equal = [](Extended a, Extended b) {
            return std::abs(a - b) < 1e-9L * std::max<Extended>(1, std::abs(b));
        };
        const bool withOnTop =
            takenOnTop && equal(units + taken["units"].AsFloat() + (*takenOnTop)["units"].AsFloat(), soldUnits);
        const auto takenSum = [&](const char* name, Extended onTopScale = 1) {
            return taken[name].AsFloat() + (withOnTop ? (*takenOnTop)[name].AsFloat() * onTopScale : Extended(0));
        };
        const Extended onTopScale = atSoldPrice ? first.Price() / soldAt
                                    : onTop     ? first.Price() / onTopAt
                                                : Extended(1);
        // So with the VAT put in, within the rounding of each unit's price.
        const Extended soldValue = sold["value"].AsFloat() * (atSoldPrice ? first.Price() / soldAt : Extended(1));
        const Extended takenUnits = takenSum("units");
        const Extended takenGifts = takenSum("gifts");
        // Of a sale that added the VAT on top, lines that take back part of its lines, in the bill's currency, give
        // back their units' part of what those booked, at the cent, less what the returns before took: their prices
        // with the VAT put in, a unit at the cent, come to less (400 teas sold at 35.50 and 15 % come back at 40.82 a
        // unit, 16,328.00 of the 16,330.00 that they were charged).
        const bool part = ofSalesWithoutAdjustments && atSoldPrice && inBillsCurrency && soldUnits > 0 &&
                          units + takenUnits < soldUnits && !equal(units + takenUnits, soldUnits) && gifts == 0 &&
                          takenGifts == 0 && sold["gifts"].AsFloat() == 0;
        const Extended share = part ? (units + takenUnits) / soldUnits : Extended(1);
        const Extended leeway =
            atSoldPrice || (onTop && withOnTop) ? halfCent * ((part ? units + takenUnits : soldUnits) + 1) : halfCent;
        if ((!part && !equal(units + takenUnits, soldUnits)) || !equal(gifts + takenGifts, sold["gifts"].AsFloat()) ||
            std::abs(value + takenSum("value", onTopScale) - soldValue * share) >= leeway)
            continue;
        const auto upTo = [&](Extended booked) { return part ? Round(booked * share) : booked; };
        const Extended net = upTo(sold["net"].AsFloat()) - takenSum("net");
        const Extended vat = upTo(sold["vat"].AsFloat()) - takenSum("vat");
        if (value >= 0 ? net < 0 : net > 0)
            continue;
        // Several lines here of them weigh by their units.
        Extended givenNet = 0, givenVat = 0;
        for (const TDc_bill_detail* line : lines) {
            const Extended part = line->Amount() / units;
            const bool last = line == lines.back();
            rest[line] = {last ? net - givenNet : net * part, last ? vat - givenVat : vat * part};
            givenNet += rest[line].first;
            givenVat += rest[line].second;
        }
    }
    return rest;
}

// A return of sales that had neither a discount nor an addition, with none of its own, carries no share of theirs to
// follow: its lines that take back the rest of their sales' lines still book what those booked.
bool TBC_bill::OfSalesWithoutAdjustments() const
{
    // The table's charges that a return of taxed sales gives back stand on the addition's side, but are no addition:
    // its sales' lines booked them beside their prices.
    const bool taxed = !FOriginTaxes.empty();
    if (FBillDiscount != 0 || FBillDiscountPercent != 0 ||
        (taxed ? RoundExt(FBillAdd - ChargesInAddition()) != 0 : FBillAdd != 0 || FBillAddPercent != 0))
        return false;
    QStringList sales;
    for (const auto& line : *bill_detailsList)
        if (line->Material_ID != 0 && !line->bd_Ref_uuid().isEmpty() && !sales.contains(line->bd_Ref_uuid()))
            sales << line->bd_Ref_uuid();
    if (sales.isEmpty())
        return false;
    // The bill's discount and addition stand in its postings, not beside its lines: its lines booked, in its currency,
    // what they are priced at, but for its rounding.
    const Sql discount2 = Sql::Trusted(Options().EnableBillDbDiscount ? "d.MatDiscount2" : "0");
    const Extended halfCent = std::pow(10.0L, -FSession.Functions->GetRoundPriceDigits()) / 2;
    for (const QString& sale : sales) {
        const TQuery sold = Connection().Query(
            Sql(R"(select count(*) as counted, ifnull(sum(d.bd_curnet is null or d.bd_curvat is null), 0) as unknown,
                          ifnull(sum(d.bd_curnet + d.bd_curvat), 0) as booked, ifnull(sum(d.bd_curnet), 0) as net,
                          ifnull(sum(d.Price * d.Amount / if(ifnull(u.Ut_Equal, 0) = 0, 1, u.Ut_Equal)
                                     - d.MatDiscount + d.MatAdd - {}), 0) as value
                   from {} d join {} b on b.Bill_ID = d.Bill_ID left join units u on u.Ut_Id = d.Unit_ID
                   where b.bill_uuid = {} and d.Process_Id = 0 and d.Process_Material_ID > 0)",
                discount2, GetBillDetTb(), GetBillTb(), sale));
        // A sale that added the VAT on top, taken back with it in the prices, booked its lines' net at their prices.
        const bool onTop = bill_type->btype_usettc && SoldWithVatOnTopOnly({.Uuid = sale});
        // Of a taxed sale, its lines booked its charges beside their prices, the VAT of its tax with their VAT.
        Extended charges = 0;
        if (taxed) {
            const auto tax = std::ranges::find(FOriginTaxes, sale, &OriginTax::Uuid);
            if (tax == FOriginTaxes.end())
                return false;
            charges = tax->Tax + tax->ClassTax + tax->OverCharge + (onTop ? 0 : tax->Vat);
        }
        if (sold.IsEmpty() || sold["counted"].AsInteger() == 0 || sold["unknown"].AsInteger() != 0 ||
            std::abs(sold[onTop ? "net" : "booked"].AsFloat() - charges - sold["value"].AsFloat()) >= halfCent)
            return false;
    }
    return true;
}

// What comes back of a sale's line takes back its share of what the sale booked for its insurer, whatever the return's
// type would work out of its percent: a sale taken back whole leaves nothing with the insurer. A stored line that keeps
// its quantity, its price, its percent and its bill's insurer keeps what it was stored with.
std::optional<Extended> TBC_bill::InsuranceOfReturnedLine(const TDc_bill_detail& line) const
{
    if (!bill_type->WorkasResturn || !bill_type->BType_ThereIsINsurance || line.bd_Ref_uuid().isEmpty() ||
        line.Material_ID == 0 || line.ProcessParent || line.Amount() <= 0 || line.bd_insurper() == 0)
        return std::nullopt;
    constexpr Extended leeway = 1e-9L;
    if (line.Bill_Detail_ID != 0) {
        auto stored = FStoredReturnedInsurance.find(line.Bill_Detail_ID);
        if (stored == FStoredReturnedInsurance.end()) {
            const TQuery row = Connection().Query(Sql(R"(select d.Amount, d.Price, d.bd_insurper, d.bd_insurval,
                              ifnull(b.bill_inscomp_id, 0) as insurer
                       from {} d join {} b on b.Bill_ID = d.Bill_ID join bill_type t on t.BType_ID = b.Bill_Type_ID
                       where d.Bill_Detail_ID = {} and d.Bill_ID = {} and t.WorkasResturn = 'Y')",
                                                      GetBillDetTb(), GetBillTb(), line.Bill_Detail_ID, bill_id));
            std::optional<std::array<Extended, 5>> kept;
            if (!row.IsEmpty())
                kept = std::array<Extended, 5>{row["Amount"].AsFloat(), row["Price"].AsFloat(),
                                               row["bd_insurper"].AsFloat(), row["bd_insurval"].AsFloat(),
                                               Extended(row["insurer"].AsInteger())};
            stored = FStoredReturnedInsurance.emplace(line.Bill_Detail_ID, kept).first;
        }
        if (const auto& kept = stored->second;
            kept && std::abs((*kept)[0] - line.Amount()) < leeway && std::abs((*kept)[1] - line.Price()) < 0.0000005L &&
            std::abs((*kept)[2] - line.bd_insurper()) < leeway && (*kept)[4] == InsuranceInfo->inscomp_id)
            return (*kept)[3];
    }
    // Lines of one item at one price are told apart by what a unit came to after their own discount and addition. A
    // line comes back to the sale's lines nearest to it in that, within the rounding of its own share: lines a
    // fraction of a cent apart each give back their own part, not a part of both together.
    // Lines taken with the VAT put in on top of their sale's prices are its lines at those prices, a unit as it weighs
    // without the VAT.
    Extended soldAt = 0;
    const bool atSoldPrice = [&] {
        if (!bill_type->btype_usettc || !SoldWithVatOnTopOnly({.Uuid = line.bd_Ref_uuid()}))
            return false;
        const std::optional<Extended> at = SoldAtWithoutVat(line);
        if (at)
            soldAt = *at;
        return at.has_value();
    }();
    const Extended scale = atSoldPrice ? soldAt / line.Price() : Extended(1);
    const auto perUnit = [&](const TDc_bill_detail& other) { return other.NetPrice() / other.Amount() * scale; };
    const Sql net =
        Sql("(d.Price * d.Amount / if(ifnull(u.Ut_Equal, 0) = 0, 1, u.Ut_Equal) - d.MatDiscount + d.MatAdd - {})",
            Sql::Trusted(Options().EnableBillDbDiscount ? "d.MatDiscount2" : "0"));
    const auto sameAt = [&](Extended price) {
        return Sql(R"(d.Process_Material_ID = {} and d.Process_Id = 0 and d.Unit_ID = {}
                      and abs(d.Price - {}) < 0.0000005 and d.Amount > 0)",
                   line.Material_ID, line.Unit_ID(), price);
    };
    const Sql same = sameAt(line.Price());
    // What the sale booked is its insurer's: under another insurer chosen on the return, the return is that one's, at
    // its own percent. Another class of the same insurer gives back what the sale booked with him.
    const int insurer = InsuranceInfo->inscomp_id;
    const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                            .arg(line.bd_Ref_uuid())
                            .arg(line.Material_ID)
                            .arg(line.Unit_ID())
                            .arg(double(line.Price()), 0, 'f', 6)
                            .arg(FCur_Id)
                            .arg(double(FCur_Equal), 0, 'g', 17)
                            .arg(insurer);
    auto found = FReturnedInsurance.find(key);
    if (found == FReturnedInsurance.end()) {
        // A sale of the point of sale stands in its own tables until it is posted.
        const bool fromPointOfSale = Bill_Orgin == BillOrigin::PosBill;
        // In the sale's currency what it booked comes back as booked; in another it comes back as what it was worth
        // at the sale's rate, so that the insurer's account is left as it was.
        const Sql insured = FCur_Equal > 0 ? Sql("if(b.Cur_Id = {}, d.bd_insurval, d.bd_insurval * b.Cur_Equal / {})",
                                                 FCur_Id, FCur_Equal)
                                           : Sql("if(b.Cur_Id = {}, d.bd_insurval, null)", FCur_Id);
        ReturnedInsurance lines;
        for (const Row& row :
             Connection().Query(Sql(R"(select {} / d.Amount as unit, d.Amount, {} as insured,
                                                               b.Cur_Id != {} as converted
                   from {} d join {} b on b.Bill_ID = d.Bill_ID join bill_type t on t.BType_ID = b.Bill_Type_ID
                        left join units u on u.Ut_Id = d.Unit_ID
                   where b.bill_uuid = {} and b.Bill_ID != {} and t.WorkasResturn != 'Y'
                         and ifnull(b.bill_inscomp_id, 0) = {} and {}
                   order by d.Bill_Detail_ID)",
                                    net, insured, FCur_Id, GetBillDetTb(fromPointOfSale), GetBillTb(fromPointOfSale),
                                    line.bd_Ref_uuid(), bill_id, insurer, atSoldPrice ? sameAt(soldAt) : same)))
            lines.Sold.push_back({row["unit"].AsFloat(), row["Amount"].AsFloat(),
                                  row["insured"].IsNull() ? std::optional<Extended>() : row["insured"].AsFloat(),
                                  row["converted"].AsInteger() != 0});
        // What the other returns took of it, those stored after this one too.
        for (const Row& row :
             Connection().Query(Sql(R"(select {} / d.Amount as unit, d.Amount
                   from {} d join {} b on b.Bill_ID = d.Bill_ID
                        join bill_type t on t.BType_ID = b.Bill_Type_ID left join units u on u.Ut_Id = d.Unit_ID
                   where d.bd_Ref_uuid = {} and t.WorkasResturn = 'Y' and b.Bill_ID != {} and {})",
                                    net, GetBillDetTb(), GetBillTb(), line.bd_Ref_uuid(), bill_id, same)))
            lines.Taken.push_back({row["unit"].AsFloat() * scale, row["Amount"].AsFloat()});
        found = FReturnedInsurance.emplace(key, std::move(lines)).first;
    }
    const ReturnedInsurance& lines = found->second;
    // Figures per unit closer than what the arithmetic leaves behind at their size are one.
    const auto noise = [](Extended unit) { return std::max(1e-9L, 1e-13L * std::abs(unit)); };
    // The sale's figure per unit nearest to this one, within the rounding of a return's share. Of two as near, the
    // earlier line's: the sale's lines come in their order.
    const auto nearest = [&](Extended unit) -> std::optional<Extended> {
        std::optional<Extended> best;
        for (const auto& sold : lines.Sold)
            if (const Extended distance = std::abs(sold.Unit - unit);
                distance < 0.0005L && (!best || distance < std::abs(*best - unit) - noise(unit)))
                best = sold.Unit;
        return best;
    };
    const std::optional<Extended> mine = nearest(perUnit(line));
    if (!mine)
        return std::nullopt;
    const auto ofMine = [&](std::optional<Extended> unit) { return unit && std::abs(*unit - *mine) < noise(*mine); };
    Extended sold = 0, insured = 0;
    bool converted = false;
    for (const auto& saleLine : lines.Sold)
        if (ofMine(saleLine.Unit)) {
            // Of the same insurer, what a sale booked nothing for comes back with nothing, under another class too.
            if (!saleLine.Insured)
                return std::nullopt;
            sold += saleLine.Amount;
            insured += *saleLine.Insured;
            converted = converted || saleLine.Converted;
        }
    if (sold <= 0)
        return std::nullopt;
    if (converted)
        insured = Round(insured);
    Extended before = 0;
    for (const auto& taken : lines.Taken)
        if (ofMine(nearest(taken.Unit)))
            before += taken.Amount;
    // What the lines of this return before this one took of it.
    for (const auto& other : *bill_detailsList) {
        if (other.get() == &line)
            break;
        if (!other->ProcessParent && other->Material_ID == line.Material_ID && other->Unit_ID() == line.Unit_ID() &&
            other->bd_Ref_uuid() == line.bd_Ref_uuid() && std::abs(other->Price() - line.Price()) < 0.0000005L &&
            other->Amount() > 0 && ofMine(nearest(perUnit(*other))))
            before += other->Amount();
    }
    if (before + line.Amount() > sold + leeway)
        return std::nullopt;
    // At the cent of all taken back up to each line, so that the last part takes the rest.
    const auto upTo = [&](Extended amount) {
        return amount >= sold - leeway ? insured : Round(insured * amount / sold);
    };
    const Extended back = upTo(before + line.Amount()) - upTo(before);
    // At the sale's rate, a line that keeps the sale's price in another currency may be worth less than the insurer's
    // part of it: he takes back no more than the whole line, or the client would pay on a return.
    if (converted && back > 0)
        return std::min(back,
                        std::max(Round(line.NetPrice() + (InsuranceTakesVat() ? line.bd_vatval() : 0)), Extended(0)));
    return back;
}

// What a line gives the base of the bill's percents: its price, and where they are of the lines after their own
// discounts and additions, less its own discount and with its own addition, as the line takes its share of them.
Extended TBC_bill::LineBase(const TDc_bill_detail& line) const
{
    if (line.Material_ID == 0 || line.TotalPrice() == 0)
        return 0;
    if (!PercentsOfLinesAfterOwn())
        return line.TotalPrice();
    return line.TotalPrice() - line.MatDiscount() - (Options().EnableBillDbDiscount ? line.MatDiscount2() : 0) +
           line.MatAdd();
}

// The base of the lines taken from that origin.
Extended TBC_bill::LinesBaseOf(const QString& origin) const
{
    Extended base = 0;
    for (const auto& line : *bill_detailsList)
        if (line->bd_Ref_uuid() == origin)
            base += LineBase(*line);
    return Round(base);
}

bool TBC_bill::FindMaterialRefList()
{
    FOriginsInAnotherCurrency = false;
    if (BillOriginList->Count() > 0)
        return false;
    QList<WantedLine> wanted;
    for (const auto& line : *bill_detailsList)
        wanted << WantedLine{line->Material_ID, line->m_sn(), line->Spec()};
    const ReportRows found =
        GetFindRefReport(FSession, {.BillTypes = bill_type->RefBillTypes(),
                                    .BranchId = Fbill_brid,
                                    .RefState = ReferenceState::Open,
                                    .Lines = wanted,
                                    .OriginBills = bill_id != 0 ? BillOriginList->BillOldOriginList : IdList(),
                                    .OneRowPerBill = false});
    // The bill keeps the prices typed on its lines, in its own currency, and takes its origins' header: of the bills
    // found, those in its own currency are taken, else it would give back what was sold in one currency in the other.
    // Of bills that still cannot be taken together, those of its own cover. A return takes sales of its own insurer,
    // whose part it gives back to him; found only in sales of another insurer, or of none, it takes the first of them
    // with its insurer: unlinked, it would give the client back what the insurer paid, and leave the sale open to be
    // returned again.
    const auto alike = [this](const IdList& ids, bool ofCover, bool ofInsurer = false) {
        if (ids.isEmpty())
            return IdList();
        const Sql cover = ofCover ? Sql("and ifnull(bill_inscomp_id, 0) = {} and ifnull(bill_insclass_id, 0) = {}",
                                        InsuranceInfo->inscomp_id, InsuranceInfo->ic_ID)
                          : ofInsurer
                              ? Sql("and if(ifnull(bill_insclass_id, 0) = 0, 0, ifnull(bill_inscomp_id, 0)) = {}",
                                    InsuranceInfo->ic_ID == 0 ? 0 : InsuranceInfo->inscomp_id)
                              : Sql();
        QSet<int> kept;
        for (const Row& row : Connection().Query(Sql("select Bill_ID from {} where Bill_ID in {} and Cur_Id = {} {}",
                                                     GetBillTb(false), ids, FCur_Id, cover)))
            kept << row["Bill_ID"].As<int>();
        IdList taken;
        for (int id : ids)
            if (kept.contains(id))
                taken.Add(id);
        return taken;
    };
    IdList holding;
    for (const Row& row : found.Main)
        holding.Add(row["Bill_ID"].As<int>());
    IdList candidates = alike(holding, false);
    FOriginsInAnotherCurrency = !holding.isEmpty() && candidates.isEmpty();
    if (bill_type->WorkasResturn && bill_type->BType_ThereIsINsurance && !candidates.isEmpty()) {
        const IdList ofInsurer = alike(candidates, false, true);
        candidates = ofInsurer.isEmpty() ? IdList{candidates.first()} : ofInsurer;
    }
    if (!bill_type->BType_refmultiref && candidates.size() > 1)
        candidates = IdList{candidates.first()};
    if (OriginsNotTakenTogether(candidates) != Tag())
        candidates = alike(candidates, bill_type->BType_ThereIsINsurance);

    IntArray kept;
    const int typedCover = InsuranceInfo->ic_ID, typedInsurer = InsuranceInfo->inscomp_id;
    if (!LoadRef(candidates, kept, {.AClearBillDetails = false, .JustCheckRef = true, .AGetAllOrginBills = true}))
        return false;
    if (candidates.size() > 1 && kept.size() != candidates.size())
        LoadRef(kept, kept, {.AClearBillDetails = false, .JustCheckRef = true});
    // Under the insurer of the sale it took, the typed lines take what that sale booked for him.
    if (InsuranceInfo->ic_ID != typedCover || InsuranceInfo->inscomp_id != typedInsurer)
        InsuranceChanged();
    return true;
}

// A bill without origins is held to none, also where its lines still name a bill that is gone: one released from its
// sale and one whose sales were all deleted under it by force are stored alike, and a released one stays free.
bool TBC_bill::MatchWithOrgin() const
{
    return Bill_Orgin != BillOrigin::Reservation && Bill_Orgin != BillOrigin::DiscountBill &&
           BillOriginList->Count() > 0 && (bill_type->WorkasResturn || bill_type->BType_checkref);
}

SubBills TBC_bill::GetSubBillsList() const
{
    SubBills result;
    if (bill_type->btype_usestockres || bill_type->BType_workasdiscountbill || bill_type->BType_exchange)
        AppendSubBills(
            result.Bills,
            Connection().Query(Sql(
                R"(select Bill_ID, bill_tid, {} as BType_Name from {} join bill_type on Bill_Type_ID = BType_ID
                              where Bill_Orgin in {} and Bill_OrginId = {} order by Bill_ID)",
                FSession.NameColumn("BType_Name", "BType_EName"), GetBillTb(),
                IdList{BillOrigin::Reservation, BillOrigin::DiscountBill, BillOrigin::ExchangeHalf}, bill_id)));
    const TQuery referring =
        FSession.StorFunctions->GetSubBillList(bill_id, GetBillTb(), BillOriginList->GetRefTableName());
    result.HaveBrBill = !referring.IsEmpty();
    AppendSubBills(result.Bills, referring);
    return result;
}

IdList TBC_bill::getstorBillId() const
{
    // A bill at the point of sale moves no stock and holds no reservation until it is posted, nor do its origins there:
    // the stock is read from the bills elsewhere, one of which may bear its number.
    if (FUsePos_bill)
        return {};
    const auto reservationOf = [this](int id, int fallback) {
        return Connection().RunSelect(Sql("select Bill_ID from {} where Bill_Orgin = {} and Bill_OrginId = {}",
                                          GetBillTb(), BillOrigin::Reservation, id),
                                      fallback);
    };
    IdList bills;
    if (bill_id != 0)
        bills << (bill_type->btype_usestockres ? reservationOf(bill_id, bill_id) : bill_id);
    if (BillOriginList->Count() > 0)
        if (const int reservation = reservationOf(BillOriginList->GetBillorigin(0), 0))
            bills << reservation;
    return bills;
}

int TBC_bill::GetBillBondId(int billId) const
{
    return Connection().RunSelect(Sql("select Bill_Bonds_ID from {} where Bill_ID = {}", GetBillTb(), billId), 0);
}

BillPaymentStatus TBC_bill::GetBillStat(Tu_session& session, int billId, bool includeAutoLinkedRecords)
{
    // Each relation at the cent as the program rounds it, a half cent to the even one, as the voucher that it settles
    // booked it: what is paid of the bill is then what its open items and the client's balance leave of it.
    const Sql settledAtTheCent = TDc_Functions::RoundValSql(
        "br_value * br_Cur_equal / if(br_Cur_id = bill.Cur_Id, br_Cur_equal, currency.Cur_Equal)",
        session.Functions->GetRoundPriceDigits());
    const TQuery bill = session.Connection->Query(Sql(
        R"(select bill.total - bill_insval as total, Payment_Val, Pay_Type, ifnull(abs(sum({})), 0) as settled,
                  max(if(br_fbn_id = Bill_Bonds_ID, br_sbn_id, br_fbn_id)) as lastbn
           from bill join currency on currency.Cur_id = bill.Cur_Id
                left join bond_relations on (br_fbn_id = Bill_Bonds_ID or br_sbn_id = Bill_Bonds_ID) and Bill_Bonds_ID > 0 {}
           where Bill_ID = {} group by Bill_ID)",
        settledAtTheCent, SqlIf(!includeAutoLinkedRecords, "and br_autorec = 'N'"), billId));
    if (bill.IsEmpty())
        return {};

    const Extended total = bill["total"].AsFloat(), settled = bill["settled"].AsFloat();
    const Extended paid = bill["Pay_Type"].As<bool>() ? total : settled + bill["Payment_Val"].AsFloat();
    return {.IsPaid = session.Functions->RoundVal(total - paid) <= 0,
            .TotalPymentVal = session.Functions->RoundValExt(paid),
            .IsTherePayment = settled != 0,
            .LastPaymentId = settled != 0 ? bill["lastbn"].As<int>() : 0};
}

bool TBC_bill::GetBillStat(bool includeAutoLinkedRecords)
{
    const BillPaymentStatus status = GetBillStat(FSession, bill_id, includeAutoLinkedRecords);
    FtotalPymentVal = status.TotalPymentVal;
    IsTherePayment = status.IsTherePayment;
    LastPaymentBnId = status.LastPaymentId;
    return status.IsPaid;
}

void TBC_bill::ChangeBillRefStatus(Tu_session& session, int billId, int status)
{
    BooksTransaction transaction(*session.Connection);
    session.Connection->Execute(Sql("update bill set bill_status = {} where Bill_ID = {}", status, billId));
    session.Ptp->insup_transactions_log({ChangeOrigin::Bill, Myedit, billId, session.StorFunctions->GetBillUUid(billId),
                                         session.StorFunctions->GetBillBillTypeId(billId)});
    transaction.Commit();
}

void TBC_bill::IncBillPrintedCount(Tu_session& session, int billId, int count, const Sql& bills)
{
    if (billId != 0)
        session.Connection->Execute(
            Sql("update {} set bill_printcount = bill_printcount + {} where Bill_ID = {}", bills, count, billId));
}
