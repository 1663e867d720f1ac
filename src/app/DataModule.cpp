#include "app/DataModule.h"

#include "Grids/QorvanStringGrid.h"
#include "app/shared/Keyboard.h"
#include "app/start/Application.h"
#include "app/visits/Tracking.h"
#include "core/QorvanApp.h"
#include "platform/ComputerInfo.h"
#include "session/Languages.h"
#include "touch/Touch.h"

namespace {

// Grids stand bare, and keep no layouts.
void SetGridDefaults(Tu_session& session)
{
    GridClassDefaults& grids = TQorvanStringGrid::Defaults();
    grids.ParentFrameClass = nullptr;
    grids.SaveOptions.AutoLoad = grids.SaveOptions.AutoSave = false;
    grids.ClassSaveOptions = {.DBConnection = session.Connection.get(),
                              .AppID = FieldSalesFeatureId,
                              .ComputerName = session.ComputerInfo->ComputerName};
}

HostCallbacks TouchDialogs()
{
    return {
        .ErrorMsg = [](const QString& message) { ShowErrorDialog(message); },
        .DialogMsg = [](const QString& question, bool) { return ShowConfirmDialog(question); },
        .InputDialoge =
            [](const QString& prompt, const QString& text, QChar mask) {
                return InputTextDialog(prompt, {.Default = text, .Password = !mask.isNull()}).value_or(QString());
            },
    };
}

}  // namespace

TDataModule1::TDataModule1(const SessionSetup& setup) : Session(setup), Tracking(std::make_unique<GpsTracking>(*this))
{
    if (!Session.Languages)
        throw Exception("There is no language file in " + Session.ApplicationFilesDir());

    Settings.LoadSettings();
    if (Settings.IsAdditionalKeyboard() && !FreeVKExists(*this))
        Settings.UseKeyBoard = SystemKeyboard;
    TFKeyboard::LastBounds = {Settings.KeyBoardX, Settings.KeyBoardY, Settings.KeyBoardW, Settings.KeyBoardH};

    AccApplication = Session.AccApp.get();
    TarvoApplication::LogThrough(&Session);
    Session.SetClassExternalEvents(TouchDialogs());
    SetGridDefaults(Session);
    ApplyLook();
}

TDataModule1::~TDataModule1()
{
    TarvoApplication::LogThrough(nullptr);
    TQorvanStringGrid::Defaults().ClassSaveOptions.SetNull();
}

bool TDataModule1::IsRightToLeft() const
{
    return Session.Languages->RTL_Layout();
}

void TDataModule1::SelectLanguage(int position)
{
    Settings.LanguageId = position;
    Session.SetLang_id(position);
    ApplyLook();
}

void TDataModule1::ApplyLook()
{
    Look::Apply();
    Look::UseLanguage(Session.Languages->lang_Code, IsRightToLeft());
    QLocale::setDefault(QLocale(Session.Languages->lang_Code));
    QApplication::setFont(Look::Font(std::clamp(Settings.FontSize, SmallestFontSize, LargestFontSize)));

    InitStyles();
    for (TQVStyle* style : {&StyleEdits, &QVEditsBG2, &Styles::Input(), &TFInputText::EditStyle()}) {
        style->SetUseNumPad(Settings.UseNumPad);
        style->SetTouchKeyBoard(Settings.IsWindowsKeyboard());
    }
    SetDialogStyles();
}

void TDataModule1::SetDialogStyles()
{
    DialogStyle style{.RightToLeft = IsRightToLeft(),
                      .OkCaption = TranslateTag(117_tag),
                      .CancelCaption = TranslateTag(1799_tag),
                      .Color = PrimaryShade(7),
                      .ToolBarColor = {},
                      .FontSize = GetFontSize()};
    TFDialog::Shared = TFInputText::Shared = TFKeyboard::Shared = TfDateTimeDialog::Shared = style;
    style.Color = PrimaryShade(5);
    TFMenu::Shared = style;
}

bool TDataModule1::SaveSettings()
{
    TFKeyboard::LastBounds.getRect(&Settings.KeyBoardX, &Settings.KeyBoardY, &Settings.KeyBoardW, &Settings.KeyBoardH);
    return Settings.SaveSettings();
}

void TDataModule1::SetPosition(const DevicePosition& position)
{
    FPosition = position;
    emit PositionChanged();
}
