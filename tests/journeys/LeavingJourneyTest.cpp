// Leaving a document form without saving asks first whenever it would lose what the user changed, and only then: each
// field of each form, changed alone, asks; changed back, it leaves at once.
#include "Grids/QorvanStringGrid.h"
#include "app/documents/BondForm.h"
#include "app/documents/PaperNoteForm.h"
#include "app/documents/PaymentForm.h"
#include "app/documents/bills/BillForm.h"
#include "app/lookup/FindFrame.h"
#include "catalogue/Client.h"
#include "core/IniOption.h"
#include "session/options/Options.h"
#include "session/records/CustomFields.h"
#include "session/writers/CustomFieldWriter.h"
#include "support/Books.h"
#include "support/app/HomeTest.h"

#include <QTabBar>
#include <QTabWidget>

namespace {

// A piece of olive oil 500 ml at 12.50 and of olive oil 1 l at 22.50; rice at 8.00 a piece.
const QString SmallOil = "6280000000001";
const QString LargeOil = "6280000000003";
const QString Rice = "6280000000037";

using Steps = std::function<void(QDialog&)>;

// A field of a form: what changes it, and what puts it back as the form showed it.
struct FieldCase
{
    QString Field;
    Steps Change;
    Steps Undo = {};  // none where nothing the user can do takes the change back
};

struct FormCase
{
    QString Form;
    // Opens the document and hands the form to the steps, which leave it open.
    std::function<void(const Steps&)> Open;
    QList<FieldCase> Fields;
};

class LeavingJourney : public HomeTest
{
protected:
    LeavingJourney()
    {
        UseEnglish();
        session.ini_option->SetAutoPrintBill("0");
        session.Options->PosAskB4Print = false;
        // Stock in the device's store, so that nothing asks about selling what is not there.
        company.NewPurchase(Demo::Supplier, {{{1, {1, 2}}, 100, 9.50}, {{2, {3, 4}}, 100, 17.00}})->SaveData();
    }

    // Taps Cancel, and answers whether the form asked before leaving. One that asked is kept open, one that did not
    // has closed.
    bool AsksBeforeLeaving(QDialog& form)
    {
        bool asked = false;
        AnswerNextDialog([&](QDialog& question) {
            asked = true;
            if (!FQuestionShot.isEmpty())
                Ui::Screenshot(question, std::exchange(FQuestionShot, {}));
            Ui::Message(session.Text(7096_tag), Ui::Cancel())(question);
        });
        Ui::Tap(form, "BtnCancel");
        if (!asked)
            WithdrawLastAnswer();
        EXPECT_EQ(form.isVisible(), asked);
        return asked;
    }

    // Each field alone: changed, the form asks; changed back, it does not.
    void ExpectEveryChangeAsks(const QList<FormCase>& forms)
    {
        for (const FormCase& form : forms) {
            for (const FieldCase& field : form.Fields) {
                SCOPED_TRACE((form.Form + ": " + field.Field).toStdString());
                form.Open([&](QDialog& dialog) {
                    field.Change(dialog);
                    if (!AsksBeforeLeaving(dialog)) {
                        ADD_FAILURE() << "the change was left without a question";
                        return;
                    }
                    if (field.Undo) {
                        field.Undo(dialog);
                        if (AsksBeforeLeaving(dialog))
                            ADD_FAILURE() << "the change undone still asks";
                    }
                    if (dialog.isVisible())
                        Leave(dialog, true);
                });
            }
        }
    }

    // ---- Inputs ----

    void Key(QWidget& form, const QString& input, const QString& keys)
    {
        AnswerNextDialog(Ui::Keypad(keys));
        Ui::Tap(Ui::Find(form, input));
    }
    void Write(QWidget& form, const QString& input, const QString& text)
    {
        auto& field = Ui::Find<TQVPanelLabeled>(form, input);
        Ui::Fill(field, text);
        if (text.isEmpty())
            Ui::Press(field, Qt::Key_Backspace);
    }
    // Types the text into the lookup and takes the one record that it names.
    void Look(QWidget& form, const QString& lookup, const QString& text)
    {
        auto& input = Ui::Find<TFFind>(form, lookup);
        Ui::Fill(input, text);
        Ui::Press(input, Qt::Key_Return);
        EXPECT_GT(input.Id(), 0) << "nothing is named " << text.toStdString();
    }
    void PickDate(QWidget& form, const QString& picker, int year, int month, int day)
    {
        AnswerNextDialog(Ui::Date(year, month, day));
        Ui::Tap(Ui::Find(form, picker));
    }

    // ---- The bill editor ----

    static TQorvanStringGrid& Lines(QWidget& editor) { return Ui::Find<TQorvanStringGrid>(editor, "SGBill"); }
    static int Column(const TQorvanStringGrid& grid, const QString& name)
    {
        const TQorvanGridCol* column = grid.ColByName(name);
        if (!column || !column->Visible())
            throw std::runtime_error("The lines show no column " + name.toStdString());
        return column->ColIndex();
    }
    static void TapCell(QWidget& editor, const QString& column, int line)
    {
        TQorvanStringGrid& grid = Lines(editor);
        Ui::Tap(grid, grid.CellRect(Column(grid, column), grid.FirstDataRow() + line).center());
    }
    void Scan(QWidget& editor, const QString& code)
    {
        auto& barcode = Ui::Find<TQVEdit>(editor, "edtBarcode");
        Ui::Fill(barcode, code);
        AnswerNextDialog([](QDialog& keypad) { Ui::Press(keypad, Qt::Key_Return); });
        Ui::Press(barcode, Qt::Key_Return);
    }
    void KeyCell(QWidget& editor, const QString& column, int line, const QString& keys)
    {
        AnswerNextDialog(Ui::Keypad(keys));
        TapCell(editor, column, line);
    }
    void DeleteLine(QWidget& editor, int line)
    {
        AnswerNextDialog(Ui::Pick(session.Text(2233_tag)));
        TapCell(editor, "ColMatName", line);
    }
    void ShowCustomFields(QWidget& editor)
    {
        auto& pages = Ui::Find<QTabWidget>(editor, "PCSums");
        Ui::Tap(*pages.tabBar(), pages.tabBar()->tabRect(1).center());
    }

    // The columns of the lines that the editor shows from now on, beside the material's name: no more than fit.
    void ShowColumns(const QStringList& columns)
    {
        UserSettings& user = app.Settings;
        const std::pair<const char*, bool UserSettings::*> switches[] = {
            {"ColMatUnit", &UserSettings::Bill_ColMatUnit},
            {"ColMatAmount", &UserSettings::Bill_ColMatAmount},
            {"ColMatCount", &UserSettings::Bill_ColMatCount},
            {"ColMatPrice", &UserSettings::Bill_ColMatPrice},
            {"ColTotalPrice", &UserSettings::Bill_ColTotalPrice},
            {"ColMatGift", &UserSettings::Bill_ColMatGift},
            {"ColMatDiscount", &UserSettings::Bill_ColMatDiscount},
            {"ColMatDisPercent", &UserSettings::Bill_ColMatDisPercent},
            {"ColMatLength", &UserSettings::Bill_ColMatLength},
            {"ColMatWidth", &UserSettings::Bill_ColMatWidth},
            {"ColMatHeight", &UserSettings::Bill_ColMatHeight},
            {"ColMatColor", &UserSettings::Bill_ColMatColor},
            {"ColMatSize", &UserSettings::Bill_ColMatSize},
            {"ColMatSource", &UserSettings::Bill_ColMatSource},
            {"ColMatCaliber", &UserSettings::Bill_ColMatCaliber},
            {"ColMatSn", &UserSettings::Bill_ColMatSn}};
        for (const auto& [name, shown] : switches)
            user.*shown = columns.contains(name);
    }
    static inline const QStringList Prices{"ColMatUnit", "ColMatAmount",   "ColMatPrice",     "ColTotalPrice",
                                           "ColMatGift", "ColMatDiscount", "ColMatDisPercent"};
    static inline const QStringList Goods{"ColMatUnit",   "ColMatAmount",  "ColMatColor", "ColMatSize",
                                          "ColMatSource", "ColMatCaliber", "ColMatSn"};
    static inline const QStringList Measures{"ColMatUnit",   "ColMatAmount", "ColMatCount",
                                             "ColMatLength", "ColMatWidth",  "ColMatHeight"};

    // Writes a new bill of the visit, or an order for the car, through the editor; answers its id.
    int SaveBill(int type, const QStringList& columns, const Steps& steps, bool forCar = false)
    {
        ShowColumns(columns);
        AnswerNextDialog([&](QDialog& dialog) {
            steps(dialog);
            Ui::Tap(dialog, "BtnSaveBill");
        });
        const BillOutcome outcome = ShowBillEditor(app, {.TypeId = type, .ForVisit = !forCar, .OrderForCar = forCar});
        EXPECT_TRUE(outcome.Saved);
        return outcome.BillId;
    }
    std::function<void(const Steps&)> NewBill(int type)
    {
        return [=, this](const Steps& steps) {
            ShowColumns(Prices);
            AnswerNextDialog(steps);
            ShowBillEditor(app, {.TypeId = type, .ForVisit = true});
        };
    }
    std::function<void(const Steps&)> OpenBill(int billId, const QStringList& columns, bool forCar = false)
    {
        return [=, this](const Steps& steps) {
            ShowColumns(columns);
            AnswerNextDialog(steps);
            ShowBillEditor(app, {.BillId = billId, .ForVisit = !forCar});
        };
    }

    // Any input: what `change` puts in it, and what `undo` puts back, being told what it held.
    static FieldCase Field(const QString& name, const std::function<QString(QDialog&)>& held,
                           const std::function<void(QDialog&, const QString&)>& change,
                           const std::function<void(QDialog&, const QString&)>& undo)
    {
        auto was = std::make_shared<QString>();
        return {name,
                [=](QDialog& form) {
                    *was = held(form);
                    change(form, *was);
                },
                [=](QDialog& form) { undo(form, *was); }};
    }
    static QString Keys(const QString& shown) { return "C" + QString(shown).remove(u','); }
    static QString Shown(QWidget& form, const QString& input)
    {
        if (const auto* memo = form.findChild<TQVMemo*>(input))
            return memo->Text();
        return Ui::Find<TQVEdit>(form, input).Text();
    }
    static QString Cell(QWidget& editor, const QString& column, int line)
    {
        TQorvanStringGrid& grid = Lines(editor);
        return grid.GetCells(Column(grid, column), grid.FirstDataRow() + line);
    }

    // An amount on the keypad.
    FieldCase Keyed(const QString& input, const QString& other)
    {
        return Field(
            input, [=](QDialog& form) { return Shown(form, input); },
            [=, this](QDialog& form, const QString&) { Key(form, input, Keys(other)); },
            [=, this](QDialog& form, const QString& was) { Key(form, input, Keys(was)); });
    }
    FieldCase Written(const QString& input, const QString& other)
    {
        return Field(
            input, [=](QDialog& form) { return Shown(form, input); },
            [=, this](QDialog& form, const QString&) { Write(form, input, other); },
            [=, this](QDialog& form, const QString& was) { Write(form, input, was); });
    }
    // A record found by its name; an empty lookup is emptied again with its button.
    FieldCase Looked(const QString& lookup, const QString& other)
    {
        return Field(
            lookup, [=](QDialog& form) { return Shown(form, lookup); },
            [=, this](QDialog& form, const QString&) { Look(form, lookup, other); },
            [=, this](QDialog& form, const QString& was) {
                if (was.isEmpty())
                    Ui::Tap(Ui::Find(Ui::Find(form, lookup), "btnEdit"));
                else
                    Look(form, lookup, was);
            });
    }
    static FieldCase Tapped(const QString& button, const QString& back)
    {
        return {button, [=](QDialog& form) { Ui::Tap(form, qPrintable(button)); },
                [=](QDialog& form) { Ui::Tap(form, qPrintable(back)); }};
    }
    FieldCase Dated(const QString& picker, DateTime other)
    {
        auto was = std::make_shared<DateTime>();
        return {picker,
                [=, this](QDialog& form) {
                    *was = Ui::Find<TQVDateTimePicker>(form, picker).dtDate();
                    PickDate(form, picker, other.Year(), other.Month(), other.Day());
                },
                [=, this](QDialog& form) { PickDate(form, picker, was->Year(), was->Month(), was->Day()); }};
    }
    FieldCase CustomField(const QString& input, const QString& other, bool onBill)
    {
        FieldCase field = Written(input, other);
        if (onBill) {
            const Steps change = field.Change;
            field.Change = [=, this](QDialog& editor) {
                ShowCustomFields(editor);
                change(editor);
            };
        }
        return field;
    }

    // A figure of the first line, on the keypad.
    FieldCase KeyedCell(const QString& column, const QString& other)
    {
        return Field(
            column, [=](QDialog& editor) { return Cell(editor, column, 0); },
            [=, this](QDialog& editor, const QString&) { KeyCell(editor, column, 0, Keys(other)); },
            [=, this](QDialog& editor, const QString& was) { KeyCell(editor, column, 0, Keys(was)); });
    }
    // What a search form lists for the line's cell: a colour, a size, a serial number.
    FieldCase ListedCell(const QString& column, int line, const QString& other)
    {
        return Field(
            column, [=](QDialog& editor) { return Cell(editor, column, line); },
            [=, this](QDialog& editor, const QString&) {
                AnswerNextDialog(PickRow(other));
                TapCell(editor, column, line);
            },
            [=, this](QDialog& editor, const QString& was) {
                AnswerNextDialog(PickRow(was));
                TapCell(editor, column, line);
            });
    }
    // The first line's unit: `other`, or else the first of the others.
    FieldCase UnitCell(const QString& name, const QString& other = {})
    {
        const auto pick = [this](QDialog& editor, const std::function<QString(const QStringList&)>& item) {
            AnswerNextDialog([=](QDialog& list) {
                const QStringList& items = dynamic_cast<TFMenu&>(list).Items;
                Ui::Pick(item(items))(list);
            });
            TapCell(editor, "ColMatUnit", 0);
        };
        return Field(
            name, [](QDialog& editor) { return Cell(editor, "ColMatUnit", 0); },
            [=](QDialog& editor, const QString& was) {
                pick(editor, [=](const QStringList& items) {
                    return !other.isEmpty() ? other : items.value(items.indexOf(was) == 0 ? 1 : 0);
                });
            },
            [=](QDialog& editor, const QString& was) { pick(editor, [=](const QStringList&) { return was; }); });
    }

    // What the user may change on the lines of any bill, the last being a large oil; with prices unless it is an
    // order for the car.
    QList<FieldCase> LineFields(int lastLine, bool withPrices = true)
    {
        QList<FieldCase> fields{KeyedCell("ColMatAmount", "7"), UnitCell("ColMatUnit")};
        if (withPrices)
            fields += {KeyedCell("ColMatPrice", "13"), KeyedCell("ColTotalPrice", "300"), KeyedCell("ColMatGift", "1"),
                       KeyedCell("ColMatDiscount", "1"), KeyedCell("ColMatDisPercent", "10")};
        fields += {{"a line added", [this](QDialog& editor) { Scan(editor, Rice); },
                    [=, this](QDialog& editor) { DeleteLine(editor, lastLine + 1); }},
                   {"a line deleted", [=, this](QDialog& editor) { DeleteLine(editor, lastLine); },
                    [this](QDialog& editor) { Scan(editor, LargeOil); }}};
        return fields;
    }
    // What the user may change on the totals and the payment of a bill paid later.
    QList<FieldCase> TotalsFields()
    {
        return {Keyed("edtDisc", "5"),
                Keyed("edtDiscPercent", "20"),
                Keyed("edtAdds", "6"),
                Keyed("edtPaymentVal", "5"),
                Tapped("BtnPayCash", "BtnPayLater"),
                Tapped("btnPayPaperNote", "BtnPayLater"),
                Written("mem_Notes", "back door")};
    }
    // Two small oils and a large one, less 10 %, plus 1.00, paid later and left at the front door.
    void WriteUsualBill(QDialog& editor)
    {
        Scan(editor, SmallOil);
        KeyCell(editor, "ColMatAmount", 0, "C2");
        Scan(editor, LargeOil);
        WriteTotals(editor);
    }
    // A percent that its value does not give back, 12.5 % of 47.50 being 5.94: a change undone shows it again.
    void WriteTotals(QDialog& editor)
    {
        Key(editor, "edtDiscPercent", "12.5");
        Key(editor, "edtAdds", "1");
        Ui::Tap(editor, "BtnPayLater");
        Write(editor, "mem_Notes", "front door");
    }

    QString FQuestionShot;
};

}  // namespace

TEST_F(LeavingJourney, EveryFieldOfEveryDocumentAsksBeforeItsChangeIsLost)
{
    using namespace Template;
    const TestMaterial smallOil{1, {1, 2}}, serialOil{3, {5, 6}};
    // Every column that a line may have, each shown in its turn: its dimensions and count, the four specifications
    // of the goods, the serial number and a calculated unit.
    const QStringList specs[] = {{"Red", "Blue"}, {"Small", "Large"}, {"Local", "Imported"}, {"Fine", "Coarse"}};
    for (int section = 0; section < 4; ++section)
        for (const QString& name : specs[section])
            company.Insert("mat_specdef", Sql("msd_sectionid = {}, msd_code = {}, msd_name = {}", section, name, name));
    Db.Execute(
        Sql(R"(update material set material_forcecolor = 'Y', material_forcesize = 'Y', material_forcesource = 'Y',
                                          material_forcepercent = 'Y'
                      where Material_id = {})",
            smallOil.Id));
    company.Insert("calcut", "CalcUt_Name = 'm2'");
    Db.Execute(Sql("update material set material_hassn = 'Y' where Material_id = {}", serialOil.Id));
    company
        .NewPurchase(Demo::Supplier, {{.Material = serialOil, .Quantity = 1, .Price = 30, .Serial = "SN-7"},
                                      {.Material = serialOil, .Quantity = 1, .Price = 30, .Serial = "SN-8"}})
        ->SaveData();
    // The sale takes a receipt number, a cost centre, its VAT state and a field of the company's own; the return is
    // made from a sale; goods loaded into the car are nobody's debt; the receipt takes a cost centre and a field too;
    // the promissory note is received or given.
    company.AddCostCentre({.Name = "North"});
    company.AddCostCentre({.Name = "South"});
    insup_custom_fields(session, {.CardID = CustomCard::Bill, .FieldName = "van"});
    insup_custom_fields(session, {.CardID = CustomCard::Bond, .FieldName = "slip"});
    Db.Execute(Sql(R"(update bill_type set BType_enforce_Rid = 'Y', BType_enforce_cc = 'Y', btype_showvatstat = 'Y',
                                           BType_customfields = '-'
                      where BType_ID = {};
                      update bill_type set BType_ref_show = 'Y', btype_refbills = '"1"' where BType_ID = {};
                      update bond_type set Bntype_EnforceCC = 'Y', Bntype_customfields = '-' where bn_typeid = 1;
                      update bill_type set IsCashBill = 'Y' where BType_ID = {};
                      update paper_notetype set pnt_type = 2 where pnt_id = 2)",
                   SalesBill, SalesReturnBill, StockInBill));
    company.Insert("banks", "bank_name = 'Gulf Bank', bank_ename = 'Gulf Bank'");
    company.Insert("banks", "bank_name = 'Coast Bank', bank_ename = 'Coast Bank'");
    company.Insert("tbl_custom_payments",
                   R"(cp_arname = 'تحصيل', cp_enname = 'Collection', acc_id = 63, cash_acc_id = 16,
                                             cp_type = 2, cp_showclients = 'Y', bond_type_id = 1)");
    Db.Execute("update tbl_pockets set custpayments_types = '1,2'");
    app.Settings.OrderForCarTypes = QString::number(StockInBill);
    session.ClearCash();
    Login();
    TBC_Options& options = *session.Options;
    options.ISThereMeasurementUnit = options.EnabelMultiItemSpecification = true;
    options.ThereISColor = options.ThereISSize = options.ThereISSource = options.ThereISPercent = true;
    const QString dollar = Db.RunSelect("select Cur_Name from currency where Cur_Code = 'USD'", QString());
    const QString client = Db.RunSelect("select Client_EName from client where Client_ID = 7", QString());
    VisitNextClient();

    // The documents, each written on its screen.
    const int sale = SaveBill(SalesBill, Goods, [&](QDialog& editor) {
        Scan(editor, SmallOil);
        KeyCell(editor, "ColMatAmount", 0, "C2");
        for (const auto& [column, names] : {std::pair("ColMatColor", specs[0]),
                                            {"ColMatSize", specs[1]},
                                            {"ColMatSource", specs[2]},
                                            {"ColMatCaliber", specs[3]}}) {
            AnswerNextDialog(PickRow(names[0]));
            TapCell(editor, column, 0);
        }
        Scan(editor, "6280000000005");
        AnswerNextDialog(PickRow("SN-7"));
        TapCell(editor, "ColMatSn", 1);
        Scan(editor, LargeOil);
        WriteTotals(editor);
        Write(editor, "edtRid", "R-1");
        Look(editor, "FindCostCenter", "North");
        ShowCustomFields(editor);
        Write(editor, "van", "V1");
    });
    const int salesReturn = SaveBill(SalesReturnBill, Prices, [&](QDialog& editor) { WriteUsualBill(editor); });
    const int purchase = SaveBill(PurchaseBill, Goods, [&](QDialog& editor) {
        Scan(editor, SmallOil);
        KeyCell(editor, "ColMatAmount", 0, "C2");
        Scan(editor, "6280000000005");
        AnswerNextDialog([](QDialog& dialog) {
            Ui::Fill(Ui::Find<TQVEdit>(dialog, "edtText"), "SN-21");
            Ui::Tap(dialog, "BtnOk");
        });
        TapCell(editor, "ColMatSn", 1);
        Scan(editor, LargeOil);
        WriteTotals(editor);
    });
    const int order = SaveBill(
        StockInBill, Prices,
        [&](QDialog& editor) {
            Scan(editor, SmallOil);
            KeyCell(editor, "ColMatAmount", 0, "C2");
            Scan(editor, LargeOil);
        },
        true);

    const int bills = company.Count("bill");
    ExpectEveryChangeAsks({
        {"sale", OpenBill(sale, Prices),
         LineFields(2) + TotalsFields() +
             QList<FieldCase>{Written("edtRid", "R-2"),
                              Looked("FindCostCenter", "South"),
                              CustomField("van", "V2", true),
                              {"cbBill_vatstat",
                               [this](QDialog& editor) {
                                   AnswerNextDialog(Ui::Pick(1));
                                   Ui::Tap(editor, "cbBill_vatstat");
                               },
                               [this](QDialog& editor) {
                                   AnswerNextDialog(Ui::Pick(0));
                                   Ui::Tap(editor, "cbBill_vatstat");
                               }}}},
        {"sale's goods",
         OpenBill(sale, Goods),
         {ListedCell("ColMatColor", 0, "Blue"), ListedCell("ColMatSize", 0, "Large"),
          ListedCell("ColMatSource", 0, "Imported"), ListedCell("ColMatCaliber", 0, "Coarse"),
          ListedCell("ColMatSn", 1, "SN-8")}},
        {"sale's measures",
         OpenBill(sale, Measures),
         {KeyedCell("ColMatLength", "2"), KeyedCell("ColMatWidth", "2"), KeyedCell("ColMatHeight", "2"),
          KeyedCell("ColMatCount", "2"), UnitCell("a calculated unit", "m2")}},
        {"sales return", OpenBill(salesReturn, Prices),
         LineFields(1) + TotalsFields() +
             QList<FieldCase>{{"FindRefrense",
                               [&, this](QDialog& editor) {
                                   auto& reference = Ui::Find<TQVEdit>(editor, "FindRefrense");
                                   Ui::Fill(reference, QString::number(company.LoadBill(sale)->bill_tid()));
                                   Ui::Press(reference, Qt::Key_Return);
                               }}}},
        {"purchase", OpenBill(purchase, Prices), LineFields(2) + TotalsFields()},
        {"purchase's serial",
         OpenBill(purchase, Goods),
         {Field(
             "ColMatSn", [](QDialog& editor) { return Cell(editor, "ColMatSn", 1); },
             [this](QDialog& editor, const QString&) {
                 AnswerNextDialog([](QDialog& dialog) {
                     Ui::Fill(Ui::Find<TQVEdit>(dialog, "edtText"), "SN-22");
                     Ui::Tap(dialog, "BtnOk");
                 });
                 TapCell(editor, "ColMatSn", 1);
             },
             [this](QDialog& editor, const QString& was) {
                 AnswerNextDialog([=](QDialog& dialog) {
                     Ui::Fill(Ui::Find<TQVEdit>(dialog, "edtText"), was);
                     Ui::Tap(dialog, "BtnOk");
                 });
                 TapCell(editor, "ColMatSn", 1);
             })}},
        {"order for the car", OpenBill(order, Prices, true), LineFields(1, false)},
        {"new sale",
         NewBill(SalesBill),
         {{"a line added", [this](QDialog& editor) { Scan(editor, Rice); },
           [this](QDialog& editor) { DeleteLine(editor, 0); }},
          Tapped("BtnPayCash", "BtnPayLater"),
          Written("mem_Notes", "back door"),
          Written("edtRid", "R-3"),
          Looked("FindCostCenter", "South"),
          CustomField("van", "V3", true)}},
    });

    // The receipt, the payment, the cheque, the promissory note and the custom payments, stored.
    const auto saveForm = [&](const std::function<std::optional<int>()>& open, const Steps& steps) {
        AnswerNextDialog([&](QDialog& form) {
            steps(form);
            Ui::Tap(form, "BtnOk");
        });
        const std::optional<int> id = open();
        EXPECT_TRUE(id);
        return id.value_or(0);
    };
    const int visitor = app.Visit->FClient->Client_ID;
    const auto bond = [&](int type) {
        return saveForm([&] { return ShowBond(app, {.TypeId = type, .ClientId = visitor}); },
                        [&](QDialog& form) {
                            Key(form, "edtBondValue", "150");
                            Write(form, "mem_Notes", "on account");
                            if (type == 1) {
                                Look(form, "FindCostCenter", "North");
                                Write(form, "slip", "S1");
                            }
                        });
    };
    const int receipt = bond(1), payment = bond(2);
    const auto paper = [&](int type) {
        return saveForm([&] { return ShowPaperNote(app, {.TypeId = type}); },
                        [&](QDialog& form) {
                            Write(form, "edt_pn_number", "C-1");
                            Key(form, "edt_pn_value", "300");
                        });
    };
    const int cheque = paper(1), note = paper(2);
    const int expenses =
        saveForm([&] { return ShowCustomPayments(app, 1); }, [&](QDialog& form) { Key(form, "edtBondValue", "40"); });
    const int collection = saveForm([&] { return ShowCustomPayments(app, 2); },
                                    [&](QDialog& form) {
                                        Look(form, "FindClient", client);
                                        Key(form, "edtBondValue", "60");
                                    });

    const int bonds = company.Count("acc_bonds");
    const auto opened = [this](const std::function<void()>& open) {
        return [=, this](const Steps& steps) {
            AnswerNextDialog(steps);
            open();
        };
    };
    const auto bondFields = [&](bool withExtras) {
        QList<FieldCase> fields{Keyed("edtBondValue", "175"), Looked("FindCurrency", dollar),
                                Written("mem_Notes", "in full")};
        if (withExtras)
            fields += {Looked("FindCostCenter", "South"), CustomField("slip", "S2", false)};
        return fields;
    };
    const auto paperFields = [&](bool bothWays) {
        QList<FieldCase> fields{Written("edt_pn_number", "C-2"),
                                Written("edt_pnt_enternalnum", "77"),
                                Keyed("edt_pn_value", "350"),
                                Looked("FindCurrency", dollar),
                                Dated("dtp_pn_releasedate", TheDay().AddDays(-3)),
                                Dated("dtp_pn_MaturityDate", TheDay().AddDays(30)),
                                Looked("FindBank", "Coast Bank"),
                                Looked("FindSourceBank", "Gulf Bank"),
                                Written("FindDrawer", "Ali"),
                                Written("FindDrawee", "Omar"),
                                Looked("FindCostCenter", "South"),
                                Written("edt_pn_note", "post-dated")};
        if (bothWays)
            fields += Tapped("BtnPay", "BtnCatch");
        return fields;
    };
    ExpectEveryChangeAsks({
        {"receipt", opened([&] { ShowBond(app, {.Id = receipt, .TypeId = 1, .ClientId = visitor}); }),
         bondFields(true)},
        {"new receipt", opened([&] { ShowBond(app, {.TypeId = 1, .ClientId = visitor}); }), bondFields(true)},
        {"payment", opened([&] { ShowBond(app, {.Id = payment, .TypeId = 2, .ClientId = visitor}); }),
         bondFields(false)},
        {"cheque", opened([&] { ShowPaperNote(app, {.Id = cheque, .TypeId = 1}); }), paperFields(false)},
        {"promissory note", opened([&] { ShowPaperNote(app, {.Id = note, .TypeId = 2}); }), paperFields(true)},
        {"new promissory note", opened([&] { ShowPaperNote(app, {.TypeId = 2}); }), paperFields(true)},
        {"travel expenses",
         opened([&] { ShowCustomPayments(app, 1, expenses); }),
         {Keyed("edtBondValue", "45"), Looked("FindCurrency", dollar)}},
        {"collection",
         opened([&] { ShowCustomPayments(app, 2, collection); }),
         {Keyed("edtBondValue", "65"), Looked("FindCurrency", dollar), Tapped("BtnCatch", "BtnPay")}},
        {"new custom payment",
         opened([&] { ShowCustomPayments(app, 0); }),
         {Looked("FindCustomPayment", "Collection")}},
        {"new collection",
         opened([&] { ShowCustomPayments(app, 2); }),
         {Looked("FindClient", client), Keyed("edtBondValue", "65"), Looked("FindCurrency", dollar),
          Tapped("BtnCatch", "BtnPay"), Dated("dtpBondDate", TheDay().AddDays(-1)), Written("mem_Notes", "weekly")}},
    });
    // Nothing that was changed and left was stored.
    EXPECT_EQ(company.Count("bill"), bills);
    EXPECT_EQ(company.Count("acc_bonds"), bonds);
    EXPECT_EQ(company.Count("paper_note"), 2);
    EXPECT_EQ(company.Count("acc_bonds", "bn_Note in ('in full', 'weekly')"), 0);
    ExpectSoundBooks(Db);

    // The question, in both languages, after the discount of the stored sale was changed.
    for (const int language : {1, 0}) {
        app.SelectLanguage(language);
        OpenBill(sale, Prices)([&](QDialog& editor) {
            Key(editor, "edtDisc", "C5");
            FQuestionShot = language == 0 ? "leave-changed-discount-ar" : "leave-changed-discount-en";
            EXPECT_TRUE(AsksBeforeLeaving(editor));
            Leave(editor, true);
        });
    }
}
