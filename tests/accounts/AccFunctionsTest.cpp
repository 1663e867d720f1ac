#include "accounts/AccFunctions.h"
#include "core/sql/WorkTables.h"
#include "session/Trees.h"
#include "session/options/Options.h"
#include "session/records/VoucherOrigin.h"
#include "support/SessionTest.h"

#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::UnorderedElementsAre;

namespace {

DateTime March(int day)
{
    return DateTime::FromDate(2024, 3, day);
}

class AccFunctions : public SessionTest
{
protected:
    TBc_AccFunctions& Library() { return *session.AccFunctions; }

    // A posted voucher with one posting; the library never needs its other side. Answers the voucher.
    int Post(int account, Extended value, int day, const Sql& posting = {}, const Sql& voucher = {})
    {
        const int id = company.Insert("acc_bonds", "bn_isposted = 'Y', Bn_Type = 1");
        if (!voucher.IsEmpty())
            Db.Execute(Sql("update acc_bonds set {} where Bn_Id = {}", voucher, id));
        company.Insert("acc_moneymoves", Sql::Join({Sql("MM_Bn_Id = {}, MM_Acc_Id = {}, MM_Val = {}, mm_date = {}", id,
                                                        account, value, DateToSql(March(day))),
                                                    posting}));
        return id;
    }

    // Stands at 100; 200 from 10 March, 400 from 20 March.
    int AddDollar()
    {
        const int dollar = company.AddCurrency({.Name = "USD", .Rate = 100});
        Library().UpdateCurrBulletin(dollar, 200, March(10));
        Library().UpdateCurrBulletin(dollar, 400, March(20));
        return dollar;
    }

    // Every row as its values, joined by blanks.
    static std::vector<std::string> Lines(const DataSet& rows)
    {
        std::vector<std::string> lines;
        for (const Row& row : rows) {
            QStringList values;
            for (int column = 0; column < rows.FieldCount(); ++column)
                values << row[column].AsString();
            lines.push_back(values.join(' ').toStdString());
        }
        return lines;
    }
    std::vector<std::string> Lines(const Sql& select) { return Lines(session.Connection->Query(select)); }

    std::vector<int> Ids(const DataSet& rows)
    {
        std::vector<int> ids;
        for (const Row& row : rows)
            ids.push_back(row[0].AsInteger());
        return ids;
    }
};

}  // namespace

TEST_F(AccFunctions, RatesFollowTheBulletinAndFallBackToTheStandingRate)
{
    EXPECT_FALSE(Library().ISThereCurrencies());
    const int dollar = AddDollar();
    Library().UpdateCurrBulletin(dollar, 0, March(15));
    Library().UpdateCurrBulletin(BasicCurrencyId, 5, March(15));
    Library().ReBuildCurrBulletinjoin();

    for (const auto& [day, rate] : {std::pair{9, 100}, {10, 200}, {19, 200}, {20, 400}})
        EXPECT_EQ(Library().GetCurEqual(dollar, March(day).AddMinutes(600)), rate) << day;
    EXPECT_EQ(Library().GetCurEqual(dollar, {}), 400);
    EXPECT_EQ(Library().GetCurrencyEqual(dollar), 100);
    EXPECT_EQ(Library().GetCurrencyEqual(99, March(10)), 1);
    EXPECT_EQ(Library().GetCurrencyCode(dollar), "USD");
    EXPECT_FALSE(Library().GetCurrencyIsBasic(dollar));
    EXPECT_TRUE(Library().GetCurrencyIsBasic(99));

    // A moment late on a range's last day still lies in it; a row without a date is not multiplied.
    EXPECT_THAT(Lines(Sql(R"(select cb.cb_CurEqaul
                             from (select timestamp('2024-03-19 18:00') as moment union all select null) moments {})",
                          Library().AddCurrBulletinjoin("moment", dollar, "Currency_Bulletin cb"))),
                UnorderedElementsAre("200", ""));

    LoginAsAdmin(company.AddBranch({.Set = Sql("br_curid = {}", dollar)}));
    EXPECT_EQ(Library().GetBasicCurrencyId(), dollar);
}

TEST_F(AccFunctions, ClientAccountsMayBeLockedToTheirCurrencies)
{
    const int dollar = AddDollar();
    const int account = company.AddClient().Account;
    Db.Execute(Sql("update acc_account set acc_curlist = concat('1,', {}) where Acc_Id = {}", dollar, account));
    EXPECT_TRUE(Library().CheckClientCurrencyValidation(account, 99));

    SetOption("lockClientOtherCur", 1);
    EXPECT_FALSE(Library().CheckClientCurrencyValidation(account, dollar));
    EXPECT_TRUE(Library().CheckClientCurrencyValidation(Template::Cash, dollar));
    SetOption("EnabelMultiAccCurreny", 1);
    EXPECT_TRUE(Library().CheckClientCurrencyValidation(account, dollar));
    EXPECT_FALSE(Library().CheckClientCurrencyValidation(account, 99));
}

TEST_F(AccFunctions, BalancesConvertEachPostingAtTheRateOfItsDay)
{
    const int dollar = AddDollar();
    Post(Template::Cash, 1000, 5);
    Post(Template::Cash, 1000, 15);
    Post(Template::Cash, -3, 25, Sql("Cur_Id = {}, Cur_Equal = 390", dollar));
    Post(Template::Cash, 70, 25, {}, Sql("Bn_Orgin2 = {}", VoucherOrigin::CurrencyDifference));

    EXPECT_EQ(Library().Teacher_BookF({.Acc_ID = Template::Cash}), 1000 + 1000 - 1170 + 70);
    EXPECT_EQ(Library().Teacher_BookF({.Acc_ID = Template::Cash, .Pr_Id = dollar, .Pr_equal = 50}), 20 + 5 - 3);
    EXPECT_EQ(Library().Teacher_BookF({.Acc_ID = Template::Cash, .Pr_Id = dollar}), 2.5L + 5 - 3);
    EXPECT_EQ(Library().Teacher_BookF({.Pr_Id = dollar, .GetSpecificCur = true}), -3);
    EXPECT_EQ(Library().Teacher_BookF({.Acc_ID = 9999}), 0);

    const Sql byColumn = Library().CorrectMMValForCurrency({"currency.Cur_id", "currency.Cur_Equal"});
    EXPECT_THAT(Lines(Sql(R"(select sum({}) from currency join acc_moneymoves join acc_bonds on Bn_Id = MM_Bn_Id {}
                             group by currency.Cur_id order by currency.Cur_id)",
                          byColumn, Library().AddCurrBulletinjoin("mm_date", "currency.Cur_id"))),
                ElementsAre("900", "12"));
}

TEST_F(AccFunctions, EveryBalanceFilterPicksItsPostings)
{
    const int branch = company.AddBranch();
    const int subBranch = company.AddBranch({.Father = branch});
    const int centre = company.AddCostCentre();
    const int subCentre = company.AddCostCentre({.Father = centre});
    const TestClient client = company.AddClient();
    const Sql bill("Bn_Type = 2, Bn_Orgin2 = {}, Bn_OrginId = 7, bn_extref1 = 1", VoucherOrigin::Bill);
    // Powers of two, so that a sum tells which postings are in it.
    const int first = Post(Template::Cash, 1, 10, Sql("mm_cc = {}, mm_audit = 1", subCentre), "Bond_Type_ID = 1");
    const int second = Post(Template::Bank, 2, 12, Sql("MM_RAcc_Id = {}", Template::Rent), "bn_isposted = 'N'");
    Post(client.Account, 4, 11, Sql("Client_accid = {}, MM_BD_ID = -50", client.AccountLink), bill);
    Post(Template::Sales, -8, 12, "MM_BD_ID = -1", bill);
    Post(Template::Rent, 16, 13, "per_level = 9", Sql("bond_brid = {}, Bn_UserId = 5", subBranch));
    Post(Template::Cash, 32, 13, {}, "per_level = 1000");
    WorkTables tables(*session.Connection);
    tables.Create("other_bills", "select 8 as billid");

    const std::pair<BalanceFilter, int> cases[] = {
        {{}, 15},
        {{.Acc_ID = Template::Assets}, 7},
        {{.Acc_ID = Template::BalanceSheet}, 0},
        {{.CC = centre}, 1},
        {{.DFrom = March(11), .DTo = March(12)}, -2},
        {{.DTo = DateTime::FromDays(1)}, 15},
        {{.Bid = second, .fact = Bn_Larger}, 12},
        {{.Bid = second, .fact = Bn_Smaller}, 1},
        {{.Bid = second, .fact = Bn_LargerOrEqual}, 14},
        {{.Bid = second, .fact = Bn_SmallerOrEqual}, 3},
        {{.DTo = March(12), .Bid = second, .fact = Bn_SmallerOrEqual}, 7},
        {{.Client_AccId = client.AccountLink, .Client_Id = client.Id}, 4},
        {{.Origins = PostingOrigins{.BondTypes = {1}}}, 1},
        {{.FinalAcc = Template::Trading}, -8},
        {{.FinalAcc = Template::Trading, .BillFilterTbName = "other_bills"}, 0},
        {{.withoutbondid = first}, 14},
        {{.BrId = branch}, 16},
        {{.GetSubBranshers = false}, -1},
        {{.AccMovementType = Mt_Madean}, 23},
        {{.AccMovementType = Mt_Daen}, -8},
        {{.AuditBnStat = 1}, 1},
        {{.GetPostedBn = true}, 13},
        {{.GetUnPostedBn = true}, 2},
        {{.AccList = {Template::Cash, Template::Rent}}, 17},
        {{.AccList = {0}}, 15},
        {{.AGainstAccId = Template::Expenses}, 2},
        {{.BillAccsType = 1}, -4},
        {{.BillAccsType = 2}, -8},
        {{.BillAccsType = 3}, 4},
        {{.UserId = 5}, 16},
        {{.BnDetCustomFieldsCondition = "and MM_Val = 2"}, 2},
    };
    for (const auto& row : cases)
        EXPECT_EQ(Library().Teacher_BookF(row.first), row.second) << "case " << &row - cases;
    EXPECT_TRUE(Library().CheckAccBalanceMatching(Template::Assets, 1, March(31), 5));
    EXPECT_FALSE(Library().CheckAccBalanceMatching(Template::Assets, 1, March(31), 7));

    LoginAs(company.AddUser({.Level = 3}));
    EXPECT_EQ(Library().Teacher_BookF({.CheckPermissions = true}), -1);
    LoginAsAdmin(branch);
    EXPECT_EQ(Library().Teacher_BookF({.AddBranchConditions = true}), 16);
}

TEST_F(AccFunctions, TheLastMoveIsTheLatestByDayThenByEntry)
{
    const TestClient client = company.AddClient();
    const Sql link("Client_accid = {}", client.AccountLink);
    Post(client.Account, 50, 12, link, Sql("Bn_Orgin2 = {}", VoucherOrigin::Bill));
    Post(client.Account, -20, 12, link);
    Post(client.Account, 7, 3, link);
    Post(Template::Cash, 9, 1);

    for (const auto& [kind, value] : {std::pair{0, 20}, {1, 50}, {2, 20}, {3, 20}, {4, 7}, {5, 50}, {6, 0}, {7, 20}})
        EXPECT_EQ(Library().GetLastAccMove({.AccMtype = kind, .CurAccId = client.Account}).Value, value) << kind;
    EXPECT_EQ(Library().GetLastAccMove({.todate = March(11)}).Date, March(3));

    WorkTables tables(*session.Connection);
    Library().GetLastAccMoveTbl(tables, "last_moves", {.GroupByAcc = true});
    EXPECT_THAT(Lines("select mm_Val, day(mDate) from last_moves"), UnorderedElementsAre("9 1", "-20 12"));
    Library().GetLastAccMoveTbl(tables, "last_moves", {.GroupByClientAccId = true, .GroupByClientId = true});
    EXPECT_THAT(Lines(Sql("select mm_Val from last_moves where Client_id = {}", client.Id)), ElementsAre("-20"));
}

TEST_F(AccFunctions, OpenNotesCountWithWhatIsLeftOfThem)
{
    const int dollar = AddDollar();
    const TestClient client = company.AddClient();
    const Sql drawn("pn_type = 1, pn_fto_accid = {}, pn_ClientId = {}", client.Account, client.Id);
    const int cheque = company.Insert("paper_note", drawn + ", pn_number = 'A1', pn_value = 500, pn_remainVal = 200");
    company.Insert("paper_note",
                   drawn + Sql(", pn_InOut = 1, pn_remainVal = 5, pn_curid = {}, pn_curequal = 10", dollar));
    company.Insert("paper_note", Sql("pn_type = 1, pn_fto_accid = {}, pn_remainVal = 1", Template::Rent));
    Post(client.Account, -500, 1, Sql("MM_BD_ID = {}", cheque), Sql("Bn_Orgin2 = {}", VoucherOrigin::PaperNote));

    EXPECT_EQ(Library().GetAccRemainPaperNote({.AcciD = client.Account}), -200 + 50);
    EXPECT_EQ(Library().GetAccRemainPaperNote({.ClientId = client.Id, .CurId = dollar, .CurEqual = 100}), -2 + 5);
    EXPECT_EQ(Library().GetAccRemainPaperNote({}), -151);
    EXPECT_EQ(Library().GetPaperNOteRemainValByPnNumber("A1"), 200);
    EXPECT_EQ(Library().Teacher_BookF({.Acc_ID = client.Account, .JustGetCollectedPn = true}), -300);

    WorkTables tables(*session.Connection);
    const Sql table = Library().GetAccRemainPaperNoteTbl(tables, {.groupByClientId = true});
    EXPECT_THAT(Lines(Sql("select RemainPnVal from {} where Client_id = {}", table, client.Id)), ElementsAre("-150"));
    EXPECT_THAT(
        Lines(Sql("select pn_number from acc_moneymoves join acc_bonds on Bn_Id = MM_Bn_Id join paper_note on {}",
                  Library().GetPaperJoinwithMMCondition())),
        ElementsAre("A1"));
}

TEST_F(AccFunctions, TreeWalksRespectMembersAndTheUsersLevel)
{
    const int top = company.AddAccount();
    const int open = company.AddAccount({.Father = top});
    const int secret = company.AddAccount({.Father = top, .Level = 9});
    const int deep = company.AddAccount({.Father = open, .Level = 9});
    const int shares = company.AddAccount({.Set = "Acc_Type = 11"});
    company.Insert("acc_sons", Sql("Acc_FId = {}, Acc_Id = {}", shares, open));
    const int division = company.AddAccount({.Set = "Acc_Type = 1, Acc_FinalAcc = 3"});
    LoginAs(company.AddUser({.Level = 3}));

    EXPECT_THAT(Library().Get_Sons(top), ElementsAre(open, deep));
    EXPECT_THAT(Library().Get_Sons(top, true), ElementsAre(open, secret, deep));
    EXPECT_THAT(Library().Get_Sons(shares), ElementsAre(open, deep));
    EXPECT_THAT(Library().Get_Accsons(deep, true), ElementsAre(deep, deep));
    EXPECT_THAT(Library().Get_AccFathers(open), ElementsAre(top, 14, 12, 10));
    EXPECT_THAT(Library().Get_FinallAccSonsList(Template::Trading), ElementsAre(Template::Trading, division));
    EXPECT_THAT(Library().GetSeriesList({open}, Tree::Accounts), UnorderedElementsAre(10, 12, 14, top, open, deep));
    EXPECT_EQ(Library().GetAccName(secret), "");

    WorkTables tables(*session.Connection);
    const Sql listed = Library().GetAccDomainTblForAccList(tables, {shares});
    EXPECT_THAT(session.Connection->SelectIds(Sql("select acc_id from {}", listed)),
                UnorderedElementsAre(shares, open));
    Library().GetAccAccountTblWithFinalAccLevel(tables, "chart");
    for (const int account : {10, top, deep, division})
        EXPECT_EQ(session.Connection->RunSelect(Sql("select FinalAccLevel from chart where Acc_Id = {}", account), 0),
                  account == division ? 1 : Library().GetSonLevelFOrAccount(account));
}

TEST_F(AccFunctions, ReportRowsRollUpToTheWantedLevel)
{
    WorkTables tables(*session.Connection);
    const auto rolledUp = [&](int level, bool withAccountsAbove) {
        tables.Create("report", "select acc_domain, Acc_Id / 2 as amount, 1 as cur from acc_account "
                                "where Acc_Id in (11, 16, 17, 18)");
        Library().ChangeAccountQueryToSpecialLevel(tables, {.TempTblName = "report",
                                                            .ResulFields = {"cur"},
                                                            .SumFields = {"amount"},
                                                            .GroupByFields = {"cur"},
                                                            .AccName = "name",
                                                            .AccId = "id",
                                                            .AccCode = "code",
                                                            .WantedLevel = level,
                                                            .ShowOrginAccs = withAccountsAbove});
        return Lines("select code, amount from report order by code");
    };
    EXPECT_THAT(rolledUp(1, false), ElementsAre("1 31"));
    EXPECT_THAT(rolledUp(2, true), ElementsAre("1 31", "11 5.5", "12 9", "13 16.5"));
    EXPECT_THAT(rolledUp(3, false), ElementsAre("11 5.5", "123 9", "131 8", "132 8.5"));
    EXPECT_EQ(rolledUp(0, true).size(), 7u);
}

TEST_F(AccFunctions, ChoiceListsOfferWhatTheLoginMayUse)
{
    UseEnglish();
    company.Insert("banks", Sql("bank_accid = {}", Template::Bank));
    EXPECT_THAT(Library().GetCashAccList(), ElementsAre(AccountChoice{Template::Cash, 1}));
    EXPECT_THAT(Library().GetBanksAccList(), ElementsAre(AccountChoice{Template::Bank, 1}));
    EXPECT_THAT(Library().GetSalesAccList(), testing::Contains(AccountChoice{Template::Sales, 1, 0}));
    EXPECT_THAT(Lines(Library().GetBondtypesList({0, 2})),
                ElementsAre("0 Journal entry -2", "-10 Simple voucher -1", "2 Payment 2"));
    EXPECT_THAT(Library().GetBeginningBondtypesList(), ElementsAre(Template::OpeningEntry));
    EXPECT_EQ(Library().GetGeneratBondtype().size(), 2);
    EXPECT_THAT(Ids(Library().GePaperOperationsList(true)), testing::IsSupersetOf({0, 1}));
    EXPECT_THAT(Ids(Library().GePaperNoteList({Template::Cheque})), ElementsAre(Template::Cheque));
    EXPECT_THAT(Ids(Library().GeUsersList()), ElementsAre(1));
    EXPECT_THAT(Ids(Library().GeCompanyList()), ElementsAre(CompanyId));
    EXPECT_EQ(Library().GetCurrencyList().RecordCount(), 8);
    EXPECT_EQ(Library().GetAccName(Template::Cash, false), "131 Cash");

    company.AddBranch({.BillTypes = IdList{Template::PurchaseBill}});
    const int selling = company.AddBranch({.BillTypes = IdList{Template::SalesBill}});
    LoginAsAdmin();
    EXPECT_THAT(Library().GetSalesAccList(), ElementsAre(AccountChoice{Template::Sales, 1, selling}));
}

TEST_F(AccFunctions, ClientsAreFoundByGroupDelegateAndPostings)
{
    const int subGroup = company.Insert("cust_group", "ID_PARENT = 1, Group_Name = 'Shops'");
    const int delegate = company.AddDelegate();
    const TestClient shop = company.AddClient({.Name = "Shop", .Group = subGroup, .Set = "Client_region = 'North'"});
    const TestClient kiosk = company.AddClient({.Delegate = delegate});
    Post(shop.Account, 5, 1, Sql("Client_accid = {}", shop.AccountLink));
    Post(Template::Cash, 5, 1);

    EXPECT_THAT(Library().GetClients({.GroupId = 1}), ElementsAre(shop.Id, kiosk.Id));
    EXPECT_THAT(Library().GetClients({.DelId = delegate, .GetClientAccId = true}), ElementsAre(kiosk.Account));
    EXPECT_THAT(Library().GetClients({.GroupId = subGroup, .ClientList = {kiosk.Id}}), ElementsAre(-1));
    EXPECT_THAT(Library().Get_ClientGorupsFatherList(subGroup), UnorderedElementsAre(1, subGroup));
    EXPECT_EQ(Library().GetClientName(0, Library().GetClientManipulateId(shop.Id)), "Shop");
    EXPECT_TRUE(Library().ISThereClientRegion());
    EXPECT_TRUE(Library().IsClientinMonyMove(shop.Id));
    EXPECT_FALSE(Library().IsClientinMonyMove(kiosk.Id));
    EXPECT_FALSE(Library().IsClientinMonyMove(9999));
}

TEST_F(AccFunctions, TheDiscountClassFollowsTurnoverAndCollection)
{
    const TestClient client = company.AddClient();
    Db.Execute(R"(insert into clientdsiclass (cdc_FromVal, cdc_ToVal, cdc_collection, cdc_per)
                  values (0, 150, 0, 1), (151, 999, 0, 2), (151, 999, 75, 3), (151, 999, 100, 4))");
    const auto discount = [&](int day, int beforeVoucher = 0) {
        return Library().GetClientDisCountByClasses(
            {.Client_id = client.Id, .Acc_id = client.Account, .CurDate = March(day), .CurBond = beforeVoucher});
    };
    Post(client.Account, 100, 10);
    company.Insert("bill", Sql("Client_ID = {}, Pay_Type = 'Y', Total = 100, Movement_Date = '2024-03-11'", client.Id));
    Post(client.Account, -50, 12);
    const int settled = Post(client.Account, -50, 13);
    EXPECT_EQ(discount(13), 0);

    SetOption("ClientDisok", 1);
    EXPECT_EQ(discount(10), 1);
    EXPECT_EQ(discount(11), 2);
    EXPECT_EQ(discount(13, settled), 3);
    EXPECT_EQ(discount(13), 4);  // postings and cash bills of equal sums both count
    SetOption("CalcDisType", 1);
    EXPECT_EQ(Library().GetClientDisCountByClasses({.CurClientPOints = 20}), 1);
}

TEST_F(AccFunctions, SupervisorsAndCommissions)
{
    EXPECT_FALSE(Library().ISThereDelegates());
    const int chief = company.AddDelegate({.Set = "Del_IsSupervisor = 'Y', del_Acc_ID = 21"});
    const int lead = company.AddDelegate({.Set = "Del_IsSupervisor = 'Y'"});
    const int seller = company.AddDelegate();
    Db.Execute(Sql("insert into supervisor_dels (Sup_Id, del_id) values ({}, {}), ({}, {}), ({}, {})", chief, lead,
                   lead, seller, lead, chief));
    EXPECT_THAT(Library().GetSupDelsList(chief), ElementsAre(chief, lead, seller));
    EXPECT_THAT(Library().GetSupDelsAccList(chief), testing::Contains(21));

    const int oil = company.AddMaterial();
    const int rice = company.AddMaterial();
    company.Insert("delegateper", Sql("delId = {}, mattype = 2, matid = 1, perVal = 2.5", seller));
    company.Insert("delegateper", Sql("delId = {}, mattype = 1, matid = {}, perVal = 0", seller, rice));
    EXPECT_EQ(Library().GetDelMatPer(oil, seller), 2.5L);
    EXPECT_EQ(Library().GetDelMatPer(rice, seller), 0.0L);
    EXPECT_EQ(Library().GetDelMatPer(oil, chief), std::nullopt);
}

TEST_F(AccFunctions, LookupsOfWhatDoesNotExistAnswerNothing)
{
    const TBc_AccFunctions& library = Library();
    constexpr int none = 9999;
    EXPECT_THAT((QStringList{library.GetCurrencyName(none), library.getacccode(none), library.GetAccountUUid(none),
                             library.Getccname(none), library.GetPnname(none), library.GetPnOPname(none),
                             library.GetBondUUid(none), library.GetDelName(none), library.GetDelGroupName(none),
                             library.GetClientGroup(none), library.GetClientName(none)}),
                testing::Each(QString()));
    EXPECT_THAT((IdList{library.getaccCurId(none), library.GetAccBranch(none), int(library.GetBondOriginid(none, true)),
                        library.GetDelIdAccId(none), int(library.GetDelPercent(none)), library.GetClientAccid(none),
                        library.GetClientId(none), library.GetClientGroupId(none),
                        library.CheckIFClientHaveMultiManipulate(none), library.CheckIFClientHaveSpeicalItems(none),
                        library.CheckIfThereIsPaymentOverBn(none), library.GetSunLevelForSpecificFinalAcc(none, 1)}),
                testing::Each(0));
    EXPECT_EQ(library.GetAccType(none), -1);
    EXPECT_EQ(library.GetNewPcId(), 1);
    EXPECT_TRUE(library.ISTherePaperNotes());
}

TEST_F(AccFunctions, OldAndLockedDocumentsCannotBeChanged)
{
    TBC_Options& options = *session.Options;
    options.User_RestrictTransActions = options.LockDataB4StartAccDate = true;
    options.User_RestrictTransActionsHoursPeriod = 2;
    options.AccFileLockDate = March(10);
    DateTime old = session.Connection->NowServer().AddMinutes(-130);
    DateTime recent = old.AddMinutes(20);
    DateTime unknown;

    EXPECT_REFUSED(Library().CheckEditPermissionByPeriod(old, March(10), MyDel), 1403);
    EXPECT_REFUSED(Library().CheckEditPermissionByPeriod(recent, March(9), Myedit), 1404);
    EXPECT_TRUE(Library().CheckEditPermissionByPeriod(old, March(10), MyInsert));
    EXPECT_TRUE(Library().CheckEditPermissionByPeriod(unknown, March(10), Myedit));
    EXPECT_FALSE(unknown.IsZero());
}
