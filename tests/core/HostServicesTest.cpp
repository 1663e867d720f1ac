#include "core/AccProcs.h"
#include "core/DataProviders.h"
#include "core/QorvanApp.h"
#include "core/RepVariables.h"
#include "platform/Exception.h"
#include "support/core/TestProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

TEST(WithoutHost, TheFacadeUsesItsDefaults)
{
    EXPECT_EQ(TAccProcs::StrToFloat("1.5"), 1.5L);
    EXPECT_EQ(TAccProcs::TranslateLang(Tag{12}), "");
    EXPECT_EQ(TAccProcs::GetArabicLatinStr(" زيت ", "Oil"), "زيت");
    EXPECT_TRUE(TAccProcs::CheckPerm(nullptr, 5, false));
    EXPECT_FALSE(TAccProcs::HttpGetRequest("http://localhost"));
    EXPECT_EQ(TAccProcs::message_disp(MessageKind::Error, 4, "?"), ModalResult::NotShown);
}

struct WithHost : testing::Test
{
    WithHost() { AccApplication = &Host; }
    ~WithHost() override { AccApplication = nullptr; }

    TQorvanAccApplication Host;
};

TEST_F(WithHost, TheFacadeForwards)
{
    Host.TranslateByTag = [](int tag) { return QString("T%1").arg(tag); };
    Host.GetOption = [](const QString& key, const QString&, bool) { return key; };
    Host.CheckDllPerm = [](const TSenderApplication*, int, bool) { return false; };

    EXPECT_EQ(TAccProcs::TranslateLang({"A", Tag{12}, "B"}), "A T12 B");
    EXPECT_EQ(TAccProcs::GetOption({.AppName = "Mereon"}, "x", "", false), "Mereon_0_x");
    EXPECT_FALSE(TAccProcs::CheckPerm(nullptr, 5, false));
    EXPECT_TRUE(TAccProcs::CheckPerm(nullptr, 0, false));
    EXPECT_EQ(TAccProcs::StrToFloat("1.5", 7), 7);
    EXPECT_EQ(TAccProcs::GetArabicLatinStr("زيت", "Oil"), "Oil");
}

TEST_F(WithHost, SecretsStayOutOfTheJson)
{
    Host.User_Info.password = Host.ProgramOptions.BackupPwd = "secret";
    EXPECT_FALSE(QJsonDocument(Host.ToJson()).toJson().contains("secret"));
}

TEST(DataProviders, AnswerByNameInAnyCase)
{
    TQorvanDataProvider first("sales", "", ""), second("Sales", "", "");
    first.AddElement("Total", "The total", {"From day", "To"});
    first.OnGetElementData = [](auto provider, auto element, auto values) {
        return QString(provider + element + values[0]);
    };
    TQorvanDataProviders providers;
    providers.AddDataProvider(first);
    providers.AddDataProvider(second);

    EXPECT_EQ(providers.GetElementData("SALES", "Total", {"1"}).toString(), "salesTotal1");
    EXPECT_TRUE(providers.GetElementSQL("sales", "Total", {}).isNull());
    EXPECT_EQ(first.ElementByName("total").ValuesTitles, R"("From day",To)");
    EXPECT_THROW(first.AddElement("TOTAL", "", {}), Exception);
    EXPECT_THROW(providers.AddDataProvider(second), Exception);
}

TEST(RepVariables, FormATreeThatSurvivesJson)
{
    TQorvanRepVariables variables;
    EXPECT_THROW(variables.AddVar("Name", "", "x"), Exception);
    TQorvanRepVariable& company = variables.AddParentVar("Company", "Firm");
    variables.AddVar("Name", "Title", "Acme", {.DefShow = dsReportTitle, .DefIsBold = true});
    EXPECT_THROW(variables.AddVar("NAME", "", 1), Exception);
    variables.UpParent();
    variables.AddParentVar("Bill", "Bill");
    variables.AddVar("Made", "Made", QDateTime({2020, 3, 1}, {10, 30}));
    variables.AddVar("Total", "Total", 12.5L).SetParent(company);

    TQorvanRepVariables copy;
    copy.SetAsJson(variables.AsJson());
    EXPECT_EQ(copy.AsJson(), variables.AsJson());
    ASSERT_EQ(copy.AllVars().size(), 3);
    EXPECT_EQ(copy.GetVarByName("company.name")->FullCaption(), "Firm - Title");
    EXPECT_EQ(copy.GetVarByName("company.name")->Display.DefShow, dsReportTitle);
    EXPECT_EQ(copy.GetVarByName("Company.Total")->Value.AsFloat(), 12.5L);
    EXPECT_EQ(copy.GetVarByCaption("Made")->Value.AsDateTime(), DateTime::FromDate(2020, 3, 1));
    EXPECT_EQ(copy.GetVarByName("Company.Name.More"), nullptr);
}

}  // namespace
