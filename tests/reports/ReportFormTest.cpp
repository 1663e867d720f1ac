#include "platform/Exception.h"
#include "reports/ScriptParameters.h"
#include "reports/form/ReportValues.h"
#include "support/SessionTest.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace testing;

namespace {

const DateTime March5 = DateTime::FromDate(2024, 3, 5);

void Describe(TJsonHelper& form)
{
    form.AddCategorie("Main", "Main");
    form.AddFrame("F_Material", "Item", 16, {.Level = 40, .MultiSelect = true});
    form.AddCombo("kind", "Kind", {{"a", 0, true}, {"b", 5, true}, {"c", 7, true}}, {.Level = 60});
    form.AddMultiSelectCombo("types", "Types", {{"a", 3}, {"b", 4, true}, {"c", 9}});
    form.AddType_Date("on", "On", March5);
    form.AddType_Date("off", "Off", March5, {.Enabled = false});
    form.AddType_Time("time", "Time", DateTime::FromTime(9, 0), {.Enabled = false});
    form.AddCategorie("Nested", "Nested");
    form.OpenGroup("outer", "", GroupLayout::Box);
    form.OpenGroup("inner", "", GroupLayout::Box, false);
    form.AddEditFloat("deep", "Deep", 0.1, {.Level = 10});
    form.CloseGroup();
    form.AddCheckBox("after", "After", true);
    form.CloseGroup();
    form.AddCategorie("More", "More");
    form.AddFrameMultiSelect("F_MultiSelect1", "Items", 16, {});
    form.AddCategorie("Hidden", "Hidden");
    form.AddIntegerVariable("fixed", 8);
    form.AddCategorie("Empty", "Empty");
}

class Form : public SessionTest
{
protected:
    Form()
    {
        Describe(Json);
        Json.parse();
    }

    TJsonHelper Json;
    ReportValues Values{session, Json};
};

TEST_F(Form, StartsWithItsDefaults)
{
    EXPECT_EQ(Json.CatCount(), 4);
    EXPECT_EQ(Json.CatCountVisible(), 3);
    EXPECT_EQ(Values.Integer("KIND"), 5);
    EXPECT_EQ(Json.GetControl("kind")->GetStrVal(), "0,5,7");
    EXPECT_EQ(Values.Number("Deep"), 0.1L);
    EXPECT_EQ(Values.Integer("fixed"), 8);
    EXPECT_EQ(Json.GetControl("outer")->SubControlCount(), 2);
    EXPECT_EQ(Json.GetControlValue("outer", 3), 3);
    // A name that the form never declares is an error; a declared control that the filled form lacks reads its
    // fallback.
    EXPECT_THROW(Values.Integer("missing", -1), Exception);
    Json.Declare("missing");
    EXPECT_EQ(Values.Integer("missing", -1), -1);
}

TEST_F(Form, LevelsHideControlsAndThenTheirGroupsAndPages)
{
    const QString document = Json.AsString(false);
    Json.parse(document, false, 50);
    EXPECT_TRUE(Json.GetControl("F_Material")->visible());
    EXPECT_FALSE(Json.GetControl("kind")->visible());
    EXPECT_TRUE(Json.GetControl("inner")->visible());

    Json.parse(document, true, 10);
    ASSERT_EQ(Json.CatCount(), 1);
    EXPECT_EQ(Json.Leaves(), QList{Json.GetControl("deep")});
    EXPECT_THAT(Json.AsString(true).toStdString(), HasSubstr("F_MATERIAL"));

    Json.parse("{not json");
    EXPECT_EQ(Json.AsString(true), R"({"cat":[]})");
}

TEST_F(Form, AnUntickedDateIsZeroAndValuesSurviveTheDocument)
{
    EXPECT_EQ(Values.Date("on"), March5);
    EXPECT_EQ(Values.Date("off", March5), DateTime());
    EXPECT_EQ(Values.Time("time"), DateTime());

    Json.SetControlValue("on", 0);
    Json.SetControlValue("off", March5.AddDays(1));
    Json.SetControlValue("types", "3,9) or (1, 9");
    Json.SetControlValue("kind", 7);
    Json.SetControlValue("after", "nonsense");
    Json.parse(Json.AsString(true));

    EXPECT_EQ(Values.Date("on"), DateTime());
    EXPECT_EQ(Values.Date("off"), March5.AddDays(1));
    EXPECT_THAT(Values.Ids("types"), ElementsAre(3, 9));
    EXPECT_TRUE(Values.IsChecked("types", 9) && !Values.IsChecked("types", 4));
    EXPECT_TRUE(Values.IsChecked("kind", 7) && !Values.IsChecked("kind", 5));
    EXPECT_FALSE(Values.Flag("after", true));
}

TEST_F(Form, AFrameAndItsCompanionGiveOneListOfIntegers)
{
    TJsonControl* frame = Json.GetControl("F_Material");
    TJsonControl* multi = Json.GetControl("F_MultiSelect1");
    EXPECT_THAT(GetFrameSelectionIds(frame, multi), IsEmpty());
    frame->SetMultiSelectVal("2,x");
    multi->SetValue("4,'; drop,9");
    EXPECT_THAT(GetFrameSelectionIds(frame, multi), ElementsAre(2, 4, 9));
    frame->SetValue(12);
    EXPECT_THAT(GetFrameSelectionIds(frame, multi), ElementsAre(12, 4, 9));
}

TEST_F(Form, ScriptClientsSeeAFrameAndItsCompanionAsOne)
{
    constexpr int StockQuantities = 13;
    while (Db.RunSelect("select count(*) from material", 0) < 9)  // the items below are the company's
        company.AddMaterial({});
    ReadScriptParameters(session, R"({"controls": [
        {"type": 1, "name": "f_material", "val": "7,9,5", "extraval": "Oil,Rice,Tea"},
        {"type": 9, "name": "on", "val": "0"}, {"type": 9, "name": "off", "val": "06/03/2024"},
        {"type": 11, "name": "time", "val": "x", "valh": 14, "valm": 30, "vals": 0},
        {"type": 5, "name": "deep", "val": "2.5"}, {"type": 4, "name": "gone", "val": "1"}]})",
                         Json, StockQuantities);
    EXPECT_EQ(Values.Integer("F_Material"), 7);
    EXPECT_THAT(Values.Ids("F_MultiSelect1"), ElementsAre(9, 5));

    QStringList written;
    const QByteArray text = WriteScriptParameters(Json, StockQuantities).toUtf8();
    for (const QJsonValue& entry : QJsonDocument::fromJson(text).object().value("controls").toArray())
        written << entry["val"].toString();
    EXPECT_THAT(written, ElementsAre("9,5,7", "5", "4", "0", "06/03/2024", "14:30:00", "2.5", "True"));
}

TEST_F(Form, AScriptClientCannotWriteTheProgramsOwnCondition)
{
    Json.AddCategorie("Program", "Program");
    Json.AddStringVariable("SpecailCondition", {});
    Json.parse();
    ASSERT_TRUE(Json.GetControl("SpecailCondition"));
    ReadScriptParameters(
        session, R"({"controls": [{"type": 13, "name": "specailcondition", "val": "1 = 1) or (1 = 1"}]})", Json, 0);
    EXPECT_EQ(Json.GetControl("SpecailCondition")->value().toString(), "");
}

}  // namespace
