#include "core/XmlNodeList.h"

#include <optional>

namespace {

struct XmlToken
{
    enum
    {
        StartTag,
        EndTag,
        Content,
        Other,
    } Kind;
    QStringView Text = {};  // a tag's name, or the content
};

// QXmlStreamReader gives no raw text and stops at the first bare "&", which these replies may hold.
class XmlScanner
{
public:
    explicit XmlScanner(QStringView xml) : FRest(xml) {}

    // Nothing at the end of the text, or where it breaks off.
    std::optional<XmlToken> Next()
    {
        if (!FRest.startsWith('<'))
            return Take(XmlToken::Content, FRest.indexOf('<'));
        if (FRest.startsWith(u"<![CDATA["))
            return Take(XmlToken::Content, LengthThrough(u"]]>"));
        if (FRest.startsWith(u"<!--"))
            return Take(XmlToken::Other, LengthThrough(u"-->"));
        if (FRest.startsWith(u"<?") || FRest.startsWith(u"<!"))
            return Take(XmlToken::Other, LengthThrough(u">"));

        auto tag = Take(FRest.startsWith(u"</") ? XmlToken::EndTag : XmlToken::StartTag, TagLength());
        if (tag && tag->Text.endsWith(u"/>"))
            tag->Kind = XmlToken::Other;
        else if (tag)
            tag->Text = NameAt(tag->Text.sliced(tag->Kind == XmlToken::EndTag ? 2 : 1));
        return tag;
    }

private:
    static QStringView NameAt(QStringView text)
    {
        return {text.begin(), std::ranges::find_if(text, [](QChar c) { return c.isSpace() || c == '>'; })};
    }

    qsizetype LengthThrough(QStringView end) const
    {
        const qsizetype place = FRest.indexOf(end);
        return place < 0 ? -1 : place + end.size();
    }

    qsizetype TagLength() const
    {
        for (qsizetype place = 0; place < FRest.size(); ++place) {
            const QChar character = FRest[place];
            if (character == '>')
                return place + 1;
            if ((character == '"' || character == '\'') && (place = FRest.indexOf(character, place + 1)) < 0)
                break;
        }
        return -1;
    }

    std::optional<XmlToken> Take(decltype(XmlToken::Kind) kind, qsizetype length)
    {
        if (length < 0)
            return std::nullopt;
        const XmlToken token{kind, FRest.first(length).trimmed()};
        FRest = FRest.sliced(length);
        return token;
    }

    QStringView FRest;
};

void ReadXmlChildValues(XmlScanner& scanner, const QString& childTag, XmlValues& values)
{
    QStringView lastOpened = childTag;
    while (const auto token = scanner.Next()) {
        if (token->Kind == XmlToken::EndTag && token->Text == childTag)
            return;
        if (token->Kind == XmlToken::StartTag)
            lastOpened = token->Text;
        if (token->Kind == XmlToken::Content && !token->Text.isEmpty() && !token->Text.contains(u"/>")) {
            values.LastValue = token->Text.toString();
            values.Nodes.AddNode(lastOpened.toString(), values.LastValue);
        }
    }
}

}  // namespace

void TXmlNodeList::clear()
{
    FNodeNameList.clear();
    FNodeList.clear();
}

void TXmlNodeList::AddNode(const QString& nodeName, const QString& nodeVal)
{
    FNodeList[FindOrAddNodeName(nodeName)] << nodeVal;
}

QStringList TXmlNodeList::GetNodeByIndex(int index, const QStringList& nodeNames) const
{
    QStringList values;
    for (const QString& name : nodeNames)
        values << FNodeList.value(IndexOfNodeName(name)).value(index);
    return values;
}

int TXmlNodeList::FindOrAddNodeName(const QString& name)
{
    if (!FNodeNameList.contains(name)) {
        FNodeNameList << name;
        FNodeList.emplace_back();
    }
    return IndexOfNodeName(name);
}

XmlValues ReadXmlNodes(const QString& xml, const QString& parentTag, const QString& childTag)
{
    XmlValues values;
    XmlScanner scanner(xml);
    bool insideParent = false;
    while (const auto token = scanner.Next()) {
        if (token->Kind == XmlToken::StartTag && insideParent && token->Text == childTag)
            ReadXmlChildValues(scanner, childTag, values);
        else if ((token->Kind == XmlToken::StartTag || token->Kind == XmlToken::EndTag) && token->Text == parentTag)
            insideParent = token->Kind == XmlToken::StartTag;
    }
    values.CutOff = insideParent;
    return values;
}
