// How frameworks call the host program without holding the application object. Each function forwards to the callback
// of AccApplication; without a host it falls back to the plain behaviour, or does nothing.
#pragma once

#include "core/HostTypes.h"
#include "core/Tag.h"

#include <optional>
#include <variant>

// A label and its value as the language writes them: "Balance: 12.00", and in Arabic and French with a space before
// the colon. The language's text of LabelPattern holds %1 for the label and %2 for the value; a pattern without them
// is taken as "%1: %2".
inline constexpr Tag LabelPattern = 9341_tag;
QString LabelAndValue(const QString& pattern, const QString& label, const QString& value);

class TAccProcs
{
public:
    TAccProcs() = delete;

    static Extended RoundFloat(Extended val, bool UseExtendedRound = false);
    static Extended StrToFloat(const QString& S, Extended Default = 0, bool UseExtendedRound = false);
    static QString FloatToStr(Extended value, bool UseExtendedRound = false, bool IsCurrency = false);

    static DateTime DateOperation(DateTime aDate, TDateOperation DateOper);
    static QString DateToStr(DateTime Date);
    static DateTime StrToDate(const QString& str, DateTime Def = {});

    static QString TranslateByString(const QString& DefStr, bool verslang = false, int Specificlangid = -1);
    static QString TranslateLang(Tag Tagval);
    // Texts as they stand and tags translated, joined by blanks.
    static QString TranslateLang(std::initializer_list<std::variant<Tag, QString>> Tags);
    static QString GetArabicLatinStr(const QString& ArabicStr, const QString& LatinStr);
    static QString Labelled(const QString& label, const QString& value);

    // One button is Yes, two add No, three add Cancel. Answers a ModalResult.
    static int message_disp(MessageKind MsgType, int buttoncount, const QString& text, bool FoucsOnOk = true);
    static int message_disp2(MessageKind MsgType, int buttoncount, const QString& text, bool FoucsOnOk = true);

    static void InitProgress(const QString& Title, const QString& Text, int TotalParts, int PartsComplete = 0);
    static void ShowPleaseWait(const QString& Text = {}, int TotalParts = 0);
    static void IncProgress(bool CloseOnComplete = false);
    static void CloseProgress();

    static bool CheckPerm(const TSenderApplication* SenderApp, int PermID, bool ShowMsg);
    // Every application has options of its own in the host's store.
    static QString GetOption(const TSenderApplication& SenderApp, const QString& FieldKey, const QString& DefaultValue,
                             bool BranchOption);
    static void SaveOption(const TSenderApplication& SenderApp, const QString& FieldKey, const QVariant& FieldValue,
                           bool BranchOption);

    static int PrintReport(const PrintRequest& request);
    static std::optional<QString> HttpGetRequest(const QString& URL);
    static void MakeRightToLeft(QWidget* window);
    static void InitDllForm(const TSenderApplication* SenderApp, QWidget* DllFrom);
};
