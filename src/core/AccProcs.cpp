#include "core/AccProcs.h"

#include "core/QorvanApp.h"
#include "platform/Pictures.h"

#include <typeinfo>

namespace {

using Application = TQorvanAccApplication;

// Most calls go only to the application class itself, not to one derived from it.
bool Recognised()
{
    return AccApplication && typeid(*AccApplication) == typeid(Application);
}

// The host's callback, or null when there is no host or it bound none.
auto* Present(auto member)
{
    return AccApplication && AccApplication->*member ? &(AccApplication->*member) : nullptr;
}

auto* Bound(auto member)
{
    return Recognised() ? Present(member) : nullptr;
}

QString OptionKey(const TSenderApplication& sender, const QString& key)
{
    return sender.AppName + '_' + QString::number(sender.AppId) + '_' + key;
}

}  // namespace

Extended TAccProcs::RoundFloat(Extended val, bool UseExtendedRound)
{
    const auto* host = Present(&Application::RoundFloat);
    return host ? (*host)(val, UseExtendedRound) : val;
}

Extended TAccProcs::StrToFloat(const QString& S, Extended Default, bool UseExtendedRound)
{
    if (const auto* host = Bound(&Application::AccStrToFloat))
        return (*host)(S, Default, UseExtendedRound);
    return Recognised() ? Default : TryStrToFloat(S).value_or(Default);
}

QString TAccProcs::FloatToStr(Extended value, bool UseExtendedRound, bool IsCurrency)
{
    const auto* host = Bound(&Application::AccFloatToStr);
    return host ? (*host)(value, UseExtendedRound, IsCurrency) : ::FloatToStr(value);
}

DateTime TAccProcs::DateOperation(DateTime aDate, TDateOperation DateOper)
{
    const auto* host = Present(&Application::DateOperation);
    return host ? (*host)(aDate, DateOper) : aDate;
}

QString TAccProcs::DateToStr(DateTime Date)
{
    const auto* host = Bound(&Application::AccDateToStr);
    return host ? (*host)(Date) : ::DateToStr(Date);
}

DateTime TAccProcs::StrToDate(const QString& str, DateTime Def)
{
    if (const auto* host = Bound(&Application::AccStrToDate))
        return (*host)(str, Def);
    return Recognised() ? Def : TryStrToDate(str).value_or(Def);
}

QString TAccProcs::TranslateByString(const QString& DefStr, bool verslang, int Specificlangid)
{
    const auto* host = Bound(&Application::TranslateByString);
    return host ? (*host)(DefStr, verslang, Specificlangid, -1) : DefStr;
}

QString TAccProcs::TranslateLang(Tag Tagval)
{
    const auto* host = Bound(&Application::TranslateByTag);
    return host ? (*host)(Tagval.Number) : QString();
}

QString TAccProcs::TranslateLang(std::initializer_list<std::variant<Tag, QString>> Tags)
{
    QString text;
    for (const auto& element : Tags) {
        if (!text.isEmpty())
            text += u' ';
        const Tag* tag = std::get_if<Tag>(&element);
        text += tag ? TranslateLang(*tag) : std::get<QString>(element);
    }
    return text;
}

QString LabelAndValue(const QString& pattern, const QString& label, const QString& value)
{
    const bool usable = pattern.contains(u"%1") && pattern.contains(u"%2");
    return (usable ? pattern : QStringLiteral("%1: %2")).arg(label, value);
}

QString TAccProcs::Labelled(const QString& label, const QString& value)
{
    return LabelAndValue(TranslateLang(LabelPattern), label, value);
}

QString TAccProcs::GetArabicLatinStr(const QString& ArabicStr, const QString& LatinStr)
{
    const bool latin = Recognised() && !AccApplication->RTL_Layout && !LatinStr.isEmpty();
    return (latin ? LatinStr : ArabicStr).trimmed();
}

int TAccProcs::message_disp(MessageKind MsgType, int buttoncount, const QString& text, bool FoucsOnOk)
{
    if (const auto* host = Bound(&Application::ShowMessageForm))
        return (*host)(MsgType, buttoncount, text, FoucsOnOk);
    if (buttoncount < 1 || buttoncount > 3 || !WidgetHooks().ShowMessageBox)
        return ModalResult::NotShown;
    return WidgetHooks().ShowMessageBox(MsgType, buttoncount, text);
}

int TAccProcs::message_disp2(MessageKind MsgType, int buttoncount, const QString& text, bool FoucsOnOk)
{
    return message_disp(MsgType, buttoncount, text, FoucsOnOk);
}

void TAccProcs::InitProgress(const QString& Title, const QString& Text, int TotalParts, int PartsComplete)
{
    if (const auto* host = Bound(&Application::InitProgress))
        (*host)({}, Title, Text, TotalParts, PartsComplete);
}

void TAccProcs::ShowPleaseWait(const QString& Text, int TotalParts)
{
    const QString pleaseWait = TranslateByString("يرجى الإنتظار");
    InitProgress(pleaseWait, Text.isEmpty() ? pleaseWait : Text, TotalParts);
}

void TAccProcs::IncProgress(bool CloseOnComplete)
{
    if (const auto* host = Bound(&Application::IncProgress))
        (*host)({}, CloseOnComplete);
}

void TAccProcs::CloseProgress()
{
    if (const auto* host = Bound(&Application::CloseProgress))
        (*host)({});
}

bool TAccProcs::CheckPerm(const TSenderApplication* SenderApp, int PermID, bool ShowMsg)
{
    const auto* host = Bound(&Application::CheckDllPerm);
    return PermID == 0 || !host || (*host)(SenderApp, PermID, ShowMsg);
}

QString TAccProcs::GetOption(const TSenderApplication& SenderApp, const QString& FieldKey, const QString& DefaultValue,
                             bool BranchOption)
{
    const auto* host = Bound(&Application::GetOption);
    return host ? (*host)(OptionKey(SenderApp, FieldKey), DefaultValue, BranchOption) : DefaultValue;
}

void TAccProcs::SaveOption(const TSenderApplication& SenderApp, const QString& FieldKey, const QVariant& FieldValue,
                           bool BranchOption)
{
    if (const auto* host = Bound(&Application::AccSaveOption))
        (*host)(OptionKey(SenderApp, FieldKey), FieldValue, BranchOption);
}

int TAccProcs::PrintReport(const PrintRequest& request)
{
    const auto* host = Bound(&Application::DoPrint);
    return host ? (*host)(request) : 0;
}

std::optional<QString> TAccProcs::HttpGetRequest(const QString& URL)
{
    const auto* host = Present(&Application::HttpGetRequest);
    return host ? (*host)(URL) : std::nullopt;
}

void TAccProcs::MakeRightToLeft(QWidget* window)
{
    if (AccApplication)
        AccApplication->MakeRightToLeft(window);
}

void TAccProcs::InitDllForm(const TSenderApplication* SenderApp, QWidget* DllFrom)
{
    if (const auto* host = Present(&Application::InitDllForm))
        (*host)({SenderApp, DllFrom});
}
