// The option that shows an account by its name is stored SQL: whatever the parser takes must be one select-list item
// that names nothing but columns of the account table, whatever the option's text held.
#include "FuzzInput.h"

#include "session/options/AccountNameOption.h"

namespace {

// Those of acc_account that the option may name, as AccountNameColumns gives them (lower case, balances left out).
const QSet<QString>& Columns()
{
    static const QSet<QString> columns{"acc_id",   "acc_code",     "acc_name", "acc_ename", "acc_uid",
                                       "acc_type", "acc_isfreez",  "acc_brid", "per_level", "acc_fatheracc",
                                       "acc_r_id", "acc_finalacc", "acc_sons", "cur_id",    "acc_direct",
                                       "acc_note", "acc_domain",   "acc_kind", "acc_ctime", "acc_lastmodified"};
    return columns;
}

// Reads the written item as the server would, and checks each of its words.
class ItemCheck
{
public:
    // `source` is the option's text that the item was made from.
    ItemCheck(const QString& text, const QString& source) : FText(text), FNumbers(Numbers(source)) {}

    void Run()
    {
        bool afterQualifier = false;
        while (FAt < FText.size()) {
            const QChar c = FText[FAt];
            if (c.isSpace() || c == u'(' || c == u')' || c == u',') {
                fuzz::Check(!afterQualifier, "the account table's name stands alone");
                ++FAt;
            } else if (c == u'\'') {
                fuzz::Check(!afterQualifier, "a text after the account table's name");
                Text();
            } else if (c == u'`') {
                const QString name = Backquoted();
                fuzz::Check(afterQualifier, "a name that the account table does not qualify");
                fuzz::Check(Columns().contains(name.toLower()), "a name that is no column of the account table");
                afterQualifier = false;
            } else if (c.isDigit()) {
                fuzz::Check(!afterQualifier, "a number after the account table's name");
                const qsizetype start = FAt;
                while (FAt < FText.size() && FText[FAt].isDigit())
                    ++FAt;
                fuzz::Check(FNumbers.contains(FText.mid(start, FAt - start)), "a number that the text does not hold");
            } else {
                const QString word = Word().toLower();
                fuzz::Check(!afterQualifier, "a word after the account table's name");
                if (word == "acc_account" && FAt < FText.size() && FText[FAt] == u'.') {
                    ++FAt;
                    afterQualifier = true;
                } else {
                    fuzz::Check(word == "concat" || word == "ifnull" || word == "as" || word == "acnc",
                                "a word that the item may not hold");
                }
            }
        }
        fuzz::Check(!afterQualifier, "the item ends after the account table's name");
        fuzz::Check(FText.endsWith(" as acnc"), "the item is not named acnc");
    }

private:
    // Each run of digits, without its leading zeros.
    static QSet<QString> Numbers(const QString& text)
    {
        QSet<QString> numbers;
        for (qsizetype at = 0; at < text.size();) {
            if (!text[at].isDigit() || text[at].unicode() >= 128) {
                ++at;
                continue;
            }
            const qsizetype start = at;
            while (at < text.size() && text[at].isDigit() && text[at].unicode() < 128)
                ++at;
            QString digits = text.mid(start, at - start);
            while (digits.size() > 1 && digits.front() == u'0')
                digits.remove(0, 1);
            numbers << digits;
        }
        return numbers;
    }

    // A quoted text as the server reads it: a backslash escapes, a doubled quote is one.
    void Text()
    {
        for (++FAt; FAt < FText.size(); ++FAt) {
            if (FText[FAt] == u'\\') {
                ++FAt;
            } else if (FText[FAt] == u'\'') {
                if (FAt + 1 < FText.size() && FText[FAt + 1] == u'\'') {
                    ++FAt;
                    continue;
                }
                ++FAt;
                return;
            }
        }
        fuzz::Check(false, "a quoted text that does not end");
    }

    QString Backquoted()
    {
        QString name;
        for (++FAt; FAt < FText.size(); ++FAt) {
            if (FText[FAt] != u'`') {
                name += FText[FAt];
            } else if (FAt + 1 < FText.size() && FText[FAt + 1] == u'`') {
                name += u'`';
                ++FAt;
            } else {
                ++FAt;
                return name;
            }
        }
        fuzz::Check(false, "a quoted name that does not end");
        return name;
    }

    QString Word()
    {
        const qsizetype start = FAt;
        while (FAt < FText.size() && FText[FAt].unicode() < 128 &&
               (FText[FAt].isLetterOrNumber() || FText[FAt] == u'_'))
            ++FAt;
        fuzz::Check(FAt > start, "a sign that the item may not hold");
        return FText.mid(start, FAt - start);
    }

    const QString& FText;
    const QSet<QString> FNumbers;
    qsizetype FAt = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(fuzz::Bytes(data, size));
    if (const std::optional<Sql> item = ParseAccountNameOption(text, Columns()))
        ItemCheck(item->Text(), text).Run();
    return 0;
}
