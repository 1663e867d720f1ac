#include "session/Languages.h"

#include "core/QorvanConnection.h"
#include "core/QorvanGlobalProcs.h"
#include "core/QorvanStream.h"

namespace {

struct KnownLanguage
{
    const char* File;
    const char* Name;
    const char* Code;
};

enum LanguageId
{
    Arabic,
    English,
    German,
    French,
    Turkish
};

// By LanguageId.
constexpr KnownLanguage KnownLanguages[] = {
    {"Arabic.lng", "العربية", "ar"},  {"English.lng", "English", "en"}, {"Deutsch.lng", "Deutsch", "de"},
    {"French.lng", "Français", "fr"}, {"Turkish.lng", "Türkçe", "tr"},
};

bool Is(const LanguageInfo& language, LanguageId id)
{
    return language.lang_name.compare(QString::fromUtf8(KnownLanguages[id].Name), Qt::CaseInsensitive) == 0;
}

TBC_Languages* Find(const std::vector<std::unique_ptr<TBC_Languages>>& languages, LanguageId id)
{
    const auto found = std::ranges::find_if(languages, [id](const auto& language) { return Is(*language, id); });
    return found == languages.end() ? nullptr : found->get();
}

QStringList SplitLines(const QByteArray& bytes)
{
    QString text = QString::fromUtf8(bytes).remove(u'\r');
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

}  // namespace

const std::vector<TBC_Languages::Line>& TBC_Languages::Lines()
{
    if (FIsLoaded || lang_File.isEmpty())
        return FLines;

    const Exception damaged("The language file is damaged: " + lang_File);
    const auto file = LoadDM8File(lang_File);
    if (!file || file->Lines.size() < 4)
        throw damaged;
    std::vector<Line> lines;
    for (const QString& line : SplitLines(file->Data)) {
        const QStringList pieces = line.split(u'=');
        if (pieces.size() < 2)
            throw damaged;
        lines.push_back({pieces[0], pieces[1]});
    }

    lang_name = file->Lines[0];
    lang_direction = file->Lines[1] == "1" ? LD_LTR : LD_RTL;
    lang_RealId = StrToIntDefEx(file->Lines[2], 0);
    lang_Code = file->Lines[3];
    FLines = std::move(lines);
    FIsLoaded = true;
    return FLines;
}

QString TBC_Languages::TranslateLang(Tag tag)
{
    return TranslateLang(tag.Number);
}

QString TBC_Languages::TranslateLang(int tag)
{
    return GetStrTerms(StatmentByTag(tag));
}

QString TBC_Languages::TranslateByStringTag(const QString& tag)
{
    return GetStrTerms(StatmentByStringTag(tag));
}

QString TBC_Languages::StatmentByTag(int tag)
{
    // The last line of a file only closes it.
    const auto& lines = Lines();
    return tag > 0 && tag < std::ssize(lines) ? lines[tag - 1].Text : QString();
}

QString TBC_Languages::StatmentByStringTag(const QString& tag)
{
    const auto& lines = Lines();
    const auto found = std::ranges::find(lines, tag, &Line::StringTag);
    return found == lines.end() ? QString() : found->Text;
}

int TBC_Languages::TagByStatment(const QString& text, int skipMatches)
{
    const auto& lines = Lines();
    int tag = -1;
    for (int index = 0; index < std::ssize(lines); ++index) {
        if (lines[index].Text != text)
            continue;
        tag = index + 1;
        if (skipMatches-- <= 0)
            break;
    }
    return tag;
}

QString TBC_Languages::StringTagByStatment(const QString& text)
{
    const int tag = TagByStatment(text, 1);
    return tag > 0 ? FLines[tag - 1].StringTag : text;
}

void TBC_Languages::LoadTermsArr(Tconnection& companyConnection)
{
    TermsArr.clear();
    if (!companyConnection.CheckTableIfExits("terms"))
        return;
    // The first term that a text holds wins, so the terms are read in the order in which they were written. They are
    // read before the company is updated, and the counter of that order comes with the update.
    const Sql order =
        companyConnection.CheckColumnIfExists("terms_rowid", "terms") ? Sql(" order by terms_rowid") : Sql();
    for (const Row& row : companyConnection.Query(Sql("select frm_term, to_term from terms") + order))
        TermsArr.push_back({row["frm_term"].AsString(), row["to_term"].AsString()});
}

QString TBC_Languages::GetStrTerms(QString text) const
{
    for (const TermsRec& term : TermsArr)
        if (!term.FrmTerm.isEmpty() && text.contains(term.FrmTerm, Qt::CaseInsensitive))
            return text.replace(term.FrmTerm, term.ToTerm, Qt::CaseInsensitive);
    return text;
}

QString TBC_Languages::LangAsJsonString()
{
    QJsonArray texts;
    for (const Line& line : Lines())
        texts.append(QJsonObject{{"lang", line.Text}, {"tag", line.StringTag}});
    QJsonArray terms;
    for (const TermsRec& term : TermsArr)
        terms.append(QJsonObject{{"frmterm", term.FrmTerm}, {"totrm", term.ToTerm}});
    const QJsonObject json{{"langarray", texts}, {"termarray", terms}};
    return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

bool TBC_Languages::IsArabicLang() const
{
    return Is(*this, Arabic);
}

bool TBC_Languages::IsEnglishLang() const
{
    return Is(*this, English);
}

bool TBC_Languages::IsDeutschLang() const
{
    return Is(*this, German);
}

bool TBC_Languages::IsFrancLang() const
{
    return Is(*this, French);
}

bool TBC_Languages::IsTurkiLang() const
{
    return Is(*this, Turkish);
}

QString TBC_Languages::GetLangVal(const QString& arabic, const QString& latin) const
{
    return latin.isEmpty() || IsArabicLang() ? arabic : latin;
}

Sql TBC_Languages::GetLangFieldName(const Sql& arabicColumn, const Sql& latinColumn) const
{
    return NameColumn(IsArabicLang(), arabicColumn, latinColumn);
}

Sql TBC_Languages::NameColumn(bool useArabic, const Sql& arabicColumn, const Sql& latinColumn)
{
    return useArabic ? arabicColumn : Sql("if({} = '', {}, {})", latinColumn, arabicColumn, latinColumn);
}

Sql TBC_Languages::GetAndFieldname(const Sql& arabicColumn, const Sql& latinColumn, const QString& text)
{
    const Sql name = QuotedSqlStr(text);
    return Sql("({} = {} or {} = {})", arabicColumn, name, latinColumn, name);
}

Sql TBC_Languages::addLikeFieldnametoSql(const Sql& arabicColumn, const Sql& latinColumn, const QString& text)
{
    const Sql pattern = SqlLikeStr(text.trimmed());
    return Sql("({} like {} or {} like {})", arabicColumn, pattern, latinColumn, pattern);
}

TBC_LanguagesList::TBC_LanguagesList(const QString& applicationDir)
{
    for (int id = Arabic; id <= Turkish; ++id) {
        const KnownLanguage& known = KnownLanguages[id];
        const QString file = QDir(applicationDir).filePath(known.File);
        if (QFile::exists(file))
            FList.push_back(std::make_unique<TBC_Languages>(
                LanguageInfo{id, file, known.Name, known.Code, id == Arabic ? LD_RTL : LD_LTR}));
    }
}

TBC_Languages* TBC_LanguagesList::GetArabicLang() const
{
    return Find(FList, Arabic);
}

TBC_Languages* TBC_LanguagesList::GetEnglischLang() const
{
    return Find(FList, English);
}

TBC_Languages& TBC_LanguagesList::Selected() const
{
    if (FList.empty())
        throw Exception("There is no language file (*.lng) in the program folder");
    return GetItem(SelectedLangIndex);
}

QString TBC_LanguagesList::TranslateLang(int tag) const
{
    return Selected().TranslateLang(tag);
}

QString TBC_LanguagesList::TranslateByStringTag(const QString& tag) const
{
    return Selected().TranslateByStringTag(tag);
}

QString TBC_LanguagesList::TranslateLangByString(const QString& text, const TextTranslation& how) const
{
    if (FList.empty())
        return text;
    const int source = how.Specificlangid == 0 && Count() > 1 ? 1 : 0;
    int target = how.Specificlangid;
    if (target < 0)
        target = how.verslang ? SelectedLangIndex == 0 : SelectedLangIndex;
    if (target >= Count())
        target = 0;

    TBC_Languages& language = GetItem(target);
    const QString translated =
        source == target ? QString() : language.StatmentByTag(GetItem(source).TagByStatment(text, how.PharseNo));
    return language.GetStrTerms(translated.isEmpty() ? text : translated);
}
