// Every control and dialog on one sample screen, in both directions and both orientations.
// Set TARVO_SCREENSHOTS to a folder to see them, and QT_SCALE_FACTOR=2 for a dense display.

#include "core/ui/Icons.h"
#include "support/ui/TouchAnswers.h"

#include <QProgressBar>

namespace {

QString Say(const char* arabic, const char* english)
{
    return QApplication::isRightToLeft() ? arabic : english;
}

TQVEdit* Edit(const QString& caption, const QString& text, TInputType type = IT_String)
{
    auto* edit = new TQVEdit(caption, type);
    edit->SetText(text);
    return edit;
}

class Gallery : public TQVForm
{
public:
    Gallery()
    {
        FBody = Padded(Row({Grow(Inputs()), Grow(Tiles())}, Look::Margin));
        setLayout(Column({ToolBar(), Grow(FBody)}, 0));
        Menu = new TQVSplitView(
            this,
            Padded(Column({new TQVPanel(Say("التقارير", "Reports"), Styles::Hint()),
                           new TQVButton(Say("كشف حساب", "Account statement"), "receipt_long", Styles::MenuItem()),
                           new TQVButton(Say("تسجيل الخروج", "Log out"), "logout", Styles::MenuItem()), Spacer()})));
    }

    TQVSplitView* Menu;

protected:
    void OrientationChanged(bool landscape) override
    {
        FBody->setDirection(landscape ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    }

private:
    static QWidget* ToolBar()
    {
        auto* bar = new TQVToolBar(Say("فاتورة مبيعات", "Sales bill"));
        bar->AddLeadingButton("BtnCancel", "arrow_back");
        bar->AddButton("btnKeyboard", "keyboard");
        bar->AddButton("BtnPrint", "print")->setEnabled(false);
        bar->AddButton("BtnSave", "check")->SetPressed(true);
        return bar;
    }

    static QWidget* Inputs()
    {
        auto* client = Edit(Say("الزبون", "Client"), Say("سوبر ماركت النور", "Al Noor Supermarket"));
        client->SetButtonIcon("close");
        client->AddButton("btnFind", "search");
        auto* date = new TQVDateTimePicker(Say("التاريخ", "Date"));
        date->SetMaskDateFormat("dddd dd-MM-yyyy");
        date->SetdtShowCheckBox(true);
        auto* unit = new TQVComboBox(Say("الوحدة", "Unit"), {Say("صندوق", "Box")});
        unit->SetItemIndex(0);
        auto* spin = new TfaSpin(Say("حجم الخط", "Font size"));
        spin->Init({8, 24}, 12);
        auto* net = Edit(Say("الصافي", "Net"), "18,420.75", IT_Float);
        net->SetCaptionPosition(cpSide);
        net->SetEditAlignment(Qt::AlignRight);
        net->SetReadOnly(true);
        auto* notes = new TQVMemo(Say("ملاحظات", "Notes"));
        notes->SetText(Say("التسليم صباح الأحد\nمن الباب الخلفي", "Deliver on Sunday morning\nat the back door"));
        auto* list = new TQVCheckListBox(Say("إظهار", "Show"));
        list->AddItem(Say("التفاصيل", "Details"), true);
        list->AddItem(Say("الرصيد السابق", "Previous balance"));

        auto* cash = new TQVButton(Say("نقدي", "Cash"), "payments", Styles::Segment());
        auto* radio = new TQVButton(Say("شيك", "Cheque"), Styles::RadioButton());
        cash->SetChecked(true);
        auto* content =
            Column({client, Row({Grow(date, 3), Grow(new TQVDateTimePicker(Say("الوقت", "Time"), dtkTime), 2)}),
                    EvenColumns(2, {unit, spin, Edit(Say("الحسم", "Discount"), "-1,250.50", IT_Float),
                                    Edit(Say("الهاتف", "Phone"), "+963 11 222 3344", IT_Code), notes, list}),
                    net, EvenColumns(3, {cash, new TQVButton(Say("آجل", "Later"), Styles::Segment()), radio})});
        auto* actions = Row({new TQVButton(Say("حذف", "Delete"), "delete", Styles::DangerButton()), Spacer(),
                             new TQVButton(Say("إلغاء", "Cancel")),
                             new TQVButton(Say("حفظ", "Save"), "check", Styles::PrimaryButton())});
        return new TQVPanel(Padded(Column({Grow(new TQVScrollBox(content)), actions})), Styles::Card());
    }

    static QLayout* Tiles()
    {
        auto* name = new TQVPanel;
        auto* price = new TQVPanel({}, Styles::Hint());
        auto* amount = new TQVPanel({}, Styles::Badge());
        auto* tile = new TQVPanel(Padded(Column({Grow(new TQVImage), name, Row({Grow(price), amount})}, 0), Look::Gap),
                                  Styles::Card());
        tile->SetRound(Look::Radius);
        auto* tiles = new TTochStringGrid;
        connect(tiles, &TTochStringGrid::InitCellPanel, tiles, [=](int index) {
            name->SetCaption(index % 2 ? Say("أرز", "Rice")
                                       : Say("زيت زيتون بكر ممتاز 750ml", "Extra virgin olive oil"));
            price->SetCaption(QString("%1.50").arg(12 + index));
            amount->SetCaption(QString::number(index * 6));
            amount->setVisible(index % 3 == 1);
        });
        tiles->Init(tile, {});
        tiles->InitGrid(30);
        tiles->select(1);

        auto* progress = new QProgressBar;
        progress->setValue(65);
        QList<QWidget*> actions;
        for (const auto& [icon, hue] :
             {std::pair{"receipt", Hue::Cyan}, {"payments", Hue::Green}, {"map", Hue::Amber}}) {
            auto* action = new TQVButton(Say("سند قبض", "Receipt"), icon);
            action->SetViewType(VT_ImageAboveText);
            action->SetColor(PaletteShade7(hue));
            actions.append(action);
        }
        return Column(
            {new TQVPanel(Say("الرصيد : -1,250.50 في 05-03-2026", "Balance: -1,250.50 on 05-03-2026"), Styles::Title()),
             progress, EvenColumns(3, actions), Grow(tiles)});
    }

    QBoxLayout* FBody;
};

struct TouchGallery : UiTest, testing::WithParamInterface<std::tuple<bool, bool>>
{
    void SetUp() override
    {
        const auto [arabic, landscape] = GetParam();
        QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        QLocale::setDefault(arabic ? QLocale(QLocale::Arabic, QLocale::Syria) : QLocale(QLocale::English));
        TFInputText::EditStyle().SetTouchKeyBoard(false);
        TFDialog::Shared = TFMenu::Shared = TFKeyboard::Shared = TFInputText::Shared = TfDateTimeDialog::Shared = {
            .RightToLeft = arabic, .OkCaption = Say("موافق", "OK"), .CancelCaption = Say("إلغاء", "Cancel")};
        Screen.emplace();
        Ui::Show(*Screen, landscape ? QSize(1280, 800) : QSize(800, 1280));
    }

    void Inspect(QWidget& window, const QString& name)
    {
        Ui::Settle();
        EXPECT_TRUE(Screen->geometry().contains(window.geometry())) << qPrintable(name);
        for (const auto* panel : window.findChildren<TQVPanel*>()) {
            EXPECT_TRUE(panel->Icon().isEmpty() || Icons::Exists(panel->Icon())) << qPrintable(panel->Icon());
            if (qobject_cast<const TQVButton*>(panel) && panel->isVisible()) {
                EXPECT_GE(std::min(panel->width(), panel->height()), Look::TouchTarget) << qPrintable(name);
            }
        }
        Ui::Screenshot(window, Say("ar-", "en-") + (Screen->IsLandscape() ? "landscape-" : "portrait-") + name);
    }

    void InspectNextDialog(const QString& name)
    {
        AnswerNextDialog([this, name](QDialog& dialog) {
            Inspect(dialog, name);
            dialog.reject();
        });
    }

    FixedClock Clock{DateTime::FromDate(2026, 3, 5).At(DateTime::FromTime(9, 41))};
    std::optional<Gallery> Screen;
};

TEST_P(TouchGallery, EverythingFitsAndCanBeHitByAFinger)
{
    Inspect(*Screen, "controls");
    InspectNextDialog("keypad");
    EditFloatByKeypad(Say("زيت زيتون (الكمية)", "Olive oil (quantity)"), -1250.5L);
    InspectNextDialog("list");
    PickFromList(Say("الوحدة", "Unit"), {Say("قطعة", "Piece"), Say("صندوق", "Box"), Say("طرد", "Pallet")}, 1);
    InspectNextDialog("colours");
    PickFromListEx(Say("الحالة", "State"), {Say("مفتوحة", "Open"), Say("متأخرة", "Late"), Say("مغلقة", "Closed")},
                   {PaletteShade7(Hue::Green), PaletteShade7(Hue::Red), PaletteShade5(Hue::Grey)});
    InspectNextDialog("date");
    PickDateDialog(Now().AddDays(12), Say("تاريخ الاستحقاق", "Due date"));
    InspectNextDialog("time");
    PickTimeDialog(Now(), Say("الوقت", "Time"));
    InspectNextDialog("text");
    InputTextDialog(Say("كلمة مرور المدير", "Administrator's password"), {.Default = "secret", .Password = true});
    InspectNextDialog("warning");
    ShowDialogMsg(DialogKind::Warning, Say("سيصبح رصيد الزبون -1,250.50 وهذا يتجاوز الحد المسموح به\rهل تريد المتابعة؟",
                                           "The client's balance will be -1,250.50, which is over the limit.\rGo on?"));
    InspectNextDialog("confirm");
    ShowConfirmDialog(Say("هل تريد حذف السند؟", "Delete the receipt?"));
    InspectNextDialog("error");
    ShowErrorDialog(Say("الرجاء إختيار مجموعة العميل", "Please choose the client's group"));

    Screen->Menu->SetOpened(true);
    ShowToast(Say("تمت العملية بنجاح", "The backup is complete"));
    Inspect(*CurrentToast(), "toast");
}

INSTANTIATE_TEST_SUITE_P(DirectionsAndOrientations, TouchGallery, testing::Combine(testing::Bool(), testing::Bool()));

}  // namespace
