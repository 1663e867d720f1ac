// A report's parameter form as touch inputs. Every control gets one, named after it; those that the screen does not
// offer are hidden.
#pragma once

#include "app/reports/ScreenReports.h"
#include "reports/form/JsonControl.h"
#include "touch/Containers.h"

class TDataModule1;
class TFFind;
class TQVDateTimePicker;

class ParameterPanel : public TQVScrollBox
{
public:
    // The form must outlive the panel.
    ParameterPanel(TDataModule1& app, const ScreenReport& report, const TJsonHelper& form, int clientId);

    // Writes the inputs' values into the form.
    void ReadParamControls() const;
    // The one given at the start, or the one that a client lookup held when it was last read.
    int ClientId() const { return FClientId; }
    // "caption|value" of the dates and times that are ticked.
    QStringList DateLines() const;

private:
    // Null for a control that has no input.
    QWidget* CreateParamControl(TJsonControl& control, bool shown);
    QWidget* CreateInput(TJsonControl& control, bool shown);
    QWidget* AddFrameParam(TJsonControl& control);
    void Preset(TFFind& frame) const;
    QWidget* AddComboParam(TJsonControl& control);
    QWidget* AddCheckListParam(TJsonControl& control);
    QWidget* AddEditParam(TJsonControl& control);
    QWidget* AddCheckBoxParam(TJsonControl& control);
    QWidget* AddMomentParam(TJsonControl& control, bool shown);
    QWidget* AddGroupParam(TJsonControl& group);

    TDataModule1& FApp;
    const ScreenReport FReport;
    int FClientId;
    QList<std::function<void()>> FReaders;
    QList<TQVDateTimePicker*> DatePickers;
};
