// Thousands of saves, edits and deletes chosen by a seeded generator. The books must be right after each of them, the
// stock of each material must be what the stored bills say it is, and each figure of a bill must stand on its side.
#include "core/QorvanGlobalProcs.h"
#include "documents/parts/BillOrigins.h"
#include "support/SavedBillTest.h"
#include "support/YearBooks.h"

#include <QFile>
#include <random>
#include <string_view>

using namespace Template;

namespace {

// CTest runs this program under three seeds side by side (Needs.cmake), so that the run has thousands of steps.
const unsigned Seed =
    qEnvironmentVariableIsSet("TARVO_RANDOM_SEED") ? qEnvironmentVariableIntValue("TARVO_RANDOM_SEED") : 20261228;
constexpr int Steps = 800;

// With TARVO_RANDOM_BOOKS=continuous the sales and their returns post their cost as they are made.
const bool ContinuousBooks = qEnvironmentVariable("TARVO_RANDOM_BOOKS") == "continuous";
// With TARVO_RANDOM_RECALC=1 a bill saved before later ones recosts them as it is saved.
const bool Recalculates = qEnvironmentVariable("TARVO_RANDOM_RECALC") == "1";
// With TARVO_RANDOM_VOUCHERS=material the vouchers post each line on its material's accounts, and with =pressed they
// are pressed as well.
const QString Vouchers = qEnvironmentVariable("TARVO_RANDOM_VOUCHERS");
// With TARVO_RANDOM_TABLETAX=1 half the sales are a restaurant's taxed bills, 10 % of tax bearing 15 % of VAT, so that
// two builds can be compared on their returns' shares of the tax.
const bool TaxedTables = qEnvironmentVariable("TARVO_RANDOM_TABLETAX") == "1";
// With TARVO_RANDOM_GIFTS=1 a sale now and then gives one or two of a line's goods away, valued at their average cost.
const bool GiveAway = qEnvironmentVariable("TARVO_RANDOM_GIFTS") == "1";
// With TARVO_RANDOM_BACKDATED=1 a purchase now and then is dated a few days back, before the bills saved so far.
const bool Backdated = qEnvironmentVariable("TARVO_RANDOM_BACKDATED") == "1";
// With TARVO_RANDOM_VATRETURNS=1 the returns on types with VAT are held to what their lines keep, as those without are.
const bool VatReturnsKept = qEnvironmentVariable("TARVO_RANDOM_VATRETURNS") == "1";

// With TARVO_RANDOM_RESAVE=1 each bill written is opened again and saved unchanged, and must move nothing.
const bool Resaves = qEnvironmentVariable("TARVO_RANDOM_RESAVE") == "1";

// With recosting saves, a walk over the whole history finds nothing to change at the end of the run, and with
// TARVO_RANDOM_WALK_EVERY=n after every n steps as well.
const int WalkEvery = qEnvironmentVariableIntValue("TARVO_RANDOM_WALK_EVERY");

// Where TARVO_RANDOM_TRACE names a file, each step writes there the figures and the postings of the bill that it
// wrote, so that two builds can be compared on the same sequence.
const QString TracePath = qEnvironmentVariable("TARVO_RANDOM_TRACE");

class BillRandomRun : public SavedBillTest
{
protected:
    // What a stored bill moves, in base units, as this test wrote it.
    struct Stored
    {
        int Type;
        int Direction;          // 1 in, 0 a transfer, -1 out
        int Store = MainStore;  // where the goods leave from or arrive
        int ToStore = 0;        // the other end of a transfer
        int Client = 0;
        int Currency = 1;
        int Cover = 0;  // the insurer's
        QMap<int, Extended> Quantities;
    };

    // A kind of sale, and the kind of return made of it.
    struct SaleKind
    {
        int Sale;
        int Return;
    };

    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(FRandom); }
    bool Chance(int percent) { return Pick(100) < percent; }
    Extended Quantity() { return 1 + Pick(12); }
    Extended Price() { return Extended(50 + Pick(200)) / 4; }
    const TestMaterial& AnyMaterial() { return FMaterials[Pick(FMaterials.size())]; }

    // The stock that the stored bills account for, in base units.
    Extended Expected(int material, int store) const
    {
        Extended stock = 0;
        for (const Stored& bill : FBills) {
            const Extended quantity = bill.Quantities.value(material);
            if (bill.Type == TransferBill)
                stock += quantity * ((store == bill.ToStore) - (store == bill.Store));
            else if (store == bill.Store)
                stock += quantity * bill.Direction;
        }
        return stock;
    }

    static QMap<int, Extended> QuantitiesOf(const TBC_bill& bill)
    {
        QMap<int, Extended> quantities;
        for (const auto& line : *bill.bill_detailsList)
            quantities[line->Material_ID] += line->Amount() + line->Mat_Gift();
        return quantities;
    }

    void Remember(const TBC_bill& bill, int store, int toStore)
    {
        FBills[bill.bill_id] = {
            bill.Bill_Type_ID(),       bill.bill_type->BType_iO, store, toStore, bill.Client_ID(), bill.cur_id(),
            bill.InsuranceInfo->ic_ID, QuantitiesOf(bill)};
    }

    void SaveNew()
    {
        const int kind = Pick(10);
        QList<LineSpec> lines;
        for (int count = 1 + Pick(3); count > 0; --count)
            lines.append({.Material = AnyMaterial(), .Quantity = double(Quantity()), .Price = double(Price())});
        // Now and then a line is given at no price.
        if (Chance(10))
            lines[Pick(lines.size())].Price = 0;
        if (kind < 2) {
            FTyped = {};
            const auto bill = company.NewBill(PurchaseBill, supplier);
            if (Chance(15))
                bill->Setcur_id(FDollar);
            for (const LineSpec& line : lines)
                company.AddLine(*bill, line);
            bill->Setpay_type(Chance(30));
            if (Backdated && Chance(30))
                bill->SetMovement_Date(bill->Movement_Date().AddDays(-1 - Pick(5)));
            TypeOwnFigures(*bill);
            ExpectValuesAndPercentsAgree(*bill, "written");
            Write(*bill, MainStore, 0);
        } else if (kind < 3) {
            const auto bill = company.NewBill(TransferBill, NoClient, lines);
            const bool back = Chance(50);
            bill->SetStorId(back ? FVan : MainStore);
            bill->SetToStorId(back ? MainStore : FVan);
            Write(*bill, bill->StorId(), bill->ToStorId());
        } else if (kind < 4 && !Returnable().isEmpty()) {
            ReturnSome();
        } else {
            FTyped = {};
            const bool cash = Chance(30);
            const int type = FSaleKinds[Pick(FSaleKinds.size())].Sale;
            const auto bill = company.NewBill(type, cash ? NoClient : FClients[Pick(FClients.size())].Id);
            if (Chance(15))
                bill->Setcur_id(FDollar);
            if (GiveAway && Chance(25))
                lines[Pick(lines.size())].Gift = 1 + Pick(2);
            for (const LineSpec& line : lines)
                company.AddLine(*bill, line);
            // An insurer pays a part of the oil and of the tea.
            if (Chance(15)) {
                bill->InsuranceInfo->Fill_InsuranceInfoRec({.ic_ID = FCover, .inscomp_id = FCover.Insurer});
                bill->InsuranceInfo->Setic_ID(0);
                bill->InsuranceInfo->Setic_ID(FCover);
            }
            if (!cash && Chance(20))
                bill->SetPayment_Val(std::trunc(bill->BillTotal() / 2));
            if (Chance(20))
                Line(*bill, 0).Setbd_dicountper(5 * (1 + Pick(3)));
            if (Chance(10))
                Line(*bill, Pick(bill->bill_detailsList->Count())).SetMatAddPer(1 + Pick(10));
            if (TaxedTables && Chance(50)) {
                bill->AddTbInfo = {.TaxPer = 10, .havetax = true};
                bill->CalcBill();
            }
            TypeOwnFigures(*bill);
            ExpectValuesAndPercentsAgree(*bill, "written");
            Write(*bill, MainStore, 0);
        }
    }

    // The return of some of a sale or a purchase, or of lines of several of one party, kind, currency and cover: some
    // lines go, others are taken back in part.
    void ReturnSome()
    {
        const QList<int> sales = Returnable();
        const auto origin = company.LoadBill(sales[Pick(sales.size())]);
        IntArray origins{origin->bill_id};
        if (origin->Client_ID() != 0 && Chance(40))
            for (const int other : sales)
                if (other != origin->bill_id && origins.size() < 3 && FBills[other].Type == origin->Bill_Type_ID() &&
                    FBills[other].Client == origin->Client_ID() && FBills[other].Currency == origin->cur_id() &&
                    FBills[other].Cover == FBills[origin->bill_id].Cover && Chance(60))
                    origins << other;
        const auto back = company.NewBill(KindOf(origin->Bill_Type_ID()).Return, NoClient);
        IntArray kept;
        back->LoadRef(origins, kept);
        const bool some = Chance(40);
        for (TDc_bill_detail* line : back->bill_detailsList->Items())
            if (some && back->bill_detailsList->Count() > 1 && Chance(50))
                back->bill_detailsList->Delete(line, true);
            else
                line->SetUnitAmount(std::max<Extended>(1, std::trunc(line->UnitAmount() / (1 + Pick(3)))));
        if (back->bill_detailsList->Count() != 0 &&
            Write(*back, MainStore, 0, origins.size() > 1 ? "returned of several" : "returned of one"))
            ExpectSharesKeptAsBooked(*back, false);
    }

    // A return that follows its sales keeps on its lines, sale by sale and, with VAT, rate by rate, what it took of
    // their discount and addition: together, what it booked of each (a restaurant's tax aside), to the cent; with VAT,
    // each sale's part at each rate rounds apart from the whole, at most a cent of each. One whose lines are all at
    // price 0 has none to keep it on. Changed, a figure typed, or one that stands as stored while its lines
    // change, is its own and keeps nothing on them; any other keeps what it books.
    void ExpectSharesKeptAsBooked(const TBC_bill& bill, bool edited)
    {
        const bool withVat = bill.bill_type->btype_usettc || bill.bill_type->btype_usevat;
        if ((withVat && !VatReturnsKept) || bill.AdjustmentBase() == 0)
            return;
        const TQuery kept = Db.Query(Sql(R"(select ifnull(sum(bd_backdisc), 0) as discount,
                                                   ifnull(sum(bd_backadd), 0) as addition,
                                                   count(distinct if(Price != 0, concat(bd_Ref_uuid, '/', bd_vatper),
                                                                     null)) as parts
                                            from bill_detail where Bill_ID = {})",
                                         bill.bill_id));
        const double leeway = withVat ? 0.01 * double(kept["parts"].AsInteger()) + 1e-6 : 1e-9;
        const Extended tax = FTaxAccount != 0 && bill.AddTbInfo.havetax ? bill.AddTbInfo.TaxValue : 0;
        const char* when = edited ? " changed" : "";
        if (!edited || kept["discount"].AsFloat() != 0) {
            EXPECT_NEAR(kept["discount"].AsFloat(), double(bill.BillDiscount()), leeway)
                << "bill " << bill.bill_id << when << ": the sales' discount kept on its lines";
        }
        if (!edited || kept["addition"].AsFloat() != 0) {
            EXPECT_NEAR(kept["addition"].AsFloat(), double(bill.BillAdd() - tax), leeway)
                << "bill " << bill.bill_id << when << ": the sales' addition kept on its lines";
        }
    }

    // Now and then the bill's own discount or addition is typed, as a percent or a value, a large addition too, and
    // sometimes one after the other.
    void TypeOwnFigures(TBC_bill& bill)
    {
        if (Chance(30)) {
            TypeOwnFigure(bill);
            ExpectValuesAndPercentsAgree(bill, "typed");
        }
        TypeOwnFigure(bill);
    }

    void TypeOwnFigure(TBC_bill& bill)
    {
        switch (Pick(12)) {
        case 0:
        case 1:
            bill.SetBillDiscountPercent(1 + Pick(20));
            return FTyped.PercentTyped(bill, true);
        case 2:
            bill.SetBillAddPercent(Extended(1 + Pick(40)) / 4);
            return FTyped.PercentTyped(bill, false);
        case 3:
            FTyped.ValueTyped(true);
            return bill.SetBillDiscount(Extended(Pick(1000)) / 100);
        case 4:
            FTyped.ValueTyped(false);
            return bill.SetBillAdd(Extended(Pick(2000)) / 100);
        case 5:
            FTyped.ValueTyped(false);
            return bill.SetBillAdd(500 + Pick(6000) + Extended(Pick(1000)) / 1000);
        default:
            return;
        }
    }

    void Edit(int id)
    {
        const auto bill = company.LoadBill(id);
        const Stored before = FBills[id];
        const bool returned = before.Type == PurchaseReturnBill || IsReturnKind(before.Type);
        const int change = Pick(6);
        // The percents that the bill was stored with stand as typed ones.
        FTyped = {};
        FTyped.PercentTyped(*bill, true);
        FTyped.PercentTyped(*bill, false);
        // The bill's own figures are typed before the lines change, or after.
        const bool typedFirst = Chance(50);
        if (before.Type != TransferBill && typedFirst)
            TypeOwnFigures(*bill);
        const Extended goods = Goods(*bill);
        TDc_bill_detail& line = Line(*bill, Pick(bill->bill_detailsList->Count()));
        if (change == 0 && bill->bill_detailsList->Count() > 1)
            bill->Delete(line);
        else if (change == 1 && !returned)
            company.AddLine(*bill,
                            {.Material = AnyMaterial(), .Quantity = double(Quantity()), .Price = double(Price())});
        else if (change == 2)
            line.SetPrice(Price());
        else if (change == 3 && bill->Client_ID() != 0)
            bill->Setpay_type(!bill->pay_type());
        else if (change == 4 && IsSaleKind(before.Type))
            bill->Setcur_id(bill->cur_id() == FDollar ? 1 : FDollar);
        else
            line.SetUnitAmount(returned ? std::max<Extended>(1, line.UnitAmount() - 1) : Quantity());
        if (Goods(*bill) != goods)
            FTyped.GoodsChanged();
        if (before.Type != TransferBill && !typedFirst)
            TypeOwnFigures(*bill);
        ExpectValuesAndPercentsAgree(*bill, "edited");
        if (Write(*bill, before.Store, before.ToStore) && returned)
            ExpectSharesKeptAsBooked(*bill, true);
    }

    // What the lines come to at their prices.
    static Extended Goods(const TBC_bill& bill)
    {
        Extended goods = 0;
        for (const auto& line : *bill.bill_detailsList)
            goods += line->TotalPrice();
        return goods;
    }

    bool IsSaleKind(int type) const
    {
        return std::ranges::any_of(FSaleKinds, [&](const SaleKind& kind) { return kind.Sale == type; });
    }
    bool IsReturnKind(int type) const
    {
        return std::ranges::any_of(FSaleKinds, [&](const SaleKind& kind) { return kind.Return == type; });
    }
    SaleKind KindOf(int saleType) const
    {
        return saleType == PurchaseBill ? SaleKind{PurchaseBill, PurchaseReturnBill}
                                        : *std::ranges::find(FSaleKinds, saleType, &SaleKind::Sale);
    }

    // The discount, its percent, the addition and its percent, as the bill's fields show them.
    static std::array<double, 4> Shown(const TBC_bill& bill)
    {
        return {double(RoundToDigits(bill.BillDiscount(), -2)), double(RoundToDigits(bill.BillDiscountPercent(), -2)),
                double(RoundToDigits(bill.BillAdd(), -2)), double(RoundToDigits(bill.BillAddPercent(), -2))};
    }

    // The sum of the voucher's rows on an account, a debit positive, but for what a payment taken in another currency
    // comes to beside what the bill shows paid, which goes to the company's discount account as a difference of its
    // own.
    Extended Booked(const QList<TestPosting>& postings, int account) const
    {
        Extended sum = 0;
        for (const TestPosting& posting : postings)
            if (posting.Account == account && posting.Link != PaymentLink::Difference)
                sum += posting.Value;
        return sum;
    }

    // Once stored, a sale credits its sales account, its VAT and its additions, and debits its discounts, by what the
    // bill shows; a return the other way. The bill opens again with what it showed. Where the prices include the VAT,
    // the client owes the prices less the discounts and plus the additions.
    void ExpectFiguresOnTheirSides(const TBC_bill& bill)
    {
        const int id = bill.bill_id;
        const auto stored = company.LoadBill(id);
        EXPECT_EQ(Shown(*stored), Shown(bill)) << "bill " << id << " opened again";
        ExpectValuesAndPercentsAgree(*stored, "opened again");
        // Its lines keep in its own currency what it charged there, net and VAT, and in the company's currency the
        // figures that they keep there.
        const TQuery own = Db.Query(Sql(R"(select coalesce(sum(bd_curnet), 0), coalesce(sum(bd_curvat), 0),
                                                  coalesce(sum(bd_curnet <> bd_booknet or bd_curvat <> bd_bookvat), 0),
                                                  count(*)
                                           from bill_detail
                                           where Bill_ID = {} and Process_Id = 0 and Process_Material_ID <> 0)",
                                        id));
        if (own[3].AsInteger() > 0) {
            EXPECT_NEAR(double(own[0].AsFloat()), double(bill.RoundExt(bill.TotalWithInsur() - bill.BillVat())), 1e-6)
                << "bill " << id << ": the lines' net in its currency";
            EXPECT_NEAR(double(own[1].AsFloat()), double(bill.RoundExt(bill.BillVat())), 1e-6)
                << "bill " << id << ": the lines' VAT in its currency";
            if (bill.Cur_Equal() == 1) {
                EXPECT_EQ(own[2].AsInteger(), 0) << "bill " << id << ": in the company's currency";
            }
        }
        const int direction = bill.bill_type->BType_iO;
        if (direction == 0)
            return;
        const QList<TestPosting> postings = company.Postings(bill.Bill_Bonds_ID);
        // That difference is what the payments' conversions leave below the cent.
        for (const TestPosting& posting : postings)
            if (posting.Link == PaymentLink::Difference) {
                EXPECT_LT(double(std::abs(posting.Value)), 0.005 * (bill.banklpayinfo->Count() + 1))
                    << "bill " << id << ": the payments' difference";
            }
        EXPECT_GE(double(direction * Booked(postings, bill.PackageAcc())), -1e-9) << "bill " << id << ": the goods";
        EXPECT_GE(double(direction * Booked(postings, bill.bill_type->BType_vat_Acc)), -1e-9) << "bill " << id;
        // The lines' own discounts and additions go to the same accounts; where the prices include the VAT, the
        // bill's discount and addition give up their own.
        EXPECT_AMOUNT(-direction * Booked(postings, bill.Bill_DisAcc_Acc()),
                      double(bill.BillDiscount() - bill.DiscountVat() + bill.BillDetialsDiscount()))
            << "bill " << id << ": the discount";
        // A restaurant's tax stands in the addition and goes to its own account.
        const Extended tax = FTaxAccount != 0 && bill.AddTbInfo.havetax ? bill.AddTbInfo.TaxValue : 0;
        EXPECT_AMOUNT(direction * Booked(postings, bill.Bill_AddAcc_Acc()),
                      double(bill.BillAdd() - tax - bill.AdditionVat() + bill.BillDetialsAdd()))
            << "bill " << id << ": the addition";
        if (!bill.bill_type->btype_usettc)
            return;
        Extended prices = 0, discounts = 0, additions = 0;
        for (const auto& line : *bill.bill_detailsList) {
            prices += line->TotalPrice();
            discounts += line->MatDiscount();
            additions += line->MatAdd();
        }
        // A return's prices are what its sales charged for them: its own rounding but for a cent of each sale's.
        const Extended rounding = bill.LinesTotalAsPriced() - bill.Round(prices);
        EXPECT_LE(double(std::abs(rounding)), 0.01 * bill.BillOriginList->Count() + 1e-9) << "bill " << id;
        if (!IsReturnKind(bill.Bill_Type_ID())) {
            EXPECT_AMOUNT(rounding, 0) << "bill " << id << ": the prices";
        }
        // Its lines' own discounts and additions likewise: what its sales charged for them, a cent of each sale's.
        const Extended discountRounding = bill.LinesDiscountAsPriced() - bill.Round(discounts);
        const Extended additionRounding = bill.LinesAddAsPriced() - bill.Round(additions);
        EXPECT_LE(double(std::abs(discountRounding)), 0.01 * bill.BillOriginList->Count() + 1e-9) << "bill " << id;
        EXPECT_LE(double(std::abs(additionRounding)), 0.01 * bill.BillOriginList->Count() + 1e-9) << "bill " << id;
        if (!IsReturnKind(bill.Bill_Type_ID())) {
            EXPECT_AMOUNT(discountRounding, 0) << "bill " << id << ": the lines' discounts";
            EXPECT_AMOUNT(additionRounding, 0) << "bill " << id << ": the lines' additions";
        }
        EXPECT_AMOUNT(bill.TotalWithInsur(), double(bill.LinesTotalAsPriced() - bill.LinesDiscountAsPriced() +
                                                    bill.LinesAddAsPriced() - bill.BillDiscount() + bill.BillAdd()))
            << "bill " << id << ": the prices with their VAT";
    }

    void Trace(int step, const QString& what, const TBC_bill& bill)
    {
        if (TracePath.isEmpty())
            return;
        QFile file(TracePath);
        ASSERT_TRUE(file.open(QIODevice::Append | QIODevice::Text));
        file.write(QString("%1 %2 %3\n").arg(step).arg(what, Figures(bill)).toUtf8());
    }

    // What its lines keep in its own currency, apart from the trace.
    QString OwnFigures(int bill)
    {
        return Db.RunSelect(Sql(R"(select group_concat(concat_ws(' ', bd_curnet, bd_curvat) order by Bill_Detail_ID)
                                   from bill_detail where Bill_ID = {})",
                                bill),
                            QString());
    }

    // What a stored bill shows and wrote: its figures, its postings, what its lines booked, kept and cost.
    QString Figures(const TBC_bill& bill)
    {
        QString text = QString("bill %1 type %2: lines %3 vat %4 discount %5 (%6 %) addition %7 (%8 %) total %9;")
                           .arg(bill.bill_id)
                           .arg(bill.Bill_Type_ID())
                           .arg(double(bill.BillDetialsTotal()), 0, 'f', 2)
                           .arg(double(bill.BillVat()), 0, 'f', 2)
                           .arg(double(bill.BillDiscount()), 0, 'f', 2)
                           .arg(double(bill.BillDiscountPercent()), 0, 'f', 4)
                           .arg(double(bill.BillAdd()), 0, 'f', 2)
                           .arg(double(bill.BillAddPercent()), 0, 'f', 4)
                           .arg(double(bill.BillTotal()), 0, 'f', 2);
        for (const TestPosting& posting : company.Postings(bill.Bill_Bonds_ID))
            text += QString(" %1:%2").arg(posting.Account).arg(double(posting.Value), 0, 'f', 2);
        // What its voucher settled of others, or others of it.
        text += "; settled";
        for (const Row& row : Db.Query(Sql(R"(select br_fbn_id, br_sbn_id, br_value from bond_relations
                                              where {} in (br_fbn_id, br_sbn_id) order by br_id)",
                                           bill.Bill_Bonds_ID)))
            text += QString(" %1-%2:%3")
                        .arg(row[0].AsInteger())
                        .arg(row[1].AsInteger())
                        .arg(double(row[2].AsFloat()), 0, 'f', 4);
        // What its percents are of, and the bills that it was made from.
        text += QString("; base %1 from").arg(double(bill.AdjustmentBase()), 0, 'f', 2);
        for (const int origin : bill.BillOriginList->BillOriginList)
            text += QString(" %1").arg(origin);
        // Each line's price, and what it booked of the bill.
        text += " |";
        for (const Row& row : Db.Query(Sql(R"(select Process_Material_ID, Price, bd_booknet, bd_bookvat from bill_detail
                                              where Bill_ID = {} order by Bill_Detail_ID)",
                                           bill.bill_id)))
            text += QString(" %1@%2:%3+%4")
                        .arg(row["Process_Material_ID"].AsInteger())
                        .arg(double(row["Price"].AsFloat()), 0, 'f', 2)
                        .arg(double(row["bd_booknet"].AsFloat()), 0, 'f', 2)
                        .arg(double(row["bd_bookvat"].AsFloat()), 0, 'f', 2);
        // What a return's lines keep of their sales' discount and addition.
        text += "; kept";
        for (const Row& row : Db.Query(Sql(R"(select bd_backdisc, bd_backdiscvat, bd_backadd, bd_backaddvat
                                              from bill_detail where Bill_ID = {} order by Bill_Detail_ID)",
                                           bill.bill_id)))
            text +=
                QString(" %1/%2/%3/%4").arg(row[0].AsString(), row[1].AsString(), row[2].AsString(), row[3].AsString());
        // And what each line cost, as it is stored, with what it moved and where, at the bill's rate.
        text += QString("; rate %1").arg(double(bill.Cur_Equal()), 0, 'g', 12);
        for (const Row& line : Db.Query(Sql(R"(select costBuyprice, bd_bookcost, Process_Material_ID,
                                                      Amount + Mat_Gift, Store_From_ID, Store_To_ID
                                               from bill_detail where Bill_ID = {} order by Bill_Detail_ID)",
                                            bill.bill_id)))
            text += QString(" cost %1 %2 (%3 x %4 from %5 to %6)")
                        .arg(line[0].AsString(), line[1].AsString(), line[2].AsString(), line[3].AsString(),
                             line[4].AsString(), line[5].AsString());
        return text;
    }

    // At the end, what every voucher holds, those that a recalculation posted again too.
    void TraceVouchers()
    {
        if (TracePath.isEmpty())
            return;
        QFile file(TracePath);
        ASSERT_TRUE(file.open(QIODevice::Append | QIODevice::Text));
        for (const Row& bill : Db.Query("select Bill_ID, Bill_Bonds_ID from bill order by Bill_ID")) {
            QString text = QString("end bill %1:").arg(bill[0].AsInteger());
            for (const Row& posting : Db.Query(Sql(R"(select MM_Acc_Id, MM_RAcc_Id, mm_cc, MM_BD_ID, MM_Val, MM_Note
                                                      from acc_moneymoves where MM_Bn_Id = {} and {} > 0
                                                      order by MM_Acc_Id, MM_RAcc_Id, MM_BD_ID, MM_Val, MM_Note)",
                                                   bill[1].AsInteger(), bill[1].AsInteger())))
                text += QString(" %1/%2/%3/%4:%5 %6")
                            .arg(posting[0].AsInteger())
                            .arg(posting[1].AsInteger())
                            .arg(posting[2].AsInteger())
                            .arg(posting[3].AsInteger())
                            .arg(double(posting[4].AsFloat()), 0, 'f', 4)
                            .arg(posting[5].AsString());
            file.write((text + '\n').toUtf8());
        }
        // And what each line's cost is then, and the last cost that each balance row keeps.
        for (const Row& line :
             Db.Query(R"(select Bill_ID, Bill_Detail_ID, costBuyprice, continuousinv_price, bd_bookcost
                                           from bill_detail order by Bill_ID, Bill_Detail_ID)"))
            file.write(QString("end line %1/%2: %3 %4 %5\n")
                           .arg(line[0].AsString(), line[1].AsString(), line[2].AsString(), line[3].AsString(),
                                line[4].AsString())
                           .toUtf8());
        for (const Row& balance : Db.Query(R"(select Mat_ID, Storage_ID, mat_lastcost from mat_balancing
                                              order by Mat_ID, Storage_ID, mat_lastcost)"))
            file.write(QString("end balance %1/%2: %3\n")
                           .arg(balance[0].AsString(), balance[1].AsString(), balance[2].AsString())
                           .toUtf8());
    }

    // Where costs are recalculated, what the bills give away is posted at what their goods cost at the end as well:
    // each bill saved again unchanged moves none of its gift postings, that of a bill that posts nothing but its gifts
    // too, whose voucher a recalculation took away when they came to nothing and gave back when they cost again.
    void ExpectGiftsAsASaveWritesThem()
    {
        const auto gifts = [&](int bill) {
            QStringList postings;
            for (const Row& posting : Db.Query(Sql(R"(select MM_Acc_Id, MM_RAcc_Id, mm_cc, MM_Val, MM_Note
                                                      from acc_moneymoves join bill on Bill_Bonds_ID = MM_Bn_Id
                                                      where Bill_ID = {} and MM_BD_ID = 0
                                                      order by MM_Acc_Id, MM_RAcc_Id, mm_cc, MM_Val, MM_Note)",
                                                   bill)))
                postings << QString("%1/%2 %3 %4 %5")
                                .arg(posting[0].AsInteger())
                                .arg(posting[1].AsInteger())
                                .arg(posting[2].AsInteger())
                                .arg(double(posting[3].AsFloat()), 0, 'f', 4)
                                .arg(posting[4].AsString());
            return postings;
        };
        for (const int id : Db.SelectIds("select distinct Bill_ID from bill_detail where Mat_Gift <> 0")) {
            const QStringList before = gifts(id);
            const auto bill = company.LoadBill(id);
            Answers = {true, true, true, true};
            bool saved = false;
            RefusalCode([&] { saved = bill->SaveData(); });
            Answers.clear();
            if (saved) {
                EXPECT_EQ(gifts(id), before) << "bill " << id;
            }
        }
    }

    // A value of the bill's own discount or addition is its percent of the lines, whatever came before, but for a
    // percent that was typed and stands.
    // A taxed sale's addition holds its tax, which no percent typed gives.
    void ExpectValuesAndPercentsAgree(const TBC_bill& bill, const char* when) const
    {
        if (FTaxAccount == 0 || !bill.AddTbInfo.havetax)
            FTyped.ExpectAgree(bill, when);
    }

    void Delete(int id)
    {
        const auto bill = company.LoadBill(id);
        // A sale with returns against it stays, and refuses without writing.
        bool deleted = false;
        RefusalCode([&] { deleted = bill->DelBill(); });
        if (!deleted) {
            ++FRefused;
            return;
        }
        FBills.remove(id);
        if (!TracePath.isEmpty()) {
            QFile file(TracePath);
            ASSERT_TRUE(file.open(QIODevice::Append | QIODevice::Text));
            file.write(QString("%1 deleted bill %2\n").arg(FStep).arg(id).toUtf8());
        }
    }

    bool Write(TBC_bill& bill, int store, int toStore, const char* what = "wrote")
    {
        bool saved = false;
        const bool stored = bill.bill_id != 0;
        RefusalCode([&] { saved = bill.SaveData(); });
        if (saved) {
            Remember(bill, store, toStore);
            ExpectFiguresOnTheirSides(bill);
            Trace(FStep, stored && what == std::string_view("wrote") ? "edited" : what, bill);
            // Opened again and saved unchanged, it moves nothing.
            if (Resaves) {
                const QString wrote = Figures(bill);
                const QString ownWrote = OwnFigures(bill.bill_id);
                const auto again = company.LoadBill(bill.bill_id);
                bool resaved = false;
                // What the save asked, the person agreed to: so again, whatever is left of the answers to the step.
                const QList<bool> answers = std::exchange(Answers, {true, true, true, true});
                const int refusal = RefusalCode([&] { resaved = again->SaveData(); });
                Answers = answers;
                EXPECT_TRUE(resaved) << "bill " << bill.bill_id << " opened again, refused with " << refusal;
                EXPECT_EQ(Figures(*again).toStdString(), wrote.toStdString())
                    << "bill " << bill.bill_id << " opened again and saved unchanged, step " << FStep;
                EXPECT_EQ(OwnFigures(bill.bill_id).toStdString(), ownWrote.toStdString())
                    << "bill " << bill.bill_id << " in its own currency, saved unchanged, step " << FStep;
            }
        } else {
            ++FRefused;
        }
        return saved;
    }

    QList<int> Sales() const
    {
        QList<int> sales;
        for (auto bill = FBills.begin(); bill != FBills.end(); ++bill)
            if (IsSaleKind(bill->Type))
                sales << bill.key();
        return sales;
    }

    // The sales, and the purchases that the supplier can be given back.
    QList<int> Returnable() const
    {
        QList<int> bills = Sales();
        for (auto bill = FBills.begin(); bill != FBills.end(); ++bill)
            if (bill->Type == PurchaseBill)
                bills << bill.key();
        return bills;
    }

    void ExpectBooksRight(int step, const char* what)
    {
        const QStringList faults = BookFaults(Db);
        ASSERT_TRUE(faults.isEmpty()) << "after step " << step << " (" << what
                                      << "): " << faults.join("; ").toStdString();
        for (const TestMaterial& material : FMaterials)
            for (const int store : {int(MainStore), FVan})
                ASSERT_NEAR(double(company.Stock(material, store)), double(Expected(material, store)), 1e-9)
                    << "material " << material.Id << " in store " << store << " after step " << step << " (" << what
                    << ")";
        ASSERT_EQ(company.Count("bill"), FBills.size()) << "after step " << step << " (" << what << ")";
        // In continuous books the cost of sales holds what the lines of the sales and their returns book.
        if (ContinuousBooks) {
            const Extended booked = Db.RunSelect(Sql(R"(select ifnull(sum(-BType_iO * bd_bookcost), 0) from bill_detail
                                                        join bill on bill.Bill_ID = bill_detail.Bill_ID
                                                        join bill_type on BType_ID = Bill_Type_ID
                                                        where BType_continuousinv = 'Y' and Process_Id = 0)"),
                                                 Extended(0));
            ASSERT_NEAR(double(company.Balance(CostOfSales)), double(booked), 1e-6)
                << "the cost of sales after step " << step << " (" << what << ")";
            // And each line books its units at its cost, but for the cent that the stock's value at the cent moves.
            EXPECT_EQ(company.Count("bill_detail join bill on bill.Bill_ID = bill_detail.Bill_ID "
                                    "join bill_type on BType_ID = Bill_Type_ID join units on Ut_Id = Unit_ID",
                                    "BType_continuousinv = 'Y' and Process_Id = 0 and Is_Process = 'N' and "
                                    "abs(bd_bookcost - (Amount + Mat_Gift) / Ut_Equal * continuousinv_price * "
                                    "bill.Cur_Equal) > 0.0100001"),
                      0)
                << "lines off their cost after step " << step << " (" << what << ")";
        }
    }

    // Where each save recosts the bills after it, a walk over all the lines from the start finds nothing to change.
    void ExpectCostsAsAWalkFindsThem(int step)
    {
        const auto costs = [&] {
            QStringList lines;
            for (const Row& row : Db.Query(R"(select Bill_Detail_ID, Bill_ID, Process_Material_ID, costBuyprice,
                                                     continuousinv_price, bd_bookcost
                                              from bill_detail order by Bill_Detail_ID)"))
                lines << QString("line %1 of bill %2, material %3: cost %4, posted at %5, booked %6")
                             .arg(row[0].AsString(), row[1].AsString(), row[2].AsString(), row[3].AsString(),
                                  row[4].AsString(), row[5].AsString());
            return lines;
        };
        const QStringList before = costs();
        for (const TestMaterial& material : FMaterials)
            TBC_bill::RecalcMatCost(session, {.MatId = material.Id});
        EXPECT_EQ(costs(), before) << "after step " << step;
    }

    SaleKind AddSaleKind(const char* flags)
    {
        return {company.AddBillType({.Like = SalesBill, .Set = Sql::Trusted(flags)}),
                company.AddBillType({.Like = SalesReturnBill, .Set = Sql::Trusted(flags)})};
    }

    // The run is dated by a clock of its own, for the program and its database server alike: by the clock on the
    // wall a run that passed midnight dated the bills after it a day later, so that a purchase dated a few days back
    // fell among the bills before it, and one in the first days of January fell before the company's year and was
    // refused; the same seed then gave other figures. The rows below are made under it as well.
    const FixedClock Clock{DateTime::FromDate(2026, 6, 15).At(DateTime::FromTime(9, 0))};
    std::mt19937 FRandom{Seed};
    TypedPercents FTyped;
    QMap<int, Stored> FBills;
    // Tea and soap carry VAT, and a price on their cards that a change of currency brings back.
    QList<TestMaterial> FMaterials{oil, rice, company.AddMaterial({.Name = "Tea", .SellPrice = 24, .VatPercent = 15}),
                                   company.AddMaterial({.Name = "Soap", .SellPrice = 6.5, .VatPercent = 5})};
    QList<TestClient> FClients{client, company.AddClient()};
    const int FVan = company.AddStore({.Name = "Van"});
    const int FDollar = company.AddCurrency({.Rate = 3.75L});
    const TestCover FCover = company.AddCover({.Items = {{oil, 20}, {FMaterials[2], 33.3}}});
    // Plain sales, sales whose prices include the VAT: brief or not, and with the VAT added as well; and sales with the
    // VAT added on top of their prices.
    const QList<SaleKind> FSaleKinds{{SalesBill, SalesReturnBill},
                                     AddSaleKind("btype_usettc = 1"),
                                     AddSaleKind("btype_usettc = 1, BType_briefbill = 'Y'"),
                                     AddSaleKind("btype_usevat = 1, btype_usettc = 1"),
                                     AddSaleKind("btype_usevat = 1")};
    int FRefused = 0;
    int FStep = 0;
    int FTaxAccount = 0;
};

}  // namespace

TEST_F(BillRandomRun, BooksStayRightThroughSavesEditsAndDeletes)
{
    SetOption("EnableVat", 1);
    SetOption("EnableInsurance", 1);
    if (ContinuousBooks)
        KeepStockContinuously(Db);
    if (Recalculates)
        SetOption("AutoRetransFer", 1);
    if (Vouchers == "material" || Vouchers == "pressed")
        SetOption("MakeBond4mat", 1);
    if (Vouchers == "pressed")
        SetOption("BillPreifBond", 1);
    if (GiveAway)
        SetOption("GfPrIndex", PriceKind::ActualAverage);
    if (TaxedTables) {
        FTaxAccount = company.AddAccount();
        session.Options->TaxAccId = FTaxAccount;
        session.Options->UseVatForTax = true;
        session.Options->VatTaxPer = 15;
    }
    QFile::remove(TracePath);
    BuyStock();
    for (const int id : Db.SelectIds("select Bill_ID from bill")) {
        const auto bill = company.LoadBill(id);
        Remember(*bill, MainStore, 0);
    }
    int counts[3] = {};
    for (int step = 0; step < Steps; ++step) {
        FStep = step;
        // The books stay small, so that each check costs the same.
        const int action = FBills.size() < 5 ? 0 : FBills.size() > 40 ? 2 + Pick(8) : Pick(10);
        const char* what = action < 5 ? "save" : action < 8 ? "edit" : "delete";
        // The person mostly agrees to what the save or the delete asks.
        const bool agrees = Chance(80);
        Answers = {agrees, agrees, agrees, agrees};
        if (action < 5) {
            SaveNew();
        } else {
            const QList<int> ids = FBills.keys();
            const int id = ids[Pick(ids.size())];
            if (action < 8)
                Edit(id);
            else
                Delete(id);
        }
        ++counts[action < 5 ? 0 : action < 8 ? 1 : 2];
        Answers.clear();
        ASSERT_NO_FATAL_FAILURE(ExpectBooksRight(step, what));
        if (Recalculates && ((WalkEvery > 0 && (step + 1) % WalkEvery == 0) || step + 1 == Steps))
            ExpectCostsAsAWalkFindsThem(step);
    }
    TraceVouchers();
    if (GiveAway && Recalculates)
        ExpectGiftsAsASaveWritesThem();
    // The run must have gone through all three, and refused only a few.
    EXPECT_GT(counts[1], Steps / 5);
    EXPECT_GT(counts[2], Steps / 10);
    EXPECT_LT(FRefused, Steps / 10);
}
