// Pulls values out of the small XML replies of the file-exchange service.
#pragma once

#include <QStringList>

// The values of a list by element name. It does not record which entry a value came from.
class TXmlNodeList
{
public:
    void clear();
    void AddNode(const QString& nodeName, const QString& nodeVal);

    // The number of values of the name that was added first.
    int Count() const { return FNodeList.isEmpty() ? 0 : int(FNodeList.first().size()); }

    // The value at that position for each of the names; empty where there is none.
    QStringList GetNodeByIndex(int index, const QStringList& nodeNames) const;

    int IndexOfNodeName(const QString& name) const { return int(FNodeNameList.indexOf(name)); }
    int FindOrAddNodeName(const QString& name);

private:
    QStringList FNodeNameList;
    QList<QStringList> FNodeList;
};

struct XmlValues
{
    QString LastValue;
    TXmlNodeList Nodes;
    bool CutOff = false;  // the reply ended inside the parent element; the values are those read so far
};

// The texts inside every child element of every parent element, trimmed and otherwise as they are written: references
// are not resolved, and a CDATA section keeps its markup. Text that is not well-formed is read as far as it goes.
XmlValues ReadXmlNodes(const QString& xml, const QString& parentTag, const QString& childTag);
