// The texts that the dashboard writes into its page inside a <script> element: a section's rows and parameters as
// JSON, and single texts as string literals. Whatever they hold, nothing in them ends the script or a line of it, and
// the page reads back exactly what was written.
#include "FuzzInput.h"

#include "dashboard/Dashboard.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

void CheckSafeInScript(const QString& written)
{
    fuzz::Check(!written.contains(u'<'), "a \"<\" could end the script");
    fuzz::Check(!written.contains(QChar(0x2028)) && !written.contains(QChar(0x2029)), "a separator ends a line");
}

QJsonValue Parsed(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    fuzz::Check(error.error == QJsonParseError::NoError, "what was written is no JSON");
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::Bytes(data, size);

    // A text as a string literal, which JSON reads as JavaScript does.
    const QString text = QString::fromUtf8(bytes);
    const QString literal = JsString(text);
    CheckSafeInScript(literal);
    for (const QChar c : literal)
        fuzz::Check(c.unicode() >= 0x20 && c != u'>', "a control character or \">\" stands in a literal");
    fuzz::Check(Parsed("[" + literal.toUtf8() + "]").toArray().at(0).toString() == text,
                "a literal reads back otherwise than its text");

    // The same bytes as the JSON of a section's parameters or rows.
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (document.isNull())
        return 0;
    const QJsonValue value = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    const QString json = SafeJson(value);
    CheckSafeInScript(json);
    const QJsonValue plain = Parsed(QJsonDocument::fromJson(bytes).toJson(QJsonDocument::Compact));
    fuzz::Check(Parsed(json.toUtf8()) == plain, "the escaped JSON reads back otherwise than the plain one");
    for (const QString& key : {QStringLiteral("ids"), QStringLiteral("groups")})
        IdsOf(value[key]);
    IdsOf(value);
    return 0;
}
