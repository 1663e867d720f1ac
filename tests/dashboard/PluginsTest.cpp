#include "dashboard/Plugins.h"
#include "platform/ComputerInfo.h"
#include "session/Company.h"
#include "support/SessionTest.h"

#include <QCoreApplication>

using testing::ElementsAre;

namespace {

class Plugins : public SessionTest
{
protected:
    Plugins() { qApp->setProperty("plugin calls", QStringList()); }

    static QStringList Calls() { return qApp->property("plugin calls").toStringList(); }

    TBC_Plugin& plugins = *session.PluginManager;
};

TEST_F(Plugins, ARegisteredPluginBringsItsMenuAndAnswers)
{
    plugins.InsertPlugin({"Missing.dll"});
    plugins.InsertPlugin({"C:\\Old\\SamplePlugin.dll", "other," + session.ComputerInfo->ComputerName.toUpper(), "1,2"});
    plugins.GetPlugins();

    EXPECT_TRUE(plugins.CHeckIfPluginExits(17));
    EXPECT_EQ(Db.SelectIds("select pl_applicationid from acc_plugin order by pl_id"), (IdList{0, 17}));
    EXPECT_EQ(plugins.libarr[0].DllPosProcedures.value(0).ProCap, "Till");

    TBC_MenuItems& menu = *session.Menu;
    menu.Assign(plugins.DLLMenu);
    EXPECT_EQ(menu.ItemCaption(2'017'000), "Sample");
    EXPECT_EQ(menu.Get(0).Items.Count(), 2);
    const TDC_Menu* tools = menu.ItemByName("externaldll_sampleplugindll2");
    ASSERT_EQ(tools, menu.ItemById(2'017'003));
    EXPECT_EQ(tools->IntParam, 5);
    plugins.RunPlugInProcedure(tools->Items.Get(0).StrParam, "Inner", {}, true);

    QVariant answer;
    const TOnGetValue echo = [](const QString& name, TValueType, const TSQlValue&) { return name; };
    EXPECT_EQ(plugins.DllGetDataVar("allowdatadelete", 18, echo, answer), crNotfound);
    EXPECT_EQ(plugins.DllGetDataVar("allowdatadelete", 17, echo, answer), crOk);
    EXPECT_EQ(answer.toString(), "allowdatadelete");
    EXPECT_FALSE(plugins.CheckDllsDataForRout());
    EXPECT_TRUE(plugins.CheckIfThereisopenforms());

    // Only files that are there are offered for an update, after what the texts held already.
    Db.Execute("update acc_plugin set pl_applicationid = 8 where pl_name = 'Missing.dll'");
    QString files = "3", versions = "1.0.0.0";
    plugins.GetDllsForUpdate(files, versions);
    EXPECT_EQ(files, "3#17");
    EXPECT_EQ(versions, "1.0.0.0#");

    plugins.DestroyAllDll();
    EXPECT_THAT(Calls(), ElementsAre("Inner on " + CompanyDatabase, "freed"));
}

TEST_F(Plugins, OneForOtherUsersIsNotLoadedButStillEmptiesItsData)
{
    plugins.InsertPlugin({"SamplePlugin.dll", "", "2,11"});
    plugins.GetPlugins();
    EXPECT_EQ(plugins.DLLMenu.Count(), 0);
    plugins.DllEmptyData();
    EXPECT_THAT(Calls(), ElementsAre("emptied"));
}

TEST_F(Plugins, OnlyListedProceduresOfRegisteredPluginsGetTheLogin)
{
    const QString outside = ScratchFolder() + "/SamplePlugin.dll";
    QFile::copy(ProgramFolder() + "SamplePlugin.dll", outside);
    EXPECT_EQ(plugins.CheckTaviDll(outside), "");
    EXPECT_FALSE(plugins.GetPlugInInfo(QDir(ProgramFolder()).relativeFilePath(outside)));
    EXPECT_THROW(plugins.RunPlugInProcedure("SamplePlugin.dll;;Greet", {}, {}, false), Exception);

    plugins.InsertPlugin({"SamplePlugin.dll"});
    plugins.GetPlugins();
    EXPECT_THROW(plugins.RunPlugInProcedure(outside + ";;Greet", {}, {}, false), Exception);
    EXPECT_THROW(plugins.RunPlugInProcedure("SamplePlugin.dll;;abort", {}, {}, false), Exception);
    EXPECT_THAT(Calls(), ElementsAre());
}

}  // namespace
