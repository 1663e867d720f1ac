// Formulas are stored as tokens joined by "@", each token's fields joined by "^", with "&" and "!" as their quotes.
// Whatever is stored splits without harm, what is joined splits back into the same tokens and fields, and a token
// that was read is written and read again to the same text.
#include "FuzzInput.h"

#include "catalogue/Equation.h"
#include "platform/CommaText.h"
#include "platform/Exception.h"
#include "session/BC_Usersession.h"

namespace {

Tu_session& Session()
{
    static Tu_session session({.AppDir = QDir::tempPath(), .LoadDlls = false});
    return session;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString stored = QString::fromUtf8(fuzz::Bytes(data, size));
    for (const QString& token : SplitDelimitedText(stored, u'@', u'&')) {
        SplitDelimitedText(token, u'^', u'!');
        try {
            const QString written =
                TQorvanEquation::ExperVarToString(TQorvanEquation::StringToExperVar(Session(), token));
            fuzz::Check(TQorvanEquation::ExperVarToString(TQorvanEquation::StringToExperVar(Session(), written)) ==
                            written,
                        "a formula's token reads back otherwise than it was written");
        } catch (const Exception&) {
        }
    }

    // The same bytes as fields: tokens end at a line break, fields at a tab.
    QList<QStringList> tokens;
    for (const QString& line : stored.split(u'\n'))
        tokens << line.split(u'\t');
    QStringList joined;
    for (const QStringList& fields : tokens)
        joined << JoinDelimitedText(fields, u'^', u'!');
    const QString text = JoinDelimitedText(joined, u'@', u'&');
    const QStringList back = SplitDelimitedText(text, u'@', u'&');
    fuzz::Check(back == joined, "tokens do not split back as they were joined");
    for (qsizetype token = 0; token < back.size(); ++token)
        fuzz::Check(SplitDelimitedText(back[token], u'^', u'!') == tokens[token],
                    "fields do not split back as they were joined");
    return 0;
}
