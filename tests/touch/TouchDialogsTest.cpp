#include "support/ui/TouchAnswers.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeView>

namespace {

using TouchDialogs = UiTest;

Ui::Answer Key(Qt::Key key)
{
    return [key](QDialog& dialog) { Ui::Press(dialog, key); };
}

TEST_F(TouchDialogs, KeypadBuildsTheNumberThatWasTapped)
{
    const struct
    {
        Extended Start;
        const char* Keys;
        Extended Result;
    } cases[] = {
        {7, "12.5", 12.5L},  {7, ".25", 0.25L},
        {7, "1.2.5", 1.25L}, {7, "-", -7},
        {125, "<", 12},      {-5, "<", 0},
        {7, "C-3", -3},      {7, "005.", 5},
        {7, "12<<<4", 4},    {1 / 3.0L, "", 1 / 3.0L},
        {0, "-5", -5},       {0, "1234567890123456", 123456789012345.0L},
    };
    for (const auto& [start, keys, result] : cases) {
        AnswerNextDialog(Ui::Keypad(keys));
        EXPECT_EQ(EditFloatByKeypad("Amount", start), result) << keys;
    }
    AnswerNextDialog(Ui::Cancel());
    EXPECT_EQ(EditFloatByKeypad("Amount", 7), std::nullopt);
}

// A quantity or a price is never negative: its keypad shows no sign key, and a typed minus does nothing.
TEST_F(TouchDialogs, AnUnsignedKeypadHasNoSignKey)
{
    AnswerNextDialog([](QDialog& dialog) {
        EXPECT_FALSE(Ui::Find<QWidget>(dialog, "keySign").isVisible());
        Ui::Type(dialog, "-12-");
        EXPECT_EQ(Ui::Find<TQVPanel>(dialog, "Display").Caption(), "12");
        Ui::Press(dialog, Qt::Key_Return);
    });
    EXPECT_EQ(EditFloatByKeypad("Quantity", 3, {.Signed = false}), 12);
    AnswerNextDialog([](QDialog& dialog) {
        EXPECT_TRUE(Ui::Find<QWidget>(dialog, "keySign").isVisible());
        Ui::Press(dialog, Qt::Key_Escape);
    });
    EditFloatByKeypad("Amount", 3);
}

TEST_F(TouchDialogs, KeypadTakesArabicDigitsFromAKeyboard)
{
    AnswerNextDialog([](QDialog& dialog) {
        Ui::Type(dialog, "١٢٥٠x٫٥");
        EXPECT_EQ(Ui::Find<TQVPanel>(dialog, "Display").Caption(), "1,250.5");
        Ui::Press(dialog, Qt::Key_Return);
    });
    EXPECT_EQ(EditFloatByKeypad("Amount", 1), 1250.5L);
}

TEST_F(TouchDialogs, KeypadOpensWhereItWasLeftUnlessThatIsOffTheScreen)
{
    const auto openedAt = [this] {
        QPoint position;
        AnswerNextDialog([&](QDialog& dialog) {
            position = dialog.pos();
            dialog.move(20, 30);
            Ui::Tap(dialog, "BtnCancel");
        });
        EditFloatByKeypad("Amount", 1);
        return position;
    };
    TFKeyboard::LastBounds.moveTo(5000, 0);
    EXPECT_LT(openedAt().x(), 800);
    EXPECT_EQ(openedAt(), QPoint(20, 30));
}

TEST_F(TouchDialogs, OnlyWarningsAndConfirmationsOfferCancel)
{
    for (const auto kind : {DialogKind::Error, DialogKind::Information}) {
        AnswerNextDialog([](QDialog& dialog) {
            EXPECT_FALSE(dialog.findChild<QWidget*>("BtnCancel"));
            Ui::Press(dialog, Qt::Key_Return);
        });
        EXPECT_TRUE(ShowDialogMsg(kind, "Saved"));
    }
    AnswerNextDialog(Ui::Message("Delete", Ui::Cancel()));
    EXPECT_FALSE(ShowDialogMsg(DialogKind::Warning, "Delete it?"));
    AnswerNextDialog(Key(Qt::Key_Escape));
    EXPECT_FALSE(ShowConfirmDialog("Delete it?"));
}

TEST_F(TouchDialogs, LongContentScrollsAndTheDialogStaysOnTheScreen)
{
    TQVForm screen;
    Ui::Show(screen, {800, 600});
    QStringList items;
    for (int index = 0; index < 40; ++index)
        items << QString("Branch %1").arg(index);
    const auto fits = [&](Ui::Answer then) {
        return [&screen, then](QDialog& dialog) {
            EXPECT_TRUE(screen.geometry().contains(dialog.geometry()));
            then(dialog);
        };
    };
    AnswerNextDialog(fits(Ui::Pick("Branch 37")));
    EXPECT_EQ(PickFromList("Branch", items), 37);
    AnswerNextDialog(fits(Ui::Ok()));
    EXPECT_TRUE(ShowErrorDialog(items.join('\r')));
}

TEST_F(TouchDialogs, PickListFollowsKeysAndNeverAnswersWithoutAChoice)
{
    AnswerNextDialog([](QDialog& dialog) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return})
            Ui::Press(dialog, key);
    });
    EXPECT_EQ(PickFromList({}, {"Piece", "Box"}), 1);
    AnswerNextDialog(Ui::Cancel());
    EXPECT_EQ(PickFromList({}, {"Piece", "Box"}, 1), std::nullopt);
    EXPECT_EQ(PickFromList({}, {}), std::nullopt);
}

TEST_F(TouchDialogs, TextInputReplacesItsDefaultAndAcceptsAnEmptyAnswer)
{
    TFInputText::EditStyle().SetTouchKeyBoard(false);
    AnswerNextDialog(Ui::Text("سر١٢"));
    EXPECT_EQ(InputTextDialog("Password", {.Default = "old", .Password = true}), "سر١٢");
    AnswerNextDialog(Key(Qt::Key_Return));
    EXPECT_EQ(InputTextDialog("Name"), "");
    AnswerNextDialog(Key(Qt::Key_Escape));
    EXPECT_EQ(InputTextDialog("Name"), std::nullopt);
}

TEST_F(TouchDialogs, ADateKeepsItsTimeAndATimeKeepsItsDate)
{
    const DateTime start = DateTime::FromDate(2023, 12, 31).At(DateTime::FromTime(23, 30));
    AnswerNextDialog(Ui::Date(2024, 2, 29));
    EXPECT_EQ(PickDateDialog(start), DateTime::FromDate(2024, 2, 29).At(start));

    AnswerNextDialog([](QDialog& dialog) {
        for (const char* button : {"btnHourUp", "btnMinute", "BtnOk"})
            Ui::Tap(dialog, button);
    });
    AnswerNextDialog(Ui::Keypad("5"));
    EXPECT_EQ(PickTimeDialog(start), start.At(DateTime::FromTime(0, 5)));

    const FixedClock clock(start);
    AnswerNextDialog(Ui::Ok());
    EXPECT_EQ(PickDateDialog({}), start.Date());
}

TEST_F(TouchDialogs, AToastGivesWayToTheNextAndClosesByItself)
{
    ShowToast("First", 60);
    const QPointer first = CurrentToast();
    ShowToast("Second", 1);
    EXPECT_FALSE(first);
    EXPECT_EQ(Ui::ToastText(), "Second");
    EXPECT_TRUE(QTest::qWaitFor([] { return !CurrentToast(); }, 60'000));
}

// What was typed is checked by the file dialog, and the answer is the path; the form's close button cancels.
TEST_F(TouchDialogs, TheFileChooserIsFingerSizedAndAnswersThePathChosen)
{
    const QTemporaryDir folder;
    const QString backup = folder.filePath("shop.cfk");
    QFile(backup).open(QIODevice::WriteOnly);
    const auto choose = [](const QString& path) {
        return [path](QDialog& dialog) {
            for (const QWidget* control : dialog.findChildren<QWidget*>()) {
                const bool touched = qobject_cast<const QAbstractButton*>(control) ||
                                     qobject_cast<const QLineEdit*>(control) || qobject_cast<const QComboBox*>(control);
                if (touched && control->isVisibleTo(&dialog)) {
                    EXPECT_GE(control->height(), Look::TouchTarget) << control->objectName().toStdString();
                }
            }
            const auto& files = Ui::Find<QTreeView>(dialog, "treeView");
            EXPECT_GE(files.itemDelegate()->sizeHint({}, {}).height(), Look::TouchTarget);
            Ui::Find<QLineEdit>(dialog, "fileNameEdit").setText(path);
            dialog.accept();
        };
    };

    AnswerNextDialog(choose(backup));
    EXPECT_EQ(ChooseFile("Restore", folder.path(), "Backup files (*.cfk)"), backup);
    AnswerNextDialog(choose(folder.path()));
    EXPECT_EQ(ChooseFolder("Back up", QDir::homePath()), folder.path());
    AnswerNextDialog(Ui::Cancel());
    EXPECT_EQ(ChooseFolder("Back up", folder.path()), std::nullopt);
}

}  // namespace
