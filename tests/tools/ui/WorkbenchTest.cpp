// The workbench's window on the books of the reports' tests, as a person at a desk sees it.
#include "workbench/window/Workbench.h"

#include "Grids/GridFixture.h"
#include "Grids/QorvanStringGrid.h"
#include "Grids/extensions/frame/GroupingForm.h"
#include "Grids/extensions/frame/ParentFrame.h"
#include "Grids/extensions/frame/PivotForm.h"
#include "core/QorvanApp.h"
#include "reports/BC_Report.h"
#include "session/AccountException.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "support/Bills.h"
#include "support/ReportLedger.h"
#include "support/ui/UiTest.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// It refuses to run until it knows the company's sales account.
constexpr int IncomeStatementReport = 359;

// A laptop's screen, less the title bar and the edges that a window manager adds.
constexpr QSize SmallScreen{1366 - 16, 768 - 48};

class WorkbenchTest : public ReportLedger
{
protected:
    WorkbenchTest()
    {
        // The frame speaks through the host, in the session's language.
        AccApplication = session.AccApp.get();
        Look::ApplyToDesktop();
        GridClassDefaults& grids = TQorvanStringGrid::Defaults();
        grids.ParentFrameClass = &TQGParentFrame::CreateFrameClass;
        grids.ClassSaveOptions = {
            .DBConnection = session.Connection.get(), .AppID = 41, .UserID = session.user->UserID};
    }
    ~WorkbenchTest() override
    {
        TQorvanStringGrid::Defaults().ParentFrameClass = nullptr;
        TQorvanStringGrid::Defaults().ClassSaveOptions = {};
        AccApplication = nullptr;
    }

    // The session's language, and Qt's own texts and the direction on the screen, as the workbench sets them.
    void SpeakIn(const QString& code)
    {
        session.SetLang_Code(code);
        Look::UseLanguage(code, code == "ar");
    }

    // Every view fits the small screen, and every label and control of it reads as body text must.
    static void ExpectEachViewFitsAndReads(Workbench& window, const QString& picture)
    {
        TQGParentFrame& frame = *TQGParentFrame::FrameOf(*window.Grid());
        const std::pair<const char*, void (TQGParentFrame::*)()> views[] = {
            {"data", &TQGParentFrame::ShowDataView},
            {"pivot", &TQGParentFrame::ShowPivotView},
            {"grouping", &TQGParentFrame::ShowGroupingView},
            {"charts", &TQGParentFrame::ShowChartView}};
        for (const auto& [name, show] : views) {
            SCOPED_TRACE(name);
            (frame.*show)();
            EXPECT_GT(Ui::ExpectLegible(window), 8);
            const QSize least = window.minimumSizeHint();
            EXPECT_TRUE(least.width() <= SmallScreen.width() && least.height() <= SmallScreen.height())
                << least.width() << " x " << least.height();
            if (QString(name) == "pivot")
                Ui::Screenshot(window, picture);
            else if (QString(name) == "charts")
                Ui::Screenshot(window, picture + "-charts");
        }
        frame.ShowDataView();
    }
};

TEST_F(WorkbenchTest, ItsBoxesShowWhatIsOpenAndEachViewFitsASmallScreenAndReads)
{
    for (const auto& [code, picture] :
         {std::pair{"ar", "workbench-report-arabic"}, {"en", "workbench-report-english"}}) {
        SCOPED_TRACE(code);
        session.SetLang_Code(code);
        QApplication::setLayoutDirection(QString(code) == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
        Workbench window(session);
        EXPECT_EQ(window.Tables()->currentText(), "") << "nothing is open yet";
        EXPECT_EQ(window.Reports()->currentText(), "");
        Look::ShowFitted(window, {1280, 800});
        Ui::Settle();
        // Before anything is open, each box says what it holds and each button what it does.
        EXPECT_EQ(window.Tables()->placeholderText(), session.Text(7274_tag));
        EXPECT_EQ(window.Reports()->placeholderText(), session.Text(7275_tag));
        for (const char* button : {"btnOpenTable", "btnRunReport"}) {
            const QString caption = Ui::Find<QPushButton>(window, button).text();
            EXPECT_TRUE(std::ranges::any_of(caption, [](QChar letter) { return letter.isLetter(); }))
                << button << ": " << caption.toStdString();
        }
        EXPECT_TRUE(Ui::Find<QLabel>(window, "lblWorkbenchHint").isVisible());
        Ui::Screenshot(window, QString("workbench-empty-%1").arg(code));

        window.OpenTable("client");
        Ui::Settle();
        EXPECT_EQ(window.Tables()->currentText(), session.Text(1964_tag));
        EXPECT_EQ(window.Grid()->GridTitle, session.Text(1964_tag));
        EXPECT_EQ(window.Reports()->currentText(), "");
        ExpectEachViewFitsAndReads(window, QString("workbench-table-%1").arg(code));

        window.OpenReport(30);
        Ui::Settle();
        EXPECT_EQ(window.Reports()->currentData().toInt(), 30);
        EXPECT_EQ(window.Reports()->currentText(), TBC_Report(session, 30).ReportName());
        EXPECT_EQ(window.Tables()->currentText(), "");
        ASSERT_GT(window.Grid()->DataRowsCount(), 0);
        ExpectEachViewFitsAndReads(window, picture);
    }
}

// The view's button opens the chooser of its result grid, which lists the grid's columns and reads on its ground.
void ExpectChooserOf(QToolButton& snap, const TQorvanStringGrid& result, const QString& picture)
{
    TQGColumnSnap* chooser = OpenChooser(snap);
    ASSERT_TRUE(chooser) << "the chooser opens";
    int listed = 0;
    for (const TQorvanGridCol* col : result.Cols())
        listed += col->ColIndex() >= result.FixedCols() && col->IsDataCol() && !col->Hidden();
    EXPECT_EQ(Ui::Find<QListWidget>(*chooser, "chkColumns").count(), listed);
    EXPECT_GT(Ui::ExpectLegible(*chooser), 3);
    Ui::Screenshot(*chooser, picture);
    chooser->CloseUp();
    Ui::Settle();
}

TEST_F(WorkbenchTest, ThePivotAndTheGroupingOpenTheChooserOfTheirOwnResults)
{
    for (const QString code : {"ar", "en"}) {
        SCOPED_TRACE(code.toStdString());
        SpeakIn(code);
        Workbench window(session);
        Look::ShowFitted(window, {1280, 800});
        window.OpenReport(30);
        Ui::Settle();
        TQGParentFrame& frame = *TQGParentFrame::FrameOf(*window.Grid());

        frame.ShowPivotView();
        TQG_PivotForm& pivot = *frame.PivotForm();
        ASSERT_GT(pivot.cboRows->count(), 1);
        ASSERT_GT(pivot.cboValues->count(), 0);
        pivot.cboCols->setCurrentIndex(0);
        pivot.cboRows->item(pivot.cboRows->count() - 1)->setCheckState(Qt::Checked);
        pivot.cboValues->item(0)->setCheckState(Qt::Checked);
        ASSERT_TRUE(pivot.ResultGrid().isVisible());
        ExpectChooserOf(*pivot.SnapButton(), pivot.ResultGrid(), "workbench-pivot-chooser-" + code);

        frame.ShowGroupingView();
        TQG_GroupingForm& grouping = *frame.GroupingForm();
        Tfram_GroupingField& first = *grouping.GroupingFields().front();
        first.GroupFieldType = gftGroupField;
        first.GroupType = gtText;
        grouping.Rebuild();
        ASSERT_TRUE(grouping.ResultGrid().isVisible());
        ExpectChooserOf(*grouping.SnapButton(), grouping.ResultGrid(), "workbench-grouping-chooser-" + code);
    }
}

// The boxes name the tables and the reports in the user's language, and a report that waits for a card opens on the
// first one, which its title names.
TEST_F(WorkbenchTest, TablesAndReportsGoByTheirNamesAndAReportOpensWithAResult)
{
    for (const QString code : {"ar", "en"}) {
        SCOPED_TRACE(code.toStdString());
        session.SetLang_Code(code);
        Workbench window(session);
        QStringList tables, reports;
        for (int at = 0; at < window.Tables()->count(); ++at)
            tables << window.Tables()->itemText(at);
        for (int at = 0; at < window.Reports()->count(); ++at)
            reports << window.Reports()->itemText(at);
        EXPECT_TRUE(tables.contains(session.Text(3693_tag))) << "the accounts";
        EXPECT_TRUE(tables.contains(session.Text(41_tag))) << "the bills";
        EXPECT_TRUE(reports.contains(TBC_Report(session, 63).ReportName()));
        EXPECT_EQ(QStringList(reports).removeDuplicates(), 0) << "each report has a name of its own";
        for (const QString& name : tables + reports)
            EXPECT_FALSE(QRegularExpression("^([a-z_]+|[0-9]+)$").match(name).hasMatch()) << name.toStdString();

        window.OpenReport(63);
        EXPECT_EQ(window.Reports()->currentText(), TBC_Report(session, 63).ReportName());
        EXPECT_GT(window.Grid()->DataRowsCount(), 0) << "the statement of the first client";
        EXPECT_TRUE(window.Grid()->GridTitle.startsWith(TBC_Report(session, 63).ReportName() + " - "))
            << window.Grid()->GridTitle.toStdString();
    }
}

// A table read raw knows no rights: the administrator opens any, never with the password digests, and a clerk who may
// not see Huda is offered none and refused one by name, in his language, while the reports stay his.
TEST_F(WorkbenchTest, OnlyTheAdministratorOpensTablesAndNoneShowsThePasswords)
{
    {
        Workbench window(session);
        EXPECT_GT(window.Tables()->count(), 0);
        window.OpenTable("user_permissions");
        ASSERT_TRUE(window.Grid());
        EXPECT_GE(window.Grid()->DataRowsCount(), 1);
        EXPECT_TRUE(window.Grid()->ColByName("User_Name"));
        for (const QString secret : {"Password", "backup_password"})
            EXPECT_FALSE(window.Grid()->ColByName(secret)) << secret.toStdString();
        window.OpenTable("client");
        EXPECT_EQ(window.Grid()->DataRowsCount(), 3) << "Samir, Huda and the supplier";
    }

    LoginAs(company.AddUser({.Accounts = {Samir.Account, Supplier.Account}}));
    for (const QString code : {"ar", "en"}) {
        SCOPED_TRACE(code.toStdString());
        SpeakIn(code);
        Workbench window(session);
        window.show();
        EXPECT_EQ(window.Tables()->count(), 0);
        EXPECT_FALSE(window.Tables()->isVisible());
        EXPECT_FALSE(Ui::Find<QPushButton>(window, "btnOpenTable").isVisible());
        for (const QString table : {"client", "bill", "user_permissions", "acc_account"}) {
            try {
                window.OpenTable(table);
                ADD_FAILURE() << table.toStdString() << " opens";
            } catch (const EAccountException& refusal) {
                EXPECT_EQ(refusal.ErrorCode, Workbench::TablesRefused);
                EXPECT_EQ(refusal.Message(), session.Text(9336_tag));
                EXPECT_FALSE(refusal.Message().isEmpty());
            }
            EXPECT_FALSE(window.Grid()) << table.toStdString();
        }
        EXPECT_GE(window.Reports()->findData(30), 0);
        window.OpenReport(30);
        EXPECT_GT(window.Grid()->DataRowsCount(), 0);
    }
}

// The database folds the case of a table's name past ASCII: it opens user_permissions for a dotted capital I. A name
// is taken when it is a table's but for the case of its ASCII letters, and shows the table without its secrets by the
// name that the database keeps; any other is refused in the user's language, and what is open stays.
TEST_F(WorkbenchTest, ATableIsOpenedByTheNameThatTheDatabaseKeepsOrRefused)
{
    for (const QString code : {"ar", "en"}) {
        SCOPED_TRACE(code.toStdString());
        SpeakIn(code);
        Workbench window(session);
        for (const QString asked : {"user_permissions", "USER_PERMISSIONS", "User_Permissions"}) {
            SCOPED_TRACE(asked.toStdString());
            window.OpenTable(asked);
            ASSERT_TRUE(window.Grid());
            EXPECT_TRUE(window.Grid()->ColByName("User_Name"));
            for (const QString secret : {"Password", "backup_password"})
                EXPECT_FALSE(window.Grid()->ColByName(secret)) << secret.toStdString();
            EXPECT_EQ(window.Grid()->GridTitle, session.Text(442_tag));
        }

        const TQorvanStringGrid* open = window.Grid();
        const QString dottedCapitalI = QString::fromUtf8("USER_PERM\u0130SS\u0130ONS");
        const QString dotlessI = QString::fromUtf8("user_perm\u0131ss\u0131ons");
        const QString kelvin = QString::fromUtf8("BAN\u212AS");
        for (const QString& asked :
             {dottedCapitalI, dotlessI, kelvin, QString("user_permissions "), QString("nosuch"), QString("")}) {
            SCOPED_TRACE(asked.toStdString());
            try {
                window.OpenTable(asked);
                ADD_FAILURE() << "opens";
            } catch (const EAccountException& refusal) {
                EXPECT_EQ(refusal.ErrorCode, Workbench::NoSuchTable);
                EXPECT_EQ(refusal.Message(), session.Text(9960_tag) + ": " + asked);
            }
            EXPECT_EQ(window.Grid(), open);
        }
        // As the workbench shows it over the window when it is started on such a name.
        Look::ShowFitted(window, {1280, 800});
        window.Warn(session.Text(9960_tag) + ": nosuch");
        auto* message = window.findChild<QMessageBox*>();
        ASSERT_TRUE(message);
        Ui::Screenshot(*message, "workbench-no-such-table-" + code);
        message->close();
    }
}

// A report that does not exist, or that the user may not run, is refused in his language before anything runs.
TEST_F(WorkbenchTest, AReportThatIsNotThereOrNotTheUsersIsRefused)
{
    LoginAs(company.AddUser({.Denied = {63}}));
    for (const QString code : {"ar", "en"}) {
        SCOPED_TRACE(code.toStdString());
        SpeakIn(code);
        Workbench window(session);
        EXPECT_LT(window.Reports()->findData(63), 0);
        EXPECT_FALSE(session.Text(9962_tag).isEmpty());
        for (const auto& [number, refused, message] :
             {std::tuple{99999, Workbench::NoSuchReport, session.Text(9961_tag) + ": 99999"},
              std::tuple{63, Workbench::ReportRefused, session.Text(9962_tag)}}) {
            try {
                window.OpenReport(number);
                ADD_FAILURE() << number << " runs";
            } catch (const EAccountException& refusal) {
                EXPECT_EQ(refusal.ErrorCode, refused);
                EXPECT_EQ(refusal.Message(), message);
            }
            EXPECT_FALSE(window.Grid());
        }
        window.OpenReport(30);
        EXPECT_GT(window.Grid()->DataRowsCount(), 0);
    }
}

// A report that refuses its form as it stands says why, and the window stays as it was.
TEST_F(WorkbenchTest, AReportThatRefusesItsFormSaysWhyAndTheWindowStays)
{
    for (const QString code : {"ar", "en"}) {
        SCOPED_TRACE(code.toStdString());
        SpeakIn(code);
        Workbench window(session);
        Look::ShowFitted(window, {1280, 800});
        window.OpenTable("client");
        const TQorvanStringGrid* open = window.Grid();
        window.Reports()->setCurrentIndex(window.Reports()->findData(IncomeStatementReport));
        ASSERT_GE(window.Reports()->currentIndex(), 0);
        EXPECT_NO_THROW(Ui::Tap(Ui::Find<QPushButton>(window, "btnRunReport")));
        auto* message = window.findChild<QMessageBox*>();
        ASSERT_TRUE(message);
        EXPECT_TRUE(message->isVisible());
        EXPECT_TRUE(message->text().contains(session.Text(2686_tag))) << message->text().toStdString();
        EXPECT_EQ(window.Grid(), open) << "the table stays open";
        Ui::Screenshot(*message, "workbench-refusal-" + code);
        message->close();
    }
}

// A table of the box that is gone since the box was filled, as when another administrator has dropped or renamed it, is
// refused over the window like a name typed at the start; the window stays, with what it showed.
TEST_F(WorkbenchTest, ATableOfTheBoxThatIsNoLongerThereIsRefusedOverTheWindow)
{
    SpeakIn("ar");
    Workbench window(session);
    Look::ShowFitted(window, {1280, 800});
    window.OpenTable("client");
    const TQorvanStringGrid* open = window.Grid();
    window.Tables()->setCurrentIndex(window.Tables()->findData("driver"));
    ASSERT_GE(window.Tables()->currentIndex(), 0);
    session.Connection->Execute(Sql("rename table driver to driver_gone"));
    const auto back = qScopeGuard([&] { session.Connection->Execute(Sql("rename table driver_gone to driver")); });

    EXPECT_NO_THROW(Ui::Tap(Ui::Find<QPushButton>(window, "btnOpenTable")));
    auto* message = window.findChild<QMessageBox*>();
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->text(), session.Text(9960_tag) + ": driver");
    EXPECT_EQ(window.Grid(), open);
    message->close();
}

// Qt's own buttons, such as those of the workbench's warning, read in the user's language where Qt has its
// translation, and in English again when he turns back to it.
TEST_F(WorkbenchTest, QtsOwnButtonsSpeakTheUsersLanguage)
{
    const QString arabic = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_ar.qm";
    // qt6-translations-l10n, in packages.txt, brings it: without it the Arabic screens show English buttons.
    ASSERT_TRUE(QFile::exists(arabic)) << "Qt's Arabic translation is not installed: " << arabic.toStdString();
    for (const auto& [code, ok, cancel] :
         {std::tuple{"ar", "حسنًا", "ألغِ"}, std::tuple{"en", "OK", "Cancel"}, std::tuple{"ar", "حسنًا", "ألغِ"}}) {
        SCOPED_TRACE(code);
        SpeakIn(code);
        Workbench window(session);
        Look::ShowFitted(window, {1280, 800});
        window.Warn(session.Text(9336_tag));
        auto* message = window.findChild<QMessageBox*>();
        ASSERT_TRUE(message);
        EXPECT_EQ(message->button(QMessageBox::Ok)->text(), QString(ok));
        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QString(cancel));
        Ui::Screenshot(*message, QString("workbench-warning-") + code);
        message->close();
    }
}

// Which of a report's columns are in view, and the window's size.
struct ReportView
{
    QStringList Shown = {};
    QStringList Hidden = {};
    QSize Size;
};

// The report's answer in its grid, laid out as the language `code` reads, drawn under `name` and the code.
void ShootReport(Tu_session& session, int report, ReportAnswer& answer, const ReportView& view, const QString& name,
                 const QString& code)
{
    QJsonArray columns = answer.Document["columns"].toArray();
    for (QJsonValueRef column : columns) {
        QJsonObject object = column.toObject();
        const QString field = object["datafield"].toString();
        if (view.Shown.contains(field))
            object["HIDDEN"] = false;
        if (view.Hidden.contains(field))
            object["HIDDEN"] = true;
        column = object;
    }
    answer.Document["columns"] = columns;
    QWidget window;
    window.setLayoutDirection(code == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
    TQorvanStringGrid grid(&window);
    (new QVBoxLayout(&window))->addWidget(&grid);
    grid.GridTitle = TBC_Report(session, report).ReportName();
    grid.AmountFormat = session.Options->Format_price_thousand;
    grid.InitAndFillSuperO(answer.Document);
    Look::ShowFitted(window, view.Size);
    Ui::Settle();
    Ui::Screenshot(window, name + code);
}

}  // namespace

// The statement of a client abroad in the basic currency: the sale in pounds at 3.75 shows what it charges him at the
// cent beside its payment, the return likewise, and no row of their cents stands on its own.
TEST_F(WorkbenchTest, TheStatementOfAClientAbroadShowsEachBillAtTheCent)
{
    const int pound = company.AddCurrency({.Name = "Pound", .Rate = 3.75});
    const TestClient abroad = company.AddClient({.Name = "Abroad"});
    auto bill = company.NewSale(abroad, {{Oil, 3, 13.95}, {Rice, 1, 2.21}});
    bill->Setcur_id(pound);
    bill->SetPayment_Val(10.01);
    const int sale = SaveBill(16, std::move(bill));
    auto back = company.NewReturn(Template::SalesReturnBill, sale);
    const auto lines = back->bill_detailsList->Items();
    back->Delete(*lines.at(1));
    lines.at(0)->SetAmount(1);
    SaveBill(17, std::move(back));
    for (const QString code : {"ar", "en"}) {
        SCOPED_TRACE(code.toStdString());
        SpeakIn(code);
        ReportAnswer answer = RunReport(session, 63, {{"Frame_Acc_Client", abroad.Id}, {"cb_show_options", "8"}});
        EXPECT_THAT(answer.Numbers("madean"), testing::ElementsAre(165.22, 0, 0, 165.22));
        EXPECT_THAT(answer.Numbers("daen"), testing::ElementsAre(0, 37.54, 52.31, 89.85));
        EXPECT_THAT(answer.Numbers("bal"), testing::ElementsAre(165.22, 127.68, 75.37, 75.37));
        EXPECT_NEAR(double(company.Balance(abroad.Account)), 75.37, 1e-9);
        ShootReport(session, 63, answer, {.Shown = {"Cur_Code", "MM_CurVal"}, .Size = {1280, 600}}, "statement-abroad-",
                    code);
    }
}

// The bill details of a bill whose prices include the VAT, with a discount: each line's VAT is what the bill booked of
// it, and the lines' VAT adds up to the bill's and to the total, in both languages.
TEST_F(WorkbenchTest, TheBillDetailsShowTheVatThatEachLineBooked)
{
    SetOption("EnableVat", 1);
    const int included =
        company.AddBillType({.Like = Template::SalesBill, .Set = "btype_usevat = 0, btype_usettc = 1"});
    const TestMaterial tea = company.AddMaterial({.Name = "Tea", .SellPrice = 35.5, .VatPercent = 15});
    const TestMaterial sugar = company.AddMaterial({.Name = "Sugar", .SellPrice = 4.2, .VatPercent = 5});
    LoginAsAdmin();
    SaveBill(2, company.NewBill(Template::PurchaseBill, Supplier, {{tea, 10, 20}, {sugar, 10, 2}}));
    auto bill = company.NewBill(included, Samir, {{tea, 3, 35.50}, {sugar, 2, 4.20}});
    bill->SetBillDiscountPercent(10);
    SaveBill(18, std::move(bill));
    const ControlValues values{
        {"DatetimeFrom", Day(2024, 3, 18)}, {"DateTimeTo", Day(2024, 3, 18)}, {"Frm_bill", QString::number(included)}};
    for (const QString code : {"ar", "en"}) {
        SCOPED_TRACE(code.toStdString());
        SpeakIn(code);
        ReportAnswer answer = RunReport(session, 201, values);
        const QList<double> vats = answer.Numbers("Col_Mtax");
        ASSERT_EQ(vats.size(), 3);
        EXPECT_NEAR(vats[1] + vats[2], vats[0], 0.001);
        EXPECT_NEAR(vats[0], answer.Total("vat").value_or(-1), 0.001);
        // Each line's total is what it charged: 95.85 of tea and 7.56 of sugar, the bill's 103.41.
        EXPECT_THAT(answer.Numbers("Col_Tot"), testing::ElementsAre(103.41, 95.85, 7.56));
        EXPECT_THAT(vats, testing::ElementsAre(12.86, 12.5, 0.36));
        // The figures in view: the VAT's columns shown, the bill's texts but its number out of the way.
        ShootReport(session, 201, answer,
                    {.Shown = {"Col_Mtax", "Col_VatPer", "Col_DisA"},
                     .Hidden = {"Col_Btype", "Col_Rid", "Col_Bdate", "Col_pay_type", "Col_MatClass", "Col_Ut"},
                     .Size = {1280, 800}},
                    "bill-details-vat-", code);
    }
}
