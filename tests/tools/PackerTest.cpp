#include "core/QorvanStream.h"
#include "core/sql/ScriptSplitter.h"
#include "platform/Processes.h"
#include "support/core/ScratchFiles.h"

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

ProgramResult Pack(const QStringList& arguments)
{
    return ShellExecuteAndWait(ProgramFolder() + "tarvo-pack", arguments);
}

TEST(Packer, KeepsTheStatementsOfItsInputsApart)
{
    const QString packed = ScratchPath("packed");
    const QStringList inputs{ScratchFile("a.sql", "DELIMITER $$\nbegin a; end$$"), ScratchFile("b.sql", "select 'ş'"),
                             ScratchFile("c.sql", "select 3; -- last")};
    ASSERT_TRUE(Pack(QStringList{"script", packed, "--name", "SP", "--version", "4"} + inputs).Succeeded());

    const std::string script = LoadHC7File(packed, "SP", 3).value().Text.toStdString();
    QByteArrayList statements;
    for (ScriptSplitter splitter(script); const auto statement = splitter.Next();)
        statements << QByteArray(statement->data(), statement->size()).trimmed();
    EXPECT_THAT(statements, ElementsAre("begin a; end", "select 'ş'", "select 3"));

    ASSERT_TRUE(Pack({"template", packed, "--header", "Acc_TreeFile", "--header", "ل.س", inputs[1]}).Succeeded());
    EXPECT_THAT(LoadDM8File(packed).value().Lines, ElementsAre("Acc_TreeFile", "ل.س"));
}

TEST(Packer, PutsEachTextOnTheLineOfItsTag)
{
    const QString texts = ScratchFile("texts.tsv", "tag\tArabic\n1\tنعم\tYes\t\t\tEvet\n3\tلا\tNo\n");
    ASSERT_TRUE(Pack({"languages", texts, ScratchFolder()}).Succeeded());

    const DM8Content turkish = LoadDM8File(ScratchPath("Turkish.lng")).value();
    EXPECT_THAT(turkish.Lines, ElementsAre("Türkçe", "1", "4", "tr"));
    EXPECT_EQ(turkish.Data, "1=Evet\r\n2=#2\r\n3=No\r\n4=#4\r\n");
    EXPECT_THAT(LoadDM8File(ScratchPath("Arabic.lng")).value().Lines, ElementsAre("العربية", "0", "0", "ar"));
}

TEST(Packer, NamesABadRowAndATagWithoutOne)
{
    for (const QByteArray row : {"1\ta\tb", "2\ta=b\tc", "2\ta \tc", "2\ta\t", "x\ta\tb"}) {
        const ProgramResult result = Pack({"languages", ScratchFile("bad.tsv", "1\ta\tb\n" + row), ScratchFolder()});
        EXPECT_THAT(result.ErrorText.toStdString(), HasSubstr("bad.tsv:2:")) << row.constData();
    }

    const QString source = ScratchFile("code/deep/a.cpp", "Text(1_tag);  // like 5_tag\nText(12_tag); v2_tag;");
    const ProgramResult result = Pack({"check-tags", ScratchFile("good.tsv", "1\ta\tb"), ScratchPath("code")});
    EXPECT_FALSE(result.Succeeded());
    EXPECT_EQ(result.ErrorText, source + ":2: error: tag 12 has no row in languages/texts.tsv");
}

}  // namespace
