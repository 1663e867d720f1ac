#include "catalogue/modifiers/BillDetailModifiers.h"
#include "session/options/Options.h"
#include "support/SessionTest.h"

namespace {

// Milk costs 1, or 3 when large; Sugar 0.5; Ice 2.
class Modifiers : public SessionTest
{
protected:
    Modifiers()
    {
        coffee.SetModifierTemplate_Name(" Coffee ");
        auto& large = coffee.modifiertemplatequestions.AddRecord(0, "large");
        coffee.ModifierGroups.AddRecord(0, "Cold").Modifiers.AddRecord(0, "Ice", -1, 2);
        auto& extras = coffee.ModifierGroups.AddRecord(0, "Extras", 0).Modifiers;
        extras.AddRecord(0, "Sugar", -1, 0.5);
        extras.AddRecord(0, "Milk", 4, 1).ModifierQuestions.AddRecord(0, &large, 3);
        coffee.SaveData(true);
        Reload();
    }

    void Reload(int billCurrency = 1, Extended rate = 1)
    {
        coffee.LoadModifierTemplate(coffee.GetLastRecordId(), 1, billCurrency, rate);
    }
    TDC_Modifiers& Extras() { return coffee.ModifierGroups[0].Modifiers; }
    QString StoredPrices()
    {
        return Db
            .SelectTexts(
                "select modifier_price from modifier union all select modifierquestion_price from modifierquestion")
            .join(u' ');
    }

    TDC_ModifierTemplate coffee{session};
};

TEST_F(Modifiers, PricesComeInTheBillsCurrencyAndGoBackInTheirOwn)
{
    Reload(company.AddCurrency({.Rate = 3}), 3);
    EXPECT_EQ(coffee.ModifierTemplate_Name(), "Coffee");
    const QJsonObject milk = coffee.ModifierGroups[0].AsMereonJson()["modifiers"][0].toObject();
    EXPECT_EQ(milk["modifier_name"], "Milk");
    EXPECT_EQ(milk["modifier_price"], 0.3333);
    EXPECT_EQ(milk["ModifierQuestions"][0]["FModifierQuestion_price"], 1);

    Extras()[1].modifier_price = 2;
    coffee.SaveData(true);
    EXPECT_EQ(StoredPrices(), "2 6 1 3");
}

TEST_F(Modifiers, RulesRefuseBeforeAnythingIsWritten)
{
    TDC_ModifierTemplate tea(session);
    EXPECT_REFUSED(tea.SaveData(true), 1700);
    tea.SetModifierTemplate_Name("Coffee");
    EXPECT_REFUSED(tea.SaveData(true), 1700);
    EXPECT_EQ(company.Count("modifiertemplate"), 1);

    coffee.ModifierGroups[1].SetName("Extras");
    EXPECT_REFUSED(coffee.SaveData(true), 1701);
    coffee.ModifierGroups[1].SetName("");
    EXPECT_REFUSED(coffee.SaveData(true), 1701);
    Reload();
    coffee.modifiertemplatequestions.AddRecord(0, "large");
    EXPECT_REFUSED(coffee.SaveData(true), 1702);
    Extras()[1].SetName("Milk");
    EXPECT_REFUSED(coffee.ModifierGroups[0].SaveData(true), 1703);
}

TEST_F(Modifiers, SavingDeletesWhatIsFlaggedOrBlank)
{
    coffee.modifiertemplatequestions[0].Delete();
    coffee.ModifierGroups[1].Delete();
    Extras()[1].SetName(" ");
    coffee.ModifierGroups.AddRecord(0, "");
    coffee.SaveData(true);

    EXPECT_EQ(StoredPrices(), "1");
    EXPECT_EQ(company.Count("modifiergroup"), 1);
    EXPECT_EQ(coffee.ModifierGroups[1].GetMode(), MyInsert);

    coffee.Delete();
    EXPECT_EQ(StoredPrices(), "");
    EXPECT_EQ(company.Count("modifiertemplate") + company.Count("modifiergroup"), 0);
}

TEST_F(Modifiers, AFailureKeepsRowsAndObjects)
{
    ExpectDatabaseError("too long");
    coffee.ModifierGroups[1].Delete();
    auto& group = coffee.ModifierGroups.AddRecord(0, "Syrups");
    auto& syrup = group.Modifiers.AddRecord(0, QString(300, u'x'), -1, 4);
    EXPECT_THROW(coffee.SaveData(true), EDatabaseError);
    EXPECT_EQ(StoredPrices(), "2 0.5 1 3");
    EXPECT_EQ(group.GetMode(), MyInsert);
    syrup.SetName("Vanilla");
    coffee.SaveData(true);
    EXPECT_EQ(StoredPrices(), "0.5 1 4 3");

    ExpectDatabaseError("in use");
    Db.Execute(
        "create trigger keep before delete on modifiertemplate for each row signal sqlstate '45000' set message_text = 'in use'");
    EXPECT_THROW(coffee.Delete(), EDatabaseError);
    EXPECT_EQ(StoredPrices(), "0.5 1 4 3");
    EXPECT_EQ(coffee.MaxModifiersCount(), 2);
}

TEST_F(Modifiers, AChoiceTravelsAsText)
{
    TDC_BillDetailModifiers line(coffee);
    const std::tuple<QString, QString, double> cases[] = {
        {"Ice,Milk large,hot", "Ice,Milk large,hot", 5},
        {"Milk,Sugar,Milk large", "Milk large,Sugar", 3.5},
        {"Ice,Ice", "", 0},
        {"Ice,,ice", "Ice,,ice", 2},
        {"  ", "", 0},
    };
    for (const auto& [written, read, price] : cases) {
        line.SetAsString(written);
        EXPECT_EQ(line.AsString(), read);
        EXPECT_EQ(line.Price(), price);
    }

    line.SetAsString("Milk,Ice");
    line.SetNotes("Ice\n Sugar,no lid\n");
    EXPECT_EQ(line.AsString(), "Milk,Ice,Sugar,no lid");

    const TDC_Modifier& milk = Extras()[0];
    line.SelectModifiers(milk.modifier_id(), 999);
    line.SelectModifiers(999, 0);
    EXPECT_FALSE(line.moveItemDown({&milk}));
    EXPECT_TRUE(line.moveItemUp({&milk}));
    line.SelectModifiers(milk.modifier_id(), milk.ModifierQuestions[0].ModifierQuestion_id());
    session.Options->Res_ShowMOdifierAdterQuestion = true;
    EXPECT_EQ(line.AsString(), "Ice,large Milk,Sugar,no lid");
}

}  // namespace
