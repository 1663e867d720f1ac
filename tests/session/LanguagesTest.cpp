#include "session/Languages.h"
#include "core/QorvanStream.h"
#include "support/SessionTest.h"

#include <QTemporaryDir>

class LanguageFiles : public testing::Test
{
protected:
    void Write(const QString& file, const QString& name, const QString& direction, const QString& lines)
    {
        SaveDM8File(Folder.filePath(file), {{name, direction, "0", "xx"}, lines.toUtf8()}, TextEncoding::Utf8);
    }

    QTemporaryDir Folder;
};

TEST_F(LanguageFiles, ATagIsALineNumberAndMissingFilesLeaveNoGap)
{
    Write("Arabic.lng", "العربية", "1", "a=واحد\r\n25=Total=Net\r\nz=last\r\n");
    Write("French.lng", "Français", "1", "no equals sign\n");
    const TBC_LanguagesList list(Folder.path());
    TBC_Languages& arabic = list.GetItem(0);

    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetItem(1).lang_id, 3);
    EXPECT_TRUE(arabic.RTL_Layout());
    EXPECT_EQ(arabic.TranslateLang(1), "واحد");
    EXPECT_FALSE(arabic.RTL_Layout());
    EXPECT_EQ(arabic.TranslateByStringTag("25"), "Total");
    for (const int tag : {-1, 0, 3, 4})
        EXPECT_EQ(arabic.TranslateLang(tag), "");
    EXPECT_THROW(list.GetItem(1).TranslateLang(1), Exception);
}

TEST_F(LanguageFiles, AKnownTextIsCarriedOverByItsLine)
{
    Write("Arabic.lng", "العربية", "0", "1=عين\n2=باب\n3=عين\n4=\n");
    Write("English.lng", "English", "1", "1=eye\n2=\n3=spring\n4=\n");
    const TBC_LanguagesList list(Folder.path());

    EXPECT_EQ(list.TranslateLangByString("عين"), "عين");
    EXPECT_EQ(list.TranslateLangByString("عين", {.verslang = true}), "eye");
    EXPECT_EQ(list.TranslateLangByString("عين", {.Specificlangid = 1, .PharseNo = 5}), "spring");
    EXPECT_EQ(list.TranslateLangByString("باب", {.Specificlangid = 1}), "باب");
    EXPECT_EQ(list.TranslateLangByString("spring", {.Specificlangid = 0}), "عين");
}

TEST_F(LanguageFiles, WithoutAnyFileTranslatingRaises)
{
    EXPECT_THROW(TBC_LanguagesList(Folder.path()).TranslateLang(1), Exception);
}

using SessionLanguage = SessionTest;

TEST_F(SessionLanguage, TextsAndNamesFollowTheLanguageAndTheCompanysTerms)
{
    company.AddStore({.Name = "الشمال"});
    const auto stores = [&] {
        return Db.SelectTexts(
            Sql("select {} from storage order by Storage_ID", session.NameColumn("Storage_Name", "Storage_EName")));
    };
    EXPECT_EQ(session.Text(61_tag), "الفرع");
    EXPECT_THAT(stores(), testing::ElementsAre("المستودع الرئيسي", "الشمال"));

    UseEnglish();
    session.SetLang_id(99);
    EXPECT_THAT(stores(), testing::ElementsAre("Main store", "الشمال"));

    Db.Execute("insert into terms (frm_term, to_term) values ('BRANCH', 'Outlet'), ('Outlet', 'Shop')");
    session.ConnectToCompany(CompanyId);
    EXPECT_EQ(session.Text(61_tag), "Outlet");
    EXPECT_EQ(company.Count("storage", TBC_Languages::addLikeFieldnametoSql("Storage_Name", "Storage_EName", " ma st")),
              1);
    EXPECT_EQ(company.Count("storage", TBC_Languages::GetAndFieldname("Storage_Name", "Storage_EName", "الشمال ")), 1);
}

// A label stands before its value as each language writes it: with no space before the colon, but in Arabic and French.
TEST_F(SessionLanguage, ALabelStandsBeforeItsValueAsEachLanguageWritesIt)
{
    const std::pair<const char*, const char*> cases[] = {
        {"ar", "الرصيد : 5"}, {"en", "Balance: 5"}, {"de", "Saldo: 5"}, {"fr", "Solde : 5"}, {"tr", "Bakiye: 5"}};
    for (const auto& [language, written] : cases) {
        session.SetLang_Code(language);
        EXPECT_EQ(session.Labelled(82_tag, "5"), QString(written)) << language;
    }
}
