// What the session has to do with the host program: the language, the callbacks and the application object.
#include "session/BC_Usersession.h"

#include "core/AccProcs.h"
#include "core/IniOption.h"
#include "core/QorvanApp.h"
#include "session/Branch.h"
#include "session/Company.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/Languages.h"
#include "session/ModuleLibrary.h"

int Tu_session::lang_id() const
{
    return ini_option->Land_Id();
}

void Tu_session::SetLang_id(int position)
{
    ini_option->SetLand_Id(position);
    if (position >= 0 && position < LanguagesList->Count())
        LanguagesList->SelectedLangIndex = position;
    Languages = &LanguagesList->Selected();
    AccApp->Lang_Id = position;
    AccApp->RTL_Layout = Languages->RTL_Layout();
}

void Tu_session::SetLang_Code(const QString& code)
{
    for (int position = 0; position < LanguagesList->Count(); ++position)
        if (LanguagesList->GetItem(position).lang_Code == code)
            return SetLang_id(position);
}

QString Tu_session::Text(Tag tag) const
{
    return LanguagesList->Selected().TranslateLang(tag);
}

QString Tu_session::Labelled(const QString& label, const QString& value) const
{
    return LabelAndValue(Text(LabelPattern), label, value);
}

void Tu_session::Refuse(int code, const QString& message, std::any subject) const
{
    throw EAccountException(message, code, std::move(subject));
}

Sql Tu_session::NameColumn(const Sql& arabicColumn, const Sql& latinColumn) const
{
    return LanguagesList->Selected().GetLangFieldName(arabicColumn, latinColumn);
}

QString Tu_session::Name(const QString& arabic, const QString& latin) const
{
    return LanguagesList->Selected().GetLangVal(arabic, latin);
}

void Tu_session::ErrorMsg(const QString& message) const
{
    if (FHost.ErrorMsg)
        FHost.ErrorMsg(message);
}

bool Tu_session::DialogMsg(const QString& question, bool defaultResult) const
{
    return FHost.DialogMsg ? FHost.DialogMsg(question, true) : defaultResult;
}

void Tu_session::ShowProgress(const QString& text, int totalParts) const
{
    if (FHost.ShowProgress)
        FHost.ShowProgress(text, totalParts);
}

void Tu_session::IncProgress(bool closeOnComplete) const
{
    if (FHost.IncProgress)
        FHost.IncProgress(closeOnComplete);
}

void Tu_session::CloseProgress() const
{
    if (FHost.CloseProgress)
        FHost.CloseProgress();
}

QString Tu_session::InputDialoge(const QString& prompt, const QString& defaultText, QChar passwordChar) const
{
    return FHost.InputDialoge ? FHost.InputDialoge(prompt, defaultText, passwordChar) : QString();
}

void Tu_session::BindApplication()
{
    AccountSenderApp = std::make_shared<TSenderApplication>(
        TSenderApplication{.AppName = "Mereon", .AppNameID = (280_tag).Number, .PermissionTable = "user_privileges"});
    AccApp = std::make_shared<TQorvanAccApplication>();
    TQorvanAccApplication& app = *AccApp;
    app.TempDir = TIni_option::GetProgramTempDir();
    app.ComputerIniFile = app.TempDir + "QorvanExtention.ini";
    app.RTL_Layout = Languages && Languages->RTL_Layout();

    app.TranslateByTag = std::bind_front(&TBC_LanguagesList::TranslateLang, LanguagesList.get());
    app.TranslateByStringTag = std::bind_front(&TBC_LanguagesList::TranslateByStringTag, LanguagesList.get());
    app.TranslateByString = [this](const QString& text, bool verslang, int specificLanguage, int phrase) {
        return LanguagesList->TranslateLangByString(text, {verslang, specificLanguage, phrase});
    };

    app.AccStrToFloat = [this](const QString& text, Extended fallback, bool) {
        return Functions->MyFloat(text, fallback);
    };
    app.AccFloatToStr = [this](Extended value, bool extended, bool isCurrency) {
        return Functions->Format_price_thousand(value, {extended, isCurrency});
    };
    app.RoundFloat = [this](Extended value, bool extended) { return Functions->RoundVal(value, extended); };
    app.AccDateToStr = std::bind_front(&TBc_Functions::Date2Str, Functions.get());
    app.AccStrToDate = std::bind_front(&TBc_Functions::Str2Date, Functions.get());

    app.InitFollowUp = std::bind_front(&TQorvanFollowUpModule::InitFollowUp, FollowUp.get());
    app.OpenFollowUp = std::bind_front(&TQorvanFollowUpModule::OpenFollowUp, FollowUp.get());
    app.DeleteFollowUp = std::bind_front(&TQorvanFollowUpModule::DeleteFollowUp, FollowUp.get());
    app.GetFollowUpState = std::bind_front(&TQorvanFollowUpModule::GetFollowUpState, FollowUp.get());
    app.GetFollowUpState_ws = std::bind_front(&TQorvanFollowUpModule::GetFollowUpState_ws, FollowUp.get());
    app.OpenFollowUpReport = std::bind_front(&TQorvanFollowUpModule::OpenFollowUpReport, FollowUp.get());
}

void Tu_session::PublishCompany()
{
    AccApp->Company_Info = {.ID = company->Comp_Id,
                            .Name = company->Comp_Name,
                            .DataBaseName = company->Comp_DataBase,
                            .Owner = company->Comp_Owner,
                            .Work = company->Comp_Work,
                            .Tel1 = company->Comp_Tel1,
                            .Tel2 = company->Comp_Tel2,
                            .MOb = company->Com_Mob,
                            .Fax = company->Comp_Fax,
                            .Box = company->Comp_Box,
                            .Email = company->Comp_Email,
                            .WebSite = company->Comp_WebSite,
                            .Address = company->Comp_Add,
                            .Cr = company->comp_cr,
                            .Ir = company->comp_ir,
                            .IsAlternateDB = company->comp_AlternateDb,
                            .CompType = company->comp_type};
}

void Tu_session::PublishLogin()
{
    AccApp->User_Info = {.UserID = user->UserID,
                         .UserName = user->Name,
                         .password = user->Password,
                         .PermLevel = user->per_level,
                         .IsAdmin = user->IsAdmin};
    AccApp->Connection = Connection.get();
    AccApp->Company_Info.Brname = Branch->br_name;
    AccApp->ProgramOptions.BackupPwd = company->GetBackupPwd();
}
