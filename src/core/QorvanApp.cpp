#include "core/QorvanApp.h"

TQorvanAccApplication* AccApplication = nullptr;

ApplicationWidgetHooks& WidgetHooks()
{
    static ApplicationWidgetHooks hooks;
    return hooks;
}

QJsonObject TQorvanUserInfo::ToJson() const
{
    return {{"UserID", UserID}, {"UserName", UserName}, {"PermLevel", PermLevel}, {"IsAdmin", IsAdmin}};
}

QJsonObject TQorvanCompanyInfo::ToJson() const
{
    return {{"ID", ID},
            {"Name", Name},
            {"DataBaseName", DataBaseName},
            {"Owner", Owner},
            {"Work", Work},
            {"Tel1", Tel1},
            {"Tel2", Tel2},
            {"MOb", MOb},
            {"Fax", Fax},
            {"Box", Box},
            {"Email", Email},
            {"WebSite", WebSite},
            {"Address", Address},
            {"Cr", Cr},
            {"Ir", Ir},
            {"Brname", Brname},
            {"IsAlternateDB", IsAlternateDB},
            {"CompType", CompType}};
}

QJsonObject TProgramOptions::ToJson() const
{
    return {{"PrintCompanyInfo", PrintCompanyInfo},
            {"ShowMereonInfo", ShowMereonInfo},
            {"HijriDate", HijriDate},
            {"DateFormat", DateFormat}};
}

QJsonObject TQorvanApplication::ToJson() const
{
    return {{"Lang_Id", Lang_Id},
            {"Lang_Name", Lang_Name},
            {"RTL_Layout", RTL_Layout},
            {"User_Info", User_Info.ToJson()},
            {"Company_Info", Company_Info.ToJson()},
            {"ProgramOptions", ProgramOptions.ToJson()},
            {"ComputerIniFile", ComputerIniFile},
            {"TempDir", TempDir},
            {"IsRemoteApp", IsRemoteApp}};
}

void TQorvanAccApplication::MakeRightToLeft(QWidget* window) const
{
    if (RTL_Layout && window && WidgetHooks().MakeRightToLeft)
        WidgetHooks().MakeRightToLeft(*window);
}

void TQorvanAccApplication::CreateFindFrame(TQorvanFrame*& frame, QWidget* parent, const FindRequest& request,
                                            const QString& caption, int captionWidth, const TProc& notFindProc) const
{
    if (frame || !parent || !GetFindFrame)
        return;
    frame = GetFindFrame(parent, request, notFindProc);
    if (frame && WidgetHooks().PlaceFindFrame)
        WidgetHooks().PlaceFindFrame(*frame, *parent, caption, captionWidth);
}
