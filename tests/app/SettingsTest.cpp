#include "app/settings/SettingsForm.h"
#include "platform/IniFile.h"
#include "support/app/AppTest.h"

namespace {

QString Stored(const QString& section, const QString& key)
{
    return IniFile(AppSettings::GetSettingsFileName()).ReadString(section, key, "none");
}

class Settings : public AppTest
{
protected:
    void Edit(const Ui::Answer& steps)
    {
        AnswerNextDialog(steps);
        ShowSettings(app);
    }
};

}  // namespace

TEST_F(Settings, EachKeyIsWrittenOnItsOwnOccasionAndEachUserHasASection)
{
    IniFile file(AppSettings::GetSettingsFileName());
    file.WriteString("Public", "Ask4Language", "5");
    file.WriteString("User_1", "Bill_ColMatCode", "1");

    AppSettings settings;
    settings.LoadSettings();
    EXPECT_TRUE(settings.Ask4Language);
    settings.UserId = 1;
    settings.LoadUserSettings();
    EXPECT_TRUE(settings.Bill_ColMatCode);
    settings.UserId = 7;
    settings.LoadUserSettings();
    EXPECT_FALSE(settings.Bill_ColMatCode);

    settings.SaveClientsSearchDistance(12);
    settings.ClientsSearchDistance = 3;
    settings.UserName = "other";
    ASSERT_TRUE(settings.SaveSettings());
    EXPECT_EQ(Stored("Public", "_ClientsSearchDistance"), "12");
    EXPECT_EQ(Stored("Public", "UserName"), Demo::DelegateLogin);
    EXPECT_EQ(Stored("Public", "Ask4Language"), "1");
    EXPECT_EQ(Stored("User_1", "Bill_ColMatCode"), "1");
    EXPECT_EQ(Stored("User_7", "Bill_ColMatCode"), "0");
}

TEST_F(Settings, OnlyOkKeepsWhatWasChanged)
{
    app.Settings.ReportsOnline = "26,63";
    const auto change = [](QDialog& form) {
        Ui::Tap(form, "btnKeyboardNone");
        Ui::Tap(form, "btnBillsSetts");
        Ui::TapCell(Ui::Find<TTochStringGrid>(form, "pnlBillCols"), 8);
        Ui::Tap(form, "btnReports");
        for (const int cell : {0, 5})
            Ui::TapCell(Ui::Find<TTochStringGrid>(form, "pnlReportsGrid"), cell);
        Ui::Fill(Ui::Find<TQVEdit>(form, "edtServer"), " office ");
    };

    Edit([&](QDialog& form) {
        change(form);
        Ui::Tap(form, "BtnCancel");
    });
    EXPECT_EQ(app.Settings.ReportsOnline, "26,63");
    EXPECT_EQ(Stored("Public", "_RepServer"), "none");

    Edit([&](QDialog& form) {
        change(form);
        Ui::Tap(form, "BtnOk");
    });
    EXPECT_EQ(Stored("Public", "_ReportsOnline"), "26,13");
    EXPECT_EQ(Stored("Public", "_RepServer"), "office");
    EXPECT_EQ(Stored("User_2", "Bill_ColMatDisPercent"), "1");
    EXPECT_FALSE(app.StyleEdits.TouchKeyBoard);

    Edit(Ui::Ok());
    EXPECT_EQ(Stored("Public", "_UseKeyBoard"), "0");
}

TEST_F(Settings, ThePermissionsNeedTheAdministratorsPassword)
{
    Edit([&](QDialog& form) {
        AnswerNextDialog(Ui::Text(DelegatePassword));
        AnswerNextDialog(Ui::Message(session.Text(3384_tag)));
        Ui::Tap(form, "btnPermissions");
        EXPECT_FALSE(Ui::Find(form, "btnCheckLocatinForVisit").isVisible());
        EXPECT_TRUE(Ui::Find<TQVButton>(form, "btnPublicSets").Checked());

        AnswerNextDialog(Ui::Text(AdminPassword));
        Ui::Tap(form, "btnPermissions");
        Ui::Tap(form, "btnCheckLocatinForVisit");
        Ui::Tap(form, "BtnOk");
    });
    EXPECT_EQ(Stored("Public", "_CheckLocatinForVisit"), "1");
}

// The alarm rings that many minutes into a visit: a length below zero is refused, and the screen stays to mend it.
TEST_F(Settings, AVisitLengthBelowZeroIsRefused)
{
    Edit([&](QDialog& form) {
        AnswerNextDialog(Ui::Keypad("5-"));
        Ui::Tap(form, "edtVisitDuration");
        Ui::Tap(form, "btnReports");
        AnswerNextDialog(Ui::Message(session.Text(9546_tag)));
        Ui::Tap(form, "BtnOk");
        ASSERT_TRUE(form.isVisible());
        EXPECT_TRUE(Ui::Find(form, "edtVisitDuration").isVisible());

        AnswerNextDialog(Ui::Keypad("30"));
        Ui::Tap(form, "edtVisitDuration");
        Ui::Tap(form, "BtnOk");
    });
    EXPECT_EQ(Stored("Public", "_VisitDuration"), "30");
}
