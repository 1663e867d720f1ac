#include "app/reports/ParameterPanel.h"

#include "app/home/HomeReports.h"
#include "reports/form/JsonHelper.h"
#include "support/app/AppTest.h"

namespace {

const DateTime March5 = DateTime::FromDate(2024, 3, 5);

class ParameterPanelTest : public AppTest
{
protected:
    ParameterPanelTest()
    {
        UseEnglish();
        // The names that the statement's screen shows, and some that it does not.
        form.AddCategorie("Main", "Main");
        form.AddType_Date("DFrom", "From", March5);
        form.AddType_Date("DTO", "To", March5, {.Enabled = false});
        form.AddCombo("FRM_PERIOD", "Period", {{"None", 9}, {"Month", 1, true}, {"Year", 2}});
        form.AddCombo("GROUP_RATETYPE", "Rate", {{"Now", 4}, {"Then", 6}});
        form.AddMultiSelectCombo("EBONDID", "Kinds", {{"a", 3}, {"b", 4}});
        form.AddType_Date("DAUDIT", "Audited", March5);
        form.AddType_Time("TFROM", "From hour", DateTime::FromTime(9, 0), {.Enabled = false});
        form.AddStringVariable("SpecailCondition", {});
        form.parse();
    }

    QVariant Value(const char* name) { return form.GetControl(name)->value(); }

    TJsonHelper form;
};

// What the user leaves is read back as the form meant it: a list keeps the item it marked, an unticked or unseen date
// and an unticked time read as nothing.
TEST_F(ParameterPanelTest, UntouchedInputsGiveBackWhatTheFormMeant)
{
    ParameterPanel panel(app, ScreenReport::Of(HomeReport::AccountStatement), form, 0);
    EXPECT_TRUE(Ui::Find(panel, "DFROM").isVisibleTo(&panel));
    EXPECT_TRUE(Ui::Find(panel, "DAUDIT").isHidden());
    EXPECT_EQ(Ui::Find<TQVComboBox>(panel, "FRM_PERIOD").ItemIndex(), 1);
    EXPECT_EQ(Ui::Find<TQVComboBox>(panel, "GROUP_RATETYPE").ItemIndex(), 0);

    panel.ReadParamControls();
    EXPECT_EQ(Value("DFrom").value<DateTime>(), March5);
    EXPECT_TRUE(Value("DTO").value<DateTime>().IsZero());
    EXPECT_TRUE(Value("DAUDIT").value<DateTime>().IsZero());
    EXPECT_TRUE(Value("TFROM").value<DateTime>().IsZero());
    EXPECT_EQ(Value("FRM_PERIOD").toInt(), 1);
    EXPECT_EQ(Value("GROUP_RATETYPE").toInt(), 4);
    EXPECT_EQ(Value("EBONDID").toString(), "");
    EXPECT_EQ(panel.DateLines(), QStringList{"From|05/03/2024"});
}

TEST_F(ParameterPanelTest, ChosenInputsAreWrittenIntoTheForm)
{
    ParameterPanel panel(app, ScreenReport::Of(HomeReport::AccountStatement), form, 0);
    Ui::Find<TQVComboBox>(panel, "FRM_PERIOD").SetItemIndex(2);
    Ui::Find<TQVDateTimePicker>(panel, "DFROM").SetdtChecked(false);
    auto& to = Ui::Find<TQVDateTimePicker>(panel, "DTO");
    to.SetdtChecked(true);
    to.SetdtDateTime(DateTime::FromDate(2024, 4, 1));
    auto& kinds = Ui::Find<TQVCheckListBox>(panel, "EBONDID");
    kinds.SetChecked(1, true);

    panel.ReadParamControls();
    EXPECT_EQ(Value("FRM_PERIOD").toInt(), 2);
    EXPECT_TRUE(Value("DFrom").value<DateTime>().IsZero());
    EXPECT_EQ(Value("DTO").value<DateTime>(), DateTime::FromDate(2024, 4, 1));
    EXPECT_EQ(Value("EBONDID").toString(), "4");
    EXPECT_TRUE(form.GetControl("EBONDID")->IsItemChecked(4));
    EXPECT_FALSE(form.GetControl("EBONDID")->IsItemChecked(3));
}

}  // namespace
