#include "core/sql/ScriptSplitter.h"
#include "support/DatabaseTest.h"

namespace {

std::vector<std::string> Split(std::string_view script, std::size_t pieceSize)
{
    ScriptSplitter splitter;
    std::vector<std::string> statements;
    const auto drain = [&] {
        while (const auto statement = splitter.Next())
            statements.emplace_back(*statement);
    };
    for (std::size_t at = 0; at < script.size(); at += pieceSize) {
        splitter.Feed(script.substr(at, pieceSize));
        drain();
    }
    splitter.Finish();
    drain();
    return statements;
}

TEST(ScriptSplitter, CutsTheSameWhateverThePiecesOfInput)
{
    const std::pair<std::string_view, std::vector<std::string>> cases[] = {
        {" ; a ;; b", {"a", "b"}},
        {R"(a ';\';' "; "" ;" `;\`; b)", {R"(a ';\';' "; "" ;" `;\`)", "b"}},
        {"-- it's; a note\n# so's; this\n/* ; ' */ a /* ; */ 5--3; -- end", {"a /* ; */ 5--3"}},
        {"/*!40101 set x */; /* nothing */;", {"/*!40101 set x */"}},
        {"DELIMITER $$\r\nbegin a; '$$'; end$$\ndelimiter ;\nselect delimiter ; c",
         {"begin a; '$$'; end", "select delimiter", "c"}},
        // Long runs of plain text, with all that may end them just before the end of the input.
        {"select a.long_name, b.other_name from long_table_a as a join long_table_b as b on a.x = b.y where 1;"
         "select 2 from t where the_column_with_a_long_name <> 'x;y' and other_column > 7 - 2 / 1 # ;\n; last-one/2",
         {"select a.long_name, b.other_name from long_table_a as a join long_table_b as b on a.x = b.y where 1",
          "select 2 from t where the_column_with_a_long_name <> 'x;y' and other_column > 7 - 2 / 1 # ;", "last-one/2"}},
        {"DELIMITER ;; \t\r\n-- end ;;\r\nselect 1;;\r\nDELIMITER ;\r\n", {"select 1"}},
        // Within a statement, a comment reads on past a carriage return to the end of its line, as the server's.
        {"DELIMITER $$\r\ncreate function f() returns int return 1 -- a note\r+ 1\r\n$$\r\nDELIMITER ;\r\n",
         {"create function f() returns int return 1 -- a note\r+ 1"}},
        {"DELIMITER $$\nselect plain_text_that_runs_on_for_a_while_before_its_end $ still $$ select b $$",
         {"select plain_text_that_runs_on_for_a_while_before_its_end $ still", "select b"}},
    };
    for (const auto& [script, statements] : cases) {
        for (const std::size_t pieceSize : {1, 7, 1000})
            EXPECT_EQ(Split(script, pieceSize), statements) << script;
    }
    // What cannot be read whole is refused, not cut short: text after a delimiter, lines that end in a carriage return
    // alone (a DELIMITER line or a comment would run on to the end), and a delimiter that reads as a comment or a
    // quote.
    for (const char* broken :
         {"select 'open", "select 'open\\'", "a /* open", "delimiter \n a", "DELIMITER $$ select 1$$\n",
          "DELIMITER $$\rselect 1$$\rDELIMITER ;\rselect 2", "DELIMITER \r$$ select 1$$", "-- note\rselect 1;",
          "select 1; # note\rselect 2;", "select 1 -- note\rselect 2;", "select 1 -- note\r, 2", "DELIMITER /**/",
          "DELIMITER ;'\n", "DELIMITER a--\n", "DELIMITER ##\n"})
        EXPECT_THROW(Split(broken, 3), EDatabaseError) << broken;
}

TEST(IdList, TakesOnlyIntegers)
{
    for (const QString text : {"3,-1,7", R"("3","-1","7",)", " ('3', '-1' ,7) "})
        EXPECT_EQ(IdList::Parse(text), (IdList{3, -1, 7}));
    for (const QString text : {"1) or (1", "1;2", "1.5", "99999999999"})
        EXPECT_THROW(IdList::Parse(text), EConvertError);
    EXPECT_EQ(Sql("a in {} and {}", IdList::Parse(u"('')"), NotIn("b", {})), Sql("a in (NULL) and true"));
}

TEST(SqlLiterals, NumbersKeepTheirCentsAndLoseTheirNoise)
{
    const std::pair<Extended, QString> cases[] = {{0.1 + 0.2, "0.3"},
                                                  {-1e-9L, "-0.000000001"},
                                                  {1e20L, "100000000000000000000"},
                                                  {98765432109876.54L, "98765432109876.54"},
                                                  {1 / 3.0L, "0.333333333333333"},
                                                  {-0.0L, "0"}};
    for (const auto& [number, text] : cases)
        EXPECT_EQ(Sql("{}", number).Text(), text);
    EXPECT_THROW(Sql("{}", std::nanl("")), EConvertError);

    EXPECT_EQ(TryStrToFloat(u"12.1000000000"), 12.1L);
    EXPECT_EQ(TryStrToFloat(u" +1e3 "), 1000);
    for (const QString text : {"", "-", ".", "1,5", "1.2.0", "nan", "1e99999"})
        EXPECT_EQ(TryStrToFloat(text), std::nullopt) << text.toStdString();
}

TEST(SqlLiterals, DatesCountFromDayZeroAndBadOnesGiveTheFallback)
{
    const DateTime moment = DateTime::FromDate(2020, 7, 6).At(DateTime::FromTime(13, 5, 9));
    EXPECT_EQ(moment.WholeDays(), 44018);
    EXPECT_EQ(DateTimeToSql(moment), Sql("'2020-07-06 13:05:09'"));
    EXPECT_EQ(DateToSql({}), Sql("'1899-12-30'"));
    EXPECT_EQ(SqlToDateTime(u"2020-07-06 13:05:09"), moment);
    for (const QString text : {"2020-7-6", "2021-02-31", "0000-00-00"})
        EXPECT_EQ(SqlToDate(text, moment), moment);
    EXPECT_EQ(SqlToTime(u"25:00:00", moment), moment);
}

}  // namespace
