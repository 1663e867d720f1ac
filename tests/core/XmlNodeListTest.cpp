#include "core/XmlNodeList.h"

#include "support/core/TestProcess.h"

#include <gtest/gtest.h>

namespace {

TEST(XmlNodes, GiveTheLastRawValueOfTheChild)
{
    const std::pair<QString, QString> cases[] = {
        {"<?xml version='1.0'?><m kind='a>b'><t> 1 </t><other>2</other></m>", "1"},
        {"<m><t>a &amp; b & c</t></m>", "a &amp; b & c"},
        {"<m><t><![CDATA[x<y]]></t></m>", "<![CDATA[x<y]]>"},
        {"<m><!-- <t>no</t> --><t/><t></t><other>2</other></m>", ""},
        {"<M><t>1</t></M><m></m><t>2</t>", ""},
        {"<m><t>1</t></m><m><t>日本</t></m>", "日本"},
        {"<m><t a='", ""},
    };
    for (const auto& [xml, value] : cases)
        EXPECT_EQ(ReadXmlNodes(xml, "m", "t").LastValue, value) << qPrintable(xml);
}

TEST(XmlNodes, ListValuesByNameAndSayWhenTheReplyIsCutOff)
{
    const QString xml = "<items>\n<item><name>a</name><size>1</size></item>"
                        "<item> <name>b</name> <size>22</size></item></items>";
    const XmlValues whole = ReadXmlNodes(xml, "items", "item");
    EXPECT_EQ(whole.Nodes.Count(), 2);
    EXPECT_EQ(whole.Nodes.GetNodeByIndex(1, {"size", "date", "name"}), QStringList({"22", "", "b"}));
    EXPECT_FALSE(whole.CutOff);

    const XmlValues cut = ReadXmlNodes(xml.left(xml.indexOf("22") + 1), "items", "item");
    EXPECT_EQ(cut.Nodes.GetNodeByIndex(1, {"name", "size"}), QStringList({"b", ""}));
    EXPECT_TRUE(cut.CutOff);
}

}  // namespace
