// A small plug-in. It notes the calls that it gets in the application's property "plugin calls".
#include "dashboard/PluginExports.h"

#include <QCoreApplication>

using PluginExport::Text;

namespace {

void Note(const QString& call)
{
    qApp->setProperty("plugin calls", qApp->property("plugin calls").toStringList() << call);
}

}  // namespace

extern "C" {

void CheckTaviDLL(TQorvanAccApplication*, Text handshake, QStringList& lines)
{
    if (QStringView(handshake) == QStringView(PluginHandshake))
        lines << "Sample";
}

TSenderApplication* initDll(TQorvanAccApplication*, QCoreApplication*)
{
    static TSenderApplication identity{.AppId = 17};
    return &identity;
}

void GetProceduresList(Text, QStringList& lines)
{
    lines << "Greet;;'Hello'"
          << "Tools;;'Tools@5'"
          << "x;;'<'"
          << "Greet;;'Inner'"
          << "x;;'>'"
          << "Blank;;' '";
}

void GetPOSProceduresList(Text, QStringList& lines)
{
    lines << "Greet;;'Till@3'";
}

void Greet(Text connection, Text caption, Text, bool)
{
    Note(QString::fromUtf16(caption) + " on " + QString::fromUtf16(connection).section(',', -1));
}

TCallResult DllGetDataVar(Text procedure, QVariant& result, const TOnGetValue& getValue)
{
    result = getValue(QString::fromUtf16(procedure), vtString, {});
    return crOk;
}

bool CheckDataForRout()
{
    return false;
}

void EmptyDllData()
{
    Note("emptied");
}

void FreeDll()
{
    Note("freed");
}
}
