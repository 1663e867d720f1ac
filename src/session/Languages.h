// The interface languages: user texts by tag, the company's own word replacements, and the choice between the Arabic
// and the Latin name column of a table.
#pragma once

#include "core/Tag.h"
#include "core/sql/Sql.h"

#include <QString>
#include <memory>
#include <vector>

class Tconnection;

enum TLangDirection
{
    LD_RTL,
    LD_LTR
};

// The word as the language files write it, and the word that the company wants instead.
struct TermsRec
{
    QString FrmTerm;
    QString ToTerm;
};

// What is known of a language before its file is read; the file's header then replaces name, code and direction.
struct LanguageInfo
{
    int lang_id = 0;
    QString lang_File;
    QString lang_name;
    QString lang_Code;
    TLangDirection lang_direction = LD_RTL;
    int lang_RealId = 0;
};

// One language. Its file is read at the first lookup.
class TBC_Languages : public LanguageInfo
{
public:
    explicit TBC_Languages(LanguageInfo info = {}) : LanguageInfo(std::move(info)) {}

    // With the word replacements applied; empty for a tag that has no text.
    QString TranslateLang(Tag tag);
    QString TranslateLang(int tag);
    QString TranslateByStringTag(const QString& tag);

    // Without word replacements.
    QString StatmentByTag(int tag);
    QString StatmentByStringTag(const QString& tag);
    // The line of a text after passing over `skipMatches` equal ones (the last when there are fewer); -1 for none.
    int TagByStatment(const QString& text, int skipMatches = 0);
    QString StringTagByStatment(const QString& text);

    void LoadTermsArr(Tconnection& companyConnection);
    QString GetStrTerms(QString text) const;
    QString LangAsJsonString();

    bool RTL_Layout() const { return lang_direction == LD_RTL; }
    bool IsArabicLang() const;
    bool IsEnglishLang() const;
    bool IsDeutschLang() const;
    bool IsFrancLang() const;
    bool IsTurkiLang() const;

    // Outside Arabic the Latin name is taken, unless it is empty.
    QString GetLangVal(const QString& arabic, const QString& latin) const;
    Sql GetLangFieldName(const Sql& arabicColumn, const Sql& latinColumn) const;
    static Sql NameColumn(bool useArabic, const Sql& arabicColumn, const Sql& latinColumn);

    // Conditions in parentheses, without a joining word: either name equals the text, or holds its words in order.
    static Sql GetAndFieldname(const Sql& arabicColumn, const Sql& latinColumn, const QString& text);
    static Sql addLikeFieldnametoSql(const Sql& arabicColumn, const Sql& latinColumn, const QString& text);

    std::vector<TermsRec> TermsArr;

private:
    struct Line
    {
        QString StringTag;
        QString Text;
    };

    const std::vector<Line>& Lines();

    bool FIsLoaded = false;
    std::vector<Line> FLines;
};

using TDC_Languages = TBC_Languages;

struct TextTranslation
{
    bool verslang = false;    // into the second language when the first is selected, else into the first
    int Specificlangid = -1;  // the list position of the target, instead of the selected language
    int PharseNo = 0;         // equal texts to pass over
};

// The languages whose files lie in the program folder. A missing file moves the later ones up one position.
class TBC_LanguagesList
{
public:
    explicit TBC_LanguagesList(const QString& applicationDir);

    int Count() const { return int(FList.size()); }
    TBC_Languages& GetItem(int index) const { return *FList.at(index); }
    // Raises when there is no language at all.
    TBC_Languages& Selected() const;
    TBC_Languages* GetArabicLang() const;
    TBC_Languages* GetEnglischLang() const;

    QString TranslateLang(int tag) const;
    QString TranslateByStringTag(const QString& tag) const;
    // Carries a text of the first language (of the second, when the first is asked for) into another one.
    QString TranslateLangByString(const QString& text, const TextTranslation& how = {}) const;

    int SelectedLangIndex = 0;

private:
    std::vector<std::unique_ptr<TBC_Languages>> FList;
};
